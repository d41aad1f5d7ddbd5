// What the reading holds stays bounded on any input: without --games only the
// players to be written are kept, and documents that no FIDE list resembles
// (nested without end, records or tokens without end, entity declarations, a
// file in an archive that unpacks to more than any list) are refused.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ListTestSupport.h"
#include "RunProgram.h"
#include "list/ListInput.h"

namespace {

// A rating file of players whose ratings repeat, so that the best kept end
// inside a run of equal ratings.
std::string RepeatingRatings(int players) {
    std::string text = "; made before\r\n";
    for (int i = 0; i < players; ++i)
        text += "Player, N" + std::to_string(i) + " " + std::to_string(1000 + (i * 7919) % 700) +
                "\r\n";
    return text;
}

} // namespace

TEST(ListBounds, KeepingTheBestGivesTheLinesThatKeepingAllGives) {
    const std::string text = RepeatingRatings(60000);
    const ReadResult all = ReadListBytes(text);
    ASSERT_TRUE(all.good);
    for (size_t keep : {size_t{1}, size_t{5}, size_t{700}, size_t{16000}, size_t{59999}}) {
        SCOPED_TRACE(keep);
        ListFilters filters;
        filters.keepBest = keep;
        const ReadResult best = ReadListBytes(text, filters);
        ASSERT_TRUE(best.good);
        EXPECT_LE(best.read.entries.size(), 2 * keep + KeptBetweenSelections);
        EXPECT_EQ(best.read.stats.passed, all.read.stats.passed);
        const std::vector<std::string> wanted(all.lines.begin(),
                                              all.lines.begin() + static_cast<long>(keep));
        EXPECT_EQ(OrderedRatingLines(best.read, keep), wanted);
    }
}

TEST(ListBounds, TheSlicesKeepTheBestAsOneReaderDoes) {
    // A FIDE text list read in slices: each slice's players are joined as it
    // is read, and the best are kept across all of them.
    std::vector<CombinedFields> players;
    for (int i = 0; i < 12000; ++i)
        players.push_back({"Player, N" + std::to_string(i), "NOR",
                           std::to_string(1000 + (i * 31) % 1500), "", "", ""});
    const std::string text = CombinedList(players);
    ListFilters filters;
    filters.keepBest = 40;
    ListInput input;
    std::string error;
    ASSERT_TRUE(OpenListMemory(input, text.data(), text.size(), "mem", error));
    ListRead sliced;
    sliced.filters = filters;
    ASSERT_TRUE(ReadList(input, sliced, {}, 1 << 16));
    CloseListInput(input);
    const ReadResult all = ReadListBytes(text);
    EXPECT_EQ(OrderedRatingLines(sliced, 40),
              std::vector<std::string>(all.lines.begin(), all.lines.begin() + 40));
    EXPECT_EQ(sliced.stats.passed, 12000u);
    EXPECT_LE(sliced.entries.size(), 2 * 40 + KeptBetweenSelections);
}

TEST(ListBounds, DocumentsNoListResemblesAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    const std::string start = "<?xml version=\"1.0\"?>\n<playerslist>\n";
    std::string deep = start;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    const std::string longRecord = start + "<player><name>A, B</name><x>" +
                                   std::string(100000, 'x') + "</x></player>\n</playerslist>\n";
    const std::string longToken = start + "<player " + std::string(3 << 20, 'a');
    const Case cases[] = {
        {"nested", deep, "mem:3: elements nested more than 16 deep: not a FIDE list"},
        {"a long record", longRecord, "mem:3: a record of more than 64 KB: not a FIDE list"},
        {"a token without end", longToken,
         "mem:3: more than 64 KB without a record: not a FIDE list"},
        {"entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE playerslist [<!ENTITY a \"aaaa\">]>\n"
         "<playerslist></playerslist>\n",
         "mem:2: a document type declaration: not a FIDE list"},
        {"a web page", "<!DOCTYPE html>\n<html><body>Not found</body></html>\n",
         "mem:1: a document type declaration: not a FIDE list (it looks like a web page saved "
         "in its place)"},
        {"another root", "<html><body>Not found</body></html>\n",
         "mem:1: not a FIDE list: its first element is <html>, not <playerslist> (it looks "
         "like a web page saved in its place)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadResult result = ReadListBytes(c.bytes);
        EXPECT_FALSE(result.good);
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(ListBounds, AFileInAnArchiveMayNotUnpackPastTheBound) {
    ListInput input;
    std::string error;
    const std::string path = ListFixture("players_list.zip");
    ASSERT_TRUE(OpenListFile(input, path, error)) << error;
    input.maxMemberBytes = 1 << 20;
    ListRead read;
    // The fixture's list unpacks to a few KB: a bound of 1 MB lets it through,
    // one of 1000 bytes does not.
    EXPECT_TRUE(ReadList(input, read, {}, SerialReading)) << read.fatal;
    CloseListInput(input);
    ASSERT_TRUE(OpenListFile(input, path, error));
    input.maxMemberBytes = 1000;
    ListRead cut;
    EXPECT_FALSE(ReadList(input, cut, {}, SerialReading));
    CloseListInput(input);
    EXPECT_EQ(cut.fatal, path + ":players_list_foa.txt: unpacks to more than 0 MB, more than any "
                                "FIDE list: not a FIDE list");
}

// A pipe given as the list is refused at once, before anything waits for a
// writer (the check runs in a child that an alarm ends should it wait).
TEST(ListBounds, APipeGivenAsTheListIsRefusedAtOnce) {
    TempFolder folder;
    const std::string fifo = folder.File("list.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(5);
        ListInput input;
        std::string error;
        const bool opened = OpenListFile(input, fifo, error);
        _exit(!opened && error == fifo + ": not an ordinary file" ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
