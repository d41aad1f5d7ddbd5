// Reads that cannot cost memory whatever the input: an answer line of
// 300 MB and a settings file of 1 GB. The program's peak resident size is
// taken from the system's accounting of the finished child (getrusage
// through wait4), so nothing here depends on time.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RunProgram.h"

namespace {

constexpr size_t Megabyte = 1024 * 1024;
// Far above what a run in an empty folder needs, far below the inputs.
constexpr long MaxPeakKilobytes = 64 * 1024;

struct MeasuredRun {
    int exitCode = -1;
    long peakKilobytes = -1;
    std::string transcript;
};

// Runs the program in folder with prefix, fillerBytes copies of filler and
// suffix as its standard input, written in pieces so that the test itself
// stays small.
MeasuredRun RunMeasured(const TempFolder& folder, const std::string& prefix, char filler,
                        size_t fillerBytes, const std::string& suffix) {
    TempFolder outside;
    const std::string transcriptPath = outside.File("transcript");
    int toChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return {};
    const int out = open(transcriptPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return {};
    const pid_t pid = StartCadmelon(folder, toChild[0], out, RunLimits{});
    close(out);
    close(toChild[0]);
    if (pid < 0) {
        close(toChild[1]);
        return {};
    }
    signal(SIGPIPE, SIG_IGN);
    auto writeAll = [fd = toChild[1]](const char* data, size_t size) {
        while (size > 0) {
            const ssize_t put = write(fd, data, size);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return false;
            data += put;
            size -= static_cast<size_t>(put);
        }
        return true;
    };
    const std::string piece(Megabyte, filler);
    bool open = writeAll(prefix.data(), prefix.size());
    for (size_t left = fillerBytes; open && left > 0;) {
        const size_t size = left < piece.size() ? left : piece.size();
        open = writeAll(piece.data(), size);
        left -= size;
    }
    if (open)
        writeAll(suffix.data(), suffix.size());
    close(toChild[1]);
    MeasuredRun run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peakKilobytes = usage.ru_maxrss;
    }
    run.transcript = outside.Read("transcript");
    return run;
}

} // namespace

TEST(BoundedRead, AnAnswerLineOf300MegabytesCostsNoMemory) {
    struct Case {
        const char* what;
        char filler;
        const char* suffix;
        const char* shown; // what the transcript shows after the long line
    } cases[] = {
        // "qxxx..." is cut to an entry that names no item; the next line quits.
        {"letters", 'x', "\nq\n",
         " invalid entry (enter a single character from list--or Q to Quit)"},
        // The kept text ends at the first zero byte: the entry is "q" and quits.
        {"zero bytes", '\0', "\n", "Change item number? > "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        MeasuredRun run = RunMeasured(folder, "q", c.filler, 300 * Megabyte, c.suffix);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_GT(run.peakKilobytes, 0);
        EXPECT_LT(run.peakKilobytes, MaxPeakKilobytes);
        EXPECT_NE(run.transcript.find(c.shown), std::string::npos) << run.transcript;
        // Quit in the menu: nothing is saved.
        EXPECT_FALSE(folder.Exists("Cadmelon.INI"));
    }
}

TEST(BoundedRead, ASettingsFileOfAGigabyteIsDamagedAndNotRead) {
    TempFolder folder;
    {
        const int fd = open(folder.File("Cadmelon.INI").c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Sparse: the file takes no room on disk.
        ASSERT_EQ(ftruncate(fd, static_cast<off_t>(1024 * Megabyte)), 0);
        close(fd);
    }
    MeasuredRun run = RunMeasured(folder, "\nq\n", ' ', 0, "");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_LT(run.peakKilobytes, MaxPeakKilobytes);
    EXPECT_EQ(run.transcript.find(
                  "\a\n defaults will be set (new version)\n\n Press Enter to continue... "),
              0u)
        << run.transcript;
    EXPECT_NE(run.transcript.find("normalization only (1)"), std::string::npos);
}
