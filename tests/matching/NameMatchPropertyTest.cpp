// The program's matcher against the literal one on seeded random rating
// lists and names, and the properties every result must have.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "Matching.h"
#include "MiscUnit/Text.h"
#include "NameMatchReference.h"
#include "ScriptedConsole.h"
#include "matching/NameMatch.h"
#include "matching/NameMatchLanes.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// Random names and keys from a seeded generator are scored by the matcher and by the reference
// functions, and the two must agree on certainty, candidates and single scores. Generator builds
// rating-file names out of these syllables and bends them into the spellings a game might use;
// OddKey and OddName go round it to lay out raw bytes. A test draws everything from one generator,
// so a draw added, removed or moved changes all the inputs that follow it. The tallies at the end
// of the first test show whether the inputs still reach the rules.
const char* const Syllables[] = {"ka",  "spa", "rov", "mil", "ler", "smi", "th", "son", "an",
                                 "ber", "g",   "o",   "vic", "ko",  "ne",  "ra", "ja",  "ni",
                                 "el",  "de",  "van", "der", "ch",  "sch", "ov", "a",   "ri"};

struct Generator {
    std::mt19937 random;
    explicit Generator(unsigned seed) : random(seed) {}

    // Gives 0 to n - 1. n must be above zero, since the remainder by zero is undefined, so callers
    // check for empty lists and strings first.
    int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

    // Needs at least one syllable, because the first character is changed in place and the
    // apostrophe goes in behind it.
    std::string Word(int syllables) {
        std::string word;
        for (int s = 0; s < syllables; ++s)
            word += Syllables[Below(static_cast<int>(std::size(Syllables)))];
        // The syllables are lower-case ASCII, so taking 32 off gives the capital; this has to come
        // before anything else is put into the word.
        if (Below(2) == 0)
            word[0] = static_cast<char>(word[0] - 32);
        // One letter of two bytes in UTF-8, so that bytes above 127 reach the keys.
        if (Below(40) == 0)
            word += "\xC3\xA9";
        if (Below(60) == 0)
            word.insert(1, "'");
        return word;
    }

    // A rating-file name: surname, comma, given names, now and then a
    // particle in front, a remark behind or many words.
    std::string Name() {
        std::string name;
        if (Below(10) == 0)
            name += Below(2) ? "van der " : "de ";
        name += Word(1 + Below(3));
        if (Below(15) == 0)
            name += "-" + Word(1 + Below(2));
        // One name in eight has no given name; the others have one, and each of the two
        // comparisons adds another when it holds, up to three.
        int given = Below(8) == 0 ? 0 : 1 + (Below(4) == 0) + (Below(10) == 0);
        for (int g = 0; g < given; ++g) {
            name += g == 0 ? ", " : " ";
            name += Below(5) == 0 ? Word(1).substr(0, 1) + "." : Word(1 + Below(3));
        }
        if (Below(20) == 0)
            name += " (ENG)";
        if (Below(50) == 0)
            name += " " + Word(6) + " " + Word(5); // a long key
        return name;
    }

    // The range is 1000 to 3000, so a rating always has four digits. The test of equal names
    // relies on that when it cuts the rating off a line.
    std::string Rating() { return std::to_string(1000 + Below(2001)); }

    // A game's spelling of a rating-file name: the same, reordered, cut to
    // initials, mistyped, or something else altogether.
    std::string Variant(const std::string& name) {
        // Apart from the untouched name and the wholly new one, the variants are cut from the key
        // form, where blanks part the words. Callers put the result through NameKey again.
        std::string key = name;
        NameKey(key);
        switch (Below(9)) {
        case 0:
            return name;
        case 1: { // "Given Surname"
            // Only the first blank counts: "Kasparov Garry" becomes "Garry Kasparov", while a
            // surname of several words is torn apart, its first word going to the end.
            size_t blank = key.find(' ');
            return blank == std::string::npos ? key
                                              : key.substr(blank + 1) + " " + key.substr(0, blank);
        }
        case 2: { // surname and initial
            std::string first = NthWord(key, 1);
            std::string second = NthWord(key, 2);
            return second.empty() ? first : first + ", " + second.substr(0, 1) + ".";
        }
        case 3: { // a letter changed
            // An empty key would ask Below for a number under zero. The position may also hold a
            // blank, and then two words run together.
            if (key.empty())
                return key;
            key[static_cast<size_t>(Below(static_cast<int>(key.size())))] =
                static_cast<char>('a' + Below(26));
            return key;
        }
        case 4: { // a letter dropped
            // At least one character is left, so the variant does not become empty here.
            if (key.size() > 1)
                key.erase(static_cast<size_t>(Below(static_cast<int>(key.size()))), 1);
            return key;
        }
        case 5: // surname only
            return NthWord(key, 1);
        case 6:
            return Name();
        case 7: // a longer given name
            return key + Word(1);
        default: // repeated letters make long runs
            // A key of two words becomes four, which is more than SplitKeyWords accepts.
            return key + " " + key;
        }
    }
};

