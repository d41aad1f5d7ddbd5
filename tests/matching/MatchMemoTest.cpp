// Remembered matches: a name scored ahead, on several threads, or recalled
// from an earlier call leaves the MatchResult exactly as a fresh call does.
#include <gtest/gtest.h>

#include <sched.h>
#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "ScriptedConsole.h"
#include "matching/MatchMemo.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// One rating list with its keys, shared by all calls of a test. The tests copy match for each
// call, so that every result starts from the same counts and empty candidates.
struct Ratings {
    RatingTable table;
    RatingKeys keys;
    MatchResult match;
};

// A few hundred lines with shared surnames and given names, so that ties and
// every certainty occur.
void LoadGenerated(Ratings& ratings) {
    const char* surnames[] = {"Kasparov", "Karpov", "Smith",  "Smithson", "van der Wiel",
                              "Ivanova",  "Novak",  "Moreau", "Okafor",   "Petrescu"};
    const char* givens[] = {"Garry", "Anatoly", "John", "Jane", "J", "Paul", "Daria", "Petra"};
    int rating = 2800;
    for (const char* surname : surnames)
        for (const char* given : givens)
            ratings.table.lines.push_back(std::string(surname) + ", " + given + " " +
                                          std::to_string(rating--));
    KeyRatings(ratings.table, ratings.keys, false);
    SizeMatchFor(ratings.table, ratings.match);
}

// Spellings that call for different rules: initials, misspellings, reversed order, capitals, a
// surname alone and a stranger. "Smith, J." occurs twice, so the collection also has to cope with
// a duplicate.
std::vector<std::string> NameKeys() {
    std::vector<std::string> keys;
    for (std::string name : {"Kasparov, G", "Kasparow, Garry", "Smith, J.", "Garry Kasparov",
                             "J Smith", "van der Wiel, J", "Novak", "Nobody Known", "Smith, J.",
                             "Ivanova, Daria", "Moreau, Julien", "Okafor E", "PETRESCU PAUL"}) {
        NameKey(name);
        keys.push_back(name);
    }
    return keys;
}

// Compares every slot from 1 to MaxCandidateSlots, not just those up to CandidateCount. Candidates
// left behind from an earlier name would otherwise go unnoticed.
void ExpectSameMatch(const MatchResult& expected, const MatchResult& actual) {
    EXPECT_EQ(actual.Certainty, expected.Certainty);
    EXPECT_EQ(actual.CandidateCount, expected.CandidateCount);
    EXPECT_EQ(actual.RatingCount, expected.RatingCount);
    EXPECT_EQ(actual.MaxCandidates, expected.MaxCandidates);
    for (int slot = 1; slot <= MaxCandidateSlots; ++slot)
        EXPECT_EQ(actual.Candidates[static_cast<size_t>(slot)],
                  expected.Candidates[static_cast<size_t>(slot)])
            << "slot " << slot;
}

} // namespace

TEST(MatchMemo, ResultsScoredAheadOnManyThreadsEqualFreshCalls) {
    Ratings ratings;
    LoadGenerated(ratings);
    for (int workers : {1, 2, 7}) {
        SCOPED_TRACE(workers);
        MatchMemo memo;
        // The names in three shares, as a run collects them from its games.
        const std::vector<std::string> names = NameKeys();
        const size_t shares = 3;
        CollectAndRememberMatches(
            memo, shares,
            [&names](size_t share, std::vector<std::string>& keys) {
                for (size_t i = share; i < names.size(); i += shares)
                    keys.push_back(names[i]);
            },
            ratings.match, ratings.table, ratings.keys, workers);
        EXPECT_EQ(memo.results.size(), names.size() - 1); // "Smith, J." twice
        for (const std::string& key : NameKeys()) {
            SCOPED_TRACE(key);
            MatchResult fresh = ratings.match;
            ResolveName(fresh, key, ratings.table, ratings.keys);
            // The recalled result overwrites whatever the previous name left.
            MatchResult recalled = ratings.match;
            ResolveName(recalled, "Karpov Anatoly", ratings.table, ratings.keys);
            ResolveNameRemembered(memo, recalled, key, ratings.table, ratings.keys);
            ExpectSameMatch(fresh, recalled);
        }
    }
}

TEST(MatchMemo, RemembersANameScoredInItsTurn) {
    Ratings ratings;
    LoadGenerated(ratings);
    MatchMemo memo;
    MatchResult first = ratings.match;
    // The memo is empty, so this call has to score the name itself and store the result. The
    // second call, with a new MatchResult, can then take it from the memo.
    ResolveNameRemembered(memo, first, "Kasparow Garry", ratings.table, ratings.keys);
    EXPECT_EQ(memo.results.size(), 1u);
    MatchResult second = ratings.match;
    ResolveNameRemembered(memo, second, "Kasparow Garry", ratings.table, ratings.keys);
    ExpectSameMatch(first, second);
    // Asking again must not add a second entry.
    EXPECT_EQ(memo.results.size(), 1u);
}

// The processors the calling thread may run on, as the system sets them:
// the thread is given one, then two, then its own set back.
TEST(AvailableProcessors, CountsTheProcessorsTheProcessMayRunOn) {
    cpu_set_t own;
    CPU_ZERO(&own);
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &own))
            allowed.push_back(cpu);
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(AvailableProcessors(), static_cast<int>(allowed.size()));

    for (size_t count : {size_t(1), size_t(2)}) {
        if (count > allowed.size())
            break;
        SCOPED_TRACE(count);
        cpu_set_t some;
        CPU_ZERO(&some);
        for (size_t i = 0; i < count; ++i)
            CPU_SET(allowed[i], &some);
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        const int counted = AvailableProcessors();
        ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
        EXPECT_EQ(counted, static_cast<int>(count));
    }
    EXPECT_EQ(AvailableProcessors(), static_cast<int>(allowed.size()));
}
