// The learning file at 100,000 entries, fifty times the 2000 the lists once
// held: loading it whole, looking names up (in the file and among this run's
// decisions), the end-of-run rewrite that keeps every entry, and one decision
// kept in the journal (appended and flushed to disk); the file with a FIDE
// ID on every line, loaded whole; and damaged files of a few entries whose
// end was filled with zero bytes: to 1 GB (sparse, refused from its size)
// and to just within the capacity (read, then refused for its zero bytes).
// Each reports the process's peak memory.
//
// The file is made once, in a temporary folder, in the form the program
// writes: "use level [Variant] [Target]" with CR LF line ends.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "matching/LearnedNames.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnJournal.h"
#include "settings/RunRec.h"

namespace {

constexpr int Entries = 100000;
constexpr int LearnedInRun = 5000;

std::string VariantOf(int i) {
    // Surnames spread over the alphabet, as real names are, not in file order.
    const unsigned mixed = static_cast<unsigned>(i) * 2654435761u;
    std::string name(1, static_cast<char>('A' + mixed % 26));
    name += "ov" + std::to_string(mixed % 1000003) + " " + static_cast<char>('A' + i % 26);
    return name;
}

struct BenchFolder {
    std::string folder;
    std::string learning;
    std::string learningWithIds; // the same decisions, each with its player's FIDE ID
    RunRec rec;
    RunRec recWithIds;
    RunRec recZeroFilled; // a few entries, then zero bytes to 1 GB
    RunRec recZeroWithin; // a few entries, then zero bytes to the capacity

