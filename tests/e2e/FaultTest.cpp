// Whole runs of the program against files that fail under it: an output file
// or the log on a full device, output and learning files in folders that do
// not exist or disappear during the run, files that grow past the file size
// limit, a learning file that is a folder or a device. Each run must end the
// way the program reports such failures (the I/O error window with its
// reference number, or the fatal stop with its text), and must leave the
// learning file and "Cadmelon.INI" on disk whole: the old ones, or complete
// new ones, never a cut or emptied file.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "LearningLists.h"
#include "RunProgram.h"
#include "SettingsFiles.h"
#include "Terminal.h"
#include "TextChecks.h"

namespace {

// Linux result codes, as the error window shows them.
constexpr int NoSuchFile = 2;
constexpr int InvalidArgument = 22;
constexpr int FileTooLarge = 27;
// The error window ends with 999, of which the exit status keeps the low byte.
constexpr int FatalExit = 999 & 0xFF;
// A run that went to its end without writing the learning file.
constexpr int LearnNotWrittenExit = 4;

// The sample run: accept the settings, go, take the first candidate for the
// misspelt name, reject the unknown one.
const std::string SampleAnswers = "\ng\n1\n0\n";

std::string IoError(int reference, int code) {
    return "An I/O error has occurred at " + std::to_string(reference) + ". The result code is " +
           std::to_string(code);
}

// A folder with the sample files, settings and an old learning file.
struct FaultFolder {
    TempFolder folder;
    RunRec settings = TestSettings();
    std::string oldSettings;
    std::string oldLearning;

    explicit FaultFolder(int learnedEntries = 3) {
        CopySample(folder);
        oldLearning = OldLearningFile(learnedEntries);
        folder.Write("RateAll.lrn", oldLearning);
        WriteSettings();
    }
    void WriteSettings() {
        oldSettings = SettingsFileFor(settings);
        folder.Write("Cadmelon.INI", oldSettings);
    }
};

// The learning file untouched, the settings file whole and holding this
// run's settings (saved after the menu), and no temporary file left.
void ExpectStateIntact(const FaultFolder& f) {
    EXPECT_TRUE(f.folder.Read("RateAll.lrn") == f.oldLearning) << "the learning file changed";
    RunRec saved;
    ASSERT_TRUE(ReadSettingsFile(f.folder, saved)) << "Cadmelon.INI is not a whole settings file";
    EXPECT_EQ(saved.RunCount, f.settings.RunCount + 1);
    EXPECT_EQ(HiddenFilesIn(f.folder), "");
}

bool IsSymbolicLinkTo(const std::string& path, const std::string& target) {
    std::error_code error;
    return std::filesystem::is_symlink(path, error) &&
           std::filesystem::read_symlink(path, error) == target;
}

bool HaveFullDevice() {
    return access("/dev/full", W_OK) == 0;
}

// Waits in run for each text of texts in turn.
testing::AssertionResult Shows(TerminalRun& run, std::initializer_list<const char*> texts) {
    for (const char* text : texts) {
        if (!WaitFor(run, text))
            return testing::AssertionFailure() << "missing \"" << text << "\" after:\n"
                                               << run.seen.substr(run.mark);
    }
    return testing::AssertionSuccess();
}

// Starts the sample run in a terminal and accepts the settings: the run
// waits at the go prompt, where a test changes the folder under it.
testing::AssertionResult StartAtTheGoPrompt(TerminalRun& run, const FaultFolder& f) {
    if (!StartInTerminal(run, f.folder.path))
        return testing::AssertionFailure() << "the program did not start";
    testing::AssertionResult menu = Shows(run, {"Change item number? > "});
    if (!menu)
        return menu;
    TypeLine(run, "");
    return Shows(run, {" Enter G to Go (or GN), else press Enter > "});
}

// Goes on from the go prompt: takes the first candidate for the misspelt
// name and rejects the unknown one.
testing::AssertionResult AnswerTheSampleMenus(TerminalRun& run) {
    TypeLine(run, "g");
    testing::AssertionResult first = Shows(run, {"     Castelano, Rosa 8", " > "});
    if (!first)
        return first;
    TypeLine(run, "1");
    testing::AssertionResult second = Shows(run, {"     Nobody, Known 2", " > "});
    if (!second)
        return second;
    TypeLine(run, "0");
    return testing::AssertionSuccess();
}

} // namespace

