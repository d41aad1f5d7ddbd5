// Whole runs after an append that a kill cut short, and appends whose
// journal's name is taken. The next start rolls back only an output that is
// still as the killed run left it; an output the user changed in between is
// kept byte for byte, and the start says why the journal went. Something at
// the journal's name that is no journal stops only that append: the run
// names it, tells what to remove, and still keeps its decisions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "KilledAppend.h"
#include "RunFolders.h"
#include "RunProgram.h"
#include "SettingsFiles.h"
#include "TextChecks.h"

namespace {

const std::string JournalName = ".TrialOut.txt.cadmelon-journal";
const std::string OldGames = "\r\n[Event \"An old game\"]\r\n\r\n1.e4 1-0\r\n";
const std::string MyGame = "\r\n[Event \"My own game\"]\r\n\r\n1.d4 0-1\r\n";
// Enter at the menu, GN at the go prompt (no pauses), append, Enter at the end.
const std::string AppendAnswers = "\ngn\na\n\n";

// Games of a killed run's append, several pieces of them.
std::string KilledRunsGames() {
    std::string games;
    while (games.size() < 20000)
        games += "\r\n[Event \"Appended\"]\r\n\r\n1.c4 1/2-1/2\r\n";
    return games;
}
const std::string Appended = KilledRunsGames();
// Where the kill left the append: at the end of its second piece.
const size_t KilledAt = 2 * 4096 - OldGames.size();

// The sample with settings that ask no question (certainty 9 and up taken,
// and learned), and no log.
void PrepareSample(const TempFolder& folder) {
    CopySampleWith(folder, QuietSettings());
}

// The learning file a run of the sample writes.
std::string LearningFileOfTheSample() {
    TempFolder folder;
    PrepareSample(folder);
    RunOutcome run = RunCadmelon(folder, "\ngn\n\n");
    EXPECT_EQ(run.exitCode, 0) << run.transcript;
    return folder.Exists("RateAll.lrn") ? folder.Read("RateAll.lrn") : "";
}

// The journal an earlier version wrote for an append to path of oldSize.
std::string OlderJournalFor(const std::string& path, size_t oldSize) {
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return "cadmelon append journal " + std::to_string(info.st_dev) + " " +
           std::to_string(info.st_ino) + " " + std::to_string(oldSize) + " end\n";
}

} // namespace

// After the kill and before the next start the user did something to the
// output; the next start, quit at once, keeps all of it and says why.
TEST(UnfinishedAppend, AnOutputTheUserChangedSinceIsKeptAndTheStartSaysWhy) {
    struct Case {
        const char* what;
        void (*change)(const TempFolder& folder);
        const char* why;
    };
    const Case cases[] = {
        {"games of the user's appended (cat >>)",
         [](const TempFolder& folder) {
             const int fd = open(folder.File("TrialOut.txt").c_str(), O_WRONLY | O_APPEND);
             ASSERT_EQ(write(fd, MyGame.data(), MyGame.size()),
                       static_cast<ssize_t>(MyGame.size()));
             close(fd);
         },
         "the file has changed since"},
        {"a backup copied over the output",
         [](const TempFolder& folder) { folder.Write("TrialOut.txt", OldGames + MyGame); },
         "the file has changed since"},
        {"the output removed and a new one made",
         [](const TempFolder& folder) {
             unlink(folder.File("TrialOut.txt").c_str());
             folder.Write("TrialOut.txt", OldGames + MyGame + MyGame);
         },
         // A new file may take the old one's inode; either way it is kept.
         nullptr},
        {"games appended after a journal of an earlier version",
         [](const TempFolder& folder) {
             folder.Write(JournalName,
                          OlderJournalFor(folder.File("TrialOut.txt"), OldGames.size()));
             folder.Write("TrialOut.txt", folder.Read("TrialOut.txt") + MyGame);
         },
         "its journal is of an earlier version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        PrepareSample(folder);
        folder.Write("TrialOut.txt", OldGames);
        LeaveKilledAppend(folder.File("TrialOut.txt"), Appended, KilledAt);
        c.change(folder);
        const std::string mine = folder.Read("TrialOut.txt");
        RunOutcome run = RunCadmelon(folder, "q\n");
        EXPECT_EQ(run.exitCode, 0) << run.transcript;
        EXPECT_TRUE(folder.Read("TrialOut.txt") == mine) << "the user's bytes were not kept";
        EXPECT_FALSE(folder.Exists(JournalName));
        const std::string told = "\n An unfinished append to TrialOut.txt was not rolled back - ";
        const std::string kept =
            "\n TrialOut.txt is left as it is; the journal " + JournalName + " is removed\n";
        if (c.why != nullptr) {
            EXPECT_TRUE(Contains(run.transcript, told + c.why + kept)) << run.transcript;
        } else {
            EXPECT_TRUE(Contains(run.transcript, told) && Contains(run.transcript, kept))
                << run.transcript;
        }
    }
}

// What the killed run left, untouched since: the next start cuts the
// output back to its old games and says nothing about it.
TEST(UnfinishedAppend, AnAppendAKillCutShortIsStillRolledBackInSilence) {
    for (const size_t kept : {size_t{0}, KilledAt, Appended.size()}) {
        SCOPED_TRACE(kept);
        TempFolder folder;
        PrepareSample(folder);
        folder.Write("TrialOut.txt", OldGames);
        LeaveKilledAppend(folder.File("TrialOut.txt"), Appended, kept);
        RunOutcome run = RunCadmelon(folder, "q\n");
        EXPECT_EQ(run.exitCode, 0) << run.transcript;
        EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames);
        EXPECT_FALSE(folder.Exists(JournalName));
        EXPECT_FALSE(Contains(run.transcript, "unfinished append")) << run.transcript;
    }
}

