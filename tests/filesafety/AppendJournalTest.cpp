// Appends in place under a rollback journal: a complete append keeps its
// games and leaves no journal, one that a kill cut short is rolled back by
// the next start, an output that changed after the kill is kept as it is
// (and the caller is told why), and a journal that is not a killed run's is
// left alone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "KilledAppend.h"
#include "MiscUnit/TextFile.h"
#include "RunProgram.h"
#include "filesafety/AppendJournal.h"
#include "filesafety/FolderLock.h"

namespace {

const std::string OldGames = "\r\n[White \"Old\"]\r\n\r\n1. e4 1-0\r\n";
const std::string NewGame = "\r\n[White \"New\"]\r\n\r\n1. d4 0-1\r\n";
const std::string JournalName = ".TrialOut.txt.cadmelon-journal";

// Games enough for an append of several pieces.
std::string ManyNewGames() {
    std::string games;
    while (games.size() < 3 * AppendPieceBytes)
        games += NewGame;
    return games;
}
const std::string NewGames = ManyNewGames();

// The size a kill may leave the output at part-way: the end of the append's
// first piece.
const size_t PartWay = AppendPieceBytes - OldGames.size();

void LeaveHalfAnAppend(const TempFolder& folder, const std::string& name) {
    LeaveKilledAppend(folder.File(name), NewGames, PartWay);
}

// An append through a writer, as the outputs are written.
bool AppendThroughWriter(const std::string& path, const std::string& bytes, TextWriter& writer) {
    if (!StartAppendInPlace(writer, path))
        return false;
    PlanAppend(writer, bytes);
    if (!BeginPlannedAppend(writer))
        return false;
    WriteBytes(writer, bytes);
    return CloseTextWriter(writer);
}

// The journal's text with its device and inode those of the file at path.
std::string JournalNaming(const std::string& journal, const std::string& path) {
    struct stat info;
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    const size_t numbers = journal.find(" 2 ") + 3;
    const size_t oldSize = journal.find(' ', journal.find(' ', numbers) + 1);
    return journal.substr(0, numbers) + std::to_string(info.st_dev) + " " +
           std::to_string(info.st_ino) + journal.substr(oldSize);
}

} // namespace

TEST(AppendJournal, ACompleteAppendKeepsTheGamesAndLeavesNoJournal) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldGames);
    for (const std::string& games : {NewGame, NewGames, std::string()}) {
        SCOPED_TRACE(games.size());
        const std::string before = folder.Read("TrialOut.txt");
        TextWriter writer;
        ASSERT_TRUE(StartAppendInPlace(writer, folder.File("TrialOut.txt")));
        PlanAppend(writer, games);
        ASSERT_TRUE(BeginPlannedAppend(writer));
        EXPECT_TRUE(folder.Exists(JournalName));
        // In blocks other than the plan's: the bytes are what counts.
        for (size_t at = 0; at < games.size(); at += 1000)
            WriteBytes(writer, games.substr(at, 1000));
        EXPECT_TRUE(CloseTextWriter(writer));
        EXPECT_EQ(folder.Read("TrialOut.txt"), before + games);
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

TEST(AppendJournal, AnAppendOtherThanItsPlanIsCutBack) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldGames);
    TextWriter writer;
    ASSERT_TRUE(StartAppendInPlace(writer, folder.File("TrialOut.txt")));
    PlanAppend(writer, NewGames);
    ASSERT_TRUE(BeginPlannedAppend(writer));
    WriteBytes(writer, NewGame);
    EXPECT_FALSE(CloseTextWriter(writer));
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames);
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

TEST(AppendJournal, AnAppendThatAKillCutShortIsRolledBackAtTheNextStart) {
    struct Case {
        const char* what;
        size_t kept; // bytes of the append on disk when the run was killed
    };
    const Case cases[] = {
        {"killed before the first byte", 0},
        {"killed after the first piece", PartWay},
        {"killed after two pieces", PartWay + AppendPieceBytes},
        {"killed after the last byte, before the journal went", NewGames.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Write("TrialOut.txt", OldGames);
        folder.Write("notes.txt", "keep");
        LeaveKilledAppend(folder.File("TrialOut.txt"), NewGames, c.kept);
        EXPECT_EQ(HiddenFilesIn(folder), JournalName + " ");
        std::vector<DroppedJournal> dropped;
        RollBackStaleAppends(folder.path, dropped);
        EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames);
        EXPECT_EQ(folder.Read("notes.txt"), "keep");
        EXPECT_EQ(HiddenFilesIn(folder), "");
        EXPECT_TRUE(dropped.empty());
    }
}

