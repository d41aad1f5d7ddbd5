// Every layout of FIDE's lists, plain and zipped, gives the same players in
// the same order; the layouts are told apart by their content.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "RatingBytes.h"

#include "ListTestSupport.h"

namespace {

struct LayoutCase {
    const char* file;
    ListLayout layout;
    const char* shownEntry; // the file inside an archive, else ""
    const char* month;
};

const LayoutCase Layouts[] = {
    {"players_list_foa.txt", ListLayout::CombinedText, "", ""},
    {"standard_rating_list.txt", ListLayout::OneKindText, "", "FEB25"},
    {"players_list_xml_foa.xml", ListLayout::CombinedXml, "", ""},
    {"standard_rating_list.xml", ListLayout::OneKindXml, "", ""},
    {"players_list.zip", ListLayout::CombinedText, ":players_list_foa.txt", ""},
    {"standard_rating_list.zip", ListLayout::OneKindText, ":standard_rating_list.txt", "FEB25"},
    {"players_list_xml.zip", ListLayout::CombinedXml, ":players_list_xml_foa.xml", ""},
    {"standard_rating_list_xml.zip", ListLayout::OneKindXml, ":standard_rating_list.xml", ""},
};

} // namespace

TEST(ListLayouts, GiveTheSamePlayersInTheSameOrder) {
    ReadResult reference = ReadListFile(ListFixture("players_list_foa.txt"));
    ASSERT_TRUE(reference.good) << reference.error;
    // 46 players, 6 of them without a standard rating; ordered by rating.
    ASSERT_EQ(reference.lines.size(), 40u);
    EXPECT_EQ(reference.lines[0], "Agdestein, Simen 2573");
    EXPECT_EQ(reference.lines[1], "Gausel, Einar J 2452");
    EXPECT_EQ(reference.lines[39], "Heilala, Tapio 1753");
    for (const LayoutCase& layout : Layouts) {
        SCOPED_TRACE(layout.file);
        ReadResult result = ReadListFile(ListFixture(layout.file));
        ASSERT_TRUE(result.good) << result.error;
        EXPECT_EQ(result.read.layout, layout.layout);
        EXPECT_EQ(result.read.shownName, ListFixture(layout.file) + layout.shownEntry);
        EXPECT_EQ(result.read.month, layout.month);
        EXPECT_EQ(result.read.stats.bad, 0u);
        EXPECT_EQ(result.lines, reference.lines);
    }
}

TEST(ListLayouts, CombinedListsGiveEachKind) {
    for (RatingKind kind : {RatingKind::Rapid, RatingKind::Blitz}) {
        SCOPED_TRACE(RatingKindName(kind));
        ListFilters filters;
        filters.kind = kind;
        ReadResult text = ReadListFile(ListFixture("players_list.zip"), filters);
        ReadResult xml = ReadListFile(ListFixture("players_list_xml.zip"), filters);
        ASSERT_TRUE(text.good && xml.good);
        EXPECT_FALSE(text.lines.empty());
        EXPECT_EQ(text.lines, xml.lines);
        EXPECT_NE(text.lines, ReadListFile(ListFixture("players_list.zip")).lines);
    }
    ListFilters blitz;
    blitz.kind = RatingKind::Blitz;
    ReadResult result = ReadListFile(ListFixture("players_list_foa.txt"), blitz);
    ASSERT_EQ(result.lines.size(), 26u);
    EXPECT_EQ(result.lines[0], "Gausel, Einar J 2544");
    EXPECT_EQ(result.read.stats.unrated, 20u);
}

