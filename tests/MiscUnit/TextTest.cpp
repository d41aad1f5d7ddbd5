// Tests of the short-text routines: tables of cases, one table per routine.
#include <gtest/gtest.h>

#include <string>

#include "MiscUnit/Text.h"
#include "ScriptedConsole.h"

namespace {

// Case for the routines that change a text in place: the text before and after the call.
struct InOut {
    std::string in;
    std::string out;
};

std::string Spaces(size_t count) {
    return std::string(count, ' ');
}

} // namespace

// A limit above the length neither pads nor changes the text, and a limit of 0 empties it.
TEST(CutText, CutsOnlyLongerTexts) {
    std::string text = "abcdef";
    CutText(text, 10);
    EXPECT_EQ(text, "abcdef");
    CutText(text, 3);
    EXPECT_EQ(text, "abc");
    CutText(text, 0);
    EXPECT_EQ(text, "");
}

// Positions count from 1, and the result is measured from the start of the text, not from the
// start position: 'a' from 2 in "abca" gives 4. A start below 1 or past the end finds nothing; it
// isn't moved into range.
TEST(FindCharFrom, FindsFromStartOrGivesMinusOne) {
    struct Case {
        char ch;
        int start;
        std::string text;
        int expected;
    } cases[] = {
        {'a', 0, "abc", -1}, {'a', -3, "abc", -1}, {'a', 4, "abc", -1},  {'a', 1, "", -1},
        {'a', 1, "abc", 1},  {'c', 1, "abc", 3},   {'c', 3, "abc", 3},   {'a', 2, "abca", 4},
        {'x', 1, "abc", -1}, {' ', 2, "a b c", 2}, {' ', 3, "a b c", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' from " + std::to_string(c.start));
        EXPECT_EQ(FindCharFrom(c.ch, c.start, c.text), c.expected);
    }
}

// A tab stops the trimming: " \tab" loses its space but keeps the tab and what follows.
TEST(TrimLeadingBlanks, RemovesSpacesButLeavesTabs) {
    InOut cases[] = {
        {"", ""},           {"   ", ""},       {"  ab ", "ab "},
        {"\t ab", "\t ab"}, {" \tab", "\tab"}, {"ab", "ab"},
    };
    for (const InOut& c : cases) {
        SCOPED_TRACE("'" + c.in + "'");
        std::string text = c.in;
        TrimLeadingBlanks(text);
        EXPECT_EQ(text, c.out);
    }
}

// Here too a tab ends the run: "ab\t " loses one space, and "ab \t" stays whole because its last
// character is a tab.
TEST(TrimTrailingBlanks, RemovesSpacesButLeavesTabs) {
    InOut cases[] = {
        {"", ""},           {"   ", ""},       {" ab  ", " ab"},
        {"ab \t", "ab \t"}, {"ab\t ", "ab\t"}, {"ab", "ab"},
    };
    for (const InOut& c : cases) {
        SCOPED_TRACE("'" + c.in + "'");
        std::string text = c.in;
        TrimTrailingBlanks(text);
        EXPECT_EQ(text, c.out);
    }
}

// A squeezed text has no tab, no space at either end and no two spaces in a row. The empty text
// qualifies, a single space does not.
TEST(IsSqueezed, TellsCleanTextsFromOthers) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {
        {"", true},      {" ", false},    {"a", true},        {"a b", true},
        {"a  b", false}, {" a", false},   {"a ", false},      {"\ta", false},
        {"a\t", false},  {"a\tb", false}, {"Doe,John", true}, {"a b c d", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(IsSqueezed(c.text), c.expected);
    }
}

TEST(SqueezeBlanks, CollapsesInnerRunsAndDropsEnds) {
    InOut cases[] = {
        {"", ""},          {"a", "a"},
        {"a\tb", "a b"},   {"   ", ""},
        {"\t \t", ""},     {"  Smith,   John  ", "Smith, John"},
        {"a \t b", "a b"}, {"\tKasparov\t", "Kasparov"},
        {"x ", "x"},       {" x", "x"},
    };
    // Three routines must give the same result for each case, so a change to one that alters its
    // output has to be matched in the others.
    for (const InOut& c : cases) {
        SCOPED_TRACE("'" + c.in + "'");
        std::string text = c.in;
        SqueezeBlanks(text);
        EXPECT_EQ(text, c.out);
        // Ties the two routines together: whatever SqueezeBlanks leaves must pass IsSqueezed.
        EXPECT_TRUE(IsSqueezed(text));
        std::string viaSqueeze = c.in;
        Squeeze(viaSqueeze);
        EXPECT_EQ(viaSqueeze, c.out);
        std::string viaLong = c.in;
        SqueezeLongText(viaLong);
        EXPECT_EQ(viaLong, c.out);
    }
}

TEST(SqueezeLongText, HandlesTextsBeyondShortLength) {
    // 713 characters in all, with the first letter after 300 blanks, so a routine that stopped at
    // 255 characters would see nothing but spaces. The mixed run of 400 spaces and a tab must
    // still become one space.
    std::string text = Spaces(300) + "a" + Spaces(400) + "\tb" + Spaces(10);
    SqueezeLongText(text);
    EXPECT_EQ(text, "a b");
    std::string longWord(5000, 'x');
    std::string kept = longWord;
    // A word of 5000 characters has nothing to squeeze and must not be cut.
    SqueezeLongText(kept);
    EXPECT_EQ(kept, longWord);
}

TEST(CountChar, CountsEveryOccurrence) {
    EXPECT_EQ(CountChar(' ', ""), 0);
    EXPECT_EQ(CountChar(' ', "a b c"), 2);
    EXPECT_EQ(CountChar('a', "banana"), 3);
    EXPECT_EQ(CountChar('z', "banana"), 0);
}

TEST(UpperAscii, FoldsOnlyAToZ) {
    // The backquote and the brace are the direct neighbours of 'a' and 'z' in ASCII, so they catch
    // a range that is one too wide. The two bytes above 127 must pass through unchanged.
    std::string text = "abz AZ 09 {`} \xe9\xfc";
    UpperAscii(text);
    EXPECT_EQ(text, "ABZ AZ 09 {`} \xe9\xfc");
}

TEST(CleanUpper, TabsTrimsCollapsesAndUpperCases) {
    // Tabs count as blanks, and a blank before a comma survives as one space. In the last case the
    // two UTF-8 bytes of the accented letter stay as they are, since just the ASCII letters are
    // folded.
    InOut cases[] = {
        {"", ""},
        {"  smith ,\t\tjohn  ", "SMITH , JOHN"},
        {"\t\tg\t", "G"},
        {std::string("a") + Spaces(40) + "b", "A B"},
        {"Müller", "M\xc3\xbcLLER"},
    };
    for (const InOut& c : cases) {
        SCOPED_TRACE("'" + c.in + "'");
        std::string text = c.in;
        CleanUpper(text);
        EXPECT_EQ(text, c.out);
    }
}

TEST(AllDigits, NeedsAtLeastOneDigitAndNothingElse) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {
        {"", false},   {"0", true},    {"2650", true}, {"26 50", false},
        {"-1", false}, {"12a", false}, {" 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(AllDigits(c.text), c.expected);
    }
    // The slash and the colon are the characters just before '0' and just after '9', which pins
    // both ends of the range.
    EXPECT_TRUE(IsDigitChar('0'));
    EXPECT_TRUE(IsDigitChar('9'));
    EXPECT_FALSE(IsDigitChar('/'));
    EXPECT_FALSE(IsDigitChar(':'));
}

// The result is exactly -1, 0 or 1, not just a sign. When one text is the beginning of the other,
// the shorter sorts first. Folding decides the case of "a" against "_": 'A' is 65 and below 95,
// while an unfolded 'a' would be 97 and above it.
TEST(CompareNoCase, ComparesUpperCasedCodes) {
    struct Case {
        std::string first;
        std::string second;
        int expected;
    } cases[] = {
        {"", "", 0},
        {"abc", "ABC", 0},
        {"abc", "abd", -1},
        {"abd", "ABC", 1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"", "a", -1},
        // Folding makes letters upper case, so '_' (95) sorts after them.
        {"a", "_", -1},
        {"A", "_", -1},
        // Bytes above 127 compare as large codes, not as negative chars.
        {"\xe9", "z", 1},
        {"\xe9", "\xe8", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.first + "' vs '" + c.second + "'");
        EXPECT_EQ(CompareNoCase(c.first, c.second), c.expected);
    }
}

// Words count from 1 and are split at blanks, not at commas. "\t Doe \t\t John  Q " is treated as
// "Doe John Q", so word 2 is "John". A number below 1 or beyond the last word gives an empty text.
TEST(NthWord, TakesTheWordOfTheSqueezedText) {
    struct Case {
        std::string text;
        int n;
        std::string expected;
    } cases[] = {
        {"", 1, ""},
        {"   ", 1, ""},
        {"Doe,John", 1, "Doe,John"},
        {"Doe,John", 2, ""},
        {"Doe, John", 2, "John"},
        {"\t Doe \t\t John  Q ", 2, "John"},
        {"\t Doe \t\t John  Q ", 3, "Q"},
        {"\t Doe \t\t John  Q ", 4, ""},
        {"a b c", 0, ""},
        {"a b c", -1, ""},
        {"a b c", 1, "a"},
        {"a b c", 3, "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' word " + std::to_string(c.n));
        std::string text = c.text;
        EXPECT_EQ(NthWord(text, c.n), c.expected);
        // Squeezing must not show in the argument: the text keeps its own blanks.
        EXPECT_EQ(text, c.text);
    }
}

// A squeezed text that isn't empty has one word more than it has spaces: "\ta\t\tb  c " becomes "a
// b c", with two spaces and three words.
TEST(WordCount, CountsWordsOfTheSqueezedText) {
    struct Case {
        std::string text;
        int expected;
    } cases[] = {
        {"", 0},    {"   ", 0},      {"\t", 0},  {"a", 1},
        {" a ", 1}, {"Doe,John", 1}, {"a b", 2}, {"\ta\t\tb  c ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(WordCount(c.text), c.expected);
    }
}

// Ticks are milliseconds and the result is in tenths of a second. Exact halves go to the even
// neighbour: 50 ms gives 0, 150 gives 2, 250 gives 2 and 350 gives 4. Negative differences follow
// the same rule, so -50 gives 0 and -150 gives -2. Across the wrap, unsigned subtraction yields
// 256 + 100 = 356 ms, which rounds to 4.
TEST(TenthsSince, RoundsToTheNearestTenthHalvesToEven) {
    struct Case {
        uint32_t start;
        uint32_t now;
        int32_t expected;
    } cases[] = {
        {1000, 1000, 0},
        {1000, 1049, 0},
        {1000, 1050, 0},
        {1000, 1051, 1},
        {1000, 1149, 1},
        {1000, 1150, 2},
        {1000, 1250, 2},
        {1000, 1350, 4},
        {0, 123456, 1235},
        // The counter ran past zero since the mark.
        {0xFFFFFF00u, 0x00000064u, 4}, // 356 ms later
        // A mark "in the future": the signed difference is negative.
        {1150, 1000, -2},
        {1050, 1000, 0},
        {1250, 1000, -2},
        {1151, 1000, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.now));
        ScriptedConsole sc;
        // The clock is set by hand, so the elapsed time is exact and the test never waits.
        sc.ticks = c.start;
        uint32_t mark = 0;
        MarkTicks(sc.con, mark);
        EXPECT_EQ(mark, c.start);
        sc.ticks = c.now;
        EXPECT_EQ(TenthsSince(sc.con, mark), c.expected);
    }
}

// The wanted length is capped at 255, which is why asking for 300 gives 255 spaces.
TEST(SetLengthPad, PadsWithSpacesOrCuts) {
    struct Case {
        std::string text;
        int n;
        std::string expected;
    } cases[] = {
        {"abc", 5, "abc  "}, {"abc", 2, "ab"},       {"abc", 3, "abc"},
        {"abc", 0, ""},      {"", 300, Spaces(255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' to " + std::to_string(c.n));
        std::string text = c.text;
        SetLengthPad(text, c.n);
        EXPECT_EQ(text, c.expected);
    }
    std::string filled = "ab";
    SetLengthFill(filled, 5, '-');
    EXPECT_EQ(filled, "ab---");
    // Filling also cuts when the text is longer than the wanted length; the fill character then
    // plays no part.
    SetLengthFill(filled, 1, '-');
    EXPECT_EQ(filled, "a");
}

// Positions count from 1 and a miss gives 0, unlike FindCharFrom, which gives -1. A hit number
// below 1 is also a miss.
TEST(NthCharPos, FindsTheNthOccurrence) {
    struct Case {
        char ch;
        std::string text;
        int n;
        int expected;
    } cases[] = {
        {',', "a,b,c", 1, 2},  {',', "a,b,c", 2, 4}, {',', "a,b,c", 3, 0}, {',', "a,b,c", 0, 0},
        {',', "a,b,c", -1, 0}, {',', "", 1, 0},      {'a', "aaa", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "' hit " + std::to_string(c.n));
        EXPECT_EQ(NthCharPos(c.ch, c.text, c.n), c.expected);
    }
}

// Leading spaces are skipped, but a trailing space, a leading tab or a gap after the sign makes
// the text invalid. Invalid and out-of-range texts give 0, so a caller cannot tell them from a
// real "0". The sign comes before the dollar: "-$10" is -16. The lowest value is accepted although
// its positive counterpart, 2147483648, does not fit.
TEST(TextToInt, AcceptsDecimalAndHexWithSignElseZero) {
    struct Case {
        std::string text;
        int32_t expected;
    } cases[] = {
        {"", 0},
        {"   ", 0},
        {"0", 0},
        {"2650", 2650},
        {"  2650", 2650},
        {"2650 ", 0},
        {"26x", 0},
        {"12a", 0},
        {"+", 0},
        {"-", 0},
        {"+7", 7},
        {"-7", -7},
        {" -0012", -12},
        {"- 7", 0},
        {"$", 0},
        {"$1f", 31},
        {"$1F", 31},
        {"-$10", -16},
        {"$g", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", INT32_MIN},
        {"-2147483649", 0},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", 0},
        {"99999999999999999999999", 0},
        {"1.5", 0},
        {"\t5", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        EXPECT_EQ(TextToInt(c.text), c.expected);
    }
}

// Zeros go between the sign and the digits: -5 in width 4 is "-005". A number that doesn't fit is
// replaced by as many asterisks as the width, and a width of 0 or less gives an empty text. -32768
// is worth keeping as a case because its absolute value does not fit into 16 bits.
TEST(ZeroPadInt, PadsWithZerosOrShowsAsterisks) {
    struct Case {
        int16_t value;
        int16_t width;
        std::string expected;
    } cases[] = {
        {7, 3, "007"},
        {2650, 3, "***"},
        {2650, 4, "2650"},
        {0, 2, "00"},
        {-5, 4, "-005"},
        {-5, 2, "-5"},
        {-5, 3, "-05"},
        {-5, 1, "*"},
        {-32768, 6, "-32768"},
        {-32768, 7, "-032768"},
        {12345, 30, std::string(25, '0') + "12345"},
        {12345, 3, "***"},
        {123, 0, ""},
        {1, -2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
        EXPECT_EQ(ZeroPadInt(c.value, c.width), c.expected);
    }
    // The minus sign counts toward the width.
    EXPECT_EQ(ZeroPadInt(-1, 1), "*");
    EXPECT_EQ(ZeroPadInt(-10, 3), "-10");
}

// The new text comes first in the argument list, before the old one. An empty old text counts as
// not found, and on a miss the text stays as it was. An empty new text simply deletes the
// occurrence.
TEST(ReplaceFirst, ReplacesOnlyTheFirstOccurrence) {
    struct Case {
        std::string newText;
        std::string oldText;
        std::string text;
        bool result;
        std::string expected;
    } cases[] = {
        {" ", "\t", "a\tb\tc", true, "a b\tc"}, {",", " ", "Smith John", true, "Smith,John"},
        {" ", " : ", "3 : x", true, "3 x"},     {"xyz", "b", "abcb", true, "axyzcb"},
        {"", "bc", "abcd", true, "ad"},         {"q", "z", "abc", false, "abc"},
        {"q", "", "abc", false, "abc"},         {"q", "abcd", "abc", false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.oldText + "' -> '" + c.newText + "' in '" + c.text + "'");
        std::string text = c.text;
        EXPECT_EQ(ReplaceFirst(c.newText, c.oldText, text), c.result);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(ReplaceFirst, CutsAGrownTextTo255) {
    // Replacing would give 250 + 10 = 260 characters; the last five are lost, leaving "01234" of
    // the new text.
    std::string text = std::string(250, 'a') + "X";
    EXPECT_TRUE(ReplaceFirst("0123456789", "X", text));
    EXPECT_EQ(text, std::string(250, 'a') + "01234");
}

TEST(ReplaceFirst, RefusesEndlessGrowthOfAFullText) {
    // The text is exactly 255 long and ends in the searched character. Putting "XY" for "X" and
    // cutting to 255 would give the same text again, so a caller looping until false would never
    // stop. The call therefore returns false and overwrites the text with a message.
    std::string full = std::string(254, 'a') + "X";
    std::string text = full;
    EXPECT_FALSE(ReplaceFirst("XY", "X", text));
    EXPECT_EQ(text, "***programmer error***");

    // A single character by a single character is always replaced in place.
    text = full;
    EXPECT_TRUE(ReplaceFirst("X", "X", text));
    EXPECT_EQ(text, full);

    // Growth by a text that does not begin with the old one is cut instead.
    text = full;
    // The cut drops the "X" and leaves "Y" at the end, so a repeated call would find nothing and a
    // loop ends.
    EXPECT_TRUE(ReplaceFirst("YX", "X", text));
    EXPECT_EQ(text, std::string(254, 'a') + "Y");

    // Shrinking a full text is fine.
    text = std::string(253, 'a') + "XX";
    EXPECT_TRUE(ReplaceFirst("X", "XX", text));
    EXPECT_EQ(text, std::string(253, 'a') + "X");
}

// Columns count from 1. A line too short to reach the column is first filled with spaces: "01" at
// column 5 grows to four characters before "ab " is added. This happens even with width 0, where
// "0" at column 4 becomes "0  ". Characters behind the field keep their place.
TEST(PutField, WritesLeftAlignedBlankFilledAndCut) {
    struct Case {
        std::string src;
        std::string line;
        int col;
        int width;
        std::string expected;
    } cases[] = {
        {"ab", "0123456789", 3, 4, "01ab  6789"},
        {"abcdef", "0123456789", 3, 4, "01abcd6789"},
        {"ab", "01", 5, 3, "01  ab "},
        {"ab", "0123", 2, 0, "0123"},
        {"ab", "0", 4, 0, "0  "},
        {"", "0123", 1, 2, "  23"},
        {"ab", "0123", 4, 1, "012a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.src + "' at " + std::to_string(c.col) + " width " +
                     std::to_string(c.width));
        std::string line = c.line;
        PutField(c.src, line, c.col, c.width);
        EXPECT_EQ(line, c.expected);
    }
}

// Unlike the squeezing routines, this one keeps a single space at either end and leaves tabs
// alone, so a tab separates two runs: "a \t  b" keeps one space on each side of it.
TEST(CollapseSpaces, LeavesOneSpaceOfEveryRun) {
    InOut cases[] = {
        {"", ""},
        {"a b", "a b"},
        {std::string("a") + Spaces(35) + "b", "a b"},
        {std::string("a") + Spaces(33) + "b" + Spaces(2) + "c", "a b c"},
        {std::string("a") + Spaces(254), "a "},
        {Spaces(4) + "a", " a"},
        {"a \t  b", "a \t b"},
        {Spaces(9), " "},
    };
    for (const InOut& c : cases) {
        SCOPED_TRACE("'" + c.in + "'");
        std::string text = c.in;
        CollapseSpaces(text);
        EXPECT_EQ(text, c.out);
    }
}

// Both bounds count from 0 and are included, so 3 to 5 gives three characters. Bounds outside the
// text are pulled in: -2 to 1 gives "01" and 7 to 20 gives "789". A last bound before the first
// gives an empty text.
TEST(SliceText, CopiesAStretchWithinTheText) {
    std::string text = "0123456789";
    struct Case {
        int first;
        int last;
        std::string expected;
    } cases[] = {
        {0, 0, "0"},    {0, 9, "0123456789"}, {3, 5, "345"}, {5, 4, ""},    {5, 2, ""},
        {7, 20, "789"}, {10, 12, ""},         {40, 50, ""},  {-2, 1, "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
        EXPECT_EQ(SliceText(text, c.first, c.last), c.expected);
    }
    std::string longText(1000, 'x');
    longText[300] = 'y';
    // The stretch has 900 characters, but a slice is limited to 255. The source may be longer, and
    // positions beyond 255 still work, as the next check shows.
    EXPECT_EQ(SliceText(longText, 100, 999).size(), 255u);
    EXPECT_EQ(SliceText(longText, 300, 300), "y");
}

// Same argument order and same treatment of an empty old text as ReplaceFirst. In the first case
// the second " ." must stay.
TEST(StrReplaceFirst, ReplacesTheFirstOccurrenceInALongText) {
    struct Case {
        std::string newText;
        std::string oldText;
        std::string text;
        bool result;
        std::string expected;
    } cases[] = {
        {".", " .", "1 . e4 .", true, "1. e4 ."},
        {"abc", "b", "bb", true, "abcb"},
        {"", "b", "abc", true, "ac"},
        {"x", "q", "abc", false, "abc"},
        {"x", "", "abc", false, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.oldText + "' -> '" + c.newText + "' in '" + c.text + "'");
        std::string text = c.text;
        EXPECT_EQ(StrReplaceFirst(c.newText, c.oldText, text), c.result);
        EXPECT_EQ(text, c.expected);
    }
    // No short-text limit applies.
    std::string big(1000, 'a');
    // One character goes and 500 come: 1000 - 1 + 500 = 1499, with nothing cut.
    EXPECT_TRUE(StrReplaceFirst(std::string(500, 'b'), "a", big));
    EXPECT_EQ(big.size(), 1499u);
}
