// The rating file reader: comments and comment blocks, blank squeezing, the
// rating checks with their messages, the one order complaint, the quiet last
// line and the 16000-line limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "RatingBytes.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "ratings/RatingFile.h"

namespace {

// What a case compares: the kept lines in file order, the full console text, and whether the
// reader reached the end of the text. ReadBytes fills it from a RatingRead, so the tests below
// need not touch the table itself.
struct ReadOutcome {
    std::vector<std::string> lines;
    std::string console;
    bool atEnd = false;
};

// Reads bytes as the rating file of a fresh run.
ReadOutcome ReadBytes(const std::string& bytes) {
    RatingRead read = ReadRatingBytes(bytes);
    return {read.table.lines, read.console, read.atEnd};
}

// The rating is the same for every number, so a long run of these lines has no rise in it and
// draws no order complaint. GoodLine(1) gives "Player, N1 2000" with a CR LF end.
std::string GoodLine(int i) {
    return "Player, N" + std::to_string(i) + " 2000\r\n";
}

} // namespace

struct RatingCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::string console;
};

TEST(ReadRatingFile, KeepsGoodLinesAndReportsBadOnes) {
    // Console texts are compared whole, so a missing or extra message fails a case just as a wrong
    // one does. In the order cases a rating is compared with the last good one before it: after
    // 2400 the bad 3500 is skipped, 2300 is a fall, and 2350 is then the first rise. A lone word
    // on the last line is passed over in silence, but an empty line after it makes it an ordinary
    // bad line.
    const RatingCase cases[] = {
        {"comment after the rating",
         "Smith, John 2210 ; seen in May\r\n",
         {"Smith, John 2210"},
         ""},
        {"comment only and empty lines",
         "\r\n ; header\r\n\t \r\nSmith, John 2210\r\n\r\n",
         {"Smith, John 2210"},
         ""},
        {"tabs and runs of blanks",
         "  Smith,\t\tJohn   Paul \t2210  \r\n",
         {"Smith, John Paul 2210"},
         ""},
        {"one word lines",
         "2210\r\nSmith\r\nJones, Al 2000\r\n",
         {"Jones, Al 2000"},
         " Name? Rating? Bad line: 2210\n Name? Rating? Bad line: Smith\n"},
        {"bad ratings",
         "A a 02210\r\nB b 999\r\nC c 0999\r\nD d 3001\r\nE e 22x0\r\nF f 2210.\r\nG g -2000\r\n"
         "H h 2210\r\n",
         {"H h 2210"},
         " Bad rating: \"02210\" from Line: A a 02210\n"
         " Bad rating: \"999\" from Line: B b 999\n"
         " Bad rating: \"0999\" from Line: C c 0999\n"
         " Bad rating: \"3001\" from Line: D d 3001\n"
         " Bad rating: \"22x0\" from Line: E e 22x0\n"
         " Bad rating: \"2210.\" from Line: F f 2210.\n"
         " Bad rating: \"-2000\" from Line: G g -2000\n"},
        {"the bounds of the range",
         "Top, T 9999\r\nHigh, H 3000\r\nLow, L 1000\r\n",
         {"Top, T 9999", "High, H 3000", "Low, L 1000"},
         ""},
        {"a marker with words is no marker",
         "(* old list\r\nSmith, John 2210\r\n",
         {"Smith, John 2210"},
         " Bad rating: \"list\" from Line: (* old list\n"},
        {"a comment block",
         "A a 2500\r\n(*\r\nB b 2400\r\nC\r\n\t*)  ; end\r\nD d 2300\r\n",
         {"A a 2500", "D d 2300"},
         ""},
        {"a marker after a comment sign",
         "(* ; from here\r\nB b 2400\r\n*)\r\nD d 2300\r\n",
         {"D d 2300"},
         ""},
        {"a close marker alone", "*)\r\nA a 2500\r\n", {"A a 2500"}, ""},
        {"a block never closed", "A a 2500\r\n(*\r\nB b 2400\r\nC\r\n", {"A a 2500"}, ""},
        {"equal ratings follow each other",
         "A a 2500\r\nB b 2500\r\nC c 2400\r\n",
         {"A a 2500", "B b 2500", "C c 2400"},
         ""},
        {"only the first rise is told",
         "A a 2400\r\nB b 2500\r\nC c 2300\r\nD d 2600\r\n",
         {"A a 2400", "B b 2500", "C c 2300", "D d 2600"},
         " Rating seq. break: \"2500\" from Line: B b 2500\n"},
        {"a bad rating does not count for the order",
         "A a 2400\r\nB b 3500\r\nC c 2300\r\nD d 2350\r\n",
         {"A a 2400", "C c 2300", "D d 2350"},
         " Bad rating: \"3500\" from Line: B b 3500\n"
         " Rating seq. break: \"2350\" from Line: D d 2350\n"},
        {"a one word last line", "A a 2500\r\nSmith\r\n", {"A a 2500"}, ""},
        {"a one word last line without line end", "A a 2500\r\nSmith", {"A a 2500"}, ""},
        {"a one word line before a last empty line",
         "A a 2500\r\nSmith\r\n\r\n",
         {"A a 2500"},
         " Name? Rating? Bad line: Smith\n"},
        {"a bad rating on the last line",
         "A a 2500\r\nB b 22x0",
         {"A a 2500"},
         " Bad rating: \"22x0\" from Line: B b 22x0\n"},
        {"a good last line without line end", "A a 2500\r\nB b 2400", {"A a 2500", "B b 2400"}, ""},
        {"lone CR and LF line ends",
         "A a 2500\rB b 2400\nC c 2300\r\n",
         {"A a 2500", "B b 2400", "C c 2300"},
         ""},
        {"Ctrl-Z ends the text",
         "A a 2500\r\n\x1a"
         "B b 2400\r\n",
         {"A a 2500"},
         ""},
        {"an empty file", "", {}, ""},
    };
    for (const RatingCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReadOutcome outcome = ReadBytes(c.bytes);
        EXPECT_EQ(outcome.lines, c.lines);
        EXPECT_EQ(outcome.console, c.console);
        // Holds for all these cases, also where Ctrl-Z cuts the text short or a comment block is
        // still open: both count as reaching the end.
        EXPECT_TRUE(outcome.atEnd);
    }
}