// Something at the journal's name that no killed run of this user left: the
// append is not made, the run says what stands in the way and how to clear
// it, nothing there is read, written or removed, and the decisions of the
// run reach the learning file.
TEST(UnfinishedAppend, AJournalNameThatIsTakenStopsOnlyTheAppend) {
    struct Case {
        const char* what;
        void (*block)(const TempFolder& folder, const TempFolder& elsewhere);
    };
    const Case cases[] = {
        {"a folder",
         [](const TempFolder& folder, const TempFolder&) {
             ASSERT_EQ(mkdir(folder.File(JournalName).c_str(), 0700), 0);
         }},
        {"a pipe",
         [](const TempFolder& folder, const TempFolder&) {
             ASSERT_EQ(mkfifo(folder.File(JournalName).c_str(), 0600), 0);
         }},
        {"a link to a file elsewhere",
         [](const TempFolder& folder, const TempFolder& elsewhere) {
             elsewhere.Write("precious.txt", "cadmelon append journal 1 2 3 end\n");
             ASSERT_EQ(
                 symlink(elsewhere.File("precious.txt").c_str(), folder.File(JournalName).c_str()),
                 0);
         }},
        {"a file of another shape",
         [](const TempFolder& folder, const TempFolder&) {
             folder.Write(JournalName, "notes of mine\n");
         }},
        {"another user's leftover",
         [](const TempFolder& folder, const TempFolder&) {
             folder.Write(JournalName, "cadmelon append journal 1 2 3 end\n");
             if (geteuid() == 0) {
                 ASSERT_EQ(chown(folder.File(JournalName).c_str(), 65534, 65534), 0);
             }
         }},
    };
    const std::string learned = LearningFileOfTheSample();
    ASSERT_NE(learned, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "another user's leftover" && geteuid() != 0)
            continue; // only the superuser can leave a file of another user
        TempFolder folder, elsewhere;
        PrepareSample(folder);
        folder.Write("TrialOut.txt", OldGames);
        c.block(folder, elsewhere);
        const auto elsewhereBefore = FolderSnapshot(elsewhere);
        auto before = FolderSnapshot(folder);
        RunOutcome run = RunCadmelon(folder, AppendAnswers);
        EXPECT_EQ(run.exitCode, 0) << run.transcript;
        EXPECT_TRUE(Contains(run.transcript, "\n Could not append to TrialOut.txt - " +
                                                 JournalName + " is in the way\n Remove " +
                                                 JournalName +
                                                 " and append again\n TrialOut.txt is left as "
                                                 "it was\n"))
            << run.transcript;
        EXPECT_FALSE(Contains(run.transcript, "I/O error"));
        EXPECT_TRUE(Contains(run.transcript, "\n updating Learning file...\n"));
        EXPECT_TRUE(Contains(run.transcript, " Done. Press enter... "));
        EXPECT_EQ(folder.Exists("RateAll.lrn") ? folder.Read("RateAll.lrn") : "", learned);
        // The learning file and the settings are this run's; nothing else
        // in the folder changed.
        auto after = FolderSnapshot(folder);
        for (const char* written : {"RateAll.lrn", "Cadmelon.INI"}) {
            before.erase(written);
            after.erase(written);
        }
        EXPECT_TRUE(after == before) << "the folder changed";
        EXPECT_TRUE(FolderSnapshot(elsewhere) == elsewhereBefore) << "written through the link";
    }
}