struct Ratings {
    RatingTable table;
    RatingKeys keys;
};

// The lines must be complete before this call: keys are matched to lines by position, and a line
// added later would have none.
void Build(Ratings& ratings) {
    KeyRatings(ratings.table, ratings.keys, true);
}

// Rating lists with repeated names (so that ties are common) and names drawn
// from them.
TEST(ResolveNameProperties, SameResultsAsLiteralMatcher) {
    // The standard fixes the output of mt19937 for a seed, so a failure comes back on the next
    // run. Another seed may miss a certainty and fail the tallies below.
    Generator generator(20240611);
    // How often each certainty came out, and how often a small candidate
    // limit was reached: the seeded inputs must reach every rule.
    int byCertainty[11] = {};
    int limitReached = 0;
    for (int list = 0; list < 12; ++list) {
        Ratings ratings;
        // The first two lists have one to three lines, where a second score is often missing; the
        // others have up to 500.
        const int lines = 1 + generator.Below(list < 2 ? 3 : 500);
        std::vector<std::string> names;
        for (int i = 0; i < lines; ++i) {
            // About one line in six repeats an earlier name with a newly drawn rating, so its key
            // is equal but its text usually is not. The test for an empty list has to stand first,
            // as Below cannot take zero.
            std::string name =
                !names.empty() && generator.Below(6) == 0
                    ? names[static_cast<size_t>(generator.Below(static_cast<int>(names.size())))]
                    : generator.Name();
            names.push_back(name);
            ratings.table.lines.push_back(name + " " + generator.Rating());
        }
        Build(ratings);
        for (int q = 0; q < 300; ++q) {
            std::string name =
                generator.Variant(names[static_cast<size_t>(generator.Below(lines))]);
            NameKey(name);
            MatchResult match;
            match.RatingCount = static_cast<int16_t>(lines);
            // One name in seven gets a limit drawn from 1 to MaxCandidateSlots, so that cutting
            // the candidates short is compared as well.
            match.MaxCandidates = static_cast<int16_t>(
                q % 7 == 0 ? 1 + generator.Below(MaxCandidateSlots) : DefaultMaxCandidates);
            ResolveName(match, name, ratings.table, ratings.keys);
            reference::Result expected = reference::Resolve(name, ratings.table.lines,
                                                            ratings.keys.keys, match.MaxCandidates);
            SCOPED_TRACE("list " + std::to_string(list) + " name '" + name + "'");
            ASSERT_EQ(match.Certainty, expected.certainty);
            ASSERT_EQ(CandidatesOf(match), expected.candidates);

            // Properties of every result.
            ASSERT_GE(match.Certainty, 0);
            ASSERT_LE(match.Certainty, 10);
            ASSERT_LE(match.CandidateCount, match.MaxCandidates);
            // The range checks above must come first, because the certainty is used as an index
            // into eleven counters.
            ++byCertainty[match.Certainty];
            limitReached += match.MaxCandidates < DefaultMaxCandidates &&
                            match.CandidateCount == match.MaxCandidates;
        }
    }
    int similarityStage = 0;
    for (int certainty = 0; certainty <= 10; ++certainty) {
        SCOPED_TRACE(certainty);
        EXPECT_GT(byCertainty[certainty], 0);
        // Certainty 10 is left out, so this sums the names that the exact step did not settle, out
        // of 12 * 300 = 3600.
        similarityStage += certainty < 10 ? byCertainty[certainty] : 0;
    }
    EXPECT_GT(similarityStage, 1000);
    EXPECT_GT(limitReached, 0);
}

// Odd keys, laid out directly: empty, blanks at the ends and doubled, longer
// than a lane, bytes of every value.
std::string OddKey(Generator& generator) {
    std::string key;
    const int kind = generator.Below(8);
    if (kind == 0) {
        const int length = generator.Below(40);
        for (int i = 0; i < length; ++i)
            key += static_cast<char>(generator.Below(256));
        return key;
    }
    // One kind in eight gives 28 to 87 characters, the rest 0 to 33. With only six letters and
    // many blanks, shared runs and empty words come up often.
    const int length = kind == 1 ? 28 + generator.Below(60) : generator.Below(34);
    for (int i = 0; i < length; ++i)
        key += generator.Below(5) == 0 ? ' ' : static_cast<char>('A' + generator.Below(6));
    return key;
}

std::string OddName(Generator& generator) {
    std::string name;
    // One name in ten may reach 255 characters, the length at which MatchName cuts a name.
    const int length = generator.Below(10) == 0 ? generator.Below(256) : generator.Below(24);
    for (int i = 0; i < length; ++i)
        name += generator.Below(6) == 0 ? ' ' : static_cast<char>('A' + generator.Below(6));
    if (generator.Below(10) == 0 && !name.empty())
        name[0] = static_cast<char>(generator.Below(256));
    return name;
}

