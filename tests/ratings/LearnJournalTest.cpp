// The learning file read whole or not at all (through the read seam of its
// file routines), the journal of decisions beside it and the lock it holds.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBytes.h"
#include "LearningLists.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "matching/LearnedNames.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnFileIo.h"
#include "ratings/LearnJournal.h"
#include "ratings/LearnRefresh.h"
#include "ratings/RatingFile.h"
#include "settings/RunRec.h"

namespace {

// A learning file of count entries, one line each.
std::string LearningFileOf(int count) {
    // The number in the variant has six digits throughout, and the first field one. A line takes
    // 43 bytes plus the digits of i, so 1900 entries make 88193 bytes.
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += std::to_string(i % 9) + " 8 [Player " + std::to_string(100000 + i) +
                 "] [Player, Number" + std::to_string(i) + " 2100]\r\n";
    return bytes;
}

// The lock as another run holds it: an open file description of its own.
struct OtherRunsLock {
    int fd = -1;
    explicit OtherRunsLock(const std::string& journal) {
        fd = open(journal.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        // A flock lock belongs to the open file description, so a second open conflicts even
        // within this process. LOCK_NB makes a conflict fail at once instead of hanging the test,
        // and closing the descriptor gives the lock up.
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    }
    ~OtherRunsLock() { close(fd); }
};

} // namespace

TEST(ReadFileBytes, TellsAMissingFileFromOneThatCannotBeRead) {
    TempFolder folder;
    std::string bytes = "stale";
    int error = 0;
    EXPECT_EQ(ReadFileBytes(folder.File("none.lrn"), bytes, error), FileReadResult::Missing);
    EXPECT_EQ(error, ENOENT);
    // A folder exists but cannot be read as a file, so it must count as Failed and not as Missing.
    EXPECT_EQ(ReadFileBytes(folder.path, bytes, error), FileReadResult::Failed);
    EXPECT_EQ(error, EISDIR);

    folder.Write("RateAll.lrn", LearningFileOf(1900));
    // The file must be larger than 65536 bytes, so that data is still left after a first read of
    // up to that size.
    ASSERT_GT(folder.Read("RateAll.lrn").size(), 65536u);
    {
        FailingSecondRead failing;
        EXPECT_EQ(ReadFileBytes(folder.File("RateAll.lrn"), bytes, error), FileReadResult::Failed);
    }
    EXPECT_EQ(error, EIO);
    EXPECT_EQ(bytes, "") << "a part of the file was handed on";
    // The same file now reads whole, so the failure above came from the replaced read call alone.
    EXPECT_EQ(ReadFileBytes(folder.File("RateAll.lrn"), bytes, error), FileReadResult::Read);
    EXPECT_EQ(bytes, folder.Read("RateAll.lrn"));
}

TEST(LoadLearnList, GivesNoListAndTheReasonForAFileThatFailsPartWay) {
    TempFolder folder;
    folder.Write("RateAll.lrn", LearningFileOf(1900));
    ScriptedConsole sc;
    LearnLists lists;
    int error = 0;
    {
        FailingSecondRead failing;
        error = LoadLearnList(sc.con, LearnRec(folder.File("RateAll.lrn")), lists);
    }
    // The error number is the return value, and the list stays unmarked and empty. A caller can
    // tell this from a learning file that was read and had no entries.
    EXPECT_EQ(error, EIO);
    EXPECT_FALSE(lists.loadedPresent);
    EXPECT_EQ(lists.loadedCount, 0);
    ReportLearnFileNotRead(sc.con, "RateAll.lrn", error);
    EXPECT_EQ(sc.Output(), "\a could not read RateAll.lrn - Input/output error\n");

    LearnLists folderAsFile;
    EXPECT_EQ(LoadLearnList(sc.con, LearnRec(folder.path), folderAsFile), EISDIR);
    EXPECT_FALSE(folderAsFile.loadedPresent);
}

TEST(LearnJournalName, StandsBesideTheFileTheNameLeadsTo) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("shared"));
    folder.Write("shared/RateAll.lrn", "1 5 [A B] [c]\r\n");
    ASSERT_EQ(symlink("shared", folder.File("link").c_str()), 0);
    // The expected path is resolved too, since the temporary folder may itself be reached through
    // a link.
    const std::string real = std::filesystem::canonical(folder.File("shared")).string();
    // Both names of the file must give one journal. Two journals would mean two locks, and two
    // runs could then hold the same learning file.
    EXPECT_EQ(LearnJournalName(folder.File("link/RateAll.lrn")), real + "/RateAll.lrn-journal");
    EXPECT_EQ(LearnJournalName(folder.File("shared/RateAll.lrn")), real + "/RateAll.lrn-journal");
    // A learning file still to be made: beside it all the same.
    EXPECT_EQ(LearnJournalName(folder.File("link/New.lrn")), real + "/New.lrn-journal");
}

