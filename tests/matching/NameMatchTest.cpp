// The matcher against the worked examples and the edge cases of the
// certainty rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "Matching.h"
#include "MiscUnit/Text.h"
#include "ScriptedConsole.h"
#include "matching/NameMatch.h"
#include "matching/NameMatchLanes.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// Small hand-made rating lists are put through the matcher, and the scores, certainties and
// candidate order are checked against worked numbers. Load fills the table, keys it and sizes an
// empty result; Resolve then runs a name through all the stages and leaves the outcome in the same
// struct, where the next Resolve replaces it. WordScores runs the word stage alone over the loaded
// keys, so a test can show which points led to a certainty. The last tests call the certainty,
// splitting, line scoring and lane functions directly.
struct Ratings {
    RatingTable table;
    RatingKeys keys;
    MatchResult match;
};

// May be called again on the same Ratings. The keys are made from the new lines, and the result is
// emptied before it is sized, so no candidates of the former list stay behind.
void Load(Ratings& ratings, const std::vector<std::string>& lines) {
    ratings.table.lines = lines;
    KeyRatings(ratings.table, ratings.keys, true);
    ratings.match = MatchResult{};
    SizeMatchFor(ratings.table, ratings.match);
}

// Works on a copy, because NameKey changes its argument in place.
void Resolve(Ratings& ratings, const std::string& name) {
    std::string key = name;
    NameKey(key);
    ResolveName(ratings.match, key, ratings.table, ratings.keys);
}

// The word-stage scores of every line, in line order.
std::vector<int> WordScores(const Ratings& ratings, const std::string& name, int& surnames) {
    std::string key = name;
    NameKey(key);
    // The stage compares with upper-case keys, so the name must be in capitals before
    // PrepareNameQuery splits it. Resolve needs no such step before ResolveName.
    UpperAscii(key);
    NameQuery query;
    PrepareNameQuery(key, query);
    ScoreTable table(ratings.table.lines.size());
    // ScoreWordsRange adds to the count it is given, so a second call with the same variable would
    // otherwise go on from the first.
    surnames = 0;
    ScoreWordsRange(query, ratings.keys, 0, static_cast<int>(table.size()), table, surnames);
    std::vector<int> out;
    for (const ScoreEntry& entry : table)
        out.push_back(entry.Score);
    return out;
}

const std::vector<std::string> KasparovLines = {"Kasparov, Garry 2851", "Karpov, Anatoly 2700",
                                                "Kasimdzhanov, Rustam 2650",
                                                "Kasparov, Sergey 2500"};

TEST(ResolveName, KasparovInitialDecidesInWordStage) {
    Ratings ratings;
    Load(ratings, KasparovLines);
    int surnames = 0;
    EXPECT_EQ(WordScores(ratings, "Kasparov, G", surnames), (std::vector<int>{660, 0, 0, 210}));
    EXPECT_EQ(surnames, 2);
    Resolve(ratings, "Kasparov, G");
    EXPECT_EQ(ratings.match.Certainty, 7);
    EXPECT_EQ(CandidatesOf(ratings.match),
              (std::vector<std::string>{"Kasparov, Garry 2851", "Kasparov, Sergey 2500"}));
}

TEST(ResolveName, KasparovGarriIsNearlyCertain) {
    Ratings ratings;
    Load(ratings, KasparovLines);
    int surnames = 0;
    // GARRI and GARRY share four letters, one fewer than the name has, which earns 650 on top of
    // 210. 860 / 210 is 4.09, just past the 4.00 that certainty 9 takes.
    EXPECT_EQ(WordScores(ratings, "Kasparov, Garri", surnames), (std::vector<int>{860, 0, 0, 210}));
    Resolve(ratings, "Kasparov, Garri");
    EXPECT_EQ(ratings.match.Certainty, 9);
    EXPECT_EQ(CandidatesOf(ratings.match),
              (std::vector<std::string>{"Kasparov, Garry 2851", "Kasparov, Sergey 2500"}));
}

