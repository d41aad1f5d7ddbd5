// Runs that are interrupted or overlap: a second start in a folder that a
// run is using or that cannot be locked, Ctrl-C, Ctrl-backslash, hang-up and
// kill at the menu, leftovers of a run that was killed outright, and loops of
// signals sent at random moments of a large run (and of its append in place),
// after each of which every file must be as it was or complete.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "LearningLists.h"
#include "RunFolders.h"
#include "RunProgram.h"
#include "SettingsFiles.h"
#include "Terminal.h"
#include "TextLines.h"
#include "filesafety/AppendJournal.h"
#include "filesafety/TempFiles.h"

namespace {

const std::string MenuPrompt = "Change item number? > ";
const std::string GoPrompt = " Enter G to Go (or GN), else press Enter > ";
const std::string RefusedTranscript = "\n Another run is using this folder - terminating\n";
constexpr int RefusedExit = 1;
constexpr int SignalExitBase = 128;

long long NowMicros() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

void SleepMicros(long long micros) {
    if (micros <= 0)
        return;
    timespec span{static_cast<time_t>(micros / 1000000),
                  static_cast<long>(micros % 1000000) * 1000};
    while (nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
}

// The names in folder of the form that isForm knows, each followed by a blank.
std::string NamesIn(const std::string& folder, bool (*isForm)(std::string_view)) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (isForm(name))
            names += name + " ";
    }
    return names;
}

// The names in folder that have the form of the program's temporary files.
std::string TempFilesIn(const std::string& folder) {
    return NamesIn(folder, IsTempFileName);
}

// The names in folder that have the form of the journals of appends.
std::string JournalsIn(const std::string& folder) {
    return NamesIn(folder, IsAppendJournalName);
}

// The program started on pipes, with its answers written at once.
struct Child {
    pid_t pid = -1;
    int in = -1;  // the program's standard input, while it is kept open
    int out = -1; // the program's standard output
    std::string transcript;
};

