// Tag values: the raw window from a tag's '[' and the check that cuts it to
// the value between its quotes.
#include <gtest/gtest.h>

#include <string>

#include "pgn/TagValues.h"

namespace {

// Checks how a tag value is taken from a stored game text in two steps. TagWindow copies a window
// of bytes from the first match of the key, and CheckTagValue cuts that window in place to what
// stands between the quotes. The first tests take each step alone; the last two chain them on a
// text built by GameText and TagLine. The window has to reach the line's CR, or the check fails.
const std::string Moves = "1.e4 e5 2.Nf3 Nc6 3.Bb5 a6 4.Ba4 Nf6 5.O-O Be7 1-0";

// A game text as the reader stores it, with the tag lines given.
std::string GameText(const std::string& tags) {
    return tags + Moves;
}

// The closing CR is part of the line, because CheckTagValue finds the end of the tag by it.
std::string TagLine(const std::string& key, const std::string& value) {
    return "[" + key + " \"" + value + "\"]\r";
}

} // namespace

TEST(TagWindow, TakesTheWindowFromTheFirstOccurrence) {
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        int length;
        bool found;
        std::string raw;
    };
    // The window runs on past the line: 13 characters of the White tag, its CR and 7 of the next
    // line make 21. A missing key leaves raw as it was.
    const Case cases[] = {
        {"whole line and more", "[White \"Doe\"]\r[Black \"Roe\"]\r", "[White", 21, true,
         "[White \"Doe\"]\r[Black "},
        {"cut at the text's end", "x[Date \"1998\"]", "[Date", 21, true, "[Date \"1998\"]"},
        {"missing", "[White \"Doe\"]\r", "[Black", 46, false, "unchanged"},
        {"case matters", "[white \"Doe\"]\r", "[White", 46, false, "unchanged"},
        {"Elo first is found as White", "[WhiteElo \"2600\"]\r[White \"Doe\"]\r", "[White", 21,
         true, "[WhiteElo \"2600\"]\r[Wh"},
        {"inside a comment", "{[Site \"x\"]}\r[Site \"y\"]\r", "[Site", 12, true,
         "[Site \"x\"]}\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string raw = "unchanged";
        EXPECT_EQ(TagWindow(c.text, c.key, c.length, raw), c.found);
        EXPECT_EQ(raw, c.raw);
    }
}

TEST(TagWindow, NeverHoldsMoreThanAShortText) {
    std::string text = "[Site \"" + std::string(400, 's') + "\"]\r";
    std::string raw;
    // The text is 410 characters long and 300 are asked for, so only the 255 limit can stop the
    // copy.
    ASSERT_TRUE(TagWindow(text, "[Site", 300, raw));
    EXPECT_EQ(raw.size(), 255u);
}

TEST(CheckTagValue, CutsTheRawTextToItsValue) {
    struct Case {
        const char* name;
        std::string raw;
        bool required;
        bool pass;
        std::string after;
    };
    // The cut at the CR comes before the quote count, so a line with one or three quotes fails but
    // is already shortened. Without a CR nothing is cut. A blank optional value passes before
    // either step and keeps its blanks.
    const Case cases[] = {
        {"usual line", "[White \"Doe, John\"]\r[Black \"Roe", true, true, "Doe, John"},
        {"blanks inside stay", "[White \" A  B \"]\r[", true, true, " A  B "},
        {"empty value", "[WhiteElo \"\"]\r[Blac", false, true, ""},
        {"no line end", "[White \"A very long name without end", true, false,
         "[White \"A very long name without end"},
        {"three quotes", "[White \"Doe \"Jr\"]\r[Black", true, false, "[White \"Doe \"Jr\"]"},
        {"one quote", "[White \"Doe]\r[Black \"x\"]", true, false, "[White \"Doe]"},
        {"absent optional Elo", "    ", false, true, "    "},
        {"absent optional Site", " ", false, true, " "},
        {"empty optional", "", false, true, ""},
        {"blank required", "    ", true, false, "    "},
        {"text after the bracket", "[Site \"Wijk\"] {x}\r[Date", false, true, "Wijk"},
        {"quotes of the next line do not count", "[White \"A\"]\r[Black \"B\"]", true, true, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string raw = c.raw;
        EXPECT_EQ(CheckTagValue(raw, c.required), c.pass);
        EXPECT_EQ(raw, c.after);
    }
}

// The per-game steps as the run takes them: the window, then the check.
TEST(CheckTagValue, ValueLengthsThatFitTheirWindows) {
    struct Case {
        const char* key;
        int window;
        size_t fits; // the longest value whose line still fits with its CR
        bool required;
    };
    const Case cases[] = {
        {"White", 46, 35, true},    {"Black", 46, 35, true}, {"WhiteElo", 21, 7, false},
        {"BlackElo", 21, 7, false}, {"Site", 61, 51, false}, {"Date", 21, 11, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // For White, 8 characters up to the opening quote, 35 of value, the closing quote, bracket
        // and CR make 46. One more character pushes the CR out of the window, and the check fails
        // even for optional tags, since the window is not blank.
        for (size_t length : {c.fits, c.fits + 1}) {
            SCOPED_TRACE(length);
            std::string value(length, 'v');
            std::string text = GameText(TagLine(c.key, value) + "[Result \"1-0\"]\r");
            std::string raw;
            ASSERT_TRUE(TagWindow(text, std::string("[") + c.key, c.window, raw));
            bool pass = CheckTagValue(raw, c.required);
            EXPECT_EQ(pass, length == c.fits);
            if (pass) {
                EXPECT_EQ(raw, value);
            }
        }
    }
}

// Question marks get no special treatment in either step.
TEST(CheckTagValue, UnknownDateStillGivesItsFirstFourCharacters) {
    std::string text = GameText(TagLine("Date", "????.??.??"));
    std::string raw;
    ASSERT_TRUE(TagWindow(text, "[Date", 21, raw));
    ASSERT_TRUE(CheckTagValue(raw, true));
    EXPECT_EQ(raw, "????.??.??");
    EXPECT_EQ(raw.substr(0, 4), "????");
}