TEST(ResolveName, KasparowGoesToSimilarityStageAndKeepsSortTieOrder) {
    Ratings ratings;
    Load(ratings, KasparovLines);
    int surnames = 0;
    // One wrong letter in the surname costs all the word points, so the similarity points stand
    // alone: 638 / 404 is 1.57, certainty 3.
    EXPECT_EQ(WordScores(ratings, "Kasparow, Garry", surnames), (std::vector<int>{0, 0, 0, 0}));
    const std::vector<int> similarity = {NameSimilarity("KASPAROW GARRY", "KASPAROV GARRY"),
                                         NameSimilarity("KASPAROW GARRY", "KARPOV ANATOLY"),
                                         NameSimilarity("KASPAROW GARRY", "KASIMDZHANOV RUSTAM"),
                                         NameSimilarity("KASPAROW GARRY", "KASPAROV SERGEY")};
    EXPECT_EQ(similarity, (std::vector<int>{638, 212, 212, 404}));
    Resolve(ratings, "Kasparow, Garry");
    EXPECT_EQ(ratings.match.Certainty, 3);
    // 1, 4, 2, 3: the tie of lines 2 and 3 stays in the order the sort leaves.
    EXPECT_EQ(CandidatesOf(ratings.match),
              (std::vector<std::string>{"Kasparov, Garry 2851", "Kasparov, Sergey 2500",
                                        "Karpov, Anatoly 2700", "Kasimdzhanov, Rustam 2650"}));
}

TEST(ResolveName, SmithInitialTiesGiveCertaintyZeroInSortOrder) {
    Ratings ratings;
    Load(ratings, {"Smith, John 2200", "Smith, Jane 2100", "Smithson, Paul 1900"});
    int surnames = 0;
    // JOHN and JANE both begin with J and tie at 660, a ratio of 1.00 and so certainty 0. SMITHSON
    // only begins with SMITH and gets 15 + 20. The tied lines come out in the order the sort
    // leaves, here with the later line first.
    EXPECT_EQ(WordScores(ratings, "Smith, J.", surnames), (std::vector<int>{660, 660, 35}));
    Resolve(ratings, "Smith, J.");
    EXPECT_EQ(ratings.match.Certainty, 0);
    EXPECT_EQ(
        CandidatesOf(ratings.match),
        (std::vector<std::string>{"Smith, Jane 2100", "Smith, John 2200", "Smithson, Paul 1900"}));
}

TEST(ResolveName, ParticleSurnameFallsThroughToSimilarity) {
    Ratings ratings;
    Load(ratings, {"Van der Wiel, John 2500", "Van Wely, Loek 2650"});
    int surnames = 0;
    EXPECT_EQ(WordScores(ratings, "van der Wiel, J", surnames), (std::vector<int>{15, 135}));
    EXPECT_EQ(surnames, 1);
    EXPECT_EQ(15 + NameSimilarity("VAN DER WIEL J", "VAN DER WIEL JOHN"), 825);
    EXPECT_EQ(135 + NameSimilarity("VAN DER WIEL J", "VAN WELY LOEK"), 419);
    Resolve(ratings, "van der Wiel, J");
    EXPECT_EQ(ratings.match.Certainty, 4);
    EXPECT_EQ(CandidatesOf(ratings.match),
              (std::vector<std::string>{"Van der Wiel, John 2500", "Van Wely, Loek 2650"}));
}

TEST(ResolveName, EqualKeyIsExactEvenAgainstHighScores) {
    Ratings ratings;
    // The first two lines have the same key. The exact step takes the earlier one and gives it as
    // the only candidate, without scoring the others.
    Load(ratings, {"Smith, John 2200", "Smith John 2100", "Smithson, John 1900"});
    Resolve(ratings, "SMITH_john");
    EXPECT_EQ(ratings.match.Certainty, 10);
    EXPECT_EQ(CandidatesOf(ratings.match), (std::vector<std::string>{"Smith, John 2200"}));
}