TEST(LockLearnFile, IsRefusedWhileAnotherRunHoldsIt) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    const std::string learning = folder.File("RateAll.lrn");
    {
        OtherRunsLock other(LearnJournalName(learning));
        EXPECT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::InUse);
    }
    EXPECT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    // While held, another run cannot have it.
    const int fd = open(LearnJournalName(learning).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0);
    ReleaseLearnLock(journal);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
    // An empty journal goes with the lock.
    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
}

TEST(LockLearnFile, TakesAJournalMadeAgainAfterTheOldOneWasRemoved) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    const std::string learning = folder.File("RateAll.lrn");
    ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    ClearLearnJournal(journal);
    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
    EXPECT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    EXPECT_TRUE(folder.Exists("RateAll.lrn-journal"));
}

TEST(LockLearnFile, MakesTheJournalWithTheLearningFilesMode) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    folder.Write("RateAll.lrn", "1 5 [A B] [c]\r\n");
    ASSERT_EQ(chmod(folder.File("RateAll.lrn").c_str(), 0600), 0);
    ASSERT_EQ(LockLearnFile(journal, folder.File("RateAll.lrn"), trouble), LearnLockResult::Held);
    EXPECT_EQ(ModeOf(folder.File("RateAll.lrn-journal")), 0600u);
}