// Starts the program in folder and writes input; its standard input is then
// closed, or kept open with keepInput.
bool StartChild(Child& child, const TempFolder& folder, const std::string& input,
                bool keepInput = false, bool ignoreHangUp = false) {
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        return false;
    RunLimits limits;
    limits.ignoreHangUp = ignoreHangUp;
    child.pid = StartCadmelon(folder, toChild[0], fromChild[1], limits);
    if (child.pid < 0)
        return false;
    close(toChild[0]);
    close(fromChild[1]);
    signal(SIGPIPE, SIG_IGN);
    // The answers are a few bytes: they fit the pipe.
    if (write(toChild[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        ADD_FAILURE() << "the answers were not all written";
    if (keepInput)
        child.in = toChild[1];
    else
        close(toChild[1]);
    child.out = fromChild[0];
    fcntl(child.out, F_SETFL, O_NONBLOCK);
    return true;
}

// Reads what the program wrote; false at the end of its output.
bool ReadChild(Child& child) {
    char chunk[65536];
    for (;;) {
        ssize_t got = read(child.out, chunk, sizeof chunk);
        if (got > 0) {
            child.transcript.append(chunk, static_cast<size_t>(got));
            continue;
        }
        return got < 0 && (errno == EAGAIN || errno == EINTR);
    }
}

// Reads until the program's output ends, then its wait status.
int FinishChild(Child& child) {
    if (child.in >= 0)
        close(child.in);
    child.in = -1;
    long long deadline = NowMicros() + 30 * 1000000LL;
    for (;;) {
        pollfd fd{child.out, POLLIN, 0};
        poll(&fd, 1, 100);
        if (!ReadChild(child))
            break;
        if (NowMicros() > deadline) {
            kill(child.pid, SIGKILL);
            deadline = LLONG_MAX;
        }
    }
    close(child.out);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return status;
}

// Reads until text has been written (or the output ends).
bool WaitForText(Child& child, const std::string& text) {
    long long deadline = NowMicros() + 20 * 1000000LL;
    while (child.transcript.find(text) == std::string::npos) {
        pollfd fd{child.out, POLLIN, 0};
        poll(&fd, 1, 100);
        if (!ReadChild(child) || NowMicros() > deadline)
            return child.transcript.find(text) != std::string::npos;
    }
    return true;
}

// A quiet start that quits at the menu.
RunOutcome StartAndQuit(const TempFolder& folder) {
    return RunCadmelon(folder, "q\n");
}

// The sample folder with settings of its own.
void CopySampleWithSettings(const TempFolder& folder) {
    RunRec rec;
    SetDefaults(rec);
    CopySampleWith(folder, rec);
}

} // namespace

TEST(TwoRunsInOneFolder, TheSecondIsRefusedAndChangesNothing) {
    TempFolder folder;
    CopySampleWithSettings(folder);
    TerminalRun first;
    ASSERT_TRUE(StartInTerminal(first, folder.path));
    ASSERT_TRUE(WaitFor(first, MenuPrompt));
    // A leftover that the first run did not see: the refused start must not
    // touch it either.
    folder.Write(".TrialOut.txt.cadmelon-a1B2c3", "half a game");
    const auto before = FolderSnapshot(folder);

    for (const char* answers : {"\ng\n1\n0\n\n", ""}) {
        SCOPED_TRACE(answers);
        RunOutcome second = RunCadmelon(folder, answers);
        EXPECT_EQ(second.exitCode, RefusedExit);
        EXPECT_EQ(second.transcript, RefusedTranscript);
        EXPECT_TRUE(FolderSnapshot(folder) == before) << "the refused start changed the folder";
    }

    TypeLine(first, "q");
    EXPECT_EQ(WaitForExit(first), 0);
    // The lock leaves nothing behind.
    EXPECT_TRUE(FolderSnapshot(folder) == before) << "the first run left a file";
    // The folder is free again once the first run has ended.
    RunOutcome third = StartAndQuit(folder);
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_NE(third.transcript.find(MenuPrompt), std::string::npos);
    EXPECT_EQ(TempFilesIn(folder.path), "");
}

// A folder that may be written and entered but not read (mode 733 for the
// other users; 333 here, for its owner) cannot be opened for the lock: the
// start says so and ends, rather than run unguarded beside a second copy.
// (The superuser opens any folder.)
TEST(TwoRunsInOneFolder, AFolderThatCanBeWrittenButNotReadIsNeverRunUnlocked) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop the superuser from reading a folder";
    TempFolder folder;
    CopySampleWithSettings(folder);
    const auto before = FolderSnapshot(folder);
    ASSERT_EQ(chmod(folder.path.c_str(), 0333), 0);
    RunOutcome run = RunCadmelon(folder, "\ng\n1\n0\n\n");
    ASSERT_EQ(chmod(folder.path.c_str(), 0700), 0);
    EXPECT_EQ(run.exitCode, RefusedExit);
    EXPECT_EQ(run.transcript,
              "\n This folder cannot be locked against a second run - Permission denied - "
              "terminating\n");
    EXPECT_TRUE(FolderSnapshot(folder) == before) << "the refused start changed the folder";
}

TEST(TwoRunsInOneFolder, RunsInOtherFoldersAreNotHeldUp) {
    TempFolder one, other;
    CopySampleWithSettings(one);
    CopySampleWithSettings(other);
    TerminalRun first;
    ASSERT_TRUE(StartInTerminal(first, one.path));
    ASSERT_TRUE(WaitFor(first, MenuPrompt));
    RunOutcome second = StartAndQuit(other);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_NE(second.transcript.find(MenuPrompt), std::string::npos);
    TypeLine(first, "q");
    EXPECT_EQ(WaitForExit(first), 0);
}

TEST(EndingSignal, AtTheMenuEndsWith128PlusTheSignalAndChangesNothing) {
    struct Case {
        int sig;
        bool ignoredFromTheStart;
        int exitCode;
    };
    const Case cases[] = {
        {SIGINT, false, SignalExitBase + SIGINT},
        {SIGTERM, false, SignalExitBase + SIGTERM},
        {SIGHUP, false, SignalExitBase + SIGHUP},
        {SIGQUIT, false, SignalExitBase + SIGQUIT},
        // Started under nohup: a hang-up stays ignored and the run goes on
        // to the quit typed after it.
        {SIGHUP, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        SCOPED_TRACE(c.ignoredFromTheStart);
        TempFolder folder;
        CopySampleWithSettings(folder);
        const auto before = FolderSnapshot(folder);
        Child child;
        ASSERT_TRUE(StartChild(child, folder, "", true, c.ignoredFromTheStart));
        ASSERT_TRUE(WaitForText(child, MenuPrompt));
        ASSERT_EQ(kill(child.pid, c.sig), 0);
        // The signal is on its way before the answer arrives; a program that
        // it ended takes no answer.
        const bool answered = write(child.in, "q\n", 2) == 2;
        if (c.ignoredFromTheStart) {
            EXPECT_TRUE(answered);
        }
        const int status = FinishChild(child);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        EXPECT_TRUE(FolderSnapshot(folder) == before) << "the interrupted run changed the folder";
    }
}

// A run that is killed or interrupted at the go prompt, after the new log
// was begun, leaves the log of the run before byte for byte: the new one
// takes its place only when its run ends. A kill leaves the new one under a
// temporary name, which the next start removes.
TEST(EndingSignal, AtTheGoPromptLeavesThePreviousLogAsItWas) {
    std::string previous;
    for (int line = 0; previous.size() < 129 * 1024; ++line)
        previous += " a game line of the run before, number " + std::to_string(line) + "\r\n";
    for (const int sig : {SIGKILL, SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        TempFolder folder;
        CopySampleWithSettings(folder);
        folder.Write("CDLog.txt", previous);
        Child child;
        ASSERT_TRUE(StartChild(child, folder, "\n", true));
        ASSERT_TRUE(WaitForText(child, GoPrompt));
        ASSERT_EQ(kill(child.pid, sig), 0);
        const int status = FinishChild(child);
        if (sig == SIGKILL) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), SignalExitBase + sig);
            EXPECT_EQ(TempFilesIn(folder.path), "");
        }
        EXPECT_TRUE(folder.Read("CDLog.txt") == previous) << "the previous log was changed";
        RunOutcome next = StartAndQuit(folder);
        EXPECT_EQ(next.exitCode, 0);
        EXPECT_EQ(TempFilesIn(folder.path), "");
        EXPECT_TRUE(folder.Read("CDLog.txt") == previous) << "the next start changed the log";
    }
}

