// cadmelon-list takes the ending signals as the main program does: a hang-up
// that it was started ignoring (nohup) never ends it.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "ListTestSupport.h"
#include "RunProgram.h"

namespace {

// Starts build/cadmelon-list LIST in folder, with hang-ups ignored when
// ignoreHangUp, and sends it SIGHUP every millisecond until it ends; its
// wait status.
int RunUnderHangUps(const TempFolder& folder, bool ignoreHangUp) {
    // Ignored before the fork, so that no hang-up reaches the child before.
    void (*before)(int) = signal(SIGHUP, ignoreHangUp ? SIG_IGN : SIG_DFL);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(folder.path.c_str()) != 0)
            _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        std::string program = CADMELON_LIST_BINARY;
        std::string list = "list.txt";
        char* argv[] = {program.data(), list.data(), nullptr};
        execv(program.c_str(), argv);
        _exit(127);
    }
    signal(SIGHUP, before);
    int status = 0;
    const timespec pause{0, 1000000};
    while (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGHUP);
        nanosleep(&pause, nullptr);
    }
    return status;
}

} // namespace

TEST(ListSignals, AHangUpIgnoredFromTheStartNeverEndsTheRun) {
    TempFolder folder;
    std::vector<CombinedFields> players;
    for (int i = 0; i < 60000; ++i)
        players.push_back({"Player" + std::to_string(i) + ", Some", "NOR",
                           std::to_string(1500 + i % 1000), "", "", ""});
    folder.Write("list.txt", CombinedList(players));

    const int ignored = RunUnderHangUps(folder, true);
    ASSERT_TRUE(WIFEXITED(ignored)) << "ended by signal " << WTERMSIG(ignored);
    EXPECT_EQ(WEXITSTATUS(ignored), 0);
    EXPECT_TRUE(folder.Exists("RateAll.txt"));
    EXPECT_EQ(HiddenFilesIn(folder), "");

    // Not ignored, the first hang-up ends it, leaving no temporary file.
    folder.Write("RateAll.txt", "Kept, Old 2000\r\n");
    const int taken = RunUnderHangUps(folder, false);
    EXPECT_TRUE((WIFEXITED(taken) && WEXITSTATUS(taken) == 128 + SIGHUP) ||
                (WIFSIGNALED(taken) && WTERMSIG(taken) == SIGHUP));
    EXPECT_EQ(folder.Read("RateAll.txt"), "Kept, Old 2000\r\n");
    EXPECT_EQ(HiddenFilesIn(folder), "");
}