// Every name of the learning file meets its lock: a run that comes through
// another name (a hard link in another folder) is refused, and makes no
// journal of its own.
TEST(LockLearnFile, IsRefusedWhileAnotherNameOfTheFileIsLocked) {
    LearnJournal journal;
    JournalTrouble trouble;
    TempFolder first;
    TempFolder second;
    first.Write("RateAll.lrn", "1 5 [A B] [c]\r\n");
    ASSERT_EQ(link(first.File("RateAll.lrn").c_str(), second.File("Other.lrn").c_str()), 0);
    {
        OtherRunsLock other(first.File("RateAll.lrn"));
        EXPECT_EQ(LockLearnFile(journal, second.File("Other.lrn"), trouble),
                  LearnLockResult::InUse);
        EXPECT_FALSE(second.Exists("Other.lrn-journal"));
    }
    ASSERT_EQ(LockLearnFile(journal, second.File("Other.lrn"), trouble), LearnLockResult::Held);
    const int fd = open(first.File("RateAll.lrn").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "the file itself is not locked";
    ReleaseLearnLock(journal);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
}

// Only the program's own journal is taken: whatever else stands at its name
// is told, never followed, opened for writing or removed.
TEST(LockLearnFile, TellsWhatStandsInTheJournalsPlace) {
    const struct {
        const char* what;
        std::function<void(const TempFolder&, const std::string&)> plant;
        JournalObstacle obstacle;
        const char* text;
    } cases[] = {
        {"a folder",
         [](const TempFolder&, const std::string& at) { std::filesystem::create_directory(at); },
         JournalObstacle::Folder, "it is a folder"},
        {"a FIFO",
         [](const TempFolder&, const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); },
         JournalObstacle::Special, "it is no ordinary file"},
        {"a link to a file",
         [](const TempFolder& f, const std::string& at) {
             f.Write("Other.lrn", "3 8 [A B] [Other 2050]\r\n");
             ASSERT_EQ(symlink("Other.lrn", at.c_str()), 0);
         },
         JournalObstacle::Link, "it is a symbolic link"},
        {"a link to nothing",
         [](const TempFolder&, const std::string& at) {
             ASSERT_EQ(symlink("Made.lrn", at.c_str()), 0);
         },
         JournalObstacle::Link, "it is a symbolic link"},
        {"another name of a file",
         [](const TempFolder& f, const std::string& at) {
             f.Write("Other.lrn", "3 8 [A B] [Other 2050]\r\n");
             ASSERT_EQ(link(f.File("Other.lrn").c_str(), at.c_str()), 0);
         },
         JournalObstacle::ManyNames, "it is a file with more than one name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string learning = folder.File("RateAll.lrn");
        folder.Write("RateAll.lrn", "1 5 [A B] [c]\r\n");
        c.plant(folder, LearnJournalName(learning));
        LearnJournal journal;
        JournalTrouble trouble;
        EXPECT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::InTheWay);
        EXPECT_EQ(trouble.obstacle, c.obstacle);
        EXPECT_EQ(JournalTroubleText(trouble), c.text);
        EXPECT_LT(journal.fileFd, 0) << "the learning file stays locked";
        JournalTrouble checked;
        EXPECT_FALSE(CheckLearnJournal(learning, checked));
        EXPECT_EQ(checked.obstacle, c.obstacle);
        // Nothing is read through it, and nothing is made where a link leads.
        LearnLists lists;
        LoadLearnJournal(journal, learning, lists);
        EXPECT_FALSE(lists.learnedPresent);
        EXPECT_FALSE(folder.Exists("Made.lrn"));
        ReleaseLearnLock(journal);
        EXPECT_TRUE(std::filesystem::symlink_status(LearnJournalName(learning)).type() !=
                    std::filesystem::file_type::not_found);
        if (folder.Exists("Other.lrn")) {
            EXPECT_EQ(folder.Read("Other.lrn"), "3 8 [A B] [Other 2050]\r\n");
        }
    }
    // Nothing there, or the program's own journal: the way is clear.
    TempFolder folder;
    JournalTrouble trouble;
    EXPECT_TRUE(CheckLearnJournal(folder.File("RateAll.lrn"), trouble));
    folder.Write("RateAll.lrn-journal", "0 6 [Doe J] [Doe, Jim 1800]\r\n");
    EXPECT_TRUE(CheckLearnJournal(folder.File("RateAll.lrn"), trouble));
}

// A read-only learning file gets a journal that its owner's next run can
// still add to; a private one stays private.
TEST(LockLearnFile, MakesAJournalItsOwnerCanWriteBesideAReadOnlyFile) {
    for (mode_t mode : {0444u, 0400u}) {
        SCOPED_TRACE(mode);
        LearnJournal journal;
        JournalTrouble trouble;
        TempFolder folder;
        folder.Write("RateAll.lrn", "1 5 [A B] [c]\r\n");
        ASSERT_EQ(chmod(folder.File("RateAll.lrn").c_str(), mode), 0);
        ASSERT_EQ(LockLearnFile(journal, folder.File("RateAll.lrn"), trouble),
                  LearnLockResult::Held);
        EXPECT_EQ(ModeOf(folder.File("RateAll.lrn-journal")), (mode | 0600u));
    }
}