// A pipe or a device that takes the output's name after the settings were
// accepted is never opened: a pipe without a reader would stop the run for
// good. The run ends as for an output that cannot be created.
TEST(FaultOutputFile, ThatIsAPipeOrADeviceIsNeverOpenedAndReportedWith640) {
    struct Case {
        const char* what;
        bool device;
    };
    for (const Case& c : {Case{"pipe", false}, Case{"device", true}}) {
        SCOPED_TRACE(c.what);
        if (c.device && !HaveFullDevice())
            continue;
        FaultFolder f;
        const std::string output = f.folder.File("TrialOut.txt");
        TerminalRun run;
        ASSERT_TRUE(StartAtTheGoPrompt(run, f));
        if (c.device)
            ASSERT_EQ(symlink("/dev/full", output.c_str()), 0);
        else
            ASSERT_EQ(mkfifo(output.c_str(), 0644), 0);
        ASSERT_TRUE(AnswerTheSampleMenus(run));
        EXPECT_TRUE(WaitFor(run, IoError(640, InvalidArgument))) << run.seen.substr(run.mark);
        TypeLine(run, "");
        EXPECT_EQ(WaitForExit(run), FatalExit);
        EXPECT_FALSE(Contains(run.seen, " already exists..."));
        EXPECT_FALSE(Contains(run.seen, " games written to "));
        struct stat info;
        ASSERT_EQ(lstat(output.c_str(), &info), 0);
        EXPECT_TRUE(c.device ? S_ISLNK(info.st_mode) : S_ISFIFO(info.st_mode));
        ExpectStateIntact(f);
    }
}

TEST(FaultOutputFile, InAFolderThatDoesNotExistIsReportedWith640) {
    FaultFolder f;
    f.settings.NormalizedOutFile = "gone/TrialOut.txt";
    f.WriteSettings();
    RunOutcome run = RunCadmelon(f.folder, SampleAnswers + "\n");
    EXPECT_EQ(run.exitCode, FatalExit);
    EXPECT_TRUE(Contains(run.transcript, IoError(640, NoSuchFile))) << run.transcript;
    EXPECT_FALSE(f.folder.Exists("gone"));
    ExpectStateIntact(f);
}

TEST(FaultOutputFile, WhoseFolderDisappearsDuringTheRunIsReportedWith640) {
    FaultFolder f;
    f.settings.NormalizedOutFile = "out/TrialOut.txt";
    f.WriteSettings();
    std::filesystem::create_directory(f.folder.File("out"));
    TerminalRun run;
    ASSERT_TRUE(StartAtTheGoPrompt(run, f));
    // The folder was there when the settings were accepted; now it is gone.
    std::filesystem::remove_all(f.folder.File("out"));
    ASSERT_TRUE(AnswerTheSampleMenus(run));
    EXPECT_TRUE(WaitFor(run, IoError(640, NoSuchFile))) << run.seen.substr(run.mark);
    TypeLine(run, "");
    EXPECT_EQ(WaitForExit(run), FatalExit);
    EXPECT_FALSE(f.folder.Exists("out"));
    ExpectStateIntact(f);
}

TEST(FaultOutputFile, PastTheFileSizeLimitIsReportedWith614) {
    FaultFolder f;
    f.settings.Log = 0;
    f.WriteSettings();
    // Room for the settings file, not for the four games.
    RunLimits limits;
    limits.maxFileBytes = 512;
    RunOutcome run = RunCadmelonWithLimits(f.folder, SampleAnswers + "\n", limits);
    EXPECT_EQ(run.exitCode, FatalExit);
    EXPECT_TRUE(Contains(run.transcript, IoError(614, FileTooLarge))) << run.transcript;
    EXPECT_FALSE(Contains(run.transcript, " updating Learning file..."));
    ExpectStateIntact(f);
}

TEST(FaultLearningFile, ThatCannotBeWrittenIsReportedWith549AndStaysAsItWas) {
    // The old file is larger than the limit, so its rewrite cannot be
    // completed; the games, the settings and the log fit.
    FaultFolder f(400);
    ASSERT_GT(f.oldLearning.size(), 8000u);
    RunLimits limits;
    limits.maxFileBytes = 4096;
    RunOutcome run = RunCadmelonWithLimits(f.folder, SampleAnswers + "\n", limits);
    EXPECT_EQ(run.exitCode, FatalExit);
    EXPECT_TRUE(Contains(run.transcript, " 4 games written to TrialOut.txt"));
    EXPECT_TRUE(Contains(run.transcript, " updating Learning file..."));
    EXPECT_TRUE(Contains(run.transcript, IoError(549, FileTooLarge))) << run.transcript;
    EXPECT_FALSE(Contains(run.transcript, " Done. Press enter... "));
    ExpectStateIntact(f);
}

