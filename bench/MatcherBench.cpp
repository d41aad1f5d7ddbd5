// The name matcher on the largest rating list the program keeps (16000
// lines): names settled in the word stage, names that go on to the
// similarity stage, and the similarity stage scored one key at a time for
// comparison. Then the headroom: one similarity-stage name against a list of
// 380,000 lines, the size of the largest player lists in use, on one core and
// on all the cores the process may use.
//
// The rating list and the names are made here, the same on every run and
// platform: a fixed-seed xorshift generator and plain integer arithmetic
// choose every syllable.
//
//   build/bench/MatcherBench [--benchmark_filter=Similarity]
//   build/bench/MatcherBench --benchmark_filter=Headroom
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "driver/Console.h"
#include "matching/MatchMemo.h"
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
        PrepareKeyLanes(made.keys);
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

// The same stage one key at a time, with the plain NameSimilarity.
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
        PrepareKeyLanes(keys);
        benchmark::DoNotOptimize(keys.keys.data());
    }
    std::remove(path.c_str());
    rmdir(folder);
}
BENCHMARK(ReadAndKeyRatingFile)->Unit(benchmark::kMillisecond);

// The headroom list: HeadroomLines lines "Surname, Given rating" made like the
// list above (from a seed of its own). The matcher's score table numbers the
// lines of one rating file in 16 bits, so a longer list cannot be a single
// table: it is held as chunks of MaxRatingLines lines, each keyed and indexed
// as the program keys its rating file, and a name is scored against every
// chunk with the range routines, the way ResolveName scores it against one
// file: the exact lookup, the word stage, the similarity stage (keeping the
// word points) and the best entries of the whole list.
constexpr int HeadroomLines = 380000;
constexpr int HeadroomChunkLines = MaxRatingLines;
// The share of a chunk one thread scores at a time.
constexpr int HeadroomRangeLines = 4000;
constexpr int HeadroomNameCount = 256;
// The names scored in one go when whole names are spread over the cores.
constexpr int HeadroomBatch = 60;
constexpr uint64_t HeadroomSeed = 0xC2B2AE3D27D4EB4Fu;
// As in ResolveName: the word stage decides only when some line scores above
// this; an exact match is certainty 10.
constexpr int16_t DecidingWordScore = 400;
constexpr int16_t ExactCertainty = 10;
constexpr int LeaderCount = DefaultMaxCandidates;
static_assert(LeaderCount >= 2, "the certainty needs the two best scores");

struct HeadroomList {
    std::vector<RatingTable> tables; // chunk c holds lines c * HeadroomChunkLines + 1 on
    std::vector<RatingKeys> keys;
    // Upper-cased "Given Surname" keys of listed players. The given name has
    // one syllable and no surname has fewer than two, so the first word of
    // the name is never the first word of a key: every name goes through
    // both stages, as a name the word stage cannot settle does.
    std::vector<std::string> names;
    std::vector<std::string> ownLines; // the rating line each name was made from
};

// A part of one chunk, scored as a whole by one thread.
struct WorkRange {
    int chunk = 0;
    int from = 0; // entries from..to-1 of the chunk's score table
    int to = 0;
};

struct Leader {
    int chunk = 0;
    int entry = 0;
    int16_t score = 0;
};

// The best positive scores, best first, equal scores in line order.
struct LeaderList {
    std::array<Leader, LeaderCount> best{};
    int count = 0;
};

// One name's work tables; each thread that scores whole names has its own.
struct NameScoring {
    NameQuery query;
    std::vector<ScoreTable> scores;  // one per chunk
    std::vector<int> surnameMatches; // per range
    std::vector<LeaderList> leaders; // per range
    MatchResult match;
    int wordStageDecided = 0; // names the word stage settled (none are expected)
};

// Runs job(r) for every range r of a stage and returns when all are done.
using StageRunner = std::function<void(const std::function<void(int)>& job)>;