// Where the learning file's folder takes no new file the journal cannot be
// made: the caller hears why, and the learning file is locked all the same.
TEST(LockLearnFile, JournalThatCannotBeCreatedLeavesTheFileLocked) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    LearnJournal journal;
    JournalTrouble trouble;
    TempFolder folder;
    std::filesystem::create_directory(folder.File("lrn"));
    folder.Write("lrn/RateAll.lrn", "1 5 [A B] [c]\r\n");
    ASSERT_EQ(chmod(folder.File("lrn").c_str(), 0555), 0);
    const LearnLockResult result = LockLearnFile(journal, folder.File("lrn/RateAll.lrn"), trouble);
    const int fd = open(folder.File("lrn/RateAll.lrn").c_str(), O_RDONLY | O_CLOEXEC);
    const bool lockedOut = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0)
        close(fd);
    ReleaseLearnLock(journal);
    chmod(folder.File("lrn").c_str(), 0755);
    EXPECT_EQ(result, LearnLockResult::Unkept);
    EXPECT_EQ(trouble.error, EACCES);
    EXPECT_TRUE(lockedOut) << "the learning file is not locked";
    EXPECT_FALSE(folder.Exists("lrn/RateAll.lrn-journal"));
}

TEST(JournalDecision, KeepsEachDecisionOnDiskForTheNextRun) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    const std::string learning = folder.File("RateAll.lrn");
    folder.Write("RateAll.lrn",
                 "5 9 [Smith J] [Smith, John 2200]\r\n3 4 [Lee K] [Lee, Kim 2105]\r\n");
    ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    LearnLists run;
    AddAnswered(run, &journal, "Doe, J.", "Doe, Jim 1800", 1, 6);
    AddAnswered(run, &journal, "Nobody", "ignored", 0, 2);
    AddLearned(run, "Auto, A", "Auto, Anna 2000", 1, 9); // not from a menu: not journaled
    EXPECT_EQ(folder.Read("RateAll.lrn-journal"), "0 6 [Doe J] [Doe, Jim 1800]\r\n"
                                                  "0 2 [Nobody] []\r\n");
    ReleaseLearnLock(journal);
    // A journal that holds decisions outlives the run.
    ASSERT_TRUE(folder.Exists("RateAll.lrn-journal"));

    // The next run finds them as its own decisions.
    ScriptedConsole sc;
    LearnLists next;
    ASSERT_EQ(LoadLearnList(sc.con, LearnRec(learning), next), 0);
    LoadLearnJournal(journal, learning, next);
    std::string result;
    int16_t hasTarget = 0;
    int16_t level = 0;
    ASSERT_TRUE(FindLearned(next, "Doe J", result, hasTarget, level));
    EXPECT_EQ(result, "Doe, Jim 1800");
    EXPECT_EQ(level, 6);
    ASSERT_TRUE(FindLearned(next, "Nobody", result, hasTarget, level));
    EXPECT_EQ(hasTarget, 0);
    EXPECT_FALSE(FindLearned(next, "Auto A", result, hasTarget, level));
}

TEST(LoadLearnJournal, TakesTheLatestLineOfANameAndDropsWhatTheFileHolds) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    const std::string learning = folder.File("RateAll.lrn");
    folder.Write("RateAll.lrn", "5 9 [Smith J] [Smith, John 2200]\r\n");
    folder.Write("RateAll.lrn-journal", "0 6 [Doe J] [Doe, Jim 1800]\r\n"
                                        "0 9 [Smith J] [Smith, John 2200]\r\n"
                                        "0 7 [Doe J] [Doe, Jane 1900]\r\n"
                                        "0 5 [Cut Short] [Cut, Sh");
    ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    ScriptedConsole sc;
    LearnLists lists;
    ASSERT_EQ(LoadLearnList(sc.con, LearnRec(learning), lists), 0);
    LoadLearnJournal(journal, learning, lists);
    ASSERT_TRUE(lists.learnedPresent);
    ASSERT_EQ(lists.learned.slots.size(), 1u);
    EXPECT_EQ(lists.learned.slots[0].Variant, "Doe J");
    EXPECT_EQ(lists.learned.slots[0].Target, "Doe, Jane 1900");
    EXPECT_EQ(lists.learned.slots[0].Level, 7);
    // The line cut short by a killed run is gone from the journal too.
    EXPECT_EQ(folder.Read("RateAll.lrn-journal"), "0 6 [Doe J] [Doe, Jim 1800]\r\n"
                                                  "0 9 [Smith J] [Smith, John 2200]\r\n"
                                                  "0 7 [Doe J] [Doe, Jane 1900]\r\n");

    // The run's end puts it on top of the file; the journal then goes.
    ASSERT_TRUE(UpdateLearningFile(sc.con, LearnRec(learning), lists));
    ClearLearnJournal(journal);
    EXPECT_EQ(folder.Read("RateAll.lrn"), "0 7 [Doe J] [Doe, Jane 1900]\r\n"
                                          "5 9 [Smith J] [Smith, John 2200]\r\n");
    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
}

