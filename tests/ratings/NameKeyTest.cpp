// Name keys, the comparison keys of the rating lines and the exact lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KeyedRatings.h"
#include "Matching.h"
#include "ScriptedConsole.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

namespace {

// The table ends with this function while the keys live on, so the keys must not depend on the
// table's lines.
RatingKeys KeysOf(const std::vector<std::string>& lines) {
    RatingTable table;
    table.lines = lines;
    RatingKeys keys;
    KeyRatings(table, keys, false);
    return keys;
}

} // namespace

// A remark goes only if its closing sign is the last character, and the cut is made at the first
// opening sign: "Doe (J) Smith (x)" shrinks to "Doe". Parentheses are tried once, then brackets
// once, so "Name [x] (y)" loses both but "Name (y) [x]" keeps "(y)".
TEST(NameKey, TurnsSeparatorsIntoBlanksAndDropsATrailingRemark) {
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"Smith, John", "Smith John"},
        {"van der Berg-Jansen, P.J.", "van der Berg Jansen P J"},
        {"Kramnik, V (RUS)", "Kramnik V"},
        {"Doe (J) Smith (x)", "Doe"},
        {"Smith_John", "Smith John"},
        {" Smith,\tJohn  ", "Smith John"},
        {"Smith (ENG)", "Smith"},
        {"Smith (ENG) J", "Smith (ENG) J"},
        {"Smith) J (x)", "Smith) J"},
        {"Smith J)", "Smith J)"},
        {"Smith J]", "Smith J]"},
        {"Smith [2]", "Smith"},
        {"Name [x] (y)", "Name"},
        {"Name (y) [x]", "Name (y)"},
        {"Smith J. (ENG)", "Smith J"},
        {"O'Kelly", "O'Kelly"},
        {"M\xc3\xbcller", "M\xc3\xbcller"},
        {"", "*no_name*"},
        {"   ", "*no_name*"},
        {"(NN)", "*no_name*"},
        {"--", "*no_name*"},
        {"[x] (y)", "*no_name*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyOf(c.name), c.key);
    }
}

// The loop stops at 258 characters and the cut leaves 255. Each run of four separators shrinks to
// one blank, so the key has 43 times "Ab" and 42 blanks, 128 characters.
TEST(NameKey, KeepsALongNameWithinItsBound) {
    std::string name;
    while (name.size() < 255)
        name += "Ab,-._";
    name.resize(255);
    std::string key = KeyOf(name);
    EXPECT_LE(key.size(), 255u);
    EXPECT_EQ(key.find_first_of(",._-"), std::string::npos);
}

// The four-digit rating is taken off, the key is made from the rest and then put in capitals,
// which is why the key of no name appears as "*NO_NAME*". Capitals are made for ASCII letters; the
// two bytes of the u-umlaut stay.
TEST(BuildRatingKeys, KeysTheNamePartOfEveryLine) {
    const struct {
        const char* line;
        const char* key;
    } cases[] = {
        {"Kasparov, Garry 2851", "KASPAROV GARRY"},
        {"Smith J. (ENG) 2210", "SMITH J"},
        {"van der Berg-Jansen, P.J. 2400", "VAN DER BERG JANSEN P J"},
        {"-- 2400", "*NO_NAME*"},
        {"M\xc3\xbcller, Hans 2300", "M\xc3\xbcLLER HANS"},
        {"2300", "*NO_NAME*"},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases)
        lines.push_back(c.line);
    RatingKeys keys = KeysOf(lines);
    ASSERT_EQ(keys.keys.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(keys.keys[i], cases[i].key);
    }
    EXPECT_TRUE(IsIndexed(keys));
}

// "abc" has three characters and cannot hold a four-digit rating, so building the keys ends the
// program.
TEST(BuildRatingKeys, StopsOnALineShorterThanItsRating) {
    RatingTable table;
    table.lines = {"Kasparov, Garry 2851", "abc"};
    ScriptedConsole sc;
    RatingKeys keys;
    EXPECT_EQ(ExitCodeOf([&] { BuildRatingKeys(sc.con, table, keys); }), 999);
    EXPECT_EQ(sc.Output(), "\nTerminating Error: Logic 5398\nPress Enter to Halt...");
}

TEST(FindExactRating, FindsTheFirstLineWithTheSameComparisonKey) {
    RatingKeys indexed = KeysOf({"Smithson, Paul 2400", "Smith, John 2300", "-- 2250",
                                 "Smith John 2200", "O'Kelly, A 2100", "M\xc3\xbcller, H 2000"});
    // The same keys filled in by hand, without the lookup index.
    RatingKeys plain;
    // Without the index the lookup has to give the same answers, including the first of two equal
    // keys.
    plain.keys = indexed.keys;
    const struct {
        const char* name;
        int index;
    } cases[] = {
        {"SMITH,JOHN", 2},
        {"Smith  John", 2},
        {"smith_john", 2},
        {"Smith, John (ENG)", 2},
        {"Smith J", 0},
        {"Smith", 0},
        {"", 3},
        {"(NN)", 3},
        {"O Kelly A", 0},
        {"o'kelly a", 5},
        {"M\xc3\xbcller H", 6},
        {"M\xc3\x9cller H", 0},
        {"Smithson P", 0},
        {"smithson paul", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string key = KeyOf(c.name);
        EXPECT_EQ(FindExactRating(key, indexed), c.index);
        EXPECT_EQ(FindExactRating(key, plain), c.index);
    }
    // An empty table must give 0 as well, not a position.
    RatingKeys none = KeysOf({});
    EXPECT_EQ(FindExactRating("Smith John", none), 0);
}
