// Names collected and scored on the same threads: the shares of keys joined
// in order, duplicates within and across shares scored once, a name already
// remembered left alone, every result as a fresh call leaves it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "MiscUnit/WorkerPool.h"
#include "ScriptedConsole.h"
#include "matching/MatchMemo.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// Checks that names gathered and scored across several threads end up in the memo exactly as
// one-at-a-time calls would leave them. A small rating table is built and keyed once per test, and
// ShareKeys supplies repeatable, overlapping batches of names. The first test compares each
// remembered result with a fresh ResolveName call. The second compares runs short of threads with
// a run on one worker. The match sized in LoadRatings serves as the template for every call, so
// loading has to come first.
struct Ratings {
    RatingTable table;
    RatingKeys keys;
    MatchResult match;
};

// Six surnames times six given names make 36 lines, rated from 2800 for "Kasparov, Garry" down to
// 2765 for "Moreau, Paul". Keys and match are derived from the table, so the lines must all be in
// place before either call.
void LoadRatings(Ratings& ratings) {
    const char* surnames[] = {"Kasparov", "Karpov", "Smith", "Smithson", "Novak", "Moreau"};
    const char* givens[] = {"Garry", "Anatoly", "John", "Jane", "J", "Paul"};
    int rating = 2800;
    for (const char* surname : surnames)
        for (const char* given : givens)
            ratings.table.lines.push_back(std::string(surname) + ", " + given + " " +
                                          std::to_string(rating--));
    KeyRatings(ratings.table, ratings.keys, true);
    SizeMatchFor(ratings.table, ratings.match);
}

// Share s of the keys: names that recur in other shares and in its own.
std::vector<std::string> ShareKeys(size_t s) {
    const char* names[] = {"Kasparov, G", "Smith J",  "Garry Kasparov", "Novak",
                           "Moreau Paul", "Smith, J", "Nobody Known",   "Karpow Anatoly"};
    std::vector<std::string> keys;
    for (size_t i = 0; i < 5; ++i) {
        // The offsets i * i modulo 8 are 0, 1, 4, 1, 0, so a share always repeats two of its own
        // picks. Share 0 takes entries 0, 1, 4, 1, 0 and share 1 takes 3, 4, 7, 4, 3, which has
        // entry 4 in common with share 0. From share 8 on the picks start over.
        std::string name = names[(s * 3 + i * i) % std::size(names)];
        NameKey(name);
        keys.push_back(name);
    }
    return keys;
}

} // namespace

TEST(CollectAndRememberMatches, ScoresTheCollectedNamesOnceAsFreshCallsDo) {
    Ratings ratings;
    LoadRatings(ratings);
    for (int workers : {1, 3, 8}) {
        for (size_t shares : {size_t(1), size_t(4), size_t(11)}) {
            SCOPED_TRACE(std::to_string(workers) + " workers, " + std::to_string(shares));
            MatchMemo memo;
            std::string known = "Karpov Anatoly";
            ResolveNameRemembered(memo, ratings.match, known, ratings.table, ratings.keys);
            const RememberedMatch before = memo.results.at(known);
            // Atomic because the callback may run on several threads at once.
            std::vector<std::atomic<int>> calls(shares);
            CollectAndRememberMatches(
                memo, shares,
                [&calls](size_t s, std::vector<std::string>& keys) {
                    ++calls[s];
                    keys = ShareKeys(s);
                    // The name remembered beforehand comes back in every share, so scoring it
                    // again would be possible in each of them.
                    keys.push_back("Karpov Anatoly");
                },
                ratings.match, ratings.table, ratings.keys, workers);
            for (size_t s = 0; s < shares; ++s)
                EXPECT_EQ(calls[s].load(), 1) << "share " << s;
            // The count starts at 1 for the name remembered before the call.
            size_t distinct = 1;
            std::vector<std::string> seen = {known};
            for (size_t s = 0; s < shares; ++s) {
                for (const std::string& key : ShareKeys(s)) {
                    if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
                        seen.push_back(key);
                        ++distinct;
                    }
                    ASSERT_TRUE(memo.results.count(key)) << key;
                    MatchResult fresh = ratings.match;
                    ResolveName(fresh, key, ratings.table, ratings.keys);
                    const RememberedMatch& remembered = memo.results.at(key);
                    EXPECT_EQ(remembered.Certainty, fresh.Certainty) << key;
                    ASSERT_EQ(remembered.CandidateCount, fresh.CandidateCount) << key;
                    // Candidates of a match count from 1, those of a remembered match from 0: slot
                    // 1 is compared with index 0.
                    for (int slot = 1; slot <= fresh.CandidateCount; ++slot)
                        EXPECT_EQ(remembered.Candidates[static_cast<size_t>(slot - 1)],
                                  fresh.Candidates[static_cast<size_t>(slot)]);
                }
            }
            EXPECT_EQ(memo.results.size(), distinct);
            EXPECT_EQ(memo.results.at(known).Candidates, before.Candidates);
        }
    }
}

// Threads that the system will not start only make the scoring slower: the
// threads that did start, and the calling thread, do all of it.
TEST(CollectAndRememberMatches, GivesTheSameResultsWhenFewerThreadsCanStart) {
    Ratings ratings;
    LoadRatings(ratings);
    constexpr size_t Shares = 11;
    auto collect = [](size_t s, std::vector<std::string>& keys) { keys = ShareKeys(s); };
    MatchMemo alone;
    CollectAndRememberMatches(alone, Shares, collect, ratings.match, ratings.table, ratings.keys,
                              1);
    for (int allowed : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(allowed) + " threads can start");
        LimitWorkerThreadsForTests(allowed);
        MatchMemo memo;
        CollectAndRememberMatches(memo, Shares, collect, ratings.match, ratings.table, ratings.keys,
                                  8);
        // Reset before the first ASSERT, because a failing ASSERT leaves the test at once and the
        // limit would stay set for later tests.
        LimitWorkerThreadsForTests(-1);
        // Equal sizes, together with finding each key of the one-worker run, prove that both memos
        // hold the same names.
        ASSERT_EQ(memo.results.size(), alone.results.size());
        for (const auto& [key, result] : alone.results) {
            ASSERT_TRUE(memo.results.count(key)) << key;
            EXPECT_EQ(memo.results.at(key).Certainty, result.Certainty) << key;
            EXPECT_EQ(memo.results.at(key).Candidates, result.Candidates) << key;
        }
    }
}
