/*
 * Runs the program on a pseudo-terminal and drives it as a user at a keyboard would. ReadSome
 * appends output to run.seen, which the waits search or measure, and run.mark keeps a later
 * WaitFor from matching text already consumed. StartInTerminal must succeed first; WaitForExit
 * comes last, as it reaps the child and closes the master.
 */
#include "Terminal.h"

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "RunProgram.h"

namespace {

long NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// Reads what is available within waitMs; false once the terminal is closed.
bool ReadSome(TerminalRun& run, int waitMs) {
    pollfd fd{run.master, POLLIN, 0};
    // A timeout is not an end, so it also returns true.
    if (poll(&fd, 1, waitMs) <= 0)
        return true;
    char chunk[4096];
    ssize_t got = read(run.master, chunk, sizeof chunk);
    if (got <= 0)
        return false;
    run.seen.append(chunk, static_cast<size_t>(got));
    return true;
}

} // namespace

bool StartInTerminal(TerminalRun& run, const std::string& folder) {
    winsize size{};
    size.ws_row = 100;
    size.ws_col = 100;
    run.pid = forkpty(&run.master, nullptr, nullptr, &size);
    if (run.pid < 0)
        return false;
    if (run.pid == 0)
        BecomeCadmelon(folder, RunLimits{});
    return true;
}

bool WaitFor(TerminalRun& run, const std::string& text, int timeoutMs) {
    long deadline = NowMs() + timeoutMs;
    for (;;) {
        size_t at = run.seen.find(text, run.mark);
        if (at != std::string::npos) {
            run.mark = at + text.size();
            return true;
        }
        long left = deadline - NowMs();
        // Each poll lasts at most 50 ms and never outlasts the deadline: with 30 ms left it waits
        // 30.
        if (left <= 0 || !ReadSome(run, static_cast<int>(left < 50 ? left : 50)))
            return run.seen.find(text, run.mark) != std::string::npos;
    }
}

bool StaysQuiet(TerminalRun& run, int quietMs) {
    size_t before = run.seen.size();
    long deadline = NowMs() + quietMs;
    while (NowMs() < deadline) {
        if (!ReadSome(run, 20))
            break;
    }
    return run.seen.size() == before;
}

void TypeLine(TerminalRun& run, const std::string& line) {
    std::string keys = line + "\r";
    ssize_t ignored = write(run.master, keys.data(), keys.size());
    (void)ignored;
}

int WaitForExit(TerminalRun& run, int timeoutMs) {
    long deadline = NowMs() + timeoutMs;
    int status = 0;
    for (;;) {
        // Draining while waiting keeps a program with much output from blocking on a full terminal
        // buffer and never exiting.
        ReadSome(run, 20);
        pid_t done = waitpid(run.pid, &status, WNOHANG);
        if (done == run.pid)
            break;
        if (NowMs() > deadline) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            close(run.master);
            return -1;
        }
    }
    // Output written just before the exit may still be buffered; reading stops once nothing is
    // ready or seen reaches 16 MiB.
    while (ReadSome(run, 20) && run.seen.size() < (1u << 24)) {
        pollfd fd{run.master, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0)
            break;
    }
    close(run.master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
