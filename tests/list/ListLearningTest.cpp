// A list narrowed to a collection with --learning keeps the line of every
// FIDE ID the learning file holds, so that the refresh of that learning file
// against the narrowed list follows a renamed player by ID, as against the
// whole list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ListTestSupport.h"
#include "RunProgram.h"
#include "SettingsFiles.h"
#include "settings/RunRec.h"

namespace {

std::string Renamed(const std::string& name) {
    return ListFixture("renamed/" + name);
}

// Two games of players far from Melnik in the list: the narrowing keeps his
// line only for the learning file.
const std::string Games = "[Event \"Club\"]\r\n[Site \"Oslo\"]\r\n[Date \"2025.02.10\"]\r\n"
                          "[White \"Stanford, Maxim\"]\r\n[Black \"Richards, Heather\"]\r\n"
                          "[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";

// Decided in January, when FIDE spelled him "Melnik"; in February he is
// "Melnyk, Alexander" under the same ID, rated 1761.
const std::string Learned = "3 8 [Melnik A] [Melnik, Alexander 1753] fide 506818\r\n"
                            "4 9 [Koskela N] [Koskela, Niina 2165] fide 500755\r\n";

} // namespace

TEST(ListLearning, ARefreshAgainstANarrowedListFollowsARenamedPlayer) {
    struct Case {
        std::vector<std::string> extra;
        std::string learned; // the learning file after the refresh
    };
    const Case cases[] = {
        // Without the learning file the narrowing sees only the games: the
        // players it decided have no line, and their decisions stay as they were.
        {{},
         "4 9 [Koskela N] [Koskela, Niina 2165] fide 500755\r\n"
         "3 8 [Melnik A] [Melnik, Alexander 1753] fide 506818\r\n"},
        {{"--learning", "RateAll.lrn"},
         "4 9 [Koskela N] [Koskela, Niina 2157] fide 500755\r\n"
         "3 8 [Melnik A] [Melnyk, Alexander 1761] fide 506818\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.size());
        TempFolder folder;
        folder.Write("Trial.txt", Games);
        folder.Write("RateAll.lrn", Learned);
        folder.Write("Cadmelon.INI", SettingsFileFor(RefreshSettings()));
        const std::string january = ReadFixture("list/renamed/standard_jan25frl.txt");
        const std::string february = ReadFixture("list/renamed/standard_feb25frl.txt");
        std::vector<std::string> args = {"--games", "Trial.txt", "--limit", "40"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back(Renamed("standard_jan25frl.txt"));
        args.push_back(Renamed("standard_feb25frl.txt"));
        const ListRunOutcome list = RunListBinary(folder.path, args);
        ASSERT_EQ(list.exitCode, 0) << list.err;
        // What the list program read is as it was.
        EXPECT_EQ(folder.Read("RateAll.lrn"), Learned);
        EXPECT_EQ(folder.Read("Trial.txt"), Games);
        EXPECT_EQ(ReadFixture("list/renamed/standard_jan25frl.txt"), january);
        EXPECT_EQ(ReadFixture("list/renamed/standard_feb25frl.txt"), february);

        const RunOutcome run = RunCadmelon(folder, "\n\n");
        EXPECT_EQ(run.exitCode, 0) << run.transcript;
        EXPECT_EQ(folder.Read("RateAll.lrn"), c.learned) << run.transcript;
    }
}

TEST(ListLearning, ALearningFileThatCannotBeUsedIsRefused) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::string list = Renamed("standard_feb25frl.txt");
    const Case cases[] = {
        {{"--games", "Trial.txt", "--learning", "Missing.lrn", list},
         1,
         "Missing.lrn: No such file or directory"},
        {{"--learning", "RateAll.lrn", list},
         2,
         "--learning keeps the lines of a list narrowed with --games: give --games too\n"
         "Try 'cadmelon-list --help'."},
        {{"--games", "Trial.txt", "--learning", "", list},
         2,
         "--learning: empty file name\n"
         "Try 'cadmelon-list --help'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempFolder folder;
        folder.Write("Trial.txt", Games);
        folder.Write("RateAll.lrn", Learned);
        const ListRunOutcome run = RunListBinary(folder.path, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, "cadmelon-list: " + c.message + "\n");
        EXPECT_FALSE(folder.Exists("RateAll.txt"));
        EXPECT_EQ(folder.Read("RateAll.lrn"), Learned);
    }
}