const HeadroomList& TheHeadroomList() {
    static HeadroomList list = [] {
        HeadroomList made;
        Random rng{HeadroomSeed};
        std::vector<std::pair<Player, std::string>> oneSyllableGiven; // with its line
        std::istringstream in;
        std::ostringstream out;
        Console con;
        con.in = &in;
        con.out = &out;
        for (int first = 0; first < HeadroomLines; first += HeadroomChunkLines) {
            RatingTable table;
            const int last = std::min(first + HeadroomChunkLines, HeadroomLines);
            for (int i = first; i < last; ++i) {
                const int givenSyllables = 1 + Below(rng, 3);
                Player player{Word(rng, 2 + Below(rng, 3)), Word(rng, givenSyllables)};
                const int rating = TopRating - i * (TopRating - 1000) / HeadroomLines;
                table.lines.push_back(player.surname + ", " + player.given + " " +
                                      std::to_string(rating));
                if (givenSyllables == 1)
                    oneSyllableGiven.emplace_back(player, table.lines.back());
            }
            made.tables.push_back(std::move(table));
            made.keys.emplace_back();
            BuildRatingKeys(con, made.tables.back(), made.keys.back());
            PrepareKeyLanes(made.keys.back());
        }
        for (int n = 0; n < HeadroomNameCount; ++n) {
            const auto& [player, line] = oneSyllableGiven[static_cast<size_t>(
                Below(rng, static_cast<int>(oneSyllableGiven.size())))];
            made.ownLines.push_back(line);
            std::string name = player.given + " " + player.surname;
            NameKey(name);
            UpperAscii(name);
            made.names.push_back(name);
        }
        return made;
    }();
    return list;
}

std::vector<WorkRange> HeadroomRanges(const HeadroomList& list) {
    std::vector<WorkRange> ranges;
    for (size_t c = 0; c < list.keys.size(); ++c) {
        const int lines = static_cast<int>(list.keys[c].keys.size());
        for (int from = 0; from < lines; from += HeadroomRangeLines)
            ranges.push_back(
                {static_cast<int>(c), from, std::min(from + HeadroomRangeLines, lines)});
    }
    return ranges;
}

void PrepareNameScoring(const HeadroomList& list, const std::vector<WorkRange>& ranges,
                        NameScoring& scoring) {
    scoring.scores.resize(list.keys.size());
    for (size_t c = 0; c < list.keys.size(); ++c)
        scoring.scores[c].resize(list.keys[c].keys.size());
    scoring.surnameMatches.assign(ranges.size(), 0);
    scoring.leaders.assign(ranges.size(), LeaderList{});
    scoring.match.RatingCount = static_cast<int16_t>(HeadroomChunkLines);
    scoring.match.MaxCandidates = DefaultMaxCandidates;
}

void OfferLeader(LeaderList& list, const Leader& leader) {
    if (leader.score <= 0 ||
        (list.count == LeaderCount && leader.score <= list.best[LeaderCount - 1].score))
        return;
    int at = list.count < LeaderCount ? list.count++ : LeaderCount - 1;
    while (at > 0 && list.best[static_cast<size_t>(at - 1)].score < leader.score) {
        list.best[static_cast<size_t>(at)] = list.best[static_cast<size_t>(at - 1)];
        --at;
    }
    list.best[static_cast<size_t>(at)] = leader;
}

void FindRangeLeaders(NameScoring& scoring, const std::vector<WorkRange>& ranges, int r) {
    const WorkRange& range = ranges[static_cast<size_t>(r)];
    const ScoreTable& table = scoring.scores[static_cast<size_t>(range.chunk)];
    LeaderList& leaders = scoring.leaders[static_cast<size_t>(r)];
    leaders.count = 0;
    int16_t lowest = 0;
    for (int i = range.from; i < range.to; ++i) {
        const int16_t score = table[static_cast<size_t>(i)].Score;
        if (score <= lowest)
            continue;
        OfferLeader(leaders, {range.chunk, i, score});
        if (leaders.count == LeaderCount)
            lowest = leaders.best[LeaderCount - 1].score;
    }
}

void ScoreRangeByWords(const HeadroomList& list, const std::vector<WorkRange>& ranges,
                       NameScoring& scoring, int r) {
    const WorkRange& range = ranges[static_cast<size_t>(r)];
    ScoreTable& table = scoring.scores[static_cast<size_t>(range.chunk)];
    std::fill(table.begin() + range.from, table.begin() + range.to, ScoreEntry{});
    int& surnames = scoring.surnameMatches[static_cast<size_t>(r)];
    surnames = 0;
    ScoreWordsRange(scoring.query, list.keys[static_cast<size_t>(range.chunk)], range.from,
                    range.to, table, surnames);
}

void ScoreRangeBySimilarity(const HeadroomList& list, const std::vector<WorkRange>& ranges,
                            NameScoring& scoring, int r) {
    const WorkRange& range = ranges[static_cast<size_t>(r)];
    AddSimilarityRange(scoring.query, list.keys[static_cast<size_t>(range.chunk)], range.from,
                       range.to, scoring.scores[static_cast<size_t>(range.chunk)]);
    FindRangeLeaders(scoring, ranges, r);
}