TEST(AppendJournal, TheNextAppendRollsBackALeftoverFirst) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldGames);
    LeaveHalfAnAppend(folder, "TrialOut.txt");
    TextWriter writer;
    EXPECT_TRUE(AppendThroughWriter(folder.File("TrialOut.txt"), NewGame, writer));
    EXPECT_EQ(writer.dropped.why, JournalDrop::None);
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames + NewGame);
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

TEST(AppendJournal, TheNextAppendTellsOfALeftoverItDidNotRollBack) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldGames);
    LeaveHalfAnAppend(folder, "TrialOut.txt");
    const std::string mine = folder.Read("TrialOut.txt") + NewGame;
    folder.Write("TrialOut.txt", mine);
    TextWriter writer;
    EXPECT_TRUE(AppendThroughWriter(folder.File("TrialOut.txt"), NewGame, writer));
    EXPECT_EQ(writer.dropped.why, JournalDrop::OutputChanged);
    EXPECT_EQ(writer.dropped.output, folder.File("TrialOut.txt"));
    EXPECT_EQ(folder.Read("TrialOut.txt"), mine + NewGame);
    EXPECT_EQ(HiddenFilesIn(folder), "");
}

// After the kill, before the next start, the user changed the output: what
// the user did is kept, byte for byte, the journal goes, and the caller
// hears why the output was not cut back.
TEST(AppendJournal, AnOutputChangedAfterTheKillIsKeptAsItIs) {
    struct Case {
        const char* what;
        void (*change)(const TempFolder& folder);
        JournalDrop why;
        bool newInodeMayDiffer = false; // then OutputChanged and OutputReplaced both keep it
    };
    const Case cases[] = {
        {"games appended after the kill",
         [](const TempFolder& folder) {
             folder.Write("TrialOut.txt", folder.Read("TrialOut.txt") + NewGame);
         },
         JournalDrop::OutputChanged},
        {"whole pieces of games appended after the kill",
         [](const TempFolder& folder) {
             folder.Write("TrialOut.txt",
                          folder.Read("TrialOut.txt") + std::string(AppendPieceBytes, 'u'));
         },
         JournalDrop::OutputChanged},
        {"a backup copied over the output",
         [](const TempFolder& folder) {
             // cp writes into the file it finds: same inode, other bytes.
             folder.Write("TrialOut.txt", OldGames + OldGames + OldGames);
         },
         JournalDrop::OutputChanged},
        {"a backup shorter than the old games",
         [](const TempFolder& folder) { folder.Write("TrialOut.txt", "\r\n"); },
         JournalDrop::OutputChanged},
        {"the bytes after the old games written over",
         [](const TempFolder& folder) {
             std::string bytes = folder.Read("TrialOut.txt");
             bytes[bytes.size() - 10] ^= 1;
             folder.Write("TrialOut.txt", bytes);
         },
         JournalDrop::OutputChanged},
        {"the output removed",
         [](const TempFolder& folder) { unlink(folder.File("TrialOut.txt").c_str()); },
         JournalDrop::OutputGone},
        // Whether the system gives the new file the old inode again is its
        // own choice (other processes make files meanwhile): either way the
        // file is kept, for one reason or the other.
        {"the output removed and made anew",
         [](const TempFolder& folder) {
             const std::string bytes = folder.Read("TrialOut.txt");
             unlink(folder.File("TrialOut.txt").c_str());
             folder.Write("other.txt", "pad");
             folder.Write("TrialOut.txt", bytes + NewGame);
         },
         JournalDrop::OutputReplaced, true},
        {"a new output that took the old one's inode",
         [](const TempFolder& folder) {
             const std::string journal = folder.Read(JournalName);
             unlink(folder.File("TrialOut.txt").c_str());
             folder.Write("TrialOut.txt", OldGames + std::string(2 * AppendPieceBytes, 'n'));
             folder.Write(JournalName, JournalNaming(journal, folder.File("TrialOut.txt")));
         },
         JournalDrop::OutputChanged, true},
        {"a link put in the output's place",
         [](const TempFolder& folder) {
             rename(folder.File("TrialOut.txt").c_str(), folder.File("moved.txt").c_str());
             symlink("moved.txt", folder.File("TrialOut.txt").c_str());
         },
         JournalDrop::OutputReplaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Write("TrialOut.txt", OldGames);
        LeaveHalfAnAppend(folder, "TrialOut.txt");
        c.change(folder);
        const auto before = FolderSnapshot(folder);
        std::vector<DroppedJournal> dropped;
        RollBackStaleAppends(folder.path, dropped);
        auto expected = before;
        expected.erase(JournalName);
        EXPECT_TRUE(FolderSnapshot(folder) == expected) << "the output was changed";
        ASSERT_EQ(dropped.size(), 1u);
        if (c.newInodeMayDiffer)
            EXPECT_TRUE(dropped[0].why == JournalDrop::OutputChanged ||
                        dropped[0].why == JournalDrop::OutputReplaced);
        else
            EXPECT_EQ(dropped[0].why, c.why);
        EXPECT_EQ(dropped[0].output, folder.File("TrialOut.txt"));
        EXPECT_EQ(dropped[0].journal, folder.File(JournalName));
    }
}

// A journal of an earlier version tells only the old size: an output that
// has grown is never cut back on its word.
TEST(AppendJournal, AJournalOfAnEarlierVersionNeverCutsAGrownOutput) {
    for (const bool grown : {true, false}) {
        SCOPED_TRACE(grown ? "grown" : "as it was");
        TempFolder folder;
        folder.Write("TrialOut.txt", OldGames + (grown ? NewGame : ""));
        struct stat info;
        ASSERT_EQ(stat(folder.File("TrialOut.txt").c_str(), &info), 0);
        folder.Write(JournalName, "cadmelon append journal " + std::to_string(info.st_dev) + " " +
                                      std::to_string(info.st_ino) + " " +
                                      std::to_string(OldGames.size()) + " end\n");
        std::vector<DroppedJournal> dropped;
        RollBackStaleAppends(folder.path, dropped);
        EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames + (grown ? NewGame : ""));
        EXPECT_EQ(HiddenFilesIn(folder), "");
        ASSERT_EQ(dropped.size(), grown ? 1u : 0u);
        if (grown) {
            EXPECT_EQ(dropped[0].why, JournalDrop::OlderJournal);
        }
    }
}