TEST(FaultLearningFile, WhoseFolderDisappearsDuringTheRunIsNotMadeAgain) {
    FaultFolder f;
    std::filesystem::create_directory(f.folder.File("lrn"));
    f.folder.Write("lrn/RateAll.lrn", f.oldLearning);
    f.settings.LearningFile = "lrn/RateAll.lrn";
    f.WriteSettings();
    TerminalRun run;
    ASSERT_TRUE(StartAtTheGoPrompt(run, f));
    std::filesystem::remove_all(f.folder.File("lrn"));
    ASSERT_TRUE(AnswerTheSampleMenus(run));
    ASSERT_TRUE(Shows(run, {" updating Learning file...", " Done. Press enter... "}));
    TypeLine(run, "");
    EXPECT_EQ(WaitForExit(run), LearnNotWrittenExit);
    EXPECT_FALSE(f.folder.Exists("lrn"));
    EXPECT_EQ(HiddenFilesIn(f.folder), "");
}

TEST(FaultLearningFile, InAReadOnlyFolderStaysAsItWas) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    FaultFolder f;
    std::filesystem::create_directory(f.folder.File("lrn"));
    f.folder.Write("lrn/RateAll.lrn", f.oldLearning);
    f.settings.LearningFile = "lrn/RateAll.lrn";
    f.WriteSettings();
    ASSERT_EQ(chmod(f.folder.File("lrn").c_str(), 0555), 0);
    RunOutcome run = RunCadmelon(f.folder, SampleAnswers + "\n");
    chmod(f.folder.File("lrn").c_str(), 0755);
    EXPECT_EQ(run.exitCode, LearnNotWrittenExit);
    // The file takes writes but its folder takes no new file: the user is
    // told that this run's decisions are not kept, and why.
    EXPECT_TRUE(Contains(run.transcript,
                         "\n updating Learning file...\n"
                         "\a could not write lrn/RateAll.lrn - Permission denied\n"))
        << run.transcript;
    EXPECT_TRUE(Contains(run.transcript, " Done. Press enter... "));
    EXPECT_EQ(f.folder.Read("lrn/RateAll.lrn"), f.oldLearning);
    EXPECT_EQ(HiddenFilesIn(f.folder), "");
}

TEST(FaultRefreshRun, ThatCannotRewriteTheLearningFileKeepsItAndItsOldBackup) {
    FaultFolder f(400);
    f.settings.Process = 2;
    f.WriteSettings();
    const std::string oldBackup = "1 5 [Backup Entry] [Entry, Backup 2000]\r\n";
    f.folder.Write("RateAll.bak", oldBackup);
    RunLimits limits;
    limits.maxFileBytes = 4096;
    RunOutcome run = RunCadmelonWithLimits(f.folder, "\n\n", limits);
    EXPECT_EQ(run.exitCode, FatalExit);
    EXPECT_TRUE(Contains(run.transcript, " could not create RateAll.lrn backup"));
    EXPECT_TRUE(Contains(run.transcript, IoError(549, FileTooLarge))) << run.transcript;
    EXPECT_TRUE(f.folder.Read("RateAll.bak") == oldBackup) << "the old backup is lost";
    ExpectStateIntact(f);
}

TEST(FaultLogFile, ThatCannotBeCreatedStopsBeforeAnyGameIsRead) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    struct Case {
        const char* answer;
        int exitCode;
    };
    // Enter (or the end of the input) at the halt prompt skips the error
    // window, any text first opens it; a fatal stop never ends with 0.
    for (const Case& c : {Case{"\n", FatalExit}, Case{"", FatalExit}, Case{"x\n\n", FatalExit}}) {
        SCOPED_TRACE(c.answer);
        FaultFolder f;
        // A folder that takes no new file: the log cannot be made.
        ASSERT_EQ(chmod(f.folder.path.c_str(), 0555), 0);
        RunOutcome run = RunCadmelon(f.folder, std::string("\n") + c.answer);
        chmod(f.folder.path.c_str(), 0755);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(Contains(run.transcript, "\nTerminating Error: Cannot allocate Log File\n"
                                             "Press Enter to Halt..."));
        EXPECT_EQ(Contains(run.transcript, "| Cannot allocate Log File"), c.answer[0] == 'x');
        EXPECT_FALSE(Contains(run.transcript, " Reading games..."));
        EXPECT_FALSE(f.folder.Exists("TrialOut.txt"));
        EXPECT_FALSE(f.folder.Exists("CDLog.txt"));
        EXPECT_EQ(f.folder.Read("Cadmelon.INI"), f.oldSettings);
        EXPECT_EQ(f.folder.Read("RateAll.lrn"), f.oldLearning);
        EXPECT_EQ(HiddenFilesIn(f.folder), "");
    }
}

