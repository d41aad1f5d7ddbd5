// Scoring a name without some lines of the rating file (the players too young
// for a game) decides as scoring it against the file without those lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "ScriptedConsole.h"
#include "matching/MatchMemo.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/BirthYearGuard.h"
#include "resolve/GamePlayers.h"

namespace {

// Checks that leaving players out while scoring a name gives the decision that a rating file
// without them would give. Keyed bundles a table, its keys and a sized match, built in that order
// because both the keys and the match depend on the lines. Names draws random lines and names from
// a small pool, so that near namesakes compete. The first tests compare ResolveNameOver and its
// flags for dropped lines with plain ResolveName; the last compares guarding names one by one with
// ScoreGuardedAhead, whose stored results the later resolution must find.
struct Keyed {
    RatingTable table;
    RatingKeys keys;
    MatchResult match;

    explicit Keyed(const std::vector<std::string>& lines, bool lanes) {
        table.lines = lines;
        KeyRatings(table, keys, lanes);
        SizeMatchFor(table, match);
    }
};

// Puts a result into one string, such as "10: [Tal, Mikhail 2650]", so that a single comparison
// covers certainty, number, text and order of the candidates. Slots count from 1.
std::string Candidates(const MatchResult& match) {
    std::string text = std::to_string(match.Certainty) + ":";
    for (int slot = 1; slot <= match.CandidateCount; ++slot)
        text += " [" + match.Candidates[static_cast<size_t>(slot)] + "]";
    return text;
}

// Names and rating lines of a few families of namesakes: shared surnames,
// given names that share their first letters, one-word names.
struct Names {
    // The seed is fixed, so a failure comes back on the next run, and each new Names starts the
    // same sequence again.
    std::mt19937 random{1948};
    const std::vector<std::string> surnames = {"Botvinnik", "Smyslov",  "Dubov", "Karjakin",
                                               "Karpov",    "Kasparov", "Tal",   "Petrosian"};
    const std::vector<std::string> givens = {"Mikhail", "Mikhael", "Vasily",  "Daniil",
                                             "Sergey",  "Sergei",  "Anatoly", "Garry"};
    std::string Pick(const std::vector<std::string>& from) { return from[random() % from.size()]; }
    std::string Line(int rating) {
        return Pick(surnames) + ", " + Pick(givens) + " " + std::to_string(rating);
    }
    // Three of the five draws are harder forms: a surname alone, a surname with an initial, and
    // the given name first without a comma. An initial such as "S" fits both Sergey and Sergei,
    // which makes ties likely. The other two draws give the full name.
    std::string Name() {
        switch (random() % 5) {
        case 0:
            return Pick(surnames);
        case 1:
            return Pick(surnames) + ", " + Pick(givens).substr(0, 1);
        case 2:
            return Pick(givens) + " " + Pick(surnames);
        default:
            return Pick(surnames) + ", " + Pick(givens);
        }
    }
};

} // namespace

TEST(ScoringWithoutLines, WithNoLineLeftOutIsTheWholeFilesScoring) {
    for (bool lanes : {false, true}) {
        SCOPED_TRACE(lanes);
        Names names;
        std::vector<std::string> lines;
        // Ratings fall by ten from line to line, so no two lines have the same text even when the
        // names repeat.
        for (int i = 0; i < 40; ++i)
            lines.push_back(names.Line(2800 - 10 * i));
        Keyed whole(lines, lanes);
        // One flag for each line, at the line's index from 0; 0 keeps the line in the scoring.
        const std::vector<char> none(lines.size(), 0);
        for (int n = 0; n < 300; ++n) {
            const std::string key = PlayerNameKey(names.Name());
            SCOPED_TRACE(key);
            // Each resolution works on a fresh copy of the sized match, so nothing of the previous
            // name's result carries over.
            MatchResult expected = whole.match;
            ResolveName(expected, key, whole.table, whole.keys);
            MatchResult got = whole.match;
            ResolveNameOver(got, key, whole.table, whole.keys, &none);
            // With nothing left out even the order of tied candidates has to agree, which is
            // stricter than the next test.
            EXPECT_EQ(Candidates(got), Candidates(expected));
        }
    }
}

