// cadmelon-list checks its files as the main program does: a pipe given as
// the list is refused at once, an output named by a symbolic link is written
// to the file the link names, a device is never replaced, and a list read
// in slices is read whole on the calling thread when no thread can start,
// and what a killed run left beside the output is removed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ListTestSupport.h"
#include "MiscUnit/WorkerPool.h"
#include "RunProgram.h"
#include "list/ListInput.h"

TEST(ListFileChecks, APipeGivenAsTheListIsRefusedAtOnce) {
    TempFolder folder;
    ASSERT_EQ(mkfifo(folder.File("list.txt").c_str(), 0600), 0);
    ListInput input;
    std::string error;
    ASSERT_FALSE(OpenListFile(input, folder.File("list.txt"), error));
    EXPECT_EQ(error, folder.File("list.txt") + ": not an ordinary file");
    ListRunOutcome run = RunListBinary(folder.path, {"list.txt"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "cadmelon-list: list.txt: not an ordinary file\n");
    EXPECT_FALSE(folder.Exists("RateAll.txt"));
}

TEST(ListFileChecks, AnOutputNamedByALinkIsWrittenWhereTheLinkLeads) {
    TempFolder folder, elsewhere;
    elsewhere.Write("RateAll.txt", "Kept, Old 2000\r\n");
    ASSERT_EQ(symlink(elsewhere.File("RateAll.txt").c_str(), folder.File("link.txt").c_str()), 0);
    ListRunOutcome run =
        RunListBinary(folder.path, {ListFixture("players_list_foa.txt"), "-o", "link.txt"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.txt")));
    EXPECT_NE(elsewhere.Read("RateAll.txt"), "Kept, Old 2000\r\n");
    EXPECT_EQ(HiddenFilesIn(elsewhere), "");
}

TEST(ListFileChecks, AnOutputThatLeadsToADeviceIsNeverReplaced) {
    if (access("/dev/null", W_OK) != 0)
        GTEST_SKIP() << "no /dev/null";
    TempFolder folder;
    ASSERT_EQ(symlink("/dev/null", folder.File("out.txt").c_str()), 0);
    ListRunOutcome run =
        RunListBinary(folder.path, {ListFixture("players_list_foa.txt"), "-o", "out.txt"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("out.txt")));
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(ListFileChecks, SlicesAreReadOnTheCallingThreadWhenNoThreadCanStart) {
    std::vector<CombinedFields> players;
    for (int i = 0; i < 3000; ++i)
        players.push_back({"Player" + std::to_string(i) + ", Some", "NOR",
                           std::to_string(1500 + i % 1000), "", "", ""});
    const std::string bytes = CombinedList(players);
    auto read = [&](size_t sliceBytes) {
        ReadResult result;
        ListInput input;
        EXPECT_TRUE(OpenListMemory(input, bytes.data(), bytes.size(), "list.txt", result.error));
        result.good = ReadList(input, result.read, {}, sliceBytes);
        CloseListInput(input);
        result.lines = OrderedRatingLines(result.read);
        return result;
    };
    const ReadResult serial = read(SerialReading);
    ASSERT_TRUE(serial.good);
    ASSERT_EQ(serial.lines.size(), players.size());
    LimitWorkerThreadsForTests(0);
    const ReadResult alone = read(4096);
    LimitWorkerThreadsForTests(-1);
    EXPECT_TRUE(alone.good);
    EXPECT_EQ(alone.lines, serial.lines);
}

TEST(ListFileChecks, LeftoversOfAKilledRunBesideTheOutputAreRemoved) {
    TempFolder folder;
    folder.Write(".RateAll.txt.cadmelon-Xy12Zw", "cut sho");
    folder.Write(".notes.txt", "keep");
    ListRunOutcome run = RunListBinary(folder.path, {ListFixture("players_list_foa.txt")});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(folder.Exists(".RateAll.txt.cadmelon-Xy12Zw"));
    EXPECT_EQ(folder.Read(".notes.txt"), "keep");
}