TEST(FaultFiles, ThatAreNoOrdinaryFilesAreRefusedBeforeTheRunTouchesAnything) {
    // A device, a pipe or a folder in the place of a file the run writes or
    // reads would be written into, wait for ever, or fail half-way: the menu
    // says so and comes back, and the run does not start.
    struct Case {
        const char* name;
        const char* kind; // "device", "folder" or "pipe"
        const char* warning;
    } cases[] = {
        {"TrialOut.txt", "device", "the output PGN Rated must be"},
        {"RateAll.lrn", "folder", "the Learning file must be"},
        {"RateAll.lrn", "device", "the Learning file must be"},
        {"CDLog.txt", "folder", "the log file must be"},
        {"CDLog.txt", "device", "the log file must be"},
        {"CDLog.txt", "pipe", "the log file must be"},
        {"Trial.txt", "pipe", "the PGN Input must be"},
        {"RateAll.txt", "pipe", "the Rating file must be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as a " + c.kind);
        FaultFolder f;
        const std::string path = f.folder.File(c.name);
        std::filesystem::remove(path);
        const std::string kind = c.kind;
        if (kind == "device") {
            ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
        } else if (kind == "folder") {
            std::filesystem::create_directory(path);
            f.folder.Write(std::string(c.name) + "/keep.txt", "kept\r\n");
        } else {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        }
        RunOutcome run = RunCadmelon(f.folder, "\nq\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(Contains(run.transcript, std::string("\a\n File ") + c.name +
                                                 " has bad path: " + c.warning +
                                                 " an ordinary file.\n"
                                                 " Change it to start the run.\n"))
            << run.transcript;
        EXPECT_FALSE(Contains(run.transcript, " Reading ratings..."));
        EXPECT_EQ(f.folder.Read("Cadmelon.INI"), f.oldSettings);
        if (std::string(c.name) != "RateAll.lrn") {
            EXPECT_EQ(f.folder.Read("RateAll.lrn"), f.oldLearning);
        }
        if (kind == "folder") {
            EXPECT_EQ(f.folder.Read(std::string(c.name) + "/keep.txt"), "kept\r\n");
        }
        if (kind == "device") {
            EXPECT_TRUE(IsSymbolicLinkTo(path, "/dev/null"));
        }
        EXPECT_EQ(HiddenFilesIn(f.folder), "");
    }
}

// A link planted in the log's place, to a file outside the folder: the file
// it leads to keeps its bytes, and the log is made anew under its name.
TEST(FaultLogFile, ALinkInItsPlaceIsReplacedNotWrittenThrough) {
    FaultFolder f;
    TempFolder elsewhere;
    const std::string precious = "a file of the user's, not a log\r\n";
    elsewhere.Write("precious.txt", precious);
    ASSERT_EQ(symlink(elsewhere.File("precious.txt").c_str(), f.folder.File("CDLog.txt").c_str()),
              0);
    RunOutcome run = RunCadmelon(f.folder, SampleAnswers + "\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.transcript, " Log file: CDLog.txt created")) << run.transcript;
    EXPECT_EQ(elsewhere.Read("precious.txt"), precious);
    EXPECT_FALSE(std::filesystem::is_symlink(f.folder.File("CDLog.txt")));
    const std::string log = f.folder.Read("CDLog.txt");
    EXPECT_EQ(log.substr(0, 2), "\r\n");
    EXPECT_TRUE(Contains(log, "Castellano, Rosa")) << log;
    // The learning file was rewritten whole: this run's decisions on top,
    // the earlier ones after them.
    std::string learned = f.folder.Read("RateAll.lrn");
    size_t decision = learned.find("[Castelano Rosa] [Castellano, Rosa 2601]\r\n");
    ASSERT_NE(decision, std::string::npos) << learned;
    EXPECT_LT(decision, learned.find("[Earlier Player1]"));
    EXPECT_EQ(HiddenFilesIn(f.folder), "");
}

TEST(FaultSettingsFile, ThatCannotBeSavedStaysAsItWas) {
    FaultFolder f;
    f.settings.Log = 0;
    f.WriteSettings();
    // Too small for a whole settings file: the save must not cut the old one.
    RunLimits limits;
    limits.maxFileBytes = 64;
    RunOutcome run = RunCadmelonWithLimits(f.folder, "\nq\n", limits);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.transcript, " Enter G to Go (or GN), else press Enter > "));
    EXPECT_EQ(f.folder.Read("Cadmelon.INI"), f.oldSettings);
    EXPECT_EQ(f.folder.Read("RateAll.lrn"), f.oldLearning);
    EXPECT_EQ(HiddenFilesIn(f.folder), "");
}

TEST(FaultSettingsFile, OnAFullDeviceGivesDefaultsAndIsNotReadForever) {
    if (!HaveFullDevice())
        GTEST_SKIP() << "no /dev/full on this machine";
    TempFolder folder;
    CopySample(folder);
    ASSERT_EQ(symlink("/dev/full", folder.File("Cadmelon.INI").c_str()), 0);
    RunOutcome run = RunCadmelon(folder, "q\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.transcript, "Change item number? > "));
    EXPECT_TRUE(IsSymbolicLinkTo(folder.File("Cadmelon.INI"), "/dev/full"));
}