TEST(ReadRatingFile, ReadsAtMost255CharactersOfALine) {
    // The rest of the line, with another rating word, lies past character 255.
    std::string name(250, 'n');
    // 250 letters, a blank and "2200" make exactly 255 characters, so the cut falls right behind
    // the rating. Were the rest read too, the last word would be "x" and the line would be
    // reported as a bad rating.
    ReadOutcome outcome = ReadBytes(name + " 2200 9999 x\r\nB b 2100\r\n");
    ASSERT_EQ(outcome.lines.size(), 2u);
    EXPECT_EQ(outcome.lines[0], name + " 2200");
    // The cut-off rest of the long line is dropped, not handed out as a line of its own; the next
    // line kept is the real second one.
    EXPECT_EQ(outcome.lines[1], "B b 2100");
    EXPECT_EQ(outcome.console, "");
}

TEST(ReadRatingFile, StopsAfter16000GoodLines) {
    std::string bytes;
    for (int i = 1; i <= 20000; ++i)
        bytes += GoodLine(i);
    // Past the limit nothing is read, so this bad line is never told.
    bytes += "Bad, B 22x0\r\n";
    // 20000 good lines go in, 4000 more than the limit, with the bad line behind them.
    ReadOutcome outcome = ReadBytes(bytes);
    ASSERT_EQ(outcome.lines.size(), static_cast<size_t>(MaxRatingLines));
    EXPECT_EQ(outcome.lines.front(), "Player, N1 2000");
    EXPECT_EQ(outcome.lines.back(), "Player, N16000 2000");
    EXPECT_EQ(outcome.console, "");
    // The reader stopped at the limit with text still waiting, which is how a caller can tell a
    // full table from a finished file.
    EXPECT_FALSE(outcome.atEnd);

    // Bad lines do not count towards the limit.
    std::string mixed;
    // Bad and good lines take turns, 32000 in all. If bad lines counted, only 8000 good ones would
    // be kept.
    for (int i = 1; i <= MaxRatingLines; ++i)
        mixed += "Bad\r\n" + GoodLine(i);
    ReadOutcome full = ReadBytes(mixed);
    EXPECT_EQ(full.lines.size(), static_cast<size_t>(MaxRatingLines));
    // The 16000th good line is also the last line of the text, so a table that is exactly full
    // still reports the end.
    EXPECT_TRUE(full.atEnd);
}