TEST(ResolveName, OneWordNameLosesTopCertaintyInSimilarityStage) {
    // KASPAROV GARRY gets 15 + 20 + 175 in the word stage (W2 empty against
    // GARRY), not above 400, so the similarity stage decides, and its 9
    // becomes 8. (A one-word name cannot pass 400 in the word stage: that
    // takes a key equal to the name, which the exact step finds first.)
    Ratings ratings;
    Load(ratings, {"Kasparov, Garry 2851", "Tal, Mikhail 2700"});
    int surnames = 0;
    EXPECT_EQ(WordScores(ratings, "Kasparov", surnames), (std::vector<int>{210, 0}));
    Resolve(ratings, "Kasparov");
    EXPECT_EQ(ratings.match.Certainty, 8);
    EXPECT_EQ(ratings.match.Candidates[1], "Kasparov, Garry 2851");
    // The same lines and a two-word name: the similarity stage's 9 stays.
    Resolve(ratings, "Garry Kasparov");
    EXPECT_EQ(ratings.match.Certainty, 9);
}

TEST(ResolveName, TwoSurnameMatchesWithDoubtGiveFive) {
    // JOHN against JOHNNY: j 4, JOHNNY begins with JOHN: 210 + 100 + 650.
    // JOHN against JOAN: j 3: 210 + 550. 960 / 760 is 1.26, certainty 2.
    Ratings ratings;
    Load(ratings, {"Smith, Johnny 2200", "Smith, Joan 2100"});
    int surnames = 0;
    EXPECT_EQ(WordScores(ratings, "Smith, John", surnames), (std::vector<int>{960, 760}));
    EXPECT_EQ(surnames, 2);
    Resolve(ratings, "Smith, John");
    // With exactly two lines matching the surname, the 2 that the ratio gives is reported as 5.
    EXPECT_EQ(ratings.match.Certainty, 5);

    // A third surname match (JILL: j 1, 210) leaves the 2 alone.
    Load(ratings, {"Smith, Johnny 2200", "Smith, Joan 2100", "Smith, Jill 2000"});
    EXPECT_EQ(WordScores(ratings, "Smith, John", surnames), (std::vector<int>{960, 760, 210}));
    Resolve(ratings, "Smith, John");
    EXPECT_EQ(ratings.match.Certainty, 2);
}

TEST(ResolveName, GivenNamesComparedUpToTheShorterOne) {
    // JOHNNY against JOHN: j is 4; K2 does not begin with W2; 4 < 6 - 1, but
    // 4 >= 6 - 2: 200 + 400.
    Ratings ratings;
    // The order of the two names matters: JOHN against JOHNNY earned 750 above the surname points,
    // the reverse only 600.
    Load(ratings, {"Smith, John 2200"});
    int surnames = 0;
    EXPECT_EQ(WordScores(ratings, "Smith, Johnny", surnames),
              (std::vector<int>{15 + 20 + 175 + 600}));
}

TEST(ResolveName, FourWordKeyGetsOnlyTheFirstWordPoints) {
    Ratings ratings;
    Load(ratings, {"Smith, John Paul Peter 2200", "Smith, John Paul 2100"});
    int surnames = 0;
    // SplitKeyWords refuses the first key, so it stays at 15 although three of its words agree.
    // The second key equals the name; it is scored here only because WordScores leaves out the
    // exact step.
    EXPECT_EQ(WordScores(ratings, "Smith, John Paul", surnames), (std::vector<int>{15, 1535}));
}

