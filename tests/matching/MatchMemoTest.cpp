// Remembered matches: a name scored ahead, on several threads, or recalled
// from an earlier call leaves the MatchResult exactly as a fresh call does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // The rating falls by one with each line, so the 10 * 8 = 80 lines run from 2800 to 2721 and
    // no two are alike, even where the names share words.
    int rating = 2800;
    for (const char* surname : surnames)
        for (const char* given : givens)
            ratings.table.lines.push_back(std::string(surname) + ", " + given + " " +
                                          std::to_string(rating--));
    ScriptedConsole console;
    BuildRatingKeys(console.con, ratings.table, ratings.keys);
    ratings.match.RatingCount = static_cast<int16_t>(ratings.table.lines.size());
    ratings.match.MaxCandidates = DefaultMaxCandidates;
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
        // A single share delivers all the keys, so the number of workers affects only how the
        // scoring is divided.
        CollectAndRememberMatches(
            memo, 1, [](size_t, std::vector<std::string>& keys) { keys = NameKeys(); },
            ratings.match, ratings.table, ratings.keys, workers);
        for (const std::string& key : NameKeys()) {
            SCOPED_TRACE(key);
            MatchResult fresh = ratings.match;
            ResolveName(fresh, key, ratings.table, ratings.keys);
            // The recalled result overwrites whatever the previous name left.
            MatchResult recalled = ratings.match;
            ResolveName(recalled, "Karpov Anatoly", ratings.table, ratings.keys);
            // The recalled object still holds the candidates of "Karpov Anatoly". To equal the
            // fresh result, the recall must also reset the slots that the new name does not use.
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

TEST(AvailableProcessors, IsAtLeastOne) {
    EXPECT_GE(AvailableProcessors(), 1);
}