// The certainty and candidates from the leaders of every range; returns the
// best score (0 when none is positive).
int16_t RankLeaders(const HeadroomList& list, NameScoring& scoring) {
    LeaderList total;
    for (const LeaderList& range : scoring.leaders)
        for (int k = 0; k < range.count; ++k)
            OfferLeader(total, range.best[static_cast<size_t>(k)]);
    ClearCandidates(scoring.match);
    if (total.count == 0)
        return 0;
    scoring.match.Certainty =
        CertaintyOf(total.best[0].score, total.count > 1 ? total.best[1].score : int16_t(0));
    for (int k = 0; k < total.count; ++k) {
        const Leader& leader = total.best[static_cast<size_t>(k)];
        scoring.match.Candidates[static_cast<size_t>(k + 1)] =
            list.tables[static_cast<size_t>(leader.chunk)].lines[static_cast<size_t>(leader.entry)];
        scoring.match.CandidateCount = static_cast<int16_t>(k + 1);
    }
    return total.best[0].score;
}

// One name against the whole list, the stages run by runStage.
void ScoreHeadroomName(const HeadroomList& list, const std::vector<WorkRange>& ranges,
                       const std::string& name, NameScoring& scoring, const StageRunner& runStage) {
    ClearCandidates(scoring.match);
    for (size_t c = 0; c < list.keys.size(); ++c) {
        const int exact = FindExactRating(name, list.keys[c]);
        if (exact > 0) {
            scoring.match.Certainty = ExactCertainty;
            scoring.match.CandidateCount = 1;
            scoring.match.Candidates[1] = list.tables[c].lines[static_cast<size_t>(exact - 1)];
            return;
        }
    }
    PrepareNameQuery(name, scoring.query);
    runStage([&](int r) { ScoreRangeByWords(list, ranges, scoring, r); });
    int surnames = 0;
    for (int count : scoring.surnameMatches)
        surnames += count;
    if (surnames > 0) {
        runStage([&](int r) { FindRangeLeaders(scoring, ranges, r); });
        if (RankLeaders(list, scoring) > DecidingWordScore) {
            ++scoring.wordStageDecided;
            return;
        }
    }
    runStage([&](int r) { ScoreRangeBySimilarity(list, ranges, scoring, r); });
    RankLeaders(list, scoring);
}

StageRunner OneByOneRunner(int rangeCount) {
    return [rangeCount](const std::function<void(int)>& job) {
        for (int r = 0; r < rangeCount; ++r)
            job(r);
    };
}

// Threads that share out the ranges of one stage: each takes the next range
// as it becomes free. The threads wait at a barrier between stages.
struct StagePool {
    explicit StagePool(int threads) : start(threads), done(threads) {}
    std::barrier<> start;
    std::barrier<> done;
    const std::function<void(int)>* job = nullptr;
    int rangeCount = 0;
    std::atomic<int> next{0};
    bool stop = false;
    std::vector<std::thread> helpers;
};

void RunShare(StagePool& pool) {
    for (int r = pool.next++; r < pool.rangeCount; r = pool.next++)
        (*pool.job)(r);
}

void StartStagePool(StagePool& pool, int helperCount) {
    for (int t = 0; t < helperCount; ++t)
        pool.helpers.emplace_back([&pool] {
            for (;;) {
                pool.start.arrive_and_wait();
                if (pool.stop)
                    return;
                RunShare(pool);
                pool.done.arrive_and_wait();
            }
        });
}

void RunStageOnPool(StagePool& pool, int rangeCount, const std::function<void(int)>& job) {
    pool.job = &job;
    pool.rangeCount = rangeCount;
    pool.next = 0;
    pool.start.arrive_and_wait();
    RunShare(pool);
    pool.done.arrive_and_wait();
}

void StopStagePool(StagePool& pool) {
    pool.stop = true;
    pool.start.arrive_and_wait();
    for (std::thread& helper : pool.helpers)
        helper.join();
}

void ReportHeadroom(benchmark::State& state, int threads, int wordStageDecided) {
    state.counters["threads"] = threads;
    state.counters["lines"] = HeadroomLines;
    state.counters["word_stage_decided"] = wordStageDecided;
}

