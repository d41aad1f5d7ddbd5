// The name matcher on the largest rating list the program keeps (16000
// lines): names settled in the word stage, names that go on to the
// similarity stage, and the similarity stage scored one key at a time for
// comparison.
//
// The rating list and the names are made here, the same on every run and
// platform: a fixed-seed xorshift generator and plain integer arithmetic
// choose every syllable.
//
//   build/bench/MatcherBench [--benchmark_filter=Similarity]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

constexpr int ListLines = 16000;
constexpr int NameCount = 512;
constexpr int TopRating = 2850;
constexpr uint64_t Seed = 0x9E3779B97F4A7C15u;

const char* const Syllables[] = {"ka",  "spa", "rov", "mil", "ler",  "smi", "th",   "son", "an",
                                 "ber", "go",  "vic", "ko",  "ne",   "ra",  "ja",   "ni",  "el",
                                 "sch", "ov",  "ri",  "tal", "pe",   "tro", "sian", "nik", "ma",
                                 "ste", "in",  "gel", "fi",  "sher", "bo",  "tvin", "lu",  "cas"};

struct Random {
    uint64_t state = Seed;
};

uint64_t Next(Random& rng) {
    rng.state ^= rng.state >> 12;
    rng.state ^= rng.state << 25;
    rng.state ^= rng.state >> 27;
    return rng.state * 0x2545F4914F6CDD1Du;
}

int Below(Random& rng, int n) {
    return static_cast<int>((Next(rng) >> 33) % static_cast<uint64_t>(n));
}

std::string Word(Random& rng, int syllables) {
    std::string word;
    for (int s = 0; s < syllables; ++s)
        word += Syllables[Below(rng, static_cast<int>(std::size(Syllables)))];
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

struct Player {
    std::string surname;
    std::string given;
};

struct Bench {
    RatingTable table;
    RatingKeys keys;
    std::vector<Player> players;
    std::vector<std::string> wordStageNames;       // "Surname, G."
    std::vector<std::string> similarityStageNames; // "Given Surname"
    std::string ratingFile;                        // the list as a file's bytes
};

Bench& TheBench() {
    static Bench bench = [] {
        Bench made;
        Random rng;
        std::ostringstream file;
        for (int i = 0; i < ListLines; ++i) {
            Player player{Word(rng, 2 + Below(rng, 3)), Word(rng, 1 + Below(rng, 3))};
            const int rating = TopRating - i * (TopRating - 1000) / ListLines;
            std::string line = player.surname + ", " + player.given + " " + std::to_string(rating);
            made.table.lines.push_back(line);
            made.players.push_back(player);
            file << line << "\r\n";
        }
        made.ratingFile = file.str();
        std::istringstream in;
        std::ostringstream out;
        Console con;
        con.in = &in;
        con.out = &out;
        BuildRatingKeys(con, made.table, made.keys);
        for (int n = 0; n < NameCount; ++n) {
            const Player& player = made.players[static_cast<size_t>(Below(rng, ListLines))];
            made.wordStageNames.push_back(player.surname + ", " + player.given.substr(0, 1) + ".");
            made.similarityStageNames.push_back(player.given + " " + player.surname);
        }
        return made;
    }();
    return bench;
}

MatchResult FreshMatch(const Bench& bench) {
    MatchResult match;
    match.RatingCount = static_cast<int16_t>(bench.table.lines.size());
    match.MaxCandidates = DefaultMaxCandidates;
    return match;
}

void RunNames(benchmark::State& state, const std::vector<std::string>& names) {
    Bench& bench = TheBench();
    MatchResult match = FreshMatch(bench);
    std::vector<std::string> keys;
    for (std::string name : names) {
        NameKey(name);
        keys.push_back(name);
    }
    size_t next = 0;
    for (auto _ : state) {
        ResolveName(match, keys[next], bench.table, bench.keys);
        benchmark::DoNotOptimize(match.Certainty);
        next = (next + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// "Surname, G.": the surname is found and the word stage decides.
void ResolveWordStageName(benchmark::State& state) {
    RunNames(state, TheBench().wordStageNames);
}
BENCHMARK(ResolveWordStageName)->Unit(benchmark::kMicrosecond);

// "Given Surname": no key starts with the given name, so every line is scored
// in both stages.
void ResolveSimilarityStageName(benchmark::State& state) {
    RunNames(state, TheBench().similarityStageNames);
}
BENCHMARK(ResolveSimilarityStageName)->Unit(benchmark::kMicrosecond);

// The similarity stage alone, side by side, on all 16000 keys.
void SimilarityStageLanes(benchmark::State& state) {
    Bench& bench = TheBench();
    std::vector<NameQuery> queries(bench.similarityStageNames.size());
    for (size_t n = 0; n < queries.size(); ++n) {
        std::string name = bench.similarityStageNames[n];
        NameKey(name);
        UpperAscii(name);
        PrepareNameQuery(name, queries[n]);
    }
    ScoreTable table(bench.table.lines.size());
    size_t next = 0;
    for (auto _ : state) {
        AddSimilarityRange(queries[next], bench.keys, 0, ListLines, table);
        benchmark::DoNotOptimize(table.data());
        next = (next + 1) % queries.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SimilarityStageLanes)->Unit(benchmark::kMicrosecond);

// The same stage one key at a time, as the rules read.
void SimilarityStageOneByOne(benchmark::State& state) {
    Bench& bench = TheBench();
    std::vector<std::string> names;
    for (std::string name : bench.similarityStageNames) {
        NameKey(name);
        UpperAscii(name);
        names.push_back(name);
    }
    ScoreTable table(bench.table.lines.size());
    size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < ListLines; ++i)
            table[static_cast<size_t>(i)].Score = static_cast<int16_t>(
                table[static_cast<size_t>(i)].Score +
                NameSimilarity(names[next], bench.keys.keys[static_cast<size_t>(i)]));
        benchmark::DoNotOptimize(table.data());
        next = (next + 1) % names.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SimilarityStageOneByOne)->Unit(benchmark::kMicrosecond);

// Reading the 16000-line file and building its keys, once per run.
void ReadAndKeyRatingFile(benchmark::State& state) {
    Bench& bench = TheBench();
    char folder[] = "/tmp/matcherbench.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(folder) + "/RateAll.txt";
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bench.ratingFile.data(), 1, bench.ratingFile.size(), file);
        std::fclose(file);
    }
    std::istringstream in;
    std::ostringstream out;
    Console con;
    con.in = &in;
    con.out = &out;
    for (auto _ : state) {
        LineReader reader;
        OpenLineReader(reader, path);
        RatingReaderState readerState;
        RatingTable table;
        ReadRatingFile(con, reader, readerState, table);
        CloseLineReader(reader);
        RatingKeys keys;
        BuildRatingKeys(con, table, keys);
        benchmark::DoNotOptimize(keys.keys.data());
    }
    std::remove(path.c_str());
    rmdir(folder);
}
BENCHMARK(ReadAndKeyRatingFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