TEST(ResolveName, ThirdWordsEarnOnlyWhenBothPresent) {
    Ratings ratings;
    Load(ratings, {"Smith, Jon Paul 2200", "Smith, Jon Peter 2100", "Smith, Jon Karl 2000",
                   "Smith, Jon 1900"});
    int surnames = 0;
    // JOHN against JON: j 2 (J, O); 2 >= 4 - 2: 200 + 200. Then +140, +80, 0, 0.
    EXPECT_EQ(WordScores(ratings, "Smith, John Paul", surnames),
              (std::vector<int>{15 + 20 + 175 + 400 + 140, 15 + 20 + 175 + 400 + 80,
                                15 + 20 + 175 + 400, 15 + 20 + 175 + 400}));
}

TEST(ResolveName, OnlyPositiveScoresBecomeCandidatesUpToTheLimit) {
    Ratings ratings;
    Load(ratings, {"Aaaa, Bbbb 2800", "Miller, Peter 2700", "Miller, Paul 2600", "Miller, Pia 2500",
                   "Miller, Per 2400", "Miller, Pam 2300", "Miller, Pat 2200"});
    Resolve(ratings, "Miller, P");
    // All six Miller lines score, and the limit leaves five of them. The first line scores nothing
    // and would not be listed even if there were room.
    EXPECT_EQ(ratings.match.CandidateCount, 5);
    Load(ratings, {"Smith, John 2200", "Qqqq, Zzzz 2100"});
    Resolve(ratings, "Smith, Jon");
    EXPECT_EQ(ratings.match.CandidateCount, 1);
    // The other line scores 0, and a second score of zero gives certainty 9 without a ratio.
    EXPECT_EQ(ratings.match.Certainty, 9);
}

TEST(ResolveName, EmptyTableGivesNothing) {
    Ratings ratings;
    Load(ratings, {});
    Resolve(ratings, "Smith, John");
    EXPECT_EQ(ratings.match.Certainty, 0);
    EXPECT_EQ(ratings.match.CandidateCount, 0);
}

TEST(ResolveName, SingleLineHasNoSecondScore) {
    Ratings ratings;
    Load(ratings, {"Kasparov, Garry 2851"});
    Resolve(ratings, "Garry Kasparov");
    // With one line there is nothing to compare with, which counts like a second score of zero.
    // The one-word name below loses a step and ends at 8.
    EXPECT_EQ(ratings.match.Certainty, 9);
    Resolve(ratings, "Kasparow");
    EXPECT_EQ(ratings.match.Certainty, 8);
}

TEST(ResolveName, NothingScoringGivesCertaintyZeroWithoutCandidates) {
    Ratings ratings;
    Load(ratings, {"Kasparov, Garry 2851"});
    Resolve(ratings, "Qq");
    // A best score of zero must not pass for a clear win over a missing second score, which would
    // give 9.
    EXPECT_EQ(ratings.match.Certainty, 0);
    EXPECT_EQ(ratings.match.CandidateCount, 0);
}

TEST(ResolveName, NewCallDisposesOfOldCandidates) {
    Ratings ratings;
    Load(ratings, KasparovLines);
    Resolve(ratings, "Kasparow, Garry");
    ASSERT_EQ(ratings.match.CandidateCount, 4);
    Resolve(ratings, "Kasparov, Garry");
    EXPECT_EQ(ratings.match.CandidateCount, 1);
    // The slots are counted from 1. Those behind the new count have to be emptied too, or three
    // names of the previous call would remain.
    for (int slot = 2; slot <= MaxCandidateSlots; ++slot)
        EXPECT_TRUE(ratings.match.Candidates[static_cast<size_t>(slot)].empty());
}

