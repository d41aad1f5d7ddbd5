// A list read in slices on several threads gives exactly what the serial
// reading gives: the same players in the same order, with the same identities, the same counts, the
// same bad records with the same line numbers, the same errors.
#include <gtest/gtest.h>

#include <string>

#include "ListTestSupport.h"
#include "RunProgram.h"
#include "list/ListInput.h"

namespace {

// Reads one list in slices of the given size, or serially with SerialReading, and gathers what the
// tests compare. If the file cannot be opened, only the error is filled in. After a reading that
// failed, the lines and identities are still taken, so both ways must also agree on what was read
// before the failure.
ReadResult ReadWith(const std::string& path, size_t sliceBytes, const ListFilters& filters = {}) {
    ReadResult result;
    result.read.filters = filters;
    ListInput input;
    if (!OpenListFile(input, path, result.error))
        return result;
    // The input is closed whether or not the reading succeeded; the reason for a failure is kept
    // in the read, not in the input.
    result.good = ReadList(input, result.read, {}, sliceBytes);
    CloseListInput(input);
    if (!result.good)
        result.error = result.read.fatal;
    result.lines = OrderedRatingLines(result.read);
    result.identities = OrderedIdentities(result.read);
    return result;
}

// Compares two readings of the same list, the serial one being the reference. A list that fails is
// no exception: the slices must give the same error text and the same counts as the serial
// reading.
void ExpectSame(const ReadResult& serial, const ReadResult& sliced) {
    EXPECT_EQ(sliced.good, serial.good);
    EXPECT_EQ(sliced.error, serial.error);
    EXPECT_EQ(sliced.lines, serial.lines);
    EXPECT_EQ(sliced.identities, serial.identities);
    EXPECT_EQ(sliced.read.layout, serial.read.layout);
    EXPECT_EQ(sliced.read.month, serial.read.month);
    EXPECT_EQ(BadRecordReports(sliced.read), BadRecordReports(serial.read));
    EXPECT_EQ(sliced.read.stats.records, serial.read.stats.records);
    EXPECT_EQ(sliced.read.stats.bad, serial.read.stats.bad);
    EXPECT_EQ(sliced.read.stats.unrated, serial.read.stats.unrated);
    EXPECT_EQ(sliced.read.stats.filtered, serial.read.stats.filtered);
}

} // namespace

TEST(ListSlices, GiveWhatTheSerialReadingGives) {
    std::vector<std::string> paths;
    // Damaged and malformed files are among them on purpose, since a bad record or a cut archive
    // has to be reported alike wherever the slices fall.
    for (const char* file :
         {"players_list_foa.txt", "standard_rating_list.txt", "players_list_xml_foa.xml",
          "standard_rating_list.xml", "players_list.zip", "players_list_xml.zip",
          "bad_records_foa.txt", "bad_records.xml", "not_well_formed.xml", "latin1_names.xml",
          "odd_rating_file.txt", "damaged.zip"})
        paths.push_back(ListFixture(file));
    for (const char* file : {"players_list.zip", "players_list_xml.zip"})
        paths.push_back(std::string(CADMELON_FIDE_DATA) + "/" + file);
    // The second set of filters differs in kind, activity and federation. Not each file can
    // satisfy it; what counts is that both ways of reading end alike.
    ListFilters filters;
    filters.kind = RatingKind::Rapid;
    filters.activeOnly = true;
    filters.feds = {"NOR"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        for (const ListFilters& chosen : {ListFilters{}, filters}) {
            // Read once for each path and set of filters, then used as the reference for three
            // slice sizes.
            ReadResult serial = ReadWith(path, SerialReading, chosen);
            // Tiny slices for the fixtures, larger ones for the real lists.
            size_t smallest = path.find("/fixtures/") != std::string::npos ? 64 : 4096;
            // A slice of 64 bytes can be shorter than one record, so the cuts fall inside records
            // and the parts have to be joined correctly.
            for (size_t sliceBytes : {smallest, size_t{1000}, size_t{0}}) {
                SCOPED_TRACE(sliceBytes);
                ExpectSame(serial, ReadWith(path, sliceBytes, chosen));
            }
        }
    }
}

