// Bad records are counted and the first few reported with their line; a list
// that cannot be read on (XML that is not well-formed, a damaged archive, a
// header without the columns needed) is an error, never a crash.
#include <gtest/gtest.h>

#include <string>

#include "ListTestSupport.h"

TEST(ListBadRecords, TextRecordsAreCountedAndReported) {
    ReadResult result = ReadListFile(ListFixture("bad_records_foa.txt"));
    ASSERT_TRUE(result.good);
    // Reports begin with the path as it was given to the reader, so the expected texts are built
    // from the same one.
    const std::string path = ListFixture("bad_records_foa.txt");
    EXPECT_EQ(BadRecordReports(result.read),
              (std::vector<std::string>{
                  path + ":3: line too short", path + ":4: rating \"22x0\" is not a number",
                  path + ":5: empty name", path + ":7: empty name \"(NN)\""}));
    EXPECT_EQ(result.read.stats.records, 6u);
    // Six records less four bad ones leaves the two players written below.
    EXPECT_EQ(result.read.stats.bad, 4u);
    EXPECT_EQ(result.lines, (std::vector<std::string>{"Good, First 2100", "Good, Second 2050"}));
}

TEST(ListBadRecords, XmlRecordsAreCountedAndReported) {
    ReadResult result = ReadListFile(ListFixture("bad_records.xml"));
    ASSERT_TRUE(result.good);
    const std::string path = ListFixture("bad_records.xml");
    // The XML reader must give the same wording as the text reader, with the line in the document
    // as the position.
    EXPECT_EQ(BadRecordReports(result.read),
              (std::vector<std::string>{path + ":4: empty name",
                                        path + ":5: rating \"abc\" is not a number",
                                        path + ":6: empty name"}));
    EXPECT_EQ(result.lines, (std::vector<std::string>{"Good, First 2100", "Good, Second 2050"}));
}

TEST(ListBadRecords, OnlyTheFirstFewAreReported) {
    std::vector<CombinedFields> players;
    // Makes the ratings "x0" to "x24", none of them a number, so all 25 records are bad.
    for (int i = 0; i < 25; ++i) {
        std::string rating = std::to_string(i);
        rating.insert(rating.begin(), 'x');
        players.push_back({"Bad, Rating", "NOR", rating, "", "", ""});
    }
    // A good player after the bad ones shows that reading goes on once the reports are used up.
    players.push_back({"Good, One", "NOR", "2000", "", "", ""});
    ReadResult result = ReadListBytes(CombinedList(players));
    ASSERT_TRUE(result.good);
    EXPECT_EQ(result.read.stats.bad, 25u);
    // The count in stats covers all 25 bad records, while the stored reports stop at
    // MaxBadReports.
    EXPECT_EQ(result.read.badRecords.size(), MaxBadReports);
    EXPECT_EQ(BadRecordReports(result.read)[0], "mem:2: rating \"x0\" is not a number");
    EXPECT_EQ(result.lines, (std::vector<std::string>{"Good, One 2000"}));
}

TEST(ListBadRecords, UnreadableListsAreErrors) {
    struct Case {
        const char* file;
        std::string error;
    };
    // Each error is the fixture's path followed by the text here. For the archive, the name of the
    // file inside it comes between the path and the message.
    const Case cases[] = {
        {"not_well_formed.xml", ":4: not well-formed XML (mismatched tag)"},
        {"damaged.zip", ":players_list_foa.txt: the archive is damaged or cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ReadResult result = ReadListFile(ListFixture(c.file));
        EXPECT_FALSE(result.good);
        EXPECT_EQ(result.error, ListFixture(c.file) + c.error);
    }
    ReadResult missing = ReadListFile(ListFixture("no_such_list.txt"));
    EXPECT_FALSE(missing.good);
    EXPECT_EQ(missing.error, ListFixture("no_such_list.txt") + ": No such file or directory");
    ReadResult folder = ReadListFile(ListFixture(""));
    // Only the refusal is checked for a folder, not its wording.
    EXPECT_FALSE(folder.good);

    ListFilters rapid;
    rapid.kind = RatingKind::Rapid;
    // The header has a column for SRtng but none for the rapid rating asked for, so the whole list
    // is refused rather than each player being counted as unrated.
    ReadResult noColumn = ReadListBytes("ID Number Name  Fed SRtng\r\n1 A, B  NOR 2000\r\n", rapid);
    EXPECT_FALSE(noColumn.good);
    EXPECT_EQ(noColumn.error, "mem:1: an unknown layout: the header has no RRtng column");
    // With the default filters a header that has no rating column at all is refused in the same
    // way.
    ReadResult noRating = ReadListBytes("ID Number Name  Fed Sex\r\n1 A, B  NOR M\r\n");
    EXPECT_FALSE(noRating.good);
    EXPECT_EQ(noRating.error, "mem:1: an unknown layout: the header has no rating (headed by "
                              "the month, as FEB25) column");
}

TEST(ListBadRecords, OddBytesNeverBreakTheReaders) {
    // Pieces of every layout cut anywhere: whatever the result, it holds
    // only clean lines.
    const std::string sources[] = {"players_list_foa.txt", "players_list_xml_foa.xml",
                                   "odd_rating_file.txt"};
    for (const std::string& source : sources) {
        // The uncut list is read first: it must be good, and its number of lines is the upper
        // bound for every cut below.
        ReadResult whole = ReadListFile(ListFixture(source));
        ASSERT_TRUE(whole.good);
        std::string bytes;
        {
            // Opened in binary mode so that CR LF and any odd bytes reach the reader as they stand
            // in the file.
            FILE* file = std::fopen(ListFixture(source).c_str(), "rb");
            ASSERT_NE(file, nullptr);
            char buffer[4096];
            size_t got;
            while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
                bytes.append(buffer, got);
            std::fclose(file);
        }
        // The prefixes are 0, 97, 194 and so on bytes long, so the first case is empty input. The
        // result's good flag is left unchecked, because a cut list may be read or refused.
        for (size_t cut = 0; cut < bytes.size(); cut += 97) {
            ReadResult part = ReadListBytes(bytes.substr(0, cut));
            EXPECT_LE(part.lines.size(), whole.lines.size());
            // The lines are given without their line ends, so a CR or LF found here would have
            // come from inside a record.
            for (const std::string& line : part.lines)
                EXPECT_EQ(line.find_first_of("\r\n;\x1a\t"), std::string::npos) << line;
        }
    }
}
