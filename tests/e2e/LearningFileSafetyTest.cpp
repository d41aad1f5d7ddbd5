// Whole runs that must never lose a decision of the learning file: a file
// that fails while it is read (through the read seam of its file routines),
// a refresh of such a file, a file past the 2000 entries the lists once held,
// a backup of a private file, a cancel, a quit at a menu, a missing rating
// file, one learning file shared by runs in two folders at once or reached
// through another name, a learning file that cannot be written, one in a
// read-only folder, and whatever else may stand at the journal's name. Each
// case starts from a fresh folder; after each, every entry of the learning
// file is still there, the inputs are as they were, and a run that failed
// says so in its exit code.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FileBytes.h"
#include "LearningLists.h"
#include "Matching.h"
#include "RunFolders.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "SettingsFiles.h"
#include "Terminal.h"
#include "TextChecks.h"
#include "driver/Run.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnFileIo.h"
#include "ratings/NameKey.h"

namespace {

constexpr int RefusedExit = 1;
constexpr int InputUnreadableExit = 3;
constexpr int LearnNotWrittenExit = 4;

// Accept the settings, go, take the first candidate for "Castelano, Rosa",
// reject "Nobody, Known"; then Enter at the end.
const std::string SampleAnswers = "\ng\n1\n0\n\n";
const std::string MenuPrompt = "Change item number? > ";
const std::string CastelanoMenu = "     Castelano, Rosa 8\n";

std::set<std::string> VariantsIn(const std::string& learningBytes) {
    std::vector<LearnEntry> entries;
    bool halve = false;
    ParseLearnText(learningBytes, entries, halve);
    std::set<std::string> variants;
    for (const LearnEntry& entry : entries)
        variants.insert(entry.Variant);
    return variants;
}

// The working folder for one run in this process.
struct InFolder {
    std::string previous;
    explicit InFolder(const std::string& path) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~InFolder() { std::filesystem::current_path(previous); }
};

struct Outcome {
    int exitCode = -1;
    std::string transcript;
};

// One run of the program, in this process, in folder.
Outcome RunHere(const std::string& folder, const std::string& answers, bool failSecondRead) {
    InFolder in(folder);
    ScriptedConsole sc(answers);
    // The second 64 KB block fails.
    std::optional<FailingSecondRead> failing;
    if (failSecondRead)
        failing.emplace();
    Outcome outcome;
    outcome.exitCode = ExitCodeOf([&] { RunProgram(sc.con); });
    failing.reset();
    outcome.transcript = sc.Output();
    return outcome;
}

struct SafetyCase {
    const char* what = "";
    std::function<void(RunRec&)> settings = {};
    std::string learning = {}; // the learning file before the run ("" for none)
    mode_t learningMode = 0644;
    bool failSecondRead = false;
    std::string answers = SampleAnswers;
    int exitCode = 0;
    std::vector<std::string> shows = {};    // texts the run shows
    std::vector<std::string> showsNot = {}; // texts it must not show
    bool learningUnchanged = false;
    bool needsUser = false; // a case the superuser's rights would not meet
    std::function<void(const TempFolder&)> prepare = {}; // more files before the run
    std::function<void(const TempFolder&)> check = {};   // more checks after it
};

// The name key of the sample's misspelt player, as a decision of an earlier
// run that stands after the 2700th line of the learning file.
std::string LargeFileWithCastelanoLate() {
    return OldLearningFile(2703) + "4 8 [" + KeyOf("Castelano, Rosa") +
           "] [Castellano, Rosa 2601]\r\n";
}

// OldLearningFile(53) with one byte put into the target of line line.
std::string OldLearningFileHolding(char byte, int line) {
    std::string bytes = OldLearningFile(53);
    const std::string target = "[Player" + std::to_string(line) + ",";
    bytes.insert(bytes.find(target) + target.size(), 1, byte);
    return bytes;
}

// A refresh run, for the table's settings.
void Refresh(RunRec& rec) {
    rec.Process = 2;
}

} // namespace