TEST(ListSlices, OddTextsAreLeftToTheSerialReading) {
    TempFolder folder;
    const std::string header = CombinedHeader();
    const std::string line = CombinedLine({"Some, One", "NOR", "2100", "", "", ""});
    // 5000 characters are more than the largest slice used below, 4096, so at least one slice
    // holds no line end at all.
    std::string longLine(5000, 'x');
    // The last text has </player> inside a comment and inside a CDATA section, where it ends no
    // record: cutting at the mere text of the tag would split the list in the wrong place.
    const std::string texts[] = {
        header + "\r" + line + "\r" + line + "\r",           // lone CRs
        header + "\r\n" + line + "\r\n\x1a" + line + "\r\n", // Ctrl-Z
        header + "\r\n" + longLine + "\r\n" + line + "\r\n", // a line past every slice
        "<?xml version=\"1.0\"?>\n<!DOCTYPE playerslist>\n<playerslist>\n"
        "<player><name>A, B</name><rating>2000</rating></player>\n</playerslist>\n",
        "<playerslist>\n<!-- </player> -->\n<player><name>A, B</name><rating>2000</rating>"
        "</player><player><name><![CDATA[C</player>D]]></name><rating>2100</rating></player>\n"
        "</playerslist>\n",
    };
    int n = 0;
    for (const std::string& text : texts) {
        std::string name = "odd" + std::to_string(n++);
        folder.Write(name, text);
        SCOPED_TRACE(name);
        ReadResult serial = ReadWith(folder.File(name), SerialReading);
        // Two readings that both failed or both found nobody would be equal and prove nothing, so
        // the serial one must first succeed and give players.
        ASSERT_TRUE(serial.good) << serial.error;
        ASSERT_FALSE(serial.lines.empty());
        for (size_t sliceBytes : {size_t{16}, size_t{100}, size_t{4096}})
            ExpectSame(serial, ReadWith(folder.File(name), sliceBytes));
    }
}

TEST(ListSlices, TheBestKeptAreThoseOfTheWholeList) {
    // Read for the best few only, serially and in slices, a list gives the
    // best few of the whole reading, identities included.
    for (const char* file : {"players_list.zip", "players_list_xml.zip"}) {
        const std::string path = std::string(CADMELON_FIDE_DATA) + "/" + file;
        SCOPED_TRACE(path);
        const ReadResult whole = ReadWith(path, SerialReading);
        for (size_t keep : {size_t{1}, size_t{25}, size_t{700}}) {
            SCOPED_TRACE(keep);
            ListFilters filters;
            filters.keepBest = keep;
            // The whole list must have at least keep lines, or the iterator would run past the
            // end. For players_list.zip, 2231 records less 516 unrated leave 1715, enough for the
            // largest keep of 700.
            const std::vector<std::string> lines(whole.lines.begin(),
                                                 whole.lines.begin() + static_cast<long>(keep));
            const std::vector<std::string> identities(
                whole.identities.begin(), whole.identities.begin() + static_cast<long>(keep));
            for (size_t sliceBytes : {SerialReading, size_t{4096}, size_t{0}}) {
                SCOPED_TRACE(sliceBytes);
                const ReadResult best = ReadWith(path, sliceBytes, filters);
                EXPECT_EQ(OrderedRatingLines(best.read, keep), lines);
                std::vector<std::string> bestIdentities = best.identities;
                // The reading may hold more than keep players, so both sides are cut to the same
                // length; min keeps resize from adding empty entries when there are fewer.
                bestIdentities.resize(std::min(bestIdentities.size(), keep));
                EXPECT_EQ(bestIdentities, identities);
                // passed counts the players that pass the filters, not those kept, so keeping only
                // the best must not change it.
                EXPECT_EQ(best.read.stats.passed, whole.read.stats.passed);
            }
        }
    }
}