// With a second score of 100 the first reads as a percentage, and the pairs stand on both sides of
// a step: 400 gives 9, 399 gives 8. A second score of zero or less gives 9, so nothing is divided
// by it. 30000 against 27000 is 111 percent, certainty 2; 30000 * 100 does not fit in 16 bits, so
// the sum needs a wider type.
TEST(CertaintyOf, ThresholdsFallAsWritten) {
    struct Case {
        int s1, s2, certainty;
    } cases[] = {
        {400, 100, 9},     {399, 100, 8}, {342, 100, 8}, {341, 100, 7}, {290, 100, 7},
        {289, 100, 6},     {242, 100, 6}, {241, 100, 5}, {200, 100, 5}, {199, 100, 4},
        {165, 100, 4},     {164, 100, 3}, {134, 100, 3}, {133, 100, 2}, {110, 100, 2},
        {109, 100, 1},     {101, 100, 1}, {100, 100, 0}, {5, 0, 9},     {5, -3, 9},
        {30000, 27000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.s1) + "/" + std::to_string(c.s2));
        EXPECT_EQ(CertaintyOf(static_cast<int16_t>(c.s1), static_cast<int16_t>(c.s2)), c.certainty);
    }
}

TEST(SplitKeyWords, RefusesFourWords) {
    struct Case {
        std::string key;
        bool ok;
        std::string k1, k2, k3;
    } cases[] = {
        {"KASPAROV", true, "KASPAROV", "", ""},
        {"KASPAROV GARRY", true, "KASPAROV", "GARRY", ""},
        {"VAN WELY LOEK", true, "VAN", "WELY", "LOEK"},
        {"VAN DER WIEL JOHN", false, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        KeyWords words;
        ASSERT_EQ(SplitKeyWords(c.key, words), c.ok);
        // The words are compared only after a successful split; after a refusal the test expects
        // nothing of them.
        if (c.ok) {
            EXPECT_EQ(words.K1, c.k1);
            EXPECT_EQ(words.K2, c.k2);
            EXPECT_EQ(words.K3, c.k3);
        }
    }
}

// A surname that is a particle, or any piece of "DE DI DEN DER VEN VAN",
// earns 100 instead of 175 when the given names differ: 15 + 20 + 100 = 135
// against 15 + 20 + 175 = 210.
TEST(ScoreLineByWords, ParticleSurnamesArePiecesOfTheParticleText) {
    // Being a piece is enough: EN lies within DEN and counts as a particle, while DEV and VON
    // occur nowhere in the text and earn the full 175.
    const struct {
        const char* word;
        int16_t score;
    } cases[] = {{"DE", 135},  {"DI", 135}, {"DEN", 135}, {"DER", 135}, {"VEN", 135},
                 {"VAN", 135}, {"D", 135},  {"E", 135},   {"N", 135},   {"EN", 135},
                 {"ER", 135},  {"AN", 135}, {"VA", 135},  {"VE", 135},  {"VON", 210},
                 {"DA", 210},  {"DU", 210}, {"LE", 210},  {"DEV", 210}, {"SMITH", 210}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        NameQuery query;
        // The given names A and B share no letter, so the score is the surname part alone. A
        // particle still counts as a surname match, as the flag shows.
        PrepareNameQuery(std::string(c.word) + " A", query);
        bool surname = false;
        EXPECT_EQ(ScoreLineByWords(query, std::string(c.word) + " B", surname), c.score);
        EXPECT_TRUE(surname);
    }
}

// The lanes describe the keys they were laid out for; keys without them, or
// changed since, are scored one by one.
TEST(PrepareKeyLanes, LaysOutTheCurrentKeys) {
    Ratings ratings;
    ScriptedConsole console;
    ratings.table.lines = KasparovLines;
    // BuildRatingKeys fills the keys without laying out lanes, so the state before and after
    // PrepareKeyLanes can be seen.
    BuildRatingKeys(console.con, ratings.table, ratings.keys);
    EXPECT_FALSE(HasKeyLanes(ratings.keys));
    PrepareKeyLanes(ratings.keys);
    EXPECT_TRUE(HasKeyLanes(ratings.keys));
    // One more key makes the lanes out of date. Code that changes the keys has to call
    // PrepareKeyLanes again to get the side-by-side scoring back.
    ratings.keys.keys.push_back("SMITH JOHN");
    EXPECT_FALSE(HasKeyLanes(ratings.keys));
}

} // namespace
