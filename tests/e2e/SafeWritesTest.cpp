// Whole runs that write the user's files where a careless write would lose or
// spoil them: an output appended to or replaced whole, an output the user may
// write but not read, the backup of a learning file in a folder with a dot in
// its name, a rating line whose name holds quotes, and a rating file that
// fails while it is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBytes.h"
#include "RunFolders.h"
#include "RunProgram.h"
#include "TextChecks.h"
#include "WholeRunSupport.h"

namespace {

// Accept the settings, go, take the first candidate for the misspelt name,
// reject the unknown one.
const std::string SampleAnswers = "\ng\n1\n0\n";
const std::string OldGames = "\r\n[Event \"An old game\"]\r\n\r\n1.e4 1-0\r\n";

// The sample files and the test settings; oldLine of the rating file, when
// given, becomes newLine.
void PrepareSample(const TempFolder& folder, const RunRec& rec, const std::string& oldLine = "",
                   const std::string& newLine = "") {
    CopySampleWith(folder, rec);
    if (!oldLine.empty()) {
        std::string ratings = folder.Read("RateAll.txt");
        size_t at = ratings.find(oldLine);
        ASSERT_NE(at, std::string::npos);
        ratings.replace(at, oldLine.size(), newLine);
        folder.Write("RateAll.txt", ratings);
    }
}

// The games a run of the sample writes to a new output file.
std::string SampleOutput() {
    TempFolder folder;
    PrepareSample(folder, TestSettings());
    RunOutcome run = RunCadmelon(folder, SampleAnswers + "\n");
    EXPECT_EQ(run.exitCode, 0);
    return folder.Read("TrialOut.txt");
}

} // namespace

// An append adds the new games to the old file where it stands (under a
// journal that is gone at the end); an overwrite puts a new file in its
// place. Either keeps the old one's permissions.
TEST(SafeWritesOutput, AppendKeepsTheOldGamesWholeGamesAndPermissions) {
    const std::string games = SampleOutput();
    ASSERT_TRUE(Contains(games, "[White \"Castellano, Rosa\"]\r\n"));
    for (const char* answer : {"a", "o"}) {
        SCOPED_TRACE(answer);
        TempFolder folder;
        PrepareSample(folder, TestSettings());
        folder.Write("TrialOut.txt", OldGames);
        ASSERT_EQ(chmod(folder.File("TrialOut.txt").c_str(), 0604), 0);
        RunOutcome run = RunCadmelon(folder, SampleAnswers + answer + "\n\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(Contains(run.transcript, ExistingFileQuestion("TrialOut.txt")));
        const bool append = answer[0] == 'a';
        EXPECT_TRUE(Contains(run.transcript, append ? " 4 games appended to TrialOut.txt"
                                                    : " 4 games written to TrialOut.txt"));
        EXPECT_EQ(folder.Read("TrialOut.txt"), append ? OldGames + games : games);
        EXPECT_EQ(ModeOf(folder.File("TrialOut.txt")), 0604u);
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

// An output that the user may write but not read is there all the same: the
// question is asked, and an append keeps the old games it cannot copy.
TEST(SafeWritesOutput, ThatCanBeWrittenButNotReadIsAskedAbout) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop the superuser from reading";
    const std::string games = SampleOutput();
    TempFolder folder;
    PrepareSample(folder, TestSettings());
    folder.Write("TrialOut.txt", OldGames);
    ASSERT_EQ(chmod(folder.File("TrialOut.txt").c_str(), 0200), 0);
    RunOutcome run = RunCadmelon(folder, SampleAnswers + "a\n\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.transcript, ExistingFileQuestion("TrialOut.txt"))) << run.transcript;
    EXPECT_TRUE(Contains(run.transcript, " 4 games appended to TrialOut.txt"));
    EXPECT_EQ(ModeOf(folder.File("TrialOut.txt")), 0200u);
    ASSERT_EQ(chmod(folder.File("TrialOut.txt").c_str(), 0600), 0);
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames + games);
}

// The backup of a learning file stands beside it, named from the file's own
// name, whatever dots the folder's name holds.
TEST(SafeWritesBackup, OfALearningFileInADottedFolderStandsBesideIt) {
    TempFolder folder;
    RunRec rec = TestSettings();
    rec.Process = 2;
    rec.LearningFile = "d.v2/RateAll.lrn";
    PrepareSample(folder, rec);
    std::filesystem::create_directory(folder.File("d.v2"));
    const std::string learned = "4 9 [Castelano Rosa] [Castellano, Rosa 2590]\r\n";
    folder.Write("d.v2/RateAll.lrn", learned);
    folder.Write("d.bak", "not a backup\r\n");
    RunOutcome run = RunCadmelon(folder, "\n\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.transcript, "\n d.v2/RateAll.lrn backed up to d.v2/RateAll.bak\n"))
        << run.transcript;
    EXPECT_EQ(folder.Read("d.v2/RateAll.bak"), learned);
    EXPECT_EQ(folder.Read("d.bak"), "not a backup\r\n");
    EXPECT_EQ(folder.Read("d.v2/RateAll.lrn"), "4 9 [Castelano Rosa] [Castellano, Rosa 2601]\r\n");
}

// A rating-file name with quotes goes into the game's tag escaped, so the
// tag stays valid; the game line, the log and the learning file show the
// name as the rating file has it.
TEST(SafeWritesTags, NameWithQuotesFromTheRatingFileIsEscapedInTheTag) {
    TempFolder folder;
    PrepareSample(folder, TestSettings(), "Brannigan, Sean 2655",
                  "Brannigan, Sean \"the Rook\" 2655");
    RunOutcome run = RunCadmelon(folder, SampleAnswers + "\n");
    EXPECT_EQ(run.exitCode, 0);
    const std::string games = folder.Read("TrialOut.txt");
    EXPECT_TRUE(Contains(games, "[Black \"Brannigan, Sean \\\"the Rook\\\"\"]\r\n")) << games;
    const std::string line = "*Aldana, Marco         2712<Brannigan, Sean \"the 2655 Lisbon     "
                             "2024 10  9";
    EXPECT_TRUE(Contains(run.transcript, line + "\n")) << run.transcript;
    EXPECT_TRUE(Contains(folder.Read("CDLog.txt"), line + "\r\n"));
    EXPECT_TRUE(Contains(folder.Read("RateAll.lrn"),
                         "[Brannigan S] [Brannigan, Sean \"the Rook\" 2655]\r\n"));
}

// A rating file that opens but fails part-way gives no list to work with:
// the run ends as for a rating file that cannot be opened.
TEST(SafeWritesRatings, AFileThatFailsWhileReadEndsTheRun) {
    TempFolder folder;
    RunRec rec = TestSettings();
    rec.RatingFile = "/proc/self/mem"; // an ordinary file whose reading fails at once
    PrepareSample(folder, rec);
    RunOutcome run = RunCadmelon(folder, "\n\n");
    EXPECT_EQ(run.exitCode, 3); // a file the run must read could not be read
    EXPECT_TRUE(Contains(run.transcript,
                         " Reading ratings...\n\n Cannot open /proc/self/mem - terminating\n\n"
                         " Note: it is probably because this ver not yet set for drag/drop\n"))
        << run.transcript;
    EXPECT_FALSE(Contains(run.transcript, " rated players read"));
    EXPECT_FALSE(folder.Exists("CDLog.txt"));
}