// One name after the other on one core: the time per name.
void HeadroomOneCore(benchmark::State& state) {
    const HeadroomList& list = TheHeadroomList();
    const std::vector<WorkRange> ranges = HeadroomRanges(list);
    NameScoring scoring;
    PrepareNameScoring(list, ranges, scoring);
    const StageRunner runner = OneByOneRunner(static_cast<int>(ranges.size()));
    size_t next = 0;
    int ownLineFirst = 0;
    int scored = 0;
    for (auto _ : state) {
        ScoreHeadroomName(list, ranges, list.names[next], scoring, runner);
        benchmark::DoNotOptimize(scoring.match.Certainty);
        if (scored < HeadroomNameCount) {
            ownLineFirst += scoring.match.Candidates[1] == list.ownLines[next];
            ++scored;
        }
        next = (next + 1) % list.names.size();
    }
    state.SetItemsProcessed(state.iterations());
    ReportHeadroom(state, 1, scoring.wordStageDecided);
    // How often the player's own line came first: the work done is the real
    // matching, not a shortcut.
    state.counters["own_line_first_pct"] = scored > 0 ? 100.0 * ownLineFirst / scored : 0.0;
}
BENCHMARK(HeadroomOneCore)->Unit(benchmark::kMillisecond)->UseRealTime();

// One name at a time, its ranges shared out over every core the process may
// use: the time until one name is settled.
void HeadroomOneNameOnAllCores(benchmark::State& state) {
    const HeadroomList& list = TheHeadroomList();
    const std::vector<WorkRange> ranges = HeadroomRanges(list);
    const int threads = AvailableProcessors();
    NameScoring scoring;
    PrepareNameScoring(list, ranges, scoring);
    StagePool pool(threads);
    StartStagePool(pool, threads - 1);
    const int rangeCount = static_cast<int>(ranges.size());
    const StageRunner runner = [&pool, rangeCount](const std::function<void(int)>& job) {
        RunStageOnPool(pool, rangeCount, job);
    };
    size_t next = 0;
    for (auto _ : state) {
        ScoreHeadroomName(list, ranges, list.names[next], scoring, runner);
        benchmark::DoNotOptimize(scoring.match.Certainty);
        next = (next + 1) % list.names.size();
    }
    StopStagePool(pool);
    state.SetItemsProcessed(state.iterations());
    ReportHeadroom(state, threads, scoring.wordStageDecided);
}
BENCHMARK(HeadroomOneNameOnAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole names spread over every core, as the program scores the players of a
// collection ahead: each thread takes the next name of a batch as it becomes
// free. The time of a batch over its names is the time per name.
void HeadroomNamesOnAllCores(benchmark::State& state) {
    const HeadroomList& list = TheHeadroomList();
    const std::vector<WorkRange> ranges = HeadroomRanges(list);
    const int threads = AvailableProcessors();
    std::vector<NameScoring> scorings(static_cast<size_t>(threads));
    for (NameScoring& scoring : scorings)
        PrepareNameScoring(list, ranges, scoring);
    const StageRunner runner = OneByOneRunner(static_cast<int>(ranges.size()));
    // The batch is handed to the same threads every time, so that thread
    // start-up is not part of the figure.
    std::atomic<size_t> nextName{0};
    size_t batchStart = 0;
    std::barrier<> start(threads);
    std::barrier<> done(threads);
    bool stop = false;
    auto work = [&](NameScoring& scoring) {
        for (size_t n = nextName++; n < HeadroomBatch; n = nextName++) {
            ScoreHeadroomName(list, ranges, list.names[(batchStart + n) % list.names.size()],
                              scoring, runner);
            benchmark::DoNotOptimize(scoring.match.Certainty);
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back([&, t] {
            for (;;) {
                start.arrive_and_wait();
                if (stop)
                    return;
                work(scorings[static_cast<size_t>(t)]);
                done.arrive_and_wait();
            }
        });
    for (auto _ : state) {
        nextName = 0;
        start.arrive_and_wait();
        work(scorings[0]);
        done.arrive_and_wait();
        batchStart = (batchStart + HeadroomBatch) % list.names.size();
    }
    stop = true;
    start.arrive_and_wait();
    for (std::thread& helper : helpers)
        helper.join();
    int decided = 0;
    for (const NameScoring& scoring : scorings)
        decided += scoring.wordStageDecided;
    state.SetItemsProcessed(state.iterations() * HeadroomBatch);
    state.counters["per_name"] = benchmark::Counter(
        HeadroomBatch, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    ReportHeadroom(state, threads, decided);
}
BENCHMARK(HeadroomNamesOnAllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
