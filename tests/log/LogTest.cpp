// The log file: its header, the game lines and its closing.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "filesafety/TempFiles.h"
#include "log/Log.h"
#include "settings/RunRec.h"

namespace {

// Every record made here has Log set to 1, and every options text expected in this file ends in L.
// The other three values appear in that text in parameter order, so Options(2, 0, 10) belongs to
// "2,0,10,L".
RunRec Options(int16_t selection, int16_t consider, int16_t autoSelect) {
    RunRec rec;
    rec.Selection = selection;
    rec.ConsiderLevel = consider;
    rec.AutoSelect = autoSelect;
    rec.Log = 1;
    return rec;
}

// Builds the exact bytes expected at the head of a log: five lines, each ended by CR LF, the first
// and fourth empty. With "1,2,9,L" that is 122 bytes, a size that the buffering and file limit
// tests compute with.
std::string Header(const std::string& options) {
    return "\r\n"
           " Note: existing ratings have not been replaced. Display\r\n"
           "       is for comparision purposes only.\r\n"
           "\r\n"
           " Options: " +
           options + "\r\n";
}

} // namespace

TEST(Log, StartsWithItsFiveHeaderLines) {
    struct Case {
        RunRec rec;
        const char* options;
    } cases[] = {{Options(1, 2, 9), "1,2,9,L"}, {Options(2, 0, 10), "2,0,10,L"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Each case gets its own folder, so the second one does not meet the log of the first.
        // Relative names such as CDLog.txt resolve inside it.
        WorkingFolder here;
        ScriptedConsole sc;
        TextWriter log;
        CreateLog(sc.con, c.rec, log);
        // The file can be compared only after closing, because written lines stay in the writer
        // until then.
        CloseLog(sc.con, log);
        EXPECT_EQ(here.folder.Read("CDLog.txt"), Header(c.options));
        // The console message uses a bare LF, unlike the CR LF inside the log.
        EXPECT_EQ(sc.Output(), "\n Log file: CDLog.txt created\n");
    }
}

TEST(Log, HoldsTheGameLinesWithCrLf) {
    WorkingFolder here;
    ScriptedConsole sc;
    TextWriter log;
    CreateLog(sc.con, Options(1, 2, 9), log);
    const std::string first =
        " Kasparov, G          2800<Karpov, A            2700 Moscow     1985";
    const std::string second = "*Kasparov, Garry      2851<Karpov, Anatoly      2700 Moscow     "
                               "1985      7 10";
    // An empty line still takes up its CR LF in the file.
    WriteLogLine(log, "");
    // The six blanks at the end are part of the line and must reach the file untrimmed.
    WriteLogLine(log, first + "      ");
    WriteLogLine(log, second);
    CloseLog(sc.con, log);
    EXPECT_EQ(here.folder.Read("CDLog.txt"),
              Header("1,2,9,L") + "\r\n" + first + "      \r\n" + second + "\r\n");
}

TEST(Log, ReplacesAnEarlierLog) {
    WorkingFolder here;
    here.folder.Write("CDLog.txt", "an old log that is longer than the new header will be\r\n"
                                   "and more of it\r\nand more\r\nand more\r\nand more\r\n");
    ScriptedConsole sc;
    TextWriter log;
    CreateLog(sc.con, Options(1, 2, 9), log);
    CloseLog(sc.con, log);
    EXPECT_EQ(here.folder.Read("CDLog.txt"), Header("1,2,9,L"));
}

// Until the log is closed, its name holds the log of the run before, whole.
TEST(Log, StaysBufferedUntilClosed) {
    WorkingFolder here;
    const std::string previous = "the log of the run before\r\n";
    here.folder.Write("CDLog.txt", previous);
    ScriptedConsole sc;
    TextWriter log;
    CreateLog(sc.con, Options(1, 2, 9), log);
    for (int i = 0; i < 50; ++i)
        WriteLogLine(log, std::string(75, 'x'));
    EXPECT_EQ(here.folder.Read("CDLog.txt"), previous);
    CloseLog(sc.con, log);
    struct stat info;
    ASSERT_EQ(stat("CDLog.txt", &info), 0);
    EXPECT_EQ(static_cast<size_t>(info.st_size), Header("1,2,9,L").size() + 50 * 77);
    EXPECT_EQ(HiddenFilesIn(here.folder), "");
}

// A run that ends before the log is closed: interrupted, the log of the run
// before stays; ended by the program itself, the new log as far as it was
// written takes its place.
TEST(Log, TakesThePlaceOfThePreviousOneOnlyWhenItsRunEnds) {
    const std::string previous = "the log of the run before\r\n";
    for (const bool interrupted : {true, false}) {
        SCOPED_TRACE(interrupted ? "interrupted" : "ended");
        WorkingFolder here;
        here.folder.Write("CDLog.txt", previous);
        ScriptedConsole sc;
        TextWriter log;
        CreateLog(sc.con, Options(1, 2, 9), log);
        WriteLogLine(log, "a game line");
        if (interrupted) {
            RemoveTempFilesNow(); // what an ending signal does
            EXPECT_EQ(here.folder.Read("CDLog.txt"), previous);
        } else {
            EndLog(log);
            EXPECT_EQ(here.folder.Read("CDLog.txt"), Header("1,2,9,L") + "a game line\r\n");
            EndLog(log); // closed already: nothing more
        }
        EXPECT_EQ(HiddenFilesIn(here.folder), "");
        EXPECT_EQ(sc.Output(), "");
        CloseTextWriter(log);
    }
}

TEST(Log, ThatCannotBeCreatedEndsTheRun) {
    WorkingFolder here;
    // A folder that already holds the log's name makes it impossible to create a file there.
    ASSERT_EQ(mkdir("CDLog.txt", 0755), 0);
    // The scripted line feed answers the "Press Enter to Halt" prompt that ends the run.
    ScriptedConsole sc("\n");
    TextWriter log;
    EXPECT_EQ(ExitCodeOf([&] { CreateLog(sc.con, Options(1, 2, 9), log); }), 999);
    EXPECT_EQ(sc.Output(), "\nTerminating Error: Cannot allocate Log File\nPress Enter to Halt...");
}

TEST(Log, AFileErrorAtClosingIsReportedWithReference753) {
    WorkingFolder here;
    ScriptedConsole sc("\n");
    TextWriter log;
    // Declared outside the block so that the result can be checked after the size limit has gone
    // out of scope.
    int exitCode = 0;
    {
        // Room for the header, not for the game lines written on closing.
        FileSizeLimit limit(Header("1,2,9,L").size() + 10);
        CreateLog(sc.con, Options(1, 2, 9), log);
        // Twenty lines of 11 + 2 bytes bring the log to 122 + 260 = 382 bytes, while the limit is
        // 132. Since lines are buffered, the error comes up in CloseLog and not here.
        for (int i = 0; i < 20; ++i)
            WriteLogLine(log, "a game line");
        exitCode = ExitCodeOf([&] { CloseLog(sc.con, log); });
    }
    EXPECT_EQ(exitCode, 999);
    EXPECT_NE(sc.Output().find("An I/O error has occurred at 753. The result code is 27"),
              std::string::npos)
        << sc.Output();
    // The message that a log was created must not appear when its closing failed.
    EXPECT_EQ(sc.Output().find(" Log file: "), std::string::npos);
}

// A link planted in the log's place, to a file elsewhere or to a device: the
// link goes, a new log takes its name, and what it led to is never written.
TEST(Log, IsMadeAnewInsteadOfWrittenThroughALink) {
    TempFolder elsewhere;
    elsewhere.Write("precious.txt", "not a log\r\n");
    std::vector<std::string> targets = {elsewhere.File("precious.txt")};
    // Writing to /dev/full fails for lack of space, so a log sent through that link could not
    // close normally. Systems without the device test the plain file alone.
    if (access("/dev/full", W_OK) == 0)
        targets.push_back("/dev/full");
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        WorkingFolder here;
        ASSERT_EQ(symlink(target.c_str(), "CDLog.txt"), 0);
        ScriptedConsole sc;
        TextWriter log;
        CreateLog(sc.con, Options(1, 2, 9), log);
        CloseLog(sc.con, log);
        EXPECT_EQ(sc.Output(), "\n Log file: CDLog.txt created\n");
        struct stat info;
        // lstat looks at the name itself. stat would follow a link and report a regular file even
        // if the link were still there.
        ASSERT_EQ(lstat("CDLog.txt", &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(here.folder.Read("CDLog.txt"), Header("1,2,9,L"));
    }
    // Checked after the loop, once every target has had its turn; the folder was made outside the
    // loop and so outlives each working folder.
    EXPECT_EQ(elsewhere.Read("precious.txt"), "not a log\r\n");
}

// Another name of the old log's file keeps what it held.
TEST(Log, LeavesAnotherNameOfTheOldLogAlone) {
    WorkingFolder here;
    here.folder.Write("kept.txt", "kept\r\n");
    // A hard link gives one file two names. Emptying CDLog.txt in place would empty kept.txt as
    // well, so the new log has to be a new file.
    ASSERT_EQ(link("kept.txt", "CDLog.txt"), 0);
    ScriptedConsole sc;
    TextWriter log;
    CreateLog(sc.con, Options(1, 2, 9), log);
    CloseLog(sc.con, log);
    EXPECT_EQ(here.folder.Read("CDLog.txt"), Header("1,2,9,L"));
    EXPECT_EQ(here.folder.Read("kept.txt"), "kept\r\n");
}

// A pipe named like the log would stop the run for good once opened; it is a
// log that cannot be made, as a folder is.
TEST(Log, ThatIsAPipeEndsTheRunWithoutOpeningIt) {
    WorkingFolder here;
    // Opening a pipe for writing blocks until somebody reads from it, and here nobody does. A test
    // that hangs would therefore mean that the pipe was opened.
    ASSERT_EQ(mkfifo("CDLog.txt", 0644), 0);
    ScriptedConsole sc("\n");
    TextWriter log;
    EXPECT_EQ(ExitCodeOf([&] { CreateLog(sc.con, Options(1, 2, 9), log); }), 999);
    EXPECT_EQ(sc.Output(), "\nTerminating Error: Cannot allocate Log File\nPress Enter to Halt...");
    struct stat info;
    ASSERT_EQ(lstat("CDLog.txt", &info), 0);
    // The pipe must be left in place, neither removed nor replaced by a log.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

// In a folder that keeps its names the old log is emptied where it stands.
TEST(Log, EmptiesTheOldLogInAReadOnlyFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    WorkingFolder here;
    here.folder.Write("CDLog.txt", "an old log that is longer than the new header will be\r\n"
                                   "and more of it\r\nand more\r\nand more\r\nand more\r\n");
    // Mode 0555 forbids adding and removing names in the folder, but the old log keeps its own
    // write permission and can still be emptied and rewritten.
    ASSERT_EQ(chmod(here.folder.path.c_str(), 0555), 0);
    ScriptedConsole sc;
    TextWriter log;
    CreateLog(sc.con, Options(1, 2, 9), log);
    CloseLog(sc.con, log);
    // Write permission comes back before the folder object goes out of scope, as entries of a
    // read-only folder cannot be deleted.
    chmod(here.folder.path.c_str(), 0755);
    EXPECT_EQ(here.folder.Read("CDLog.txt"), Header("1,2,9,L"));
}
