// The stages that NameMatch.h offers a second caller, taken one by one over
// the rating file split in two sets of keys, give what ResolveName gives over
// the whole file: the exact line, else the best line of the word stage when it
// decides, else the best line of word and similarity points together.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "ScriptedConsole.h"
#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// Two routes to the best line are compared: ResolveName over one table of all the lines, and
// BestByStages over the same lines cut into two tables keyed apart. BestByStages carries the
// surname count and the highest word score across both sets before it asks which stage decides,
// and then adds similarity points to the tables that already hold the word points. A set numbers
// its lines from its own start, so firstLines turns a hit back into an index of Lines.
const std::vector<std::string> Lines = {
    "Kasparov, Garry 2851",     "Karpov, Anatoly 2700",    "Kasimdzhanov, Rustam 2650",
    "Kasparov, Sergey 2500",    "Smith, John 2200",        "Smith, Jane 2100",
    "Smithson, Paul 1900",      "Van der Wiel, John 2500", "Van Wely, Loek 2650",
    "Carlsen, Magnus 2833",     "Caruana, Fabiano 2805",   "Nakamura, Hikaru 2802",
    "Christiansen, Johan 2658", "Tari, Aryan 2621",        "Hansen, Kari 1900",
    "Hansen, Karin 1890"};

void Keys(const std::vector<std::string>& lines, RatingTable& table, RatingKeys& keys) {
    table.lines = lines;
    KeyRatings(table, keys, true);
}

// The line (0-based, of the whole file) that the stages find best, the ties
// going to the earlier line.
size_t BestByStages(const std::string& nameKey, const std::vector<RatingKeys>& sets,
                    const std::vector<size_t>& firstLines, bool& exact, bool& byWords) {
    const std::string G = MatchName(nameKey);
    exact = byWords = false;
    for (size_t s = 0; s < sets.size(); ++s) {
        const int line = FindExactLine(G, sets[s]);
        if (line > 0) {
            exact = true;
            return firstLines[s] + static_cast<size_t>(line - 1);
        }
    }
    NameQuery query;
    PrepareNameQuery(G, query);
    std::vector<ScoreTable> tables(sets.size());
    // Both values run on over the sets: deciding from one set alone could choose another stage
    // than ResolveName chooses over the whole file.
    int surnames = 0;
    int16_t highest = 0;
    for (size_t s = 0; s < sets.size(); ++s) {
        tables[s].assign(sets[s].keys.size(), ScoreEntry{});
        ScoreWordsRange(query, sets[s], 0, static_cast<int>(tables[s].size()), tables[s], surnames);
        for (const ScoreEntry& entry : tables[s])
            highest = std::max(highest, entry.Score);
    }
    byWords = WordStageDecides(highest, surnames);
    if (!byWords)
        for (size_t s = 0; s < sets.size(); ++s)
            AddSimilarityRange(query, sets[s], 0, static_cast<int>(tables[s].size()), tables[s]);
    size_t best = 0;
    // Scores start at 0, so -1 lets the first line win even when nothing scores, and the strict
    // comparison below keeps the earlier of two equal lines.
    int16_t bestScore = -1;
    for (size_t s = 0; s < sets.size(); ++s)
        for (size_t i = 0; i < tables[s].size(); ++i)
            if (tables[s][i].Score > bestScore) {
                bestScore = tables[s][i].Score;
                best = firstLines[s] + i;
            }
    return best;
}

} // namespace

TEST(MatchStages, TakenOneByOneOverSetsOfKeysGiveWhatResolveNameGives) {
    RatingTable whole;
    RatingKeys wholeKeys;
    Keys(Lines, whole, wholeKeys);
    std::vector<RatingTable> parts(2);
    std::vector<RatingKeys> sets(2);
    const size_t half = Lines.size() / 2;
    Keys(std::vector<std::string>(Lines.begin(), Lines.begin() + static_cast<long>(half)), parts[0],
         sets[0]);
    Keys(std::vector<std::string>(Lines.begin() + static_cast<long>(half), Lines.end()), parts[1],
         sets[1]);
    const std::vector<size_t> firstLines = {0, half};

    struct Case {
        const char* name;
        bool exact;
        bool byWords;
    };
    // The flags name the stage that settles the name; an exact hit returns before the word stage,
    // so byWords is false there. A new case needs a single best line, because ResolveName may list
    // tied lines in another order than the file's.
    const Case cases[] = {
        {"Kasparov, Garry", true, false},  {"tari, aryan", true, false},
        {"Kasparov, G", false, true},      {"Kasparov, Garri", false, true},
        {"Hansen, Kari J", false, true},   {"Kasparow, Garry", false, false},
        {"van der Wiel, J", false, false}, {"Karlsen, Magnus", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string key = c.name;
        NameKey(key);
        MatchResult match;
        match.RatingCount = static_cast<int16_t>(Lines.size());
        match.MaxCandidates = DefaultMaxCandidates;
        ResolveName(match, key, whole, wholeKeys);
        bool exact = false;
        bool byWords = false;
        const size_t best = BestByStages(key, sets, firstLines, exact, byWords);
        EXPECT_EQ(exact, c.exact);
        EXPECT_EQ(byWords, c.byWords);
        ASSERT_GE(match.CandidateCount, 1);
        EXPECT_EQ(match.Candidates[1], Lines[best]);
        if (exact) {
            EXPECT_EQ(match.Certainty, ExactCertainty);
        }
    }
}

// The deciding score itself is not enough, and a higher one counts only with at least one surname
// match. MatchName upper-cases and keeps at most 255 characters.
TEST(MatchStages, TheWordStageDecidesAboveItsScoreWithASurname) {
    EXPECT_FALSE(WordStageDecides(DecidingWordScore, 1));
    EXPECT_TRUE(WordStageDecides(DecidingWordScore + 1, 1));
    EXPECT_FALSE(WordStageDecides(DecidingWordScore + 1, 0));
    EXPECT_EQ(MatchName("Smith John"), "SMITH JOHN");
    EXPECT_EQ(MatchName(std::string(300, 'a')), std::string(255, 'A'));
}