TEST(LearningFileSafety, NoRunLosesADecisionOfTheLearningFile) {
    const std::string readFailure = "\n\a could not read RateAll.lrn - Input/output error\n";
    const SafetyCase cases[] = {
        {
            .what = "a read error on the second 64 KB block stops the run before the games",
            .learning = OldLearningFile(1900),
            .failSecondRead = true,
            .answers = "\n",
            .exitCode = InputUnreadableExit,
            .shows = {" rated players read\n" + readFailure},
            .showsNot = {" Reading games...", " updating Learning file..."},
            .learningUnchanged = true,
            .check =
                [](const TempFolder& folder) {
                    EXPECT_FALSE(folder.Exists("TrialOut.txt"));
                    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
                },
        },
        {
            .what = "a learning file the user may write but not read stops the run",
            .learning = OldLearningFile(20),
            .learningMode = 0200,
            .answers = "\n",
            .exitCode = InputUnreadableExit,
            .shows = {"\n\a could not read RateAll.lrn - Permission denied\n"},
            .showsNot = {" Reading games..."},
            .learningUnchanged = true,
            .needsUser = true,
        },
        {
            .what = "a refresh of a file that fails while read makes no backup, writes nothing",
            .settings = [](RunRec& rec) { rec.Process = 2; },
            .learning = OldLearningFile(1900),
            .failSecondRead = true,
            .answers = "\n",
            .exitCode = InputUnreadableExit,
            .shows = {readFailure},
            .showsNot = {" backed up to ", " updated records written to ", "could not create"},
            .learningUnchanged = true,
            .check = [](const TempFolder& folder) { EXPECT_FALSE(folder.Exists("RateAll.bak")); },
        },
        {
            .what = "a Ctrl-Z inside the learning file stops the run before the games",
            .learning = OldLearningFileHolding('\x1a', 5),
            .answers = "\n",
            .exitCode = InputUnreadableExit,
            .shows = {" rated players read\n\n\a could not read RateAll.lrn - damaged: a Ctrl-Z "
                      "on line 5 ends its text before the end of the file\n"},
            .showsNot = {" Reading games...", " updating Learning file..."},
            .learningUnchanged = true,
        },
        {
            .what = "a zero byte inside the learning file stops the run before the games",
            .learning = OldLearningFileHolding('\0', 7),
            .answers = "\n",
            .exitCode = InputUnreadableExit,
            .shows = {"\n\a could not read RateAll.lrn - damaged: a zero byte on line 7\n"},
            .showsNot = {" Reading games...", " updating Learning file..."},
            .learningUnchanged = true,
        },
        {
            .what = "a refresh of a file with a Ctrl-Z inside makes no backup, writes nothing",
            .settings = Refresh,
            .learning = OldLearningFileHolding('\x1a', 50),
            .answers = "\n",
            .exitCode = InputUnreadableExit,
            .shows = {"\n\a could not read RateAll.lrn - damaged: a Ctrl-Z on line 50 ends its "
                      "text before the end of the file\n"},
            .showsNot = {" backed up to ", " updated records written to ", "could not create"},
            .learningUnchanged = true,
            .check = [](const TempFolder& folder) { EXPECT_FALSE(folder.Exists("RateAll.bak")); },
        },
        {
            .what = "a refresh of a file whose end was filled with zero bytes writes nothing",
            .settings = Refresh,
            .learning = OldLearningFile(4) + std::string(size_t{1} << 20, '\0'),
            .answers = "\n",
            .exitCode = InputUnreadableExit,
            .shows = {"\n\a could not read RateAll.lrn - damaged: a zero byte on line 5\n"},
            .showsNot = {" backed up to ", " updated records written to ", "could not create"},
            .learningUnchanged = true,
            .check = [](const TempFolder& folder) { EXPECT_FALSE(folder.Exists("RateAll.bak")); },
        },
        {
            .what = "a learning file past 2000 entries is read and written whole",
            .learning = LargeFileWithCastelanoLate(),
            // The misspelt name is known from line 2704: one menu only.
            .answers = "\ng\n0\n\n",
            .shows = {" updating Learning file...", " Done. Press enter... "},
            .showsNot = {CastelanoMenu},
        },
        {
            .what = "the backup of a private learning file stays private",
            .settings = [](RunRec& rec) { rec.Process = 2; },
            .learning = OldLearningFile(3000),
            .learningMode = 0600,
            .answers = "\n\n",
            .shows = {" RateAll.lrn backed up to RateAll.bak\n",
                      " 3000 updated records written to RateAll.lrn\n"},
            .check =
                [](const TempFolder& folder) {
                    EXPECT_EQ(ModeOf(folder.File("RateAll.bak")), 0600u);
                    EXPECT_EQ(ModeOf(folder.File("RateAll.lrn")), 0600u);
                    EXPECT_EQ(VariantsIn(folder.Read("RateAll.bak")),
                              VariantsIn(OldLearningFile(3000)));
                },
        },
        {
            .what = "a cancel at the output question learns nothing, journal included",
            .learning = OldLearningFile(5),
            .answers = "\ng\n1\n0\nc\n\n",
            .shows = {"   c - cancel"},
            .showsNot = {" updating Learning file..."},
            .learningUnchanged = true,
            .prepare = [](const TempFolder& folder) { folder.Write("TrialOut.txt", "old\r\n"); },
            .check =
                [](const TempFolder& folder) {
                    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
                    EXPECT_EQ(folder.Read("TrialOut.txt"), "old\r\n");
                },
        },
        {
            .what = "a quit at a menu keeps the answers given before it",
            .learning = OldLearningFile(5),
            .answers = "\ng\n1\nq\n",
            .learningUnchanged = true,
            .check =
                [](const TempFolder& folder) {
                    EXPECT_EQ(folder.Read("RateAll.lrn-journal"),
                              "0 8 [" + KeyOf("Castelano, Rosa") + "] [Castellano, Rosa 2601]\r\n");
                },
        },
        {
            .what = "the next run finds the answers of a run that quit and asks no more",
            .learning = OldLearningFile(5),
            .answers = "\ng\n0\n\n",
            .shows = {" updating Learning file..."},
            .showsNot = {CastelanoMenu},
            .prepare =
                [](const TempFolder& folder) {
                    folder.Write("RateAll.lrn-journal", "0 8 [" + KeyOf("Castelano, Rosa") +
                                                            "] [Castellano, Rosa 2601]\r\n");
                },
            .check =
                [](const TempFolder& folder) {
                    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
                    EXPECT_TRUE(
                        Contains(folder.Read("RateAll.lrn"),
                                 "[" + KeyOf("Castelano, Rosa") + "] [Castellano, Rosa 2601]\r\n"));
                },
        },
        {
            .what = "with Learn off the learning file is only read: no journal, no lock",
            .settings = [](RunRec& rec) { rec.Learn = 0; },
            .learning = OldLearningFile(5),
            .shows = {" updating Learning file...", " Done. Press enter... "},
            .learningUnchanged = true,
            .check =
                [](const TempFolder& folder) {
                    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
                },
        },
        {
            .what = "a missing rating file ends the run with a failure code",
            .settings = [](RunRec& rec) { rec.RatingFile = "Missing.txt"; },
            .learning = OldLearningFile(5),
            .answers = "\n",
            .exitCode = InputUnreadableExit,
            .shows = {"\n Cannot open Missing.txt - terminating\n"},
            .learningUnchanged = true,
        },
        {
            .what = "a learning file that does not exist counts as none",
            .shows = {" updating Learning file..."},
            .check =
                [](const TempFolder& folder) {
                    EXPECT_EQ(
                        VariantsIn(folder.Read("RateAll.lrn")).count(KeyOf("Castelano, Rosa")), 1u);
                },
        },
    };
    for (const SafetyCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsUser && geteuid() == 0)
            continue; // the superuser reads a file of any mode
        TempFolder folder;
        RunRec rec = TestSettings();
        if (c.settings)
            c.settings(rec);
        CopySampleWith(folder, rec);
        if (!c.learning.empty()) {
            folder.Write("RateAll.lrn", c.learning);
            ASSERT_EQ(chmod(folder.File("RateAll.lrn").c_str(), c.learningMode), 0);
        }
        if (c.prepare)
            c.prepare(folder);
        const std::string ratings = folder.Read("RateAll.txt");
        const std::string games = folder.Read("Trial.txt");

        const Outcome run = RunHere(folder.path, c.answers, c.failSecondRead);

        EXPECT_EQ(run.exitCode, c.exitCode) << run.transcript;
        for (const std::string& text : c.shows)
            EXPECT_TRUE(Contains(run.transcript, text)) << text << " in:\n" << run.transcript;
        for (const std::string& text : c.showsNot)
            EXPECT_FALSE(Contains(run.transcript, text)) << text << " in:\n" << run.transcript;
        EXPECT_TRUE(folder.Read("RateAll.txt") == ratings) << "the rating file changed";
        EXPECT_TRUE(folder.Read("Trial.txt") == games) << "the games file changed";
        if (!c.learning.empty()) {
            if ((c.learningMode & S_IRUSR) == 0)
                chmod(folder.File("RateAll.lrn").c_str(), 0644); // to look at it
            const std::string after = folder.Read("RateAll.lrn");
            if (c.learningUnchanged) {
                EXPECT_TRUE(after == c.learning) << "the learning file changed";
            }
            const std::set<std::string> kept = VariantsIn(after);
            for (const std::string& variant : VariantsIn(c.learning))
                EXPECT_EQ(kept.count(variant), 1u) << "lost " << variant;
        }
        EXPECT_EQ(HiddenFilesIn(folder), "");
        if (c.check)
            c.check(folder);
    }
}

