// The written rating file is one that the main program reads without a
// single report: whatever bytes the names of a list hold, every line comes
// back whole and in order.
#include <gtest/gtest.h>

#include <string>

#include "ListTestSupport.h"
#include "MiscUnit/TextFile.h"
#include "RatingBytes.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "list/ListOptions.h"
#include "list/ListRun.h"
#include "ratings/RatingFile.h"

namespace {

// What the tests compare after a round trip: the lines the reader keeps and all it reports. Both
// matter, since the lines can match while the reader still complains, for instance about a rating
// that rises.
struct ReadBack {
    std::vector<std::string> lines;
    std::string console;
};

// Goes through the shared ReadRatingBytes and drops the rest of its table, the identities and the
// month, as the files written here carry neither.
ReadBack ReadWithMainReader(const std::string& bytes) {
    RatingRead read = ReadRatingBytes(bytes);
    return {read.table.lines, read.console};
}

// Writes what the program writes for result.
std::string WrittenBytes(const ReadResult& result, const ListOptions& options = {}) {
    // A copy, so that the cut leaves result.lines whole for the caller to compare with. The cut is
    // needed here because ReadListBytes and ReadListFile return more lines than MaxListLines when
    // a list has them.
    std::vector<std::string> lines = result.lines;
    if (lines.size() > MaxListLines)
        lines.resize(MaxListLines);
    // The count is taken after the cut, so the comment tells the lines written, not those read.
    // The three zeros are the figures about games, for a run without --games.
    return RatingFileBytes(ListCommentLine(options, result.read, lines.size(), 0, 0, 0), lines);
}

} // namespace

TEST(ListNames, OddBytesBecomeCleanNames) {
    const std::string longName(300, 'x');
    struct Case {
        std::string name;
        std::string clean;
    };
    // Tabs, line ends, Ctrl-Z and semicolons end up as a single blank at most, and outer blanks
    // go. Digits may stay, even as the whole name, because the rating is what follows the last
    // blank of a line. In the case ending in " y" the cut falls right after the blank, so the
    // blank goes too and the result is one character short of the limit.
    const Case cases[] = {
        {"Smith, John", "Smith, John"},
        {"  Smith,   John  ", "Smith, John"},
        {"Smith,\tJohn", "Smith, John"},
        {"Smith; John", "Smith John"},
        {"Smith\r\nJohn\x1a", "Smith John"},
        {"Smith\x7f"
         "John",
         "Smith John"},
        {"(* Smith", "(* Smith"},
        {"*)", "*)"},
        {"Smith 2000", "Smith 2000"},
        {"2000", "2000"},
        {longName, std::string(MaxListNameLength, 'x')},
        {std::string(MaxListNameLength - 1, 'x') + " y", std::string(MaxListNameLength - 1, 'x')},
        {"M\xfcller", "M\xfcller"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CleanListName(c.name), c.clean);
    }
}

TEST(ListNames, OddNamesAreReadBackWithoutAReport) {
    const std::vector<std::string> names = {
        "Smith; John",
        "Tab\tbed,\t\tName",
        "(*",
        "*)",
        "(* Open",
        "Close *)",
        "Smith 2000",
        "2000",
        "9999",
        "Line\rBreak",
        "Ctrl\x1aZ",
        std::string(400, 'L'),
        "Blanks     Many",
        "Bad\nLine",
        "Paren (NOR)",
        "A",
        "O'Kelly, Conel",
        "Mixed;\t\r\n;End",
    };
    std::vector<CombinedFields> players;
    for (size_t i = 0; i < names.size(); ++i)
        players.push_back({names[i], "NOR", std::to_string(2800 - 10 * i), "", "", ""});
    // The names of a text list cannot hold line ends, the XML list's can.
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<playerslist>\n";
    for (size_t i = 0; i < names.size(); ++i) {
        std::string escaped;
        // A carriage return goes in as a character reference, because an XML parser turns a raw
        // one into a line feed. XML 1.0 allows no Ctrl-Z at all, so that name carries another byte
        // instead.
        for (char ch : names[i])
            escaped += ch == '\r' ? "&#13;" : ch == '\x1a' ? "\xac" : std::string(1, ch);
        // Ratings fall by 10 a name, from 2800 to 2630 for the 18 names: all in range, and in an
        // order the reader accepts without a sequence report.
        xml += "<player><name>" + escaped + "</name><rating>" + std::to_string(2800 - 10 * i) +
               "</rating></player>\n";
    }
    xml += "</playerslist>\n";
    for (const std::string& list : {xml}) {
        ReadResult result = ReadListBytes(list);
        ASSERT_TRUE(result.good) << result.error;
        // No name may be dropped as a bad record, or the comparison below would pass on fewer
        // lines.
        ASSERT_EQ(result.lines.size(), names.size());
        ReadBack back = ReadWithMainReader(WrittenBytes(result));
        EXPECT_EQ(back.console, "");
        EXPECT_EQ(back.lines, result.lines);
    }
    ReadResult text = ReadListBytes(CombinedList({{"Smith; John", "NOR", "2400", "", "", ""},
                                                  {"Tab\tbed", "NOR", "2300", "", "", ""},
                                                  {"(*", "NOR", "2200", "", "", ""},
                                                  {"Smith 2000", "NOR", "2100", "", "", ""}}));
    ASSERT_TRUE(text.good);
    ReadBack back = ReadWithMainReader(WrittenBytes(text));
    EXPECT_EQ(back.console, "");
    EXPECT_EQ(back.lines, (std::vector<std::string>{"Smith John 2400", "Tab bed 2300", "(* 2200",
                                                    "Smith 2000 2100"}));
}