TEST(AppendJournal, OnlyAKilledRunsJournalForItsOwnFileIsRolledBack) {
    struct Case {
        const char* what;
        bool rewrite;        // the journal's bytes are put in place of the killed run's
        std::string journal; // those bytes
        bool replacedOutput; // the output was replaced by another file since
        bool held;           // a running program holds the journal
        bool journalRemoved;
    };
    const Case cases[] = {
        {"a journal cut short: the output was not touched yet", true, "cadmelon append journal 2 1",
         false, false, true},
        {"an empty journal, cut short as it was made", true, "", false, false, true},
        {"an output replaced since", false, "", true, false, true},
        {"a journal a running program holds", false, "", false, true, false},
        {"a file of the user's that is no journal", true, "my own notes\n", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Write("TrialOut.txt", OldGames);
        LeaveHalfAnAppend(folder, "TrialOut.txt");
        const std::string grown = folder.Read("TrialOut.txt");
        if (c.rewrite)
            folder.Write(JournalName, c.journal);
        const std::string journal = folder.Read(JournalName);
        if (c.replacedOutput) {
            folder.Write("other.txt", grown);
            ASSERT_EQ(rename(folder.File("other.txt").c_str(), folder.File("TrialOut.txt").c_str()),
                      0);
        }
        int holder = -1;
        if (c.held) {
            holder = open(folder.File(JournalName).c_str(), O_RDONLY);
            ASSERT_EQ(flock(holder, LOCK_EX), 0);
        }
        std::vector<DroppedJournal> dropped;
        RollBackStaleAppends(folder.path, dropped);
        if (holder >= 0)
            close(holder);
        EXPECT_EQ(folder.Read("TrialOut.txt"), grown);
        EXPECT_EQ(folder.Exists(JournalName), !c.journalRemoved);
        if (!c.journalRemoved) {
            EXPECT_EQ(folder.Read(JournalName), journal);
        }
    }
}

// Something at the journal's name that is no journal of a killed run: the
// append is not begun, the output and that thing stay as they are, and the
// caller learns which case it is.
TEST(AppendJournal, AnAppendWhoseJournalNameIsTakenIsNotBegun) {
    struct Case {
        const char* what;
        void (*block)(const TempFolder& folder, const TempFolder& elsewhere);
        int error;
    };
    const Case cases[] = {
        {"a folder",
         [](const TempFolder& folder, const TempFolder&) {
             mkdir(folder.File(JournalName).c_str(), 0700);
         },
         EEXIST},
        {"a pipe",
         [](const TempFolder& folder, const TempFolder&) {
             mkfifo(folder.File(JournalName).c_str(), 0600);
         },
         EEXIST},
        {"a link to a file elsewhere",
         [](const TempFolder& folder, const TempFolder& elsewhere) {
             elsewhere.Write("target.txt", "cadmelon append journal 2 1 1 0 0\nend\n");
             symlink(elsewhere.File("target.txt").c_str(), folder.File(JournalName).c_str());
         },
         EEXIST},
        {"a link to nothing",
         [](const TempFolder& folder, const TempFolder& elsewhere) {
             symlink(elsewhere.File("missing.txt").c_str(), folder.File(JournalName).c_str());
         },
         EEXIST},
        {"a file of another shape",
         [](const TempFolder& folder, const TempFolder&) {
             folder.Write(JournalName, "not a journal at all");
         },
         EEXIST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder, elsewhere;
        folder.Write("TrialOut.txt", OldGames);
        c.block(folder, elsewhere);
        const auto before = FolderSnapshot(folder);
        const auto beforeElsewhere = FolderSnapshot(elsewhere);
        TextWriter writer;
        EXPECT_FALSE(AppendThroughWriter(folder.File("TrialOut.txt"), NewGame, writer));
        EXPECT_EQ(writer.error, c.error);
        EXPECT_TRUE(FolderSnapshot(folder) == before);
        EXPECT_TRUE(FolderSnapshot(elsewhere) == beforeElsewhere);
        // Once the thing is gone, the append is made.
        if (c.block != cases[0].block)
            unlink(folder.File(JournalName).c_str());
        else
            rmdir(folder.File(JournalName).c_str());
        TextWriter again;
        EXPECT_TRUE(AppendThroughWriter(folder.File("TrialOut.txt"), NewGame, again));
        EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames + NewGame);
    }
}

TEST(AppendJournal, AnAppendWhoseJournalARunningProgramHoldsIsNotBegun) {
    TempFolder folder;
    folder.Write("TrialOut.txt", OldGames);
    TextWriter first;
    ASSERT_TRUE(StartAppendInPlace(first, folder.File("TrialOut.txt")));
    PlanAppend(first, NewGame);
    ASSERT_TRUE(BeginPlannedAppend(first));
    TextWriter second;
    EXPECT_FALSE(AppendThroughWriter(folder.File("TrialOut.txt"), NewGame, second));
    EXPECT_EQ(second.error, EBUSY);
    WriteBytes(first, NewGame);
    EXPECT_TRUE(CloseTextWriter(first));
    EXPECT_EQ(folder.Read("TrialOut.txt"), OldGames + NewGame);
}

TEST(AppendJournal, IsFoundBesideTheFileALinkNames) {
    TempFolder folder, elsewhere;
    elsewhere.Write("games.pgn", OldGames);
    ASSERT_EQ(symlink(elsewhere.File("games.pgn").c_str(), folder.File("TrialOut.txt").c_str()), 0);
    LeaveHalfAnAppend(elsewhere, "games.pgn");
    FolderLock lock;
    lock.held = true;
    EXPECT_TRUE(RemoveLeftoverTempFiles(lock, {folder.File("TrialOut.txt")}).empty());
    EXPECT_EQ(elsewhere.Read("games.pgn"), OldGames);
    EXPECT_EQ(HiddenFilesIn(elsewhere), "");
}