TEST(DropRunDecisions, KeepsOnlyTheLinesOfEarlierRuns) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    const std::string learning = folder.File("RateAll.lrn");
    const std::string earlier = "0 6 [Doe J] [Doe, Jim 1800]\r\n";
    folder.Write("RateAll.lrn-journal", earlier);
    ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    LearnLists lists;
    LoadLearnJournal(journal, learning, lists);
    AddAnswered(lists, &journal, "Lee K", "Lee, Kim 2105", 1, 7);
    EXPECT_EQ(folder.Read("RateAll.lrn-journal"), earlier + "0 7 [Lee K] [Lee, Kim 2105]\r\n");
    DropRunDecisions(journal);
    EXPECT_EQ(folder.Read("RateAll.lrn-journal"), earlier);
    ReleaseLearnLock(journal);
    EXPECT_EQ(folder.Read("RateAll.lrn-journal"), earlier);
}

TEST(RunLearnRefresh, PutsTheJournalsDecisionsOnTopRefreshedToo) {
    LearnJournal journal; // let go at the end of the test
    JournalTrouble trouble;
    TempFolder folder;
    const std::string learning = folder.File("RateAll.lrn");
    folder.Write("RateAll.lrn", "4 9 [Smith J] [Smith, John 2200]\r\n");
    folder.Write("RateAll.lrn-journal", "0 6 [Doe J] [Doe, Jim 1800]\r\n");
    ASSERT_EQ(LockLearnFile(journal, learning, trouble), LearnLockResult::Held);
    ScriptedConsole sc;
    LearnLists lists;
    ASSERT_EQ(LoadLearnList(sc.con, LearnRec(learning), lists), 0);
    LoadLearnJournal(journal, learning, lists);
    RatingTable table;
    table.lines = {"Smith, John 2245", "Doe, Jim 1850"};
    EXPECT_TRUE(RunLearnRefresh(sc.con, LearnRec(learning), table, lists));
    EXPECT_EQ(folder.Read("RateAll.lrn"), "0 6 [Doe J] [Doe, Jim 1850]\r\n"
                                          "4 9 [Smith J] [Smith, John 2245]\r\n");
    EXPECT_NE(sc.Output().find(" 2 updated records written to "), std::string::npos);
}

TEST(BackupLearnFile, KeepsTheLearningFilesPermissions) {
    TempFolder folder;
    // The backup of one pass is still there in the next, so the mode must also be right when an
    // older backup with a narrower mode exists.
    for (mode_t mode : {0600u, 0640u, 0644u}) {
        SCOPED_TRACE(mode);
        folder.Write("RateAll.lrn", "1 5 [A B] [c]\r\n");
        ASSERT_EQ(chmod(folder.File("RateAll.lrn").c_str(), mode), 0);
        std::string backup;
        ASSERT_TRUE(BackupLearnFile(folder.File("RateAll.lrn"), backup));
        EXPECT_EQ(ModeOf(folder.File("RateAll.bak")), mode);
    }
}