// Two folders, one learning file: run A waits at a choice menu while run B
// starts on the same file. B says so and ends, touching nothing; once A has
// ended, B runs and finds A's decisions, and every entry is there.
TEST(LearningFileSafety, ASecondRunOnASharedLearningFileIsRefusedWhileTheFirstWaits) {
    TempFolder root;
    for (const char* name : {"A", "B", "common"})
        std::filesystem::create_directory(root.File(name));
    const std::string oldLearning = OldLearningFile(2500);
    root.Write("common/RateAll.lrn", oldLearning);
    RunRec rec = TestSettings();
    rec.LearningFile = "../common/RateAll.lrn";
    for (const char* name : {"A", "B"}) {
        for (const char* file : {"RateAll.txt", "Trial.txt"})
            std::filesystem::copy_file(std::string(CADMELON_SAMPLE) + "/" + file,
                                       root.File(std::string(name) + "/" + file));
        root.Write(std::string(name) + "/Cadmelon.INI", SettingsFileFor(rec));
    }
    const std::string settingsB = root.Read("B/Cadmelon.INI");

    TerminalRun first;
    ASSERT_TRUE(StartInTerminal(first, root.File("A")));
    ASSERT_TRUE(WaitFor(first, MenuPrompt));
    TypeLine(first, "");
    ASSERT_TRUE(WaitFor(first, " Enter G to Go (or GN), else press Enter > "));
    TypeLine(first, "g");
    ASSERT_TRUE(WaitFor(first, "Castelano, Rosa 8"));
    ASSERT_TRUE(WaitFor(first, " > "));

    const Outcome refused = RunHere(root.File("B"), SampleAnswers, false);
    EXPECT_EQ(refused.exitCode, RefusedExit);
    EXPECT_TRUE(
        Contains(refused.transcript,
                 MenuPrompt + "\n Another run is using ../common/RateAll.lrn - terminating\n"))
        << refused.transcript;
    EXPECT_FALSE(Contains(refused.transcript, " Reading ratings..."));
    EXPECT_EQ(root.Read("B/Cadmelon.INI"), settingsB) << "the refused run saved its settings";
    EXPECT_FALSE(root.Exists("B/TrialOut.txt"));

    // A refresh takes the same lock: refused as well, with no backup made.
    RunRec refresh = rec;
    refresh.Process = 2;
    root.Write("B/Cadmelon.INI", SettingsFileFor(refresh));
    const Outcome refusedRefresh = RunHere(root.File("B"), "\n\n", false);
    EXPECT_EQ(refusedRefresh.exitCode, RefusedExit);
    EXPECT_TRUE(Contains(refusedRefresh.transcript,
                         "\n Another run is using ../common/RateAll.lrn - terminating\n"));
    EXPECT_FALSE(root.Exists("common/RateAll.bak"));
    EXPECT_EQ(root.Read("common/RateAll.lrn"), oldLearning);
    root.Write("B/Cadmelon.INI", settingsB);

    // A answers, ends and writes its decisions.
    TypeLine(first, "1");
    ASSERT_TRUE(WaitFor(first, "Nobody, Known"));
    ASSERT_TRUE(WaitFor(first, " > "));
    TypeLine(first, "0");
    ASSERT_TRUE(WaitFor(first, " Done. Press enter... "));
    TypeLine(first, "");
    EXPECT_EQ(WaitForExit(first), 0);
    const std::string afterA = root.Read("common/RateAll.lrn");
    EXPECT_TRUE(Contains(afterA, "[" + KeyOf("Castelano, Rosa") + "] [Castellano, Rosa 2601]"));

    // Now B runs; A's decisions settle its players, so it asks nothing.
    const Outcome second = RunHere(root.File("B"), "\ng\n\n", false);
    EXPECT_EQ(second.exitCode, 0) << second.transcript;
    EXPECT_FALSE(Contains(second.transcript, CastelanoMenu));
    const std::set<std::string> kept = VariantsIn(root.Read("common/RateAll.lrn"));
    for (const std::string& variant : VariantsIn(afterA))
        EXPECT_EQ(kept.count(variant), 1u) << "lost " << variant;
    for (const std::string& variant : VariantsIn(oldLearning))
        EXPECT_EQ(kept.count(variant), 1u) << "lost " << variant;
    EXPECT_FALSE(root.Exists("common/RateAll.lrn-journal"));
    const std::string sample = std::string(CADMELON_SAMPLE) + "/";
    for (const char* folder : {"A/", "B/"})
        for (const char* file : {"RateAll.txt", "Trial.txt"}) {
            int error = 0;
            std::string bytes;
            ASSERT_EQ(ReadFileBytes(sample + file, bytes, error), FileReadResult::Read);
            EXPECT_TRUE(root.Read(std::string(folder) + file) == bytes) << folder << file;
        }
}

