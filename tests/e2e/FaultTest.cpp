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
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "RunProgram.h"
#include "Terminal.h"
#include "settings/RunRec.h"

namespace {

// Linux result codes, as the error window shows them.
constexpr int NoSuchFile = 2;
constexpr int InvalidArgument = 22;
constexpr int FileTooLarge = 27;
constexpr int NoSpaceLeft = 28;
// The error window ends with 999, of which the exit status keeps the low byte.
constexpr int FatalExit = 999 & 0xFF;

// The sample run: accept the settings, go, take the first candidate for the
// misspelt name, reject the unknown one.
const std::string SampleAnswers = "\ng\n1\n0\n";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string IoError(int reference, int code) {
    return "An I/O error has occurred at " + std::to_string(reference) + ". The result code is " +
           std::to_string(code);
}

void CopySample(const TempFolder& folder) {
    for (const char* name : {"RateAll.txt", "Trial.txt"})
        std::filesystem::copy_file(std::string(CADMELON_SAMPLE) + "/" + name, folder.File(name));
}

RunRec Settings() {
    RunRec rec;
    SetDefaults(rec);
    rec.RunCount = 20;
    return rec;
}

std::string SettingsFile(const RunRec& rec) {
    RunRecImage image{};
    PackRunRec(rec, image);
    std::string encoded;
    EXPECT_TRUE(EncodeSettings(image, encoded));
    return encoded + "\r\n";
}

// The record in a folder's "Cadmelon.INI"; false when it is missing or does
// not decode, that is when the file is not a whole settings file.
bool ReadSettings(const TempFolder& folder, RunRec& rec) {
    if (!folder.Exists("Cadmelon.INI"))
        return false;
    std::string bytes = folder.Read("Cadmelon.INI");
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return false;
    RunRecImage image{};
    if (!DecodeSettings(bytes.substr(0, bytes.size() - 2), image))
        return false;
    UnpackRunRec(image, rec);
    return true;
}

// A learning file of earlier runs with count entries, none for a player of
// the sample games.
std::string OldLearningFile(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
        std::string n = std::to_string(i);
        bytes += std::to_string(i % 7 + 1) + " 8 [Earlier Player" + n + "] [Player" + n +
                 ", Earlier 2100]\r\n";
    }
    return bytes;
}

// A folder with the sample files, settings and an old learning file.
struct FaultFolder {
    TempFolder folder;
    RunRec settings = Settings();
    std::string oldSettings;
    std::string oldLearning;

    explicit FaultFolder(int learnedEntries = 3) {
        CopySample(folder);
        oldLearning = OldLearningFile(learnedEntries);
        folder.Write("RateAll.lrn", oldLearning);
        WriteSettings();
    }
    void WriteSettings() {
        oldSettings = SettingsFile(settings);
        folder.Write("Cadmelon.INI", oldSettings);
    }
    // Names in the folder that begin with a dot: what an interrupted
    // replacement would leave behind.
    std::string HiddenFiles() const {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
            std::string name = entry.path().filename().string();
            if (name[0] == '.')
                names += name + " ";
        }
        return names;
    }
};

// The learning file untouched, the settings file whole and holding this
// run's settings (saved after the menu), and no temporary file left.
void ExpectStateIntact(const FaultFolder& f) {
    EXPECT_TRUE(f.folder.Read("RateAll.lrn") == f.oldLearning) << "the learning file changed";
    RunRec saved;
    ASSERT_TRUE(ReadSettings(f.folder, saved)) << "Cadmelon.INI is not a whole settings file";
    EXPECT_EQ(saved.RunCount, f.settings.RunCount + 1);
    EXPECT_EQ(f.HiddenFiles(), "");
}

bool IsSymbolicLinkTo(const std::string& path, const std::string& target) {
    std::error_code error;
    return std::filesystem::is_symlink(path, error) &&
           std::filesystem::read_symlink(path, error) == target;
}

bool HaveFullDevice() {
    return access("/dev/full", W_OK) == 0;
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
        ASSERT_TRUE(StartInTerminal(run, f.folder.path));
        ASSERT_TRUE(WaitFor(run, "Change item number? > "));
        TypeLine(run, "");
        ASSERT_TRUE(WaitFor(run, " Enter G to Go (or GN), else press Enter > "));
        if (c.device)
            ASSERT_EQ(symlink("/dev/full", output.c_str()), 0);
        else
            ASSERT_EQ(mkfifo(output.c_str(), 0644), 0);
        TypeLine(run, "g");
        ASSERT_TRUE(WaitFor(run, "     Castelano, Rosa 8"));
        ASSERT_TRUE(WaitFor(run, " > "));
        TypeLine(run, "1");
        ASSERT_TRUE(WaitFor(run, "     Nobody, Known 2"));
        ASSERT_TRUE(WaitFor(run, " > "));
        TypeLine(run, "0");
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
    ASSERT_TRUE(StartInTerminal(run, f.folder.path));
    ASSERT_TRUE(WaitFor(run, "Change item number? > "));
    TypeLine(run, "");
    ASSERT_TRUE(WaitFor(run, " Enter G to Go (or GN), else press Enter > "));
    // The folder was there when the settings were accepted; now it is gone.
    std::filesystem::remove_all(f.folder.File("out"));
    TypeLine(run, "g");
    ASSERT_TRUE(WaitFor(run, "     Castelano, Rosa 8"));
    ASSERT_TRUE(WaitFor(run, " > "));
    TypeLine(run, "1");
    ASSERT_TRUE(WaitFor(run, "     Nobody, Known 2"));
    ASSERT_TRUE(WaitFor(run, " > "));
    TypeLine(run, "0");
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
    ASSERT_TRUE(StartInTerminal(run, f.folder.path));
    ASSERT_TRUE(WaitFor(run, "Change item number? > "));
    TypeLine(run, "");
    ASSERT_TRUE(WaitFor(run, " Enter G to Go (or GN), else press Enter > "));
    std::filesystem::remove_all(f.folder.File("lrn"));
    TypeLine(run, "g");
    ASSERT_TRUE(WaitFor(run, "     Castelano, Rosa 8"));
    ASSERT_TRUE(WaitFor(run, " > "));
    TypeLine(run, "1");
    ASSERT_TRUE(WaitFor(run, "     Nobody, Known 2"));
    ASSERT_TRUE(WaitFor(run, " > "));
    TypeLine(run, "0");
    ASSERT_TRUE(WaitFor(run, " updating Learning file..."));
    ASSERT_TRUE(WaitFor(run, " Done. Press enter... "));
    TypeLine(run, "");
    EXPECT_EQ(WaitForExit(run), 0);
    EXPECT_FALSE(f.folder.Exists("lrn"));
    EXPECT_EQ(f.HiddenFiles(), "");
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
    EXPECT_EQ(run.exitCode, 0);
    // The file takes writes but its folder takes no new file: the user is
    // told that this run's decisions are not kept, and why.
    EXPECT_TRUE(Contains(run.transcript, "\n updating Learning file...\n"
                                         "\a could not write lrn/RateAll.lrn - Permission denied\n"))
        << run.transcript;
    EXPECT_TRUE(Contains(run.transcript, " Done. Press enter... "));
    EXPECT_EQ(f.folder.Read("lrn/RateAll.lrn"), f.oldLearning);
    EXPECT_EQ(f.HiddenFiles(), "");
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
        EXPECT_EQ(f.HiddenFiles(), "");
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
        EXPECT_EQ(f.HiddenFiles(), "");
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
    EXPECT_EQ(f.HiddenFiles(), "");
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
    EXPECT_EQ(f.HiddenFiles(), "");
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
