// Appends in place under a rollback journal: a complete append keeps its
// games and leaves no journal, one that a kill cut short is rolled back by
// the next start, and a journal that is not a killed run's is left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

#include "MiscUnit/TextFile.h"
#include "RunProgram.h"
#include "filesafety/AppendJournal.h"
#include "filesafety/FolderLock.h"

namespace {

const std::string OldGames = "\r\n[White \"Old\"]\r\n\r\n1. e4 1-0\r\n";
const std::string NewGames = "\r\n[White \"New\"]\r\n\r\n1. d4 0-1\r\n";

// What a run killed part-way through an append leaves: the journal and
// part of the new games.
void LeaveHalfAnAppend(const TempFolder& folder, const std::string& name) {
    const std::string path = folder.File(name);
    // Opened without O_CREAT, so the file must exist. It must also hold exactly OldGames, because
    // the write below starts at that length.
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    AppendJournal journal;
    int error = 0;
    // Begun before the write, while the output still holds just the old games, which is the state
    // a rollback has to restore.
    ASSERT_TRUE(BeginAppendJournal(journal, fd, path, error)) << error;
    // NewGames has 30 bytes, so 15 are written: the text breaks off right after the White tag, and
    // the output grows from 30 to 45 bytes.
    const std::string half = NewGames.substr(0, NewGames.size() / 2);
    ASSERT_EQ(pwrite(fd, half.data(), half.size(), static_cast<off_t>(OldGames.size())),
              static_cast<ssize_t>(half.size()));
    close(journal.fd); // the kill drops the lock
    close(fd);
}

} // namespace

TEST(AppendJournal, ACompleteAppendKeepsTheGamesAndLeavesNoJournal) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldGames);
    TextWriter writer;
    ASSERT_TRUE(StartAppendInPlace(writer, folder.File("TrialOut.txt")));
    // Checked while the writer is open: the journal must be in place before new games are written,
    // and closing the writer removes it.
    EXPECT_TRUE(folder.Exists(".TrialOut.txt.cadmelon-journal"));
    WriteBytes(writer, NewGames);
    EXPECT_TRUE(CloseTextWriter(writer));
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames + NewGames);
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

TEST(AppendJournal, AnAppendThatAKillCutShortIsRolledBackAtTheNextStart) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldGames);
    folder.Write("notes.txt", "keep");
    LeaveHalfAnAppend(folder, "TrialOut.txt");
    // Guards the test itself: if the helper had failed to write, the rollback check below would
    // pass without proving anything.
    ASSERT_NE(folder.Read("TrialOut.txt"), OldGames);
    EXPECT_EQ(HiddenFilesIn(folder), ".TrialOut.txt.cadmelon-journal ");
    RollBackStaleAppends(folder.path);
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames);
    EXPECT_EQ(folder.Read("notes.txt"), "keep");
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

// Without the rollback at the start, the result would be the old games, half of the new ones and
// then the new ones in full.
TEST(AppendJournal, TheNextAppendRollsBackALeftoverFirst) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldGames);
    LeaveHalfAnAppend(folder, "TrialOut.txt");
    TextWriter writer;
    ASSERT_TRUE(StartAppendInPlace(writer, folder.File("TrialOut.txt")));
    WriteBytes(writer, NewGames);
    EXPECT_TRUE(CloseTextWriter(writer));
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames + NewGames);
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

TEST(AppendJournal, OnlyAKilledRunsJournalForItsOwnFileIsRolledBack) {
    struct Case {
        const char* what;
        // Empty keeps the real journal that LeaveHalfAnAppend made.
        std::string journal; // the journal's bytes
        bool replacedOutput; // the output was replaced by another file since
        bool held;           // a running program holds the journal
        // Chooses the expected output: OldGames when true, otherwise the half-appended text as it
        // stood.
        bool cutBack;
        bool journalRemoved;
    };
    const Case cases[] = {
        {"a journal cut short: the output was not touched yet", "cadmelon append journal 1 2",
         false, false, false, true},
        {"an output replaced since", "", true, false, false, true},
        {"a journal a running program holds", "", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Write("TrialOut.txt", OldGames);
        LeaveHalfAnAppend(folder, "TrialOut.txt");
        const std::string grown = folder.Read("TrialOut.txt");
        if (!c.journal.empty())
            folder.Write(".TrialOut.txt.cadmelon-journal", c.journal);
        if (c.replacedOutput) {
            folder.Write("other.txt", grown);
            // The new file has the same name and the same bytes, so just its identity differs from
            // the one the journal was begun for.
            ASSERT_EQ(rename(folder.File("other.txt").c_str(), folder.File("TrialOut.txt").c_str()),
                      0);
        }
        int holder = -1;
        if (c.held) {
            // flock locks belong to the open file description, so this separate open conflicts
            // with another one even inside the same process.
            holder = open(folder.File(".TrialOut.txt.cadmelon-journal").c_str(), O_RDONLY);
            ASSERT_EQ(flock(holder, LOCK_EX), 0);
        }
        RollBackStaleAppends(folder.path);
        // Closing the descriptor also releases the lock; it is held until the rollback has
        // returned.
        if (holder >= 0)
            close(holder);
        EXPECT_EQ(folder.Read("TrialOut.txt"), c.cutBack ? OldGames : grown);
        EXPECT_EQ(folder.Exists(".TrialOut.txt.cadmelon-journal"), !c.journalRemoved);
    }
}

// The half append is made under the file's real name in the other folder, while the cleanup is
// given the path of the link. It has to follow the link to find the journal.
TEST(AppendJournal, IsFoundBesideTheFileALinkNames) {
    TempFolder folder, elsewhere;
    elsewhere.Write("games.pgn", OldGames);
    ASSERT_EQ(symlink(elsewhere.File("games.pgn").c_str(), folder.File("TrialOut.txt").c_str()), 0);
    LeaveHalfAnAppend(elsewhere, "games.pgn");
    FolderLock lock;
    // Set by hand to stand for a lock already obtained; the test does not lock the folder.
    lock.held = true;
    RemoveLeftoverTempFiles(lock, {folder.File("TrialOut.txt")});
    EXPECT_EQ(elsewhere.Read("games.pgn"), OldGames);
    EXPECT_EQ(HiddenFilesIn(elsewhere), "");
}