TEST(ScoringWithoutLines, DecidesAsTheFileWithoutThem) {
    for (bool lanes : {false, true}) {
        SCOPED_TRACE(lanes);
        Names names;
        for (int file = 0; file < 30; ++file) {
            std::vector<std::string> lines, kept;
            std::vector<char> dropped;
            for (int i = 0; i < 30; ++i) {
                lines.push_back(names.Line(2800 - 10 * i));
                // About a third of the lines are dropped. The flags refer to the full list, while
                // the kept lines move up and get other numbers in the smaller file, so results are
                // compared by text and not by line number.
                dropped.push_back(names.random() % 3 == 0 ? 1 : 0);
                if (dropped.back() == 0)
                    kept.push_back(lines.back());
            }
            Keyed whole(lines, lanes);
            Keyed without(kept, lanes);
            for (int n = 0; n < 40; ++n) {
                const std::string key = PlayerNameKey(names.Name());
                SCOPED_TRACE(key);
                MatchResult expected = without.match;
                ResolveName(expected, key, without.table, without.keys);
                MatchResult got = whole.match;
                ResolveNameOver(got, key, whole.table, whole.keys, &dropped);
                // Ties may come in another order; the certainty and a best
                // candidate that stands alone may not.
                EXPECT_EQ(got.Certainty, expected.Certainty);
                EXPECT_EQ(got.CandidateCount, expected.CandidateCount);
                // A certainty above 0 means that one candidate stands out, so slot 1 must agree.
                // At 0 the first slot may hold any of the tied ones.
                if (expected.Certainty > 0) {
                    EXPECT_EQ(got.Candidates[1], expected.Candidates[1]);
                }
                for (int slot = 1; slot <= got.CandidateCount; ++slot) {
                    const std::string& text = got.Candidates[static_cast<size_t>(slot)];
                    // The line texts are unique, so the search finds the one line a candidate came
                    // from, and that line must not be a dropped one.
                    for (size_t i = 0; i < lines.size(); ++i)
                        if (lines[i] == text) {
                            EXPECT_EQ(dropped[i], 0) << text;
                        }
                }
            }
        }
    }
}

// The guard worked out ahead for the names of a collection, on one thread or
// several, leaves exactly what scoring the names one at a time in their
// games' years leaves, and the resolution then scores nothing again.
TEST(GuardScoredAhead, EqualsTheGuardOneNameAtATime) {
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        // Created anew for each number of workers, so that one thread and four threads get the
        // same lines, years and names.
        Names names;
        std::vector<std::string> lines;
        for (int i = 0; i < 60; ++i)
            lines.push_back(names.Line(2800 - 10 * i));
        Keyed whole(lines, true);
        for (size_t i = 0; i < lines.size(); ++i) {
            PlayerIdentity identity;
            identity.fideId = 1000 + i;
            // Some players without a known birth year.
            identity.birthYear = names.random() % 6 == 0 ? 0 : 1940 + int(names.random() % 69);
            whole.table.identities.push_back(identity);
        }
        std::vector<NameInYear> collection;
        for (int n = 0; n < 400; ++n)
            collection.push_back({PlayerNameKey(names.Name()),
                                  names.random() % 8 == 0 ? 0 : 1950 + int(names.random() % 71)});

        // The reference run has a state and a memo of its own; sharing them would let the second
        // run find results it should have worked out itself.
        IdentityState oneByOne;
        MatchMemo oneByOneMemo;
        std::vector<std::string> expected;
        for (const NameInYear& name : collection) {
            MatchResult match = whole.match;
            ResolveNameGuarded(oneByOne, match, name.nameKey, whole.table, whole.keys,
                               &oneByOneMemo, name.gameYear);
            expected.push_back(Candidates(match));
        }

        IdentityState ahead;
        MatchMemo memo;
        // Every name is first resolved without regard to years, which fills the memo that
        // ScoreGuardedAhead is given next.
        for (const NameInYear& name : collection) {
            MatchResult match = whole.match;
            ResolveNameRemembered(memo, match, name.nameKey, whole.table, whole.keys);
        }
        ScoreGuardedAhead(ahead, collection, memo, whole.match, whole.table, whole.keys, workers);
        // Counts the stored guarded results: the state groups them in inner containers, so their
        // sizes are added up.
        auto guardedCount = [](const IdentityState& state) {
            size_t count = 0;
            for (const auto& byCount : state.guarded)
                count += byCount.second.size();
            return count;
        };
        const size_t scoredAhead = guardedCount(ahead);
        // Guards against an empty success: if hardly a name needed the guard, the comparisons
        // below would prove little.
        EXPECT_GT(scoredAhead, 20u);
        // Working ahead must store as many results as the one by one run, with no name missed and
        // none scored needlessly.
        EXPECT_EQ(scoredAhead, guardedCount(oneByOne));
        for (size_t i = 0; i < collection.size(); ++i) {
            SCOPED_TRACE(collection[i].nameKey + " " + std::to_string(collection[i].gameYear));
            MatchResult match = whole.match;
            ResolveNameGuarded(ahead, match, collection[i].nameKey, whole.table, whole.keys, &memo,
                               collection[i].gameYear);
            EXPECT_EQ(Candidates(match), expected[i]);
        }
        // A name that was not found among the stored results would have been scored and added, so
        // an unchanged count shows that the resolution scored nothing again.
        EXPECT_EQ(guardedCount(ahead), scoredAhead);
    }
}
