// The one set of ending signals: each cleans up and ends with 128 + its
// number, SIGQUIT among them, and a signal ignored at the start stays ignored.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "RunProgram.h"
#include "filesafety/EndingSignals.h"
#include "filesafety/TempFiles.h"

namespace {

constexpr int SignalExitBase = 128;

// In a child: the handlers installed (sig ignored first when ignored), a
// temporary file kept, then sig raised. The child's wait status.
int RaiseInChild(const TempFolder& folder, int sig, bool ignored) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (ignored)
            signal(sig, SIG_IGN);
        InstallEndingSignalHandlers();
        std::string temp;
        if (CreateTempFileFor(folder.File("out.txt"), temp) < 0)
            _exit(2);
        raise(sig);
        _exit(0); // only when the signal stayed ignored
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST(EndingSignals, EachRemovesTheTempFilesAndEndsWith128PlusItsNumber) {
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        TempFolder folder;
        const int status = RaiseInChild(folder, sig, false);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), SignalExitBase + sig);
        EXPECT_EQ(HiddenFilesIn(folder), "");
    }
}

TEST(EndingSignals, ASignalIgnoredAtTheStartStaysIgnored) {
    for (int sig : {SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(sig);
        TempFolder folder;
        const int status = RaiseInChild(folder, sig, true);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
