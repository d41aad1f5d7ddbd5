// Two roles of a run on one file, however the names are written: a path, a
// link, a hard link, a name cut at a zero byte, the log or the settings file
// as an output, the Rated and Unranked outputs on one file. Each case starts
// from a fresh copy of a small folder, is refused in the menu with the two
// roles named, and leaves every file of the folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "RunFolders.h"
#include "RunProgram.h"
#include "WholeRunSupport.h"

namespace {

const std::string OldLearning = "3 8 [Earlier Someone] [Someone, Earlier 2100]\r\n";
const std::string OldLog = "an earlier run's log\r\n";

// The sample rating file and games, a learning file, settings of an earlier
// run and the log of an earlier run.
void CopyFolder(const TempFolder& folder) {
    CopySampleWith(folder, TestSettings());
    folder.Write("RateAll.lrn", OldLearning);
    folder.Write("CDLog.txt", OldLog);
}

struct Case {
    const char* what;
    std::function<void(const TempFolder&)> setUp;          // more than the copied folder
    std::function<std::string(const TempFolder&)> entries; // the menu entries before Enter
    std::string answers;                                   // after the first Enter at the menu
    std::function<std::string(const TempFolder&)> warning;
};

void Nothing(const TempFolder&) {}

std::function<std::string(const TempFolder&)> Fixed(const std::string& text) {
    return [text](const TempFolder&) { return text; };
}

const Case Cases[] = {
    // The learning file.
    {"learning file ./Trial.txt", Nothing, Fixed("9 ./Trial.txt\n\n"), "",
     Fixed(SameFile("PGN Input Trial.txt", "Learning file ./Trial.txt"))},
    {"learning file ./RateAll.txt", Nothing, Fixed("9 ./RateAll.txt\n\n"), "",
     Fixed(SameFile("Rating file RateAll.txt", "Learning file ./RateAll.txt"))},
    {"learning file a link to the rating file",
     [](const TempFolder& f) { std::filesystem::create_symlink("RateAll.txt", f.File("My.lrn")); },
     Fixed("9 My.lrn\n\n"), "", Fixed(SameFile("Rating file RateAll.txt", "Learning file My.lrn"))},
    {"learning file cut at a zero byte", Nothing, Fixed(std::string("9 RateAll.txt\0.lrn\n\n", 20)),
     "y\n",
     Fixed("\a\n Output file same as input file. Continue? y/n > " +
           SameFile("Rating file RateAll.txt", "Learning file RateAll.txt"))},
    // The output file.
    {"output by its full path", Nothing,
     [](const TempFolder& f) { return "a " + f.File("Trial.txt") + "\n\n"; }, "",
     [](const TempFolder& f) {
         return SameFile("PGN Input Trial.txt", "output PGN Rated " + f.File("Trial.txt"));
     }},
    {"output ./RateAll.txt", Nothing, Fixed("a ./RateAll.txt\n\n"), "",
     Fixed(SameFile("Rating file RateAll.txt", "output PGN Rated ./RateAll.txt"))},
    {"output RateAll.txt", Nothing, Fixed("a RateAll.txt\n\n"), "",
     Fixed(SameFile("Rating file RateAll.txt", "output PGN Rated RateAll.txt"))},
    {"output a hard link to the games",
     [](const TempFolder& f) {
         ASSERT_EQ(link(f.File("Trial.txt").c_str(), f.File("Hard.txt").c_str()), 0);
     },
     Fixed("a Hard.txt\n\n"), "",
     Fixed(SameFile("PGN Input Trial.txt", "output PGN Rated Hard.txt"))},
    {"output the learning file", Nothing, Fixed("a RateAll.lrn\n\n"), "",
     Fixed(SameFile("Learning file RateAll.lrn", "output PGN Rated RateAll.lrn"))},
    {"output the log", Nothing, Fixed("a CDLog.txt\n\n"), "",
     Fixed(SameFile("output PGN Rated CDLog.txt", "log file CDLog.txt"))},
    {"output the settings file", Nothing, Fixed("a Cadmelon.INI\n\n"), "",
     Fixed(SameFile("output PGN Rated Cadmelon.INI", "settings file Cadmelon.INI"))},
    // The log over a file the run reads.
    {"games read from the log", Nothing, Fixed("7 CDLog.txt\n\n"), "",
     Fixed(SameFile("PGN Input CDLog.txt", "log file CDLog.txt"))},
    {"ratings read from the log", Nothing, Fixed("8 CDLog.txt\n\nn\n"), "",
     Fixed(SameFile("Rating file CDLog.txt", "log file CDLog.txt"))},
    // Rank separation with one file for both outputs.
    {"rated and unranked on one file", Nothing, Fixed("1 2\nb TrialOut.txt\n\n"), "",
     Fixed(SameFile("output PGN Ranked TrialOut.txt", "output PGN Unranked TrialOut.txt"))},
};

} // namespace

TEST(Aliasing, EveryCaseIsRefusedInTheMenuAndLeavesTheFolderAsItWas) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        CopyFolder(folder);
        c.setUp(folder);
        const auto before = FolderSnapshot(folder);
        // The entries, Enter to start, the answers to the warning, then the
        // menu is back: q ends the program there.
        const std::string input = c.entries(folder) + "\n" + c.answers + "q\n";
        RunOutcome run = RunCadmelon(folder, input);
        EXPECT_EQ(run.exitCode, 0);
        const std::string warning = c.warning(folder);
        const size_t at = run.transcript.find(warning);
        ASSERT_NE(at, std::string::npos) << run.transcript;
        // The menu comes back, and nothing of the run starts.
        EXPECT_NE(run.transcript.find("Change item number? > ", at + warning.size()),
                  std::string::npos);
        EXPECT_EQ(run.transcript.find(" Reading ratings..."), std::string::npos);
        EXPECT_TRUE(FolderSnapshot(folder) == before) << "a file of the folder changed";
    }
}

TEST(Aliasing, OnceTheUserChangesOneTheRunStarts) {
    TempFolder folder;
    CopyFolder(folder);
    const std::string games = folder.Read("Trial.txt");
    RunOutcome run = RunCadmelon(folder, "a ./Trial.txt\n\n\na Out.txt\n\n\nq\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.transcript.find(SameFile("PGN Input Trial.txt", "output PGN Rated ./Trial.txt")),
              std::string::npos);
    EXPECT_NE(run.transcript.find(" Enter G to Go (or GN), else press Enter > "),
              std::string::npos);
    EXPECT_EQ(folder.Read("Trial.txt"), games);
}
