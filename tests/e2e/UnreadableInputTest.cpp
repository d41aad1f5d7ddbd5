// A games file that is there but cannot be read ends the run before the
// outputs, with the reason, as a run whose rating file cannot be opened
// ends: an earlier run's output is never emptied by a run that read nothing.
// A missing or empty games file still makes a run of no games.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "RunProgram.h"
#include "TextChecks.h"
#include "WholeRunSupport.h"

namespace {

const std::string EarlierOutput = "\r\n[White \"Kasparov, Garry\"]\r\n[Black \"X\"]\r\n"
                                  "[Result \"1-0\"]\r\n\r\n1. e4 1-0\r\n";

void PrepareWithEarlierOutput(const TempFolder& folder) {
    PrepareFolder(folder, TestSettings(), "one_game.pgn", "");
    folder.Write("TrialOut.txt", EarlierOutput);
}

// What the run shows from " Reading games..." on when the games file gives
// the failure text and reason.
std::string Ending(const std::string& failure, const std::string& reason) {
    return "\n Reading games...\n\n " + failure + " - " + reason + " - terminating\n";
}

// The exit code of a run whose rating file cannot be opened.
int ExitWithoutRatings() {
    TempFolder folder;
    PrepareWithEarlierOutput(folder);
    unlink(folder.File("RateAll.txt").c_str());
    RunOutcome run = RunCadmelon(folder, "\n");
    EXPECT_TRUE(Contains(run.transcript, " Cannot open RateAll.txt - terminating"))
        << run.transcript;
    return run.exitCode;
}

} // namespace

// Too many open files: with the fewest that let the run reach its games,
// none is left for the games file. (A runtime that holds files of its own,
// such as a sanitizer's, may leave no such limit; the test is then skipped.)
TEST(UnreadableInput, EndsTheRunBeforeTheOutputsWithTheReason) {
    const int withoutRatings = ExitWithoutRatings();
    bool reached = false;
    for (int files = 4; files <= 16 && !reached; ++files) {
        TempFolder folder;
        PrepareWithEarlierOutput(folder);
        RunLimits limits;
        limits.maxOpenFiles = files;
        RunOutcome run = RunCadmelonWithLimits(folder, "\nG\n\n", limits, 20);
        if (!Contains(run.transcript, " Reading games..."))
            continue;
        if (!Contains(run.transcript, "Could not open Trial.txt"))
            break;
        reached = true;
        SCOPED_TRACE("at most " + std::to_string(files) + " open files");
        EXPECT_EQ(TextFrom(run.transcript, "\n Reading games..."),
                  Ending("I/O Result : 024 Could not open Trial.txt", "Too many open files"));
        EXPECT_EQ(run.exitCode, withoutRatings);
        EXPECT_EQ(folder.Read("TrialOut.txt"), EarlierOutput);
        EXPECT_FALSE(folder.Exists("RateAll.lrn"));
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
    if (!reached)
        GTEST_SKIP() << "no limit of open files stops the run at its games file";
}

// A file the user may not read (the test cannot show it as root, who may).
TEST(UnreadableInput, ThatTheUserMayNotReadEndsTheRun) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads a file of mode 000";
    TempFolder folder;
    PrepareWithEarlierOutput(folder);
    chmod(folder.File("Trial.txt").c_str(), 0);
    RunOutcome run = RunCadmelon(folder, "\nG\n\n");
    EXPECT_EQ(TextFrom(run.transcript, "\n Reading games..."),
              Ending("I/O Result : 013 Could not open Trial.txt", "Permission denied"));
    EXPECT_EQ(folder.Read("TrialOut.txt"), EarlierOutput);
}

// A missing file and an empty one are runs of no games, as they always were.
TEST(UnreadableInput, MissingOrEmptyGamesFileKeepsItsDialogue) {
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "empty" : "missing");
        TempFolder folder;
        PrepareWithEarlierOutput(folder);
        if (present)
            folder.Write("Trial.txt", "");
        else
            unlink(folder.File("Trial.txt").c_str());
        RunOutcome run = RunCadmelon(folder, "\nG\no\n\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
                  ReadingText(0) + ExistingFileQuestion("TrialOut.txt") +
                      "\n 0 games written to TrialOut.txt\n" + "\n updating Learning file...\n" +
                      "\n Log file: CDLog.txt created\n" + "\n Done. Press enter... ");
    }
}