// A run that ends through its own doors after the log was begun (a quit at
// the go prompt, the end of its answers there) leaves the new log as far as
// it was written: its header.
TEST(EndingSignal, AQuitAtTheGoPromptLeavesTheNewLogsHeader) {
    for (const char* answers : {"\nq\n", "\n"}) {
        SCOPED_TRACE(answers);
        TempFolder folder;
        CopySampleWithSettings(folder);
        folder.Write("CDLog.txt", "the log of the run before\r\n");
        RunOutcome run = RunCadmelon(folder, answers);
        EXPECT_EQ(run.exitCode, 0) << run.transcript;
        EXPECT_EQ(folder.Read("CDLog.txt"),
                  "\r\n Note: existing ratings have not been replaced. Display\r\n"
                  "       is for comparision purposes only.\r\n\r\n Options: 1,2,9,L\r\n");
        EXPECT_EQ(TempFilesIn(folder.path), "");
    }
}

TEST(LeftoverTempFiles, AreRemovedAtTheNextStartUnlessARunHoldsThem) {
    TempFolder folder;
    CopySampleWithSettings(folder);
    std::filesystem::create_directory(folder.File("out"));
    std::filesystem::create_directory(folder.File("lrn"));
    RunRec rec;
    SetDefaults(rec);
    rec.NormalizedOutFile = "out/TrialOut.txt";
    rec.LearningFile = "lrn/RateAll.lrn";
    folder.Write("Cadmelon.INI", SettingsFileFor(rec));

    const char* const leftovers[] = {".Cadmelon.INI.cadmelon-Xy12Zw",
                                     "out/.TrialOut.txt.cadmelon-000000",
                                     "lrn/.RateAll.lrn.cadmelon-abcdef"};
    for (const char* name : leftovers)
        folder.Write(name, "cut sho");
    // Names of other forms, and a link and a folder of the form, stay.
    const char* const others[] = {".hidden", "TrialOut.txt.cadmelon-abcdef",
                                  ".TrialOut.txt.cadmelon-ab", "out/.TrialOut.txt.cadmelon-x",
                                  "out/notes.txt"};
    for (const char* name : others)
        folder.Write(name, "keep");
    ASSERT_EQ(symlink("../RateAll.txt", folder.File("out/.RateAll.txt.cadmelon-linked").c_str()),
              0);
    std::filesystem::create_directory(folder.File("lrn/.RateAll.lrn.cadmelon-folder"));
    // A temporary file that a run of another folder is writing now.
    folder.Write("out/.TrialOut.txt.cadmelon-Busy01", "being written");
    int busy = open(folder.File("out/.TrialOut.txt.cadmelon-Busy01").c_str(), O_RDONLY);
    ASSERT_GE(busy, 0);
    ASSERT_EQ(flock(busy, LOCK_EX), 0);

    auto expected = FolderSnapshot(folder);
    for (const char* name : leftovers)
        expected.erase(name);
    RunOutcome run = StartAndQuit(folder);
    close(busy);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.transcript.find(MenuPrompt), std::string::npos);
    EXPECT_TRUE(FolderSnapshot(folder) == expected) << "not only the leftovers were removed";
}

