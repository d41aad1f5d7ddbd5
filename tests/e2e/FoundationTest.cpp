// Whole runs of the program that end before any game is read: quitting at
// the settings menu, the settings file's life across runs, and the missing
// rating file.
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "SettingsFiles.h"
#include "TextChecks.h"

namespace {

// The settings record held in a folder's "Cadmelon.INI".
RunRec SettingsIn(const TempFolder& folder) {
    RunRec rec;
    EXPECT_TRUE(ReadSettingsFile(folder, rec));
    return rec;
}

RunRec DefaultSettings() {
    RunRec rec;
    SetDefaults(rec);
    return rec;
}

// A run that stops because a file it must read could not be read.
constexpr int InputUnreadableExit = 3;

} // namespace

TEST(QuitAtMenu, EndsAtOnceAndLeavesSettingsFileAsItWas) {
    for (const char* answer : {"q\n", "Q\n", "0\n", " q \n"}) {
        SCOPED_TRACE(answer);
        TempFolder folder;
        RunRec rec = DefaultSettings();
        rec.RunCount = 41;
        rec.ConsiderLevel = 4;
        std::string before = SettingsFileFor(rec);
        folder.Write("Cadmelon.INI", before);
        RunOutcome run = RunCadmelon(folder, answer);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(Contains(run.transcript, "Change item number? > "));
        EXPECT_FALSE(Contains(run.transcript, "Reading ratings"));
        EXPECT_EQ(folder.Read("Cadmelon.INI"), before);
    }
}

TEST(EndOfInput, AtTheMenuEndsLikeQuit) {
    TempFolder folder;
    RunOutcome run = RunCadmelon(folder, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(folder.Exists("Cadmelon.INI"));
    EXPECT_FALSE(Contains(run.transcript, "Reading ratings"));
}

TEST(MissingRatingFile, TerminatesAfterSavingTheSettings) {
    TempFolder folder;
    RunOutcome run = RunCadmelon(folder, "\n");
    EXPECT_EQ(run.exitCode, InputUnreadableExit);
    const std::string tail = "\n Reading ratings...\n"
                             "\n Cannot open RateAll.txt - terminating\n"
                             "\n Note: it is probably because this ver not yet set for drag/drop\n";
    ASSERT_GE(run.transcript.size(), tail.size());
    EXPECT_EQ(run.transcript.substr(run.transcript.size() - tail.size()), tail);
    // No escape sequences when the output is not a terminal.
    EXPECT_FALSE(Contains(run.transcript, "\033"));
    EXPECT_EQ(folder.Read("Cadmelon.INI"), SettingsFileFor(DefaultSettings()));
}

TEST(RunCount, RisesByOnePerRunThatFindsValidSettings) {
    TempFolder folder;
    RunCadmelon(folder, "\n");
    EXPECT_EQ(SettingsIn(folder).RunCount, 0);
    RunCadmelon(folder, "\n");
    EXPECT_EQ(SettingsIn(folder).RunCount, 1);
    RunCadmelon(folder, "\n");
    EXPECT_EQ(SettingsIn(folder).RunCount, 2);
}

TEST(DamagedSettings, WithVersionStampGiveDefaultsAfterANotice) {
    TempFolder folder;
    std::string good = SettingsFileFor(DefaultSettings());
    // One byte more inside the text: it no longer decodes to the record's size.
    std::string damaged = good.substr(0, 20) + "x" + good.substr(20);
    folder.Write("Cadmelon.INI", damaged);
    RunOutcome run = RunCadmelon(folder, "\nq\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.transcript, "\a\n defaults will be set (new version)\n"
                                         "\n Press Enter to continue... "));
    EXPECT_EQ(folder.Read("Cadmelon.INI"), damaged);
}

TEST(ForeignSettings, AreIgnoredSilently) {
    TempFolder folder;
    folder.Write("Cadmelon.INI", "[Settings]\r\nsomething=else\r\n");
    RunOutcome run = RunCadmelon(folder, "\n");
    // No rating file in the folder: the run stops there.
    EXPECT_EQ(run.exitCode, InputUnreadableExit);
    EXPECT_FALSE(Contains(run.transcript, "defaults will be set"));
    EXPECT_EQ(SettingsIn(folder).RunCount, 0);
}