// A rating file given as the list is read by the rating file reader's own
// line rule: the lines the program keeps, and a report of the list's own
// for each line the program reports (and for none it passes over), on a
// file with a line of every kind the reader judges.
TEST(ListLayouts, RatingFileIsReadAsTheMainProgramReadsIt) {
    const std::string path = ListFixture("every_bad_line_kind.txt");
    std::string bytes;
    int error = 0;
    ASSERT_TRUE(ReadWholeFile(path, bytes, error));
    const RatingRead program = ReadRatingBytes(bytes);
    ReadResult result = ReadListFile(path);
    ASSERT_TRUE(result.good) << result.error;
    EXPECT_EQ(result.read.layout, ListLayout::RatingFile);

    // The same lines kept: those of 1000..3000 written, highest first.
    std::vector<std::pair<int, std::string>> kept;
    for (const std::string& line : program.table.lines) {
        const int rating = std::stoi(line.substr(line.rfind(' ') + 1));
        if (rating >= 1000 && rating <= 3000)
            kept.emplace_back(rating, line);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<std::string> keptLines;
    for (const auto& line : kept)
        keptLines.push_back(line.second);
    EXPECT_EQ(result.lines, keptLines);
    EXPECT_EQ(result.read.stats.outOfRange, program.table.lines.size() - kept.size());

    // The program's reports, and the list's in its own words, one for one.
    EXPECT_EQ(program.console, " Name? Rating? Bad line: Lonely\n"
                               " Bad rating: \"02210\" from Line: Long, Rating 02210\n"
                               " Bad rating: \"22x0\" from Line: Word, Rating 22x0\n"
                               " Bad rating: \"2210.\" from Line: Dot, Rating 2210.\n"
                               " Bad rating: \"999\" from Line: Low, Rating 999\n"
                               " Bad rating: \"0999\" from Line: Zero, Rating 0999\n"
                               " Bad rating: \"3001\" from Line: High, Rating 3001\n"
                               " Bad rating: \"list\" from Line: (* old list\n"
                               " Rating seq. break: \"2400\" from Line: Rise, Order 2400\n");
    const std::string bad = "\": a rating has at most four digits, 1000 to 3000 or 9999";
    EXPECT_EQ(BadRecordReports(result.read),
              (std::vector<std::string>{
                  path + ":8: no name and rating", path + ":9: bad rating \"02210" + bad,
                  path + ":10: bad rating \"22x0" + bad, path + ":11: bad rating \"2210." + bad,
                  path + ":12: bad rating \"999" + bad, path + ":13: bad rating \"0999" + bad,
                  path + ":14: bad rating \"3001" + bad, path + ":15: bad rating \"list" + bad,
                  path + ":19: rating \"2400\" rises above the one before: the lines were not in "
                         "falling order"}));
    // The short last line is a bad record too, counted without a report.
    EXPECT_EQ(result.read.stats.bad, 9u);
    const ListStats& stats = result.read.stats;
    EXPECT_EQ(stats.bad + stats.unrated + stats.outOfRange + stats.filtered + stats.passed,
              stats.records);
}

TEST(ListLayouts, XmlNamesComeBackAsTheDocumentsBytes) {
    ReadResult result = ReadListFile(ListFixture("latin1_names.xml"));
    ASSERT_TRUE(result.good);
    EXPECT_EQ(result.lines,
              (std::vector<std::string>{"M\xfcller, J\xf6rg 2200", "Wojtaszek, ?ukasz 2100",
                                        "Dupont, Ren\xe9 2000"}));
    // Declared UTF-8 (or not declared), the bytes stay UTF-8.
    ReadResult utf8 = ReadListBytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?><playerslist>"
                                    "<player><name>M\xc3\xbcller, J</name><rating>2200</rating>"
                                    "</player></playerslist>");
    ASSERT_TRUE(utf8.good);
    EXPECT_EQ(utf8.lines, (std::vector<std::string>{"M\xc3\xbcller, J 2200"}));
}

TEST(ListLayouts, TextLineEndsOfEveryKind) {
    const std::string header = CombinedHeader();
    const std::string first = CombinedLine({"First, A", "NOR", "2100", "", "", ""});
    const std::string second = CombinedLine({"Second, B", "NOR", "2000", "", "", ""});
    const std::string third = CombinedLine({"Third, C", "NOR", "1900", "", "", ""});
    const std::vector<std::string> expected = {"First, A 2100", "Second, B 2000", "Third, C 1900"};
    const std::string texts[] = {
        header + "\n" + first + "\n" + second + "\n" + third,
        header + "\r" + first + "\r" + second + "\r" + third + "\r",
        header + "\r\n" + first + "\r\n" + second + "\n" + third + "\r\n",
        // A Ctrl-Z ends the text.
        header + "\r\n" + first + "\r\n" + second + "\r\n" + third + "\r\n\x1a" + first + "\r\n",
    };
    for (const std::string& text : texts) {
        ReadResult result = ReadListBytes(text);
        ASSERT_TRUE(result.good);
        EXPECT_EQ(result.lines, expected);
        EXPECT_EQ(result.read.stats.bad, 0u);
    }
}

TEST(ListLayouts, ColumnsComeFromTheHeader) {
    // The same columns moved: the Name column is narrower, Fed is first.
    const std::string text = "Fed Name            ID Number FOA SRtng SGm SK RRtng RGm Rk BRtng\r\n"
                             "NOR Moved, Columns  123       x   2345  1       2222\r\n";
    ReadResult result = ReadListBytes(text);
    ASSERT_TRUE(result.good);
    EXPECT_EQ(result.read.layout, ListLayout::CombinedText);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"Moved, Columns 2345"}));
    ListFilters rapid;
    rapid.kind = RatingKind::Rapid;
    EXPECT_EQ(ReadListBytes(text, rapid).lines, (std::vector<std::string>{"Moved, Columns 2222"}));
}