// The loop of interruptions. A large run of the second kind (rated and
// unranked outputs, both existing: the first overwritten, the second
// appended to in place), with a learning file, a log and settings of earlier
// runs, is interrupted by SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGKILL at a
// random moment: after a random time, or just after the program touched one
// of its files. Every file must then be the old one or the complete new one
// (the log, created anew by every run, may stop short; an output that a
// SIGKILL left half appended, once the next start has rolled it back), no
// temporary file or journal may be left by a signal that can be caught, and
// the next start removes what SIGKILL left behind.
namespace {

constexpr int LoopRounds = 25;
constexpr uint32_t LoopSeed = 20240614;
constexpr int RatingLines = 10000;
constexpr int LoopGames = 2500;

const char* const Syllables[] = {"ka",  "ro",  "mi",  "len", "dor", "sa",  "vi", "tor",
                                 "an",  "bel", "chi", "des", "fa",  "gor", "hu", "is",
                                 "jo",  "kel", "lu",  "mar", "nes", "os",  "pe", "qui",
                                 "ras", "sto", "tu",  "ur",  "vas", "wen"};
const char* const GivenNames[] = {"Anna",  "Boris", "Carla", "David", "Elena", "Felix",
                                  "Greta", "Hugo",  "Irina", "Jonas", "Karin", "Leon",
                                  "Maria", "Nikos", "Olga",  "Pavel", "Rosa",  "Sven"};

std::string Surname(std::mt19937& rng) {
    std::string name;
    const int parts = 2 + static_cast<int>(rng() % 2);
    for (int i = 0; i < parts; ++i)
        name += Syllables[rng() % std::size(Syllables)];
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

// Rating lines "Surname, Given rating" of count players with distinct
// surnames, their names kept in players.
void AddRatedPlayers(std::mt19937& rng, int count,
                     std::vector<std::pair<std::string, std::string>>& players,
                     std::string& ratings) {
    std::set<std::string> used;
    while (static_cast<int>(players.size()) < count) {
        std::string surname = Surname(rng);
        if (!used.insert(surname).second)
            continue;
        std::string given = GivenNames[rng() % std::size(GivenNames)];
        players.emplace_back(surname, given);
        ratings += surname + ", " + given + " " + std::to_string(1400 + rng() % 1400) + "\r\n";
    }
}

struct LoopInputs {
    std::string ratings, games;
};

// Rating lines "Surname, Given rating" with distinct surnames, and games whose
// players are written as listed, given name first, misspelt, or unknown.
LoopInputs MakeLoopInputs() {
    std::mt19937 rng(LoopSeed);
    std::vector<std::pair<std::string, std::string>> players;
    LoopInputs in;
    AddRatedPlayers(rng, RatingLines, players, in.ratings);
    auto written = [&](const std::pair<std::string, std::string>& p) {
        switch (rng() % 5) {
        case 0:
            return p.first + ", " + p.second;
        case 1:
            return p.second + " " + p.first;
        case 2: {
            std::string misspelt = p.first;
            std::swap(misspelt[1], misspelt[2]);
            return misspelt + ", " + p.second;
        }
        case 3:
            return p.first + ", " + p.second.substr(0, 1) + ".";
        default:
            return Surname(rng) + "x, " + p.second;
        }
    };
    for (int g = 0; g < LoopGames; ++g) {
        std::string white = written(players[rng() % players.size()]);
        std::string black = written(players[rng() % players.size()]);
        in.games += "[Event \"Open " + std::to_string(g % 40) + "\"]\r\n[Site \"Town " +
                    std::to_string(g % 70) + "\"]\r\n[Date \"" + std::to_string(1980 + g % 40) +
                    ".05.17\"]\r\n[Round \"" + std::to_string(g % 9 + 1) + "\"]\r\n[White \"" +
                    white + "\"]\r\n[Black \"" + black + "\"]\r\n[Result \"1/2-1/2\"]\r\n\r\n";
        for (int line = 0; line < 6; ++line)
            in.games += std::to_string(line * 6 + 1) +
                        ". e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Na5\r\n";
        in.games += "1/2-1/2\r\n\r\n";
    }
    return in;
}

// The folder before each run.
struct LoopFolder {
    LoopInputs inputs;
    std::string settings, learning, rated, unranked, log;
};

LoopFolder MakeLoopFolder() {
    LoopFolder f;
    f.inputs = MakeLoopInputs();
    RunRec rec;
    SetDefaults(rec);
    rec.Process = 1; // rated and unranked outputs
    rec.Selection = 1;
    // Names of certainty 9 and up are taken (and those of 9 learned), all
    // others rejected: no question is asked.
    rec.ConsiderLevel = 9;
    rec.AutoSelect = 9;
    rec.Learn = 1;
    rec.Log = 1;
    rec.RunCount = 20;
    f.settings = SettingsFileFor(rec);
    f.learning = OldLearningFile(40);
    f.rated = "\r\n[White \"Old, Rated\"]\r\n[Black \"Old, Game\"]\r\n\r\n1. d4 1-0\r\n";
    f.unranked = "\r\n[White \"Old, Unranked\"]\r\n[Black \"Old, Game\"]\r\n\r\n1. c4 0-1\r\n";
    f.log = "\r\n an old log\r\n";
    return f;
}

void WriteLoopFolder(const LoopFolder& f, const TempFolder& folder) {
    WriteRunFiles(folder, {f.settings, f.inputs.ratings, f.inputs.games, f.learning});
    folder.Write("TrialOut.txt", f.rated);
    folder.Write("toss.txt", f.unranked);
    folder.Write("CDLog.txt", f.log);
}

// Enter at the menu, GN at the go prompt, overwrite the rated output, append
// to the unranked one, Enter at the end.
const std::string LoopAnswers = "\nGN\no\na\n\n";

// What a whole run leaves.
struct LoopResult {
    std::string settingsAfterMenu, settings, learning, rated, unranked, log;
    long long micros = 0; // from the program's first output to its end
};

// When to send the signal: after a time, or a time after the first change
// of a file whose name holds each of the texts of after, in turn (the file
// itself or its temporary file).
struct Moment {
    std::vector<std::string> after;
    long long micros = 0;
};

// Runs the program in folder and sends sig at the moment; its wait status.
int RunAndInterrupt(const TempFolder& folder, const Moment& moment, int sig, Child& child) {
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    EXPECT_GE(watch, 0);
    inotify_add_watch(watch, folder.path.c_str(),
                      IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE);
    EXPECT_TRUE(StartChild(child, folder, LoopAnswers));
    size_t waitingFor = 0;
    long long start = -1;
    bool sent = false;
    while (!sent) {
        pollfd fds[2] = {{child.out, POLLIN, 0}, {watch, POLLIN, 0}};
        poll(fds, 2, 5);
        const bool open = ReadChild(child);
        if (start < 0 && !child.transcript.empty() && moment.after.empty())
            start = NowMicros();
        alignas(inotify_event) char events[8192];
        for (ssize_t got; (got = read(watch, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (waitingFor < moment.after.size() && event->len > 0 &&
                    std::string(event->name).find(moment.after[waitingFor]) != std::string::npos &&
                    ++waitingFor == moment.after.size())
                    start = NowMicros();
            }
        }
        if (start >= 0) {
            SleepMicros(start + moment.micros - NowMicros());
            kill(child.pid, sig);
            sent = true;
        } else if (!open) {
            break; // ended before the moment came
        }
    }
    close(watch);
    return FinishChild(child);
}

bool IsPrefix(const std::string& part, const std::string& whole) {
    return part.size() <= whole.size() && whole.compare(0, part.size(), part) == 0;
}

} // namespace

TEST(Interruption, AtRandomMomentsLeavesEveryFileOldOrComplete) {
    const LoopFolder old = MakeLoopFolder();

    // The files of a whole run, and the settings file as the menu leaves it.
    LoopResult whole;
    {
        TempFolder folder;
        WriteLoopFolder(old, folder);
        RunOutcome quit = RunCadmelon(folder, "\nq\n");
        ASSERT_EQ(quit.exitCode, 0);
        whole.settingsAfterMenu = folder.Read("Cadmelon.INI");
    }
    {
        TempFolder folder;
        WriteLoopFolder(old, folder);
        Child child;
        const long long begin = NowMicros();
        ASSERT_TRUE(StartChild(child, folder, LoopAnswers));
        ASSERT_TRUE(WaitForText(child, MenuPrompt));
        const long long firstOutput = NowMicros();
        const int status = FinishChild(child);
        whole.micros = std::max(NowMicros() - firstOutput, (NowMicros() - begin) / 2);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.transcript;
        ASSERT_NE(child.transcript.find(" games written to TrialOut.txt"), std::string::npos);
        ASSERT_NE(child.transcript.find(" games appended to toss.txt"), std::string::npos);
        ASSERT_NE(child.transcript.find(" Done. Press enter... "), std::string::npos);
        whole.settings = folder.Read("Cadmelon.INI");
        whole.learning = folder.Read("RateAll.lrn");
        whole.rated = folder.Read("TrialOut.txt");
        whole.unranked = folder.Read("toss.txt");
        whole.log = folder.Read("CDLog.txt");
        // Each file changes in a whole run, so that old and new tell apart.
        ASSERT_NE(whole.learning, old.learning) << "the run learned no name";
        ASSERT_NE(whole.rated, old.rated);
        ASSERT_GT(whole.unranked.size(), old.unranked.size());
        ASSERT_NE(whole.settings, old.settings);
        EXPECT_EQ(TempFilesIn(folder.path), "");
    }

    // Moments: a time into the run, or a little after the program began to
    // write one of its files (the settings after the menu, the two outputs,
    // the learning file, the settings at the end).
    const std::vector<std::vector<std::string>> triggers = {
        {},           {"Cadmelon.INI"}, {"TrialOut.txt"},
        {"toss.txt"}, {"RateAll.lrn"},  {"RateAll.lrn", "Cadmelon.INI"}};
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGKILL, SIGQUIT};
    std::mt19937 rng(LoopSeed);
    int interrupted = 0, leftAfterKill = 0, newOutputs = 0, appendsRolledBack = 0;
    for (int round = 0; round < LoopRounds; ++round) {
        const int sig = signals[round % std::size(signals)];
        Moment moment;
        moment.after = triggers[rng() % triggers.size()];
        const long long span = moment.after.empty() ? whole.micros : 3000;
        moment.micros = static_cast<long long>(rng() % static_cast<uint64_t>(span + 1));
        SCOPED_TRACE(
            "round " + std::to_string(round) + ", signal " + std::to_string(sig) + ", " +
            std::to_string(moment.micros) + " us after " +
            (moment.after.empty() ? std::string("the first output") : moment.after.back()));

        TempFolder folder;
        WriteLoopFolder(old, folder);
        Child child;
        const int status = RunAndInterrupt(folder, moment, sig, child);
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                              child.transcript.find(" Done. Press enter... ") != std::string::npos;
        if (!finished) {
            ++interrupted;
            if (sig == SIGKILL) {
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            } else {
                ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
                EXPECT_EQ(WEXITSTATUS(status), SignalExitBase + sig);
            }
        }
        if (sig != SIGKILL) {
            EXPECT_EQ(TempFilesIn(folder.path), "");
        }

        EXPECT_TRUE(folder.Read("RateAll.txt") == old.inputs.ratings) << "rating file changed";
        EXPECT_TRUE(folder.Read("Trial.txt") == old.inputs.games) << "games file changed";
        const std::string settings = folder.Read("Cadmelon.INI");
        EXPECT_TRUE(settings == old.settings || settings == whole.settingsAfterMenu ||
                    settings == whole.settings)
            << "Cadmelon.INI is neither old nor complete";
        const std::string learning = folder.Read("RateAll.lrn");
        EXPECT_TRUE(learning == old.learning || learning == whole.learning)
            << "the learning file is neither old nor complete (" << learning.size() << " bytes)";
        const std::string rated = folder.Read("TrialOut.txt");
        EXPECT_TRUE(rated == old.rated || rated == whole.rated)
            << "TrialOut.txt is neither old nor complete (" << rated.size() << " of "
            << whole.rated.size() << " bytes)";
        // The unranked output is appended to in place: a kill may leave it
        // half appended, with its journal, until the next start.
        const bool journalLeft = !JournalsIn(folder.path).empty();
        if (sig != SIGKILL) {
            EXPECT_FALSE(journalLeft);
        }
        const std::string unranked = folder.Read("toss.txt");
        if (!journalLeft) {
            EXPECT_TRUE(unranked == old.unranked || unranked == whole.unranked)
                << "toss.txt is neither old nor complete (" << unranked.size() << " of "
                << whole.unranked.size() << " bytes)";
        }
        newOutputs += rated == whole.rated ? 1 : 0;
        const std::string log = folder.Read("CDLog.txt");
        EXPECT_TRUE(log == old.log || IsPrefix(log, whole.log))
            << "CDLog.txt holds what the run did not write";

        // The next start removes what a kill left, rolls back an unfinished
        // append and changes nothing else.
        leftAfterKill += TempFilesIn(folder.path).empty() ? 0 : 1;
        appendsRolledBack += journalLeft ? 1 : 0;
        auto before = FolderSnapshot(folder);
        std::erase_if(before, [](const auto& file) {
            return IsTempFileName(file.first) || IsAppendJournalName(file.first);
        });
        if (journalLeft)
            before["toss.txt"] = old.unranked;
        RunOutcome next = StartAndQuit(folder);
        EXPECT_EQ(next.exitCode, 0);
        EXPECT_NE(next.transcript.find(MenuPrompt), std::string::npos) << next.transcript;
        EXPECT_EQ(TempFilesIn(folder.path), "");
        EXPECT_EQ(JournalsIn(folder.path), "");
        const std::string unrankedAfter = folder.Read("toss.txt");
        EXPECT_TRUE(unrankedAfter == old.unranked || unrankedAfter == whole.unranked)
            << "toss.txt is neither old nor complete after the next start (" << unrankedAfter.size()
            << " of " << whole.unranked.size() << " bytes)";
        if (!journalLeft)
            before["toss.txt"] = unrankedAfter;
        EXPECT_TRUE(FolderSnapshot(folder) == before)
            << "the next start changed more than leftovers";
    }
    std::printf("%d of %d rounds interrupted; %d found the new outputs; %d kills left a "
                "temporary file; %d appends rolled back by the next start\n",
                interrupted, LoopRounds, newOutputs, leftAfterKill, appendsRolledBack);
}

// kill -9 while the games are appended to an output in place: the run leaves
// the output part appended with its journal beside it, and the next start
// cuts it back to the old games. Every round ends with the old output or the
// complete new one, and no journal.
TEST(Interruption, KillDuringAnAppendInPlaceIsRolledBackByTheNextStart) {
    constexpr int KillRounds = 12;
    const LoopFolder old = MakeLoopFolder();
    std::string wholeUnranked;
    {
        TempFolder folder;
        WriteLoopFolder(old, folder);
        RunOutcome run = RunCadmelon(folder, LoopAnswers);
        ASSERT_EQ(run.exitCode, 0) << run.transcript;
        wholeUnranked = folder.Read("toss.txt");
        ASSERT_GT(wholeUnranked.size(), old.unranked.size());
        EXPECT_EQ(JournalsIn(folder.path), "");
    }
    std::mt19937 rng(LoopSeed + 1);
    int rolledBack = 0;
    for (int round = 0; round < KillRounds; ++round) {
        Moment moment;
        moment.after = {".toss.txt.cadmelon-journal"};
        moment.micros = static_cast<long long>(rng() % 2000);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(moment.micros) +
                     " us after the journal");
        TempFolder folder;
        WriteLoopFolder(old, folder);
        Child child;
        RunAndInterrupt(folder, moment, SIGKILL, child);
        const std::string unranked = folder.Read("toss.txt");
        EXPECT_TRUE(IsPrefix(unranked, wholeUnranked) && IsPrefix(old.unranked, unranked))
            << "toss.txt holds what the run did not write";
        if (!JournalsIn(folder.path).empty())
            ++rolledBack;
        RunOutcome next = StartAndQuit(folder);
        EXPECT_EQ(next.exitCode, 0);
        EXPECT_EQ(JournalsIn(folder.path), "");
        const std::string after = folder.Read("toss.txt");
        EXPECT_TRUE(after == old.unranked || after == wholeUnranked)
            << "toss.txt is neither old nor complete after the next start (" << after.size()
            << " of " << wholeUnranked.size() << " bytes)";
        if (!JournalsIn(folder.path).empty() || unranked != wholeUnranked) {
            EXPECT_EQ(after, old.unranked);
        }
    }
    std::printf("%d of %d kills left an append to roll back\n", rolledBack, KillRounds);
}