TEST(ListNames, NamesWithoutANameKeyAreBadRecords) {
    // Cleaning leaves nothing of ";", and the others counted as bad hold no usable name either.
    // One letter is enough, as "-A-" shows.
    ReadResult result = ReadListBytes(CombinedList({{"--", "NOR", "2400", "", "", ""},
                                                    {"(NN)", "NOR", "2300", "", "", ""},
                                                    {"., _", "NOR", "2200", "", "", ""},
                                                    {";", "NOR", "2150", "", "", ""},
                                                    {"*no_name*", "NOR", "2120", "", "", ""},
                                                    {"-A-", "NOR", "2100", "", "", ""}}));
    ASSERT_TRUE(result.good);
    // "*no_name*" keys as "*no name*": not the key of a nameless player.
    EXPECT_EQ(result.read.stats.bad, 4u);
    // The key only decides whether a record counts; the name is written with its own underscores
    // and dashes.
    EXPECT_EQ(result.lines, (std::vector<std::string>{"*no_name* 2120", "-A- 2100"}));
}

TEST(ListNames, TheWholeRealListIsReadBackWithoutAReport) {
    for (const char* file : {"players_list.zip", "players_list_xml.zip"}) {
        SCOPED_TRACE(file);
        ListFilters rapid;
        rapid.kind = RatingKind::Rapid;
        for (const ListFilters& filters : {ListFilters{}, rapid}) {
            ReadResult result = ReadListFile(std::string(CADMELON_FIDE_DATA) + "/" + file, filters);
            ASSERT_TRUE(result.good) << result.error;
            // Keeps an empty or nearly empty result from passing the round trip unnoticed.
            ASSERT_GT(result.lines.size(), 1000u);
            ReadBack back = ReadWithMainReader(WrittenBytes(result));
            EXPECT_EQ(back.console, "");
            EXPECT_EQ(back.lines, result.lines);
        }
    }
}

TEST(ListNames, AtMost16000LinesAreWrittenAndAllAreRead) {
    std::string list = "; made before\r\n";
    // Integer division gives ten players each rating, from 3000 down to 1001, so none falls
    // outside 1000 to 3000. The 16000th line has 3000 - 1599 = 1401.
    for (int i = 0; i < 20000; ++i)
        list += "Player, N" + std::to_string(i) + " " + std::to_string(3000 - i / 10) + "\r\n";
    ReadResult result = ReadListBytes(list);
    ASSERT_TRUE(result.good);
    ASSERT_EQ(result.lines.size(), 20000u);
    ReadBack back = ReadWithMainReader(WrittenBytes(result));
    EXPECT_EQ(back.console, "");
    ASSERT_EQ(back.lines.size(), MaxListLines);
    EXPECT_EQ(back.lines.back(), result.lines[MaxListLines - 1]);
}

// A comment longer than the 255 bytes that the rating file reader takes of a
// line goes on to further comment lines: nothing of it is lost, and the
// reader still sees only the players.
TEST(ListNames, ALongCommentGoesOnToMoreCommentLines) {
    ReadResult result = ReadListFile(std::string(CADMELON_FIDE_DATA) + "/players_list.zip");
    ASSERT_TRUE(result.good) << result.error;
    ListOptions options;
    // The first name alone takes 204 bytes, which pushes the comment past one line.
    options.gameFiles = {std::string(200, 'g') + ".pgn", "second.pgn"};
    const std::string comment =
        ListCommentLine(options, result.read, result.lines.size(), 12, 34, 5);
    size_t start = 0;
    int lines = 0;
    // The last piece has no line end after it and leaves by the break. With <=, a comment ending
    // in a line end would give one more, empty piece, and fail the "; " check.
    while (start <= comment.size()) {
        size_t end = comment.find("\r\n", start);
        const std::string line =
            comment.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_EQ(line.substr(0, 2), "; ") << line;
        EXPECT_LE(line.size(), 255u) << line;
        ++lines;
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    // Without a second line the length checks above would prove nothing about the split.
    EXPECT_GE(lines, 2);
    // The arguments 12, 34 and 5 come out as games, names and the names counted out of them.
    // Finding each text whole also shows that no line break falls inside it.
    EXPECT_NE(comment.find("5 of the 34 names of 12 games"), std::string::npos) << comment;
    EXPECT_NE(comment.find("--games " + options.gameFiles[0]), std::string::npos) << comment;
    EXPECT_NE(comment.find("second.pgn"), std::string::npos) << comment;
    ReadBack back = ReadWithMainReader(RatingFileBytes(comment, result.lines));
    EXPECT_EQ(back.console, "");
    EXPECT_EQ(back.lines, result.lines);
}