// A name typed at the menu (choice 9) with a byte that would end a line, or
// the text, of the learning file: the byte is left out, the file reads back
// whole, and the next run keeps every entry.
TEST(LearningFileSafety, ANameTypedWithAnEndOfTextByteKeepsEveryEntry) {
    const struct {
        const char* what;
        std::string typed;
    } cases[] = {
        {"a Ctrl-Z", "Rosa\x1a*Castellano 2605"},
        {"a CR", "Rosa\r*Castellano 2605"},
        {"a Ctrl-Z and a CR at the start", "\x1a\rRosa*Castellano 2605"},
    };
    const std::string old = OldLearningFile(53);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        CopySampleWith(folder, TestSettings());
        folder.Write("RateAll.lrn", old);
        const std::string ratings = folder.Read("RateAll.txt");
        const std::string games = folder.Read("Trial.txt");

        // 9 at the menu for "Castelano, Rosa", the typed line, Enter to
        // accept it; 0 rejects "Nobody, Known".
        const Outcome first = RunHere(folder.path, "\ng\n9\n" + c.typed + "\n\n0\n\n", false);
        EXPECT_EQ(first.exitCode, 0) << first.transcript;
        EXPECT_TRUE(Contains(first.transcript, " > Rosa Castellano 2605 (press Enter if ok)\n"))
            << first.transcript;
        const std::string written = folder.Read("RateAll.lrn");
        EXPECT_EQ(written.find_first_of(std::string("\x1a\0", 2)), std::string::npos);
        EXPECT_TRUE(
            Contains(written, "[" + KeyOf("Castelano, Rosa") + "] [Rosa Castellano 2605]\r\n"))
            << written;
        // Every older entry, and this run's decisions on top of them.
        const std::set<std::string> expected = VariantsIn(written);
        for (const std::string& variant : VariantsIn(old))
            EXPECT_EQ(expected.count(variant), 1u) << "lost " << variant;
        EXPECT_EQ(expected.count(KeyOf("Nobody, Known")), 1u);
        EXPECT_EQ(expected.size(), VariantsIn(old).size() + 3);

        // The next run finds the decisions and keeps every entry.
        const Outcome second = RunHere(folder.path, "\ng\n\n", false);
        EXPECT_EQ(second.exitCode, 0) << second.transcript;
        EXPECT_FALSE(Contains(second.transcript, CastelanoMenu));
        EXPECT_EQ(VariantsIn(folder.Read("RateAll.lrn")), expected);
        EXPECT_TRUE(folder.Read("RateAll.txt") == ratings);
        EXPECT_TRUE(folder.Read("Trial.txt") == games);
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

// A learning file of a few entries whose end was filled with zero bytes up to
// 1 GB (sparse, taking no room on disk): refused by its size at once, in a
// run of games and in a refresh, and left as it is, with no backup.
TEST(LearningFileSafety, AFileFarBeyondItsCapacityIsRefusedUnreadAndLeftAlone) {
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "refresh" : "games");
        TempFolder folder;
        RunRec rec = TestSettings();
        if (refresh)
            Refresh(rec);
        CopySampleWith(folder, rec);
        const std::string entries = OldLearningFile(4);
        folder.Write("RateAll.lrn", entries);
        constexpr off_t Size = off_t{1} << 30;
        ASSERT_EQ(truncate(folder.File("RateAll.lrn").c_str(), Size), 0);

        const Outcome run = RunHere(folder.path, "\n", false);
        EXPECT_EQ(run.exitCode, InputUnreadableExit) << run.transcript;
        EXPECT_TRUE(Contains(run.transcript,
                             "\n\a could not read RateAll.lrn - damaged: more than the 128500000 "
                             "bytes that its 500000 entries can take\n"))
            << run.transcript;
        EXPECT_FALSE(Contains(run.transcript, " Reading games..."));
        EXPECT_FALSE(Contains(run.transcript, "backup"));
        EXPECT_FALSE(folder.Exists("RateAll.bak"));
        EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
        EXPECT_EQ(std::filesystem::file_size(folder.File("RateAll.lrn")),
                  static_cast<uintmax_t>(Size));
        std::ifstream file(folder.File("RateAll.lrn"), std::ios::binary);
        std::string start(entries.size(), ' ');
        file.read(start.data(), static_cast<std::streamsize>(start.size()));
        EXPECT_TRUE(start == entries);
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

namespace {

// A learning file elsewhere that says something else of the sample's
// misspelt player: what a run would take in through a planted link.
const std::string OtherDecision = "3 8 [Castelano Rosa] [Quintero, Lucia 2050]\r\n";

struct PlantedCase {
    const char* what = "";
    std::function<void(const TempFolder&)> plant = {}; // what stands at the journal's name
    std::string reason = {};                           // as the run tells it
    bool learnOff = false;
    mode_t plantedMode = 0; // for the run only, when not 0
    bool needsUser = false; // a case the superuser's rights would not meet
};

} // namespace

// Only the program's own journal is taken at the journal's name: anything
// else there stops the run right after the settings menu, with its name,
// what it is and the remedy; nothing is read through it, written or made,
// and no file in the folder changes.
TEST(LearningFileSafety, NothingButItsOwnJournalIsUsedInTheJournalsPlace) {
    const std::string journal = "RateAll.lrn-journal";
    const PlantedCase cases[] = {
        {.what = "a folder",
         .plant = [&](const TempFolder& f) { std::filesystem::create_directory(f.File(journal)); },
         .reason = "it is a folder"},
        {.what = "a FIFO",
         .plant = [&](const TempFolder& f) { ASSERT_EQ(mkfifo(f.File(journal).c_str(), 0644), 0); },
         .reason = "it is no ordinary file"},
        {.what = "a file the user may not read",
         .plant = [&](const TempFolder& f) { f.Write(journal, OtherDecision); },
         .reason = "Permission denied",
         .plantedMode = 0200,
         .needsUser = true},
        {.what = "a link to another learning file",
         .plant =
             [&](const TempFolder& f) {
                 ASSERT_EQ(symlink("other/RateAll.lrn", f.File(journal).c_str()), 0);
             },
         .reason = "it is a symbolic link"},
        {.what = "a link to another learning file, in a run that only reads",
         .plant =
             [&](const TempFolder& f) {
                 ASSERT_EQ(symlink("other/RateAll.lrn", f.File(journal).c_str()), 0);
             },
         .reason = "it is a symbolic link",
         .learnOff = true},
        {.what = "a link to nothing",
         .plant =
             [&](const TempFolder& f) {
                 ASSERT_EQ(symlink("other/Made.lrn", f.File(journal).c_str()), 0);
             },
         .reason = "it is a symbolic link"},
        {.what = "another name of another learning file",
         .plant =
             [&](const TempFolder& f) {
                 ASSERT_EQ(link(f.File("other/RateAll.lrn").c_str(), f.File(journal).c_str()), 0);
             },
         .reason = "it is a file with more than one name"},
    };
    for (const PlantedCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsUser && geteuid() == 0)
            continue; // the superuser opens a file of any mode
        TempFolder folder;
        RunRec rec = TestSettings();
        rec.Learn = c.learnOff ? 0 : 1;
        CopySampleWith(folder, rec);
        folder.Write("RateAll.lrn", OldLearningFile(5));
        std::filesystem::create_directory(folder.File("other"));
        folder.Write("other/RateAll.lrn", OtherDecision);
        c.plant(folder);
        const std::map<std::string, std::string> before = FolderSnapshot(folder);
        if (c.plantedMode != 0) {
            ASSERT_EQ(chmod(folder.File(journal).c_str(), c.plantedMode), 0);
        }

        const RunOutcome run = RunCadmelon(folder, SampleAnswers);

        if (c.plantedMode != 0)
            chmod(folder.File(journal).c_str(), 0644); // to look at it
        EXPECT_EQ(run.exitCode, RefusedExit) << run.transcript;
        EXPECT_TRUE(Contains(run.transcript, MenuPrompt + "\n Cannot use " + journal +
                                                 " as the journal of RateAll.lrn - " + c.reason +
                                                 " - move it away - terminating\n"))
            << run.transcript;
        EXPECT_FALSE(Contains(run.transcript, " Reading ratings..."));
        EXPECT_FALSE(Contains(run.transcript, "Quintero")) << "read through the journal's name";
        EXPECT_TRUE(FolderSnapshot(folder) == before) << "a file changed";
        EXPECT_FALSE(folder.Exists("other/Made.lrn"));
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

// Another name of the learning file (a hard link in another folder) leads to
// the same lock: a second run through it is refused while the first waits at
// a menu, as a second run through the same name is.
TEST(LearningFileSafety, ASecondRunThroughAHardLinkToTheLearningFileIsRefused) {
    TempFolder first;
    TempFolder second;
    const std::string oldLearning = OldLearningFile(20);
    for (const TempFolder* folder : {&first, &second}) {
        CopySampleWith(*folder, TestSettings());
    }
    first.Write("RateAll.lrn", oldLearning);
    ASSERT_EQ(link(first.File("RateAll.lrn").c_str(), second.File("RateAll.lrn").c_str()), 0);
    const std::map<std::string, std::string> secondBefore = FolderSnapshot(second);

    TerminalRun run;
    ASSERT_TRUE(StartInTerminal(run, first.path));
    ASSERT_TRUE(WaitFor(run, MenuPrompt));
    TypeLine(run, "");
    ASSERT_TRUE(WaitFor(run, " Enter G to Go (or GN), else press Enter > "));
    TypeLine(run, "g");
    ASSERT_TRUE(WaitFor(run, "Castelano, Rosa 8"));
    ASSERT_TRUE(WaitFor(run, " > "));

    const RunOutcome refused = RunCadmelon(second, SampleAnswers);
    EXPECT_EQ(refused.exitCode, RefusedExit);
    EXPECT_TRUE(Contains(refused.transcript,
                         MenuPrompt + "\n Another run is using RateAll.lrn - terminating\n"))
        << refused.transcript;
    EXPECT_FALSE(Contains(refused.transcript, " Reading ratings..."));
    EXPECT_TRUE(FolderSnapshot(second) == secondBefore) << "the refused run changed a file";

    TypeLine(run, "1");
    ASSERT_TRUE(WaitFor(run, "Nobody, Known"));
    ASSERT_TRUE(WaitFor(run, " > "));
    TypeLine(run, "0");
    ASSERT_TRUE(WaitFor(run, " Done. Press enter... "));
    TypeLine(run, "");
    EXPECT_EQ(WaitForExit(run), 0);
    const std::set<std::string> kept = VariantsIn(first.Read("RateAll.lrn"));
    EXPECT_EQ(kept.count(KeyOf("Castelano, Rosa")), 1u);
    for (const std::string& variant : VariantsIn(oldLearning))
        EXPECT_EQ(kept.count(variant), 1u) << "lost " << variant;
}

// A learning file the user may not write (mode 444): the run says so at its
// end, and that the answers stay in the journal; the next run, once the file
// may be written, asks nothing and takes them in.
TEST(LearningFileSafety, AnswersStayInTheJournalWhenTheLearningFileCannotBeWritten) {
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes a file of any mode";
    TempFolder folder;
    CopySampleWith(folder, TestSettings());
    const std::string oldLearning = OldLearningFile(5);
    folder.Write("RateAll.lrn", oldLearning);
    ASSERT_EQ(chmod(folder.File("RateAll.lrn").c_str(), 0444), 0);
    const std::string ratings = folder.Read("RateAll.txt");
    const std::string games = folder.Read("Trial.txt");

    const RunOutcome run = RunCadmelon(folder, SampleAnswers);

    EXPECT_EQ(run.exitCode, LearnNotWrittenExit) << run.transcript;
    EXPECT_TRUE(Contains(run.transcript,
                         "\n updating Learning file...\n"
                         "\a could not write RateAll.lrn - Permission denied\n"
                         " The answers given at menus stay in RateAll.lrn-journal for the next "
                         "run\n"))
        << run.transcript;
    EXPECT_EQ(folder.Read("RateAll.lrn"), oldLearning);
    EXPECT_EQ(folder.Read("RateAll.lrn-journal"), "0 8 [" + KeyOf("Castelano, Rosa") +
                                                      "] [Castellano, Rosa 2601]\r\n0 2 [" +
                                                      KeyOf("Nobody, Known") + "] []\r\n");
    EXPECT_TRUE(folder.Read("RateAll.txt") == ratings);
    EXPECT_TRUE(folder.Read("Trial.txt") == games);

    ASSERT_EQ(chmod(folder.File("RateAll.lrn").c_str(), 0644), 0);
    const RunOutcome next = RunCadmelon(folder, "\ng\n\n");
    EXPECT_EQ(next.exitCode, 0) << next.transcript;
    EXPECT_FALSE(Contains(next.transcript, CastelanoMenu));
    EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
    const std::set<std::string> kept = VariantsIn(folder.Read("RateAll.lrn"));
    EXPECT_EQ(kept.count(KeyOf("Castelano, Rosa")), 1u);
    EXPECT_EQ(kept.count(KeyOf("Nobody, Known")), 1u);
    for (const std::string& variant : VariantsIn(oldLearning))
        EXPECT_EQ(kept.count(variant), 1u) << "lost " << variant;
}

// A learning file whose folder takes no new file can neither have a journal
// nor be replaced: the user hears it before the games, so before any answer,
// and at the end that this run's answers are lost. The file stays locked
// for the run all the same.
TEST(LearningFileSafety, InAReadOnlyFolderTheUserHearsBeforeTheMenusThatAnswersCannotBeKept) {
    if (geteuid() == 0)
        GTEST_SKIP() << "a read-only folder does not stop the superuser";
    TempFolder folder;
    RunRec rec = TestSettings();
    rec.LearningFile = "lrn/RateAll.lrn";
    CopySampleWith(folder, rec);
    std::filesystem::create_directory(folder.File("lrn"));
    const std::string oldLearning = OldLearningFile(5);
    folder.Write("lrn/RateAll.lrn", oldLearning);
    ASSERT_EQ(chmod(folder.File("lrn").c_str(), 0555), 0);

    const RunOutcome run = RunCadmelon(folder, SampleAnswers);
    chmod(folder.File("lrn").c_str(), 0755);

    EXPECT_EQ(run.exitCode, LearnNotWrittenExit) << run.transcript;
    const std::string warning = " rated players read\n"
                                "\n\a Cannot make lrn/RateAll.lrn-journal - Permission denied\n"
                                " The answers given at menus cannot be kept: the folder of "
                                "lrn/RateAll.lrn takes no new file\n";
    EXPECT_TRUE(Contains(run.transcript, warning)) << run.transcript;
    EXPECT_LT(run.transcript.find(warning), run.transcript.find(CastelanoMenu));
    EXPECT_TRUE(Contains(run.transcript, "\a could not write lrn/RateAll.lrn - Permission denied\n"
                                         " The answers given at menus in this run are lost\n"))
        << run.transcript;
    EXPECT_EQ(folder.Read("lrn/RateAll.lrn"), oldLearning);
    EXPECT_FALSE(folder.Exists("lrn/RateAll.lrn-journal"));
}