// Kill at a random choice menu: the answers given before it are kept (in the
// learning file's journal, on disk at once), and the next start asks only
// the questions that were not answered, then keeps every answer of both runs
// in the learning file.
namespace {

constexpr int MenuRounds = 6;
constexpr uint32_t MenuSeed = 20261225;
constexpr int MenuRatingLines = 300;
constexpr int MenuGames = 40;
const std::string DoneText = " Done. Press enter... ";

// Rating lines and games whose players are mostly written so that the
// program is unsure and asks.
LoopInputs MakeMenuInputs() {
    std::mt19937 rng(MenuSeed);
    std::vector<std::pair<std::string, std::string>> players;
    LoopInputs in;
    AddRatedPlayers(rng, MenuRatingLines, players, in.ratings);
    auto written = [&](const std::pair<std::string, std::string>& p) {
        std::string misspelt = p.first;
        std::swap(misspelt[1], misspelt[2]);
        return rng() % 2 == 0 ? misspelt + ", " + p.second : p.second + " " + misspelt;
    };
    for (int g = 0; g < MenuGames; ++g) {
        in.games += "[Event \"Club\"]\r\n[Site \"Town\"]\r\n[Date \"2001.01.01\"]\r\n[White \"" +
                    written(players[rng() % players.size()]) + "\"]\r\n[Black \"" +
                    written(players[rng() % players.size()]) +
                    "\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";
    }
    return in;
}

void WriteMenuFolder(const LoopInputs& in, const std::string& learning, const TempFolder& folder) {
    RunRec rec;
    SetDefaults(rec);
    rec.RunCount = 20;
    rec.ConsiderLevel = 2;
    rec.AutoSelect = 9;
    rec.Learn = 1;
    rec.Log = 0;
    WriteRunFiles(folder, {SettingsFileFor(rec), in.ratings, in.games, learning});
}

int MenusIn(const std::string& transcript) {
    int count = 0;
    for (const char* mark : {"\n   0 REJECT (default)\n", "\n   0 Reject\n"})
        for (size_t at = transcript.find(mark); at != std::string::npos;
             at = transcript.find(mark, at + 1))
            ++count;
    return count;
}

// Reads until the program has shown count menus, or its end; false at the end.
bool WaitForMenus(Child& child, int count) {
    const long long deadline = NowMicros() + 20 * 1000000LL;
    while (MenusIn(child.transcript) < count) {
        if (child.transcript.find(DoneText) != std::string::npos || NowMicros() > deadline)
            return false;
        pollfd fd{child.out, POLLIN, 0};
        poll(&fd, 1, 50);
        if (!ReadChild(child))
            return MenusIn(child.transcript) >= count;
    }
    return true;
}

// Starts the program in folder and answers every menu with answer(n) for the
// n-th menu, stopping (without answering) at menu stopAt when it is not 0.
// Returns the number of menus answered; the child is left running when it
// stopped at a menu.
int AnswerMenus(Child& child, const TempFolder& folder, std::mt19937& rng, int stopAt,
                std::vector<std::string>& answers) {
    EXPECT_TRUE(StartChild(child, folder, "\nGN\n", true));
    int answered = 0;
    while (stopAt == 0 || answered + 1 < stopAt) {
        if (!WaitForMenus(child, answered + 1))
            break;
        const std::string answer = rng() % 3 == 0 ? "0\n" : "1\n";
        answers.push_back(answer);
        EXPECT_EQ(write(child.in, answer.data(), answer.size()),
                  static_cast<ssize_t>(answer.size()));
        ++answered;
    }
    if (stopAt != 0) {
        EXPECT_TRUE(WaitForMenus(child, stopAt)) << child.transcript;
    } else {
        EXPECT_TRUE(WaitForText(child, DoneText)) << child.transcript;
        EXPECT_EQ(write(child.in, "\n", 1), 1);
    }
    return answered;
}

// The part of a learning-file line after its use count: what was decided.
std::string DecisionOf(const std::string& line) {
    return line.substr(line.find(' ') + 1);
}

} // namespace