TEST(ScoreRanges, SameScoresAsOneKeyAtATime) {
    Generator generator(77);
    RatingKeys keys;
    for (int i = 0; i < 3001; ++i)
        keys.keys.push_back(OddKey(generator));
    // This has to follow the last push_back, since keys added afterwards no longer agree with the
    // lanes. The odd count of 3001 leaves a remainder in groups of any even size.
    PrepareKeyLanes(keys);
    const int count = static_cast<int>(keys.keys.size());
    for (int q = 0; q < 120; ++q) {
        NameQuery query;
        PrepareNameQuery(OddName(generator), query);
        // Both builds of the side-by-side scoring, where the processor has both.
        query.narrowVectors = q % 2 == 1;
        SCOPED_TRACE("name '" + query.G + "'");

        // The table starts at zero, so what AddSimilarityRange adds is the similarity alone, with
        // no word points beneath it.
        ScoreTable similarity(keys.keys.size());
        // Uneven ranges, as workers might be given them.
        const int middle = generator.Below(count);
        // The ranges exclude their end, so the key at middle is scored once. When middle is 0 the
        // first range is empty and must change nothing.
        AddSimilarityRange(query, keys, 0, middle, similarity);
        AddSimilarityRange(query, keys, middle, count, similarity);
        ScoreTable words(keys.keys.size());
        int surnames = 0;
        ScoreWordsRange(query, keys, 0, middle, words, surnames);
        ScoreWordsRange(query, keys, middle, count, words, surnames);

        int expectedSurnames = 0;
        for (int i = 0; i < count; ++i) {
            const std::string& key = keys.keys[static_cast<size_t>(i)];
            // Scores are kept as int16_t; read as unsigned, a sum above 32767 is compared by its
            // value and not as a negative number.
            ASSERT_EQ(static_cast<uint16_t>(similarity[static_cast<size_t>(i)].Score),
                      reference::Similarity(query.G, key))
                << "key '" << key << "'";
            ASSERT_EQ(static_cast<uint16_t>(NameSimilarity(query.G, key)),
                      reference::Similarity(query.G, key))
                << "key '" << key << "'";
            bool surname = false;
            ASSERT_EQ(words[static_cast<size_t>(i)].Score,
                      reference::WordPoints(query.W1, query.W2, query.W3, key, surname))
                << "key '" << key << "'";
            // The flag adds 0 or 1. The total is compared with the count that ran on over both
            // ranges.
            expectedSurnames += surname;
        }
        ASSERT_EQ(surnames, expectedSurnames);
    }
}

TEST(ResolveNameProperties, NameEqualToListNameIsAlwaysExact) {
    Generator generator(5);
    Ratings ratings;
    for (int i = 0; i < 300; ++i)
        ratings.table.lines.push_back(generator.Name() + " " + generator.Rating());
    Build(ratings);
    // One result serves all the names, so a candidate left over from the name before would show up
    // here.
    MatchResult match;
    match.RatingCount = static_cast<int16_t>(ratings.table.lines.size());
    match.MaxCandidates = DefaultMaxCandidates;
    for (size_t i = 0; i < ratings.table.lines.size(); ++i) {
        // Takes off the blank and the four digits of the rating.
        std::string name = ratings.table.lines[i].substr(0, ratings.table.lines[i].size() - 5);
        NameKey(name);
        ResolveName(match, name, ratings.table, ratings.keys);
        ASSERT_EQ(match.Certainty, 10) << name;
        ASSERT_EQ(match.CandidateCount, 1);
        // The earliest line with this key.
        ASSERT_EQ(
            match.Candidates[1],
            ratings.table.lines[static_cast<size_t>(FindExactRating(name, ratings.keys) - 1)]);
        // FindExactRating counts from 1, so line i is number i + 1; a smaller number means that an
        // earlier line has the same key.
        ASSERT_LE(static_cast<size_t>(FindExactRating(name, ratings.keys)), i + 1);
    }
}

// Keys filled by hand without the index are scored one by one, alike.
TEST(ResolveNameProperties, UnindexedKeysGiveTheSameResults) {
    Generator generator(99);
    Ratings ratings;
    for (int i = 0; i < 200; ++i)
        ratings.table.lines.push_back(generator.Name() + " " + generator.Rating());
    Build(ratings);
    RatingKeys plain;
    // Only the key strings are copied, so whatever else KeyRatings prepared is absent from plain,
    // while both calls read the same table.
    plain.keys = ratings.keys.keys;
    for (int q = 0; q < 200; ++q) {
        std::string name = generator.Variant(generator.Name());
        NameKey(name);
        MatchResult fast;
        fast.RatingCount = 200;
        fast.MaxCandidates = DefaultMaxCandidates;
        // Copied before the first call, so both start from the same limits and without candidates.
        MatchResult slow = fast;
        ResolveName(fast, name, ratings.table, ratings.keys);
        ResolveName(slow, name, ratings.table, plain);
        ASSERT_EQ(fast.Certainty, slow.Certainty) << name;
        ASSERT_EQ(CandidatesOf(fast), CandidatesOf(slow)) << name;
    }
}

} // namespace