    BenchFolder() {
        char pattern[] = "/tmp/cadmelon-learnbench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        folder = pattern;
        learning = folder + "/RateAll.lrn";
        std::string bytes;
        for (int i = 1; i <= Entries; ++i)
            bytes += std::to_string(i % 40) + " " + std::to_string(i % 11) + " [" + VariantOf(i) +
                     "] [" + VariantOf(i) + ", Given " + std::to_string(1400 + i % 1400) + "]\r\n";
        int error = 0;
        if (!ReplaceFileAtomically(learning, bytes, error))
            std::abort();
        SetDefaults(rec);
        rec.LearningFile = learning;
        learningWithIds = folder + "/WithIds.lrn";
        std::string withIds;
        for (int i = 1; i <= Entries; ++i)
            withIds += std::to_string(i % 40) + " " + std::to_string(i % 11) + " [" + VariantOf(i) +
                       "] [" + VariantOf(i) + ", Given " + std::to_string(1400 + i % 1400) +
                       "] fide " + std::to_string(1000000 + i * 7) + "\r\n";
        if (!ReplaceFileAtomically(learningWithIds, withIds, error))
            std::abort();
        recWithIds = rec;
        recWithIds.LearningFile = learningWithIds;
        recZeroFilled = rec;
        recZeroFilled.LearningFile = ZeroFilled("ZeroFilled.lrn", off_t{1} << 30);
        recZeroWithin = rec;
        recZeroWithin.LearningFile =
            ZeroFilled("ZeroWithin.lrn", static_cast<off_t>(MaxLearnFileBytes));
    }
    // A learning file of a few entries whose end, up to size bytes, holds
    // zero bytes (sparse: it takes no room on disk).
    std::string ZeroFilled(const std::string& name, off_t size) const {
        const std::string path = folder + "/" + name;
        int error = 0;
        std::string entries;
        for (int i = 1; i <= 5; ++i)
            entries += "3 9 [" + VariantOf(i) + "] [" + VariantOf(i) + ", Given 2100]\r\n";
        if (!ReplaceFileAtomically(path, entries, error) || truncate(path.c_str(), size) != 0)
            std::abort();
        return path;
    }
    ~BenchFolder() {
        std::remove(recZeroFilled.LearningFile.c_str());
        std::remove(recZeroWithin.LearningFile.c_str());
        std::remove(learningWithIds.c_str());
        std::remove((learning + "-journal").c_str());
        std::remove(learning.c_str());
        rmdir(folder.c_str());
    }
};

BenchFolder& Files() {
    static BenchFolder files;
    return files;
}

Console QuietConsole(std::ostringstream& out) {
    Console con;
    con.out = &out;
    return con;
}

void LoadWholeFile(benchmark::State& state) {
    std::ostringstream out;
    Console con = QuietConsole(out);
    for (auto _ : state) {
        LearnLists lists;
        LoadLearnList(con, Files().rec, lists);
        if (lists.loadedCount != Entries)
            std::abort();
        benchmark::DoNotOptimize(lists.loaded.slots.data());
    }
    state.counters["entries"] = Entries;
}

// The same with a FIDE ID on every line.
void LoadWholeFileWithIds(benchmark::State& state) {
    std::ostringstream out;
    Console con = QuietConsole(out);
    for (auto _ : state) {
        LearnLists lists;
        LoadLearnList(con, Files().recWithIds, lists);
        if (lists.loadedCount != Entries || lists.loaded.slots[0].FideId == 0)
            std::abort();
        benchmark::DoNotOptimize(lists.loaded.slots.data());
    }
    state.counters["entries"] = Entries;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A damaged file is refused, whatever its size, and holds no more memory
// than its capacity.
void LoadDamaged(benchmark::State& state, const RunRec& rec) {
    std::ostringstream out;
    Console con = QuietConsole(out);
    for (auto _ : state) {
        LearnLists lists;
        if (LoadLearnList(con, rec, lists) != LearnFileDamaged || lists.loadedPresent)
            std::abort();
        benchmark::DoNotOptimize(lists.loadDamage.data());
    }
    // The process's peak so far: run alone, the memory of the load.
    state.counters["peakMB"] = static_cast<double>(PeakKilobytes()) / 1024;
}

void LoadZeroFilledGigabyte(benchmark::State& state) {
    LoadDamaged(state, Files().recZeroFilled);
}

void LoadZeroFilledToCapacity(benchmark::State& state) {
    LoadDamaged(state, Files().recZeroWithin);
}

// Every entry of the file looked up once, as the players of a collection are.
void LookUpEveryEntry(benchmark::State& state) {
    std::ostringstream out;
    Console con = QuietConsole(out);
    LearnLists lists;
    LoadLearnList(con, Files().rec, lists);
    std::vector<std::string> names;
    for (int i = 1; i <= Entries; ++i)
        names.push_back(VariantOf(i));
    std::string result;
    int16_t hasTarget = 0;
    int16_t level = 0;
    for (auto _ : state) {
        for (const std::string& name : names)
            if (!FindLearned(lists, name, result, hasTarget, level))
                std::abort();
    }
    state.SetItemsProcessed(state.iterations() * Entries);
}

// Names decided in this run, looked up among them: the learned list's index.
void LookUpLearnedNames(benchmark::State& state) {
    LearnLists lists;
    std::vector<std::string> names;
    for (int i = 1; i <= LearnedInRun; ++i) {
        names.push_back("Learned" + std::to_string(i) + " Name");
        AddLearned(lists, names.back(), "Target, Name 2000", 1, 8);
    }
    std::string result;
    int16_t hasTarget = 0;
    int16_t level = 0;
    for (auto _ : state) {
        for (const std::string& name : names)
            if (!FindLearned(lists, name, result, hasTarget, level))
                std::abort();
    }
    state.SetItemsProcessed(state.iterations() * LearnedInRun);
}

// The end of a run: the file rewritten with this run's decisions on top and
// every loaded entry after them, flushed to disk and renamed into place.
void RewriteWholeFile(benchmark::State& state) {
    std::ostringstream out;
    Console con = QuietConsole(out);
    for (auto _ : state) {
        state.PauseTiming();
        LearnLists lists;
        LoadLearnList(con, Files().rec, lists);
        for (int i = 1; i <= 100; ++i)
            AddLearned(lists, VariantOf(i), "Changed, Mind 2000", 1, 8);
        state.ResumeTiming();
        if (!UpdateLearningFile(con, Files().rec, lists))
            std::abort();
    }
    state.counters["entries"] = Entries + 100;
}

// One answer at a menu kept on disk before the run goes on.
void JournalOneDecision(benchmark::State& state) {
    LearnJournal journal;
    JournalTrouble trouble;
    if (LockLearnFile(journal, Files().learning, trouble) != LearnLockResult::Held)
        std::abort();
    LearnEntry entry{"Journal Name", "Journal, Name 2000", 0, 8, 0};
    for (auto _ : state)
        JournalDecision(journal, entry);
    ClearLearnJournal(journal);
}

} // namespace

BENCHMARK(LoadWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadWholeFileWithIds)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadZeroFilledGigabyte)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadZeroFilledToCapacity)->Unit(benchmark::kMillisecond);
BENCHMARK(LookUpEveryEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(LookUpLearnedNames)->Unit(benchmark::kMicrosecond);
BENCHMARK(RewriteWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(JournalOneDecision)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