TEST(Interruption, KillAtARandomMenuKeepsTheAnswersGivenBeforeIt) {
    const LoopInputs inputs = MakeMenuInputs();
    const std::string oldLearning = "3 8 [Earlier Player] [Player, Earlier 2100]\r\n";
    std::mt19937 rng(MenuSeed);

    // How many menus a whole run asks.
    int menus = 0;
    {
        TempFolder folder;
        WriteMenuFolder(inputs, oldLearning, folder);
        Child child;
        std::vector<std::string> answers;
        menus = AnswerMenus(child, folder, rng, 0, answers);
        const int status = FinishChild(child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.transcript;
        ASSERT_GE(menus, 4) << "the games ask too few questions";
        EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
    }

    int answeredInAll = 0;
    for (int round = 0; round < MenuRounds; ++round) {
        const int killAt = 1 + static_cast<int>(rng() % static_cast<uint32_t>(menus));
        SCOPED_TRACE("round " + std::to_string(round) + ", killed at menu " +
                     std::to_string(killAt) + " of " + std::to_string(menus));
        TempFolder folder;
        WriteMenuFolder(inputs, oldLearning, folder);

        Child killed;
        std::vector<std::string> answers;
        const int answered = AnswerMenus(killed, folder, rng, killAt, answers);
        ASSERT_EQ(answered, killAt - 1);
        SleepMicros(static_cast<long long>(rng() % 2000));
        ASSERT_EQ(kill(killed.pid, SIGKILL), 0);
        const int status = FinishChild(killed);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(folder.Read("RateAll.lrn"), oldLearning);
        // Every answer is on disk, one line each.
        const std::vector<std::string> journaled = CrLfLines(folder.Read("RateAll.lrn-journal"));
        EXPECT_EQ(static_cast<int>(journaled.size()), answered);
        answeredInAll += answered;

        // The next start asks only what was not answered.
        Child next;
        std::vector<std::string> moreAnswers;
        const int asked = AnswerMenus(next, folder, rng, 0, moreAnswers);
        const int nextStatus = FinishChild(next);
        ASSERT_TRUE(WIFEXITED(nextStatus)) << next.transcript;
        EXPECT_EQ(WEXITSTATUS(nextStatus), 0) << next.transcript;
        EXPECT_EQ(asked, menus - answered);

        // Both runs' answers are in the learning file, the old entry too.
        const std::string learning = folder.Read("RateAll.lrn");
        std::set<std::string> decisions;
        for (const std::string& line : CrLfLines(learning))
            decisions.insert(DecisionOf(line));
        for (const std::string& line : journaled)
            EXPECT_EQ(decisions.count(DecisionOf(line)), 1u) << "lost " << line;
        EXPECT_EQ(decisions.count(DecisionOf(CrLfLines(oldLearning)[0])), 1u);
        EXPECT_FALSE(folder.Exists("RateAll.lrn-journal"));
        EXPECT_TRUE(folder.Read("RateAll.txt") == inputs.ratings) << "rating file changed";
        EXPECT_TRUE(folder.Read("Trial.txt") == inputs.games) << "games file changed";
    }
    std::printf("%d menus a run; %d answers kept through %d kills\n", menus, answeredInAll,
                MenuRounds);
}
