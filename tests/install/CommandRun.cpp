/*
 * Runs a command in a child process, collecting its output until that ends or a deadline passes,
 * and also looks up programs and lists files. RunCommand forks on a pseudo-terminal or on two
 * pipes, and the child becomes the command in ExecInFolder. The parent hands its read ends to
 * Drain, whose result tells Reap whether to kill the child before waiting for it.
 */
#include "CommandRun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// The monotonic clock keeps a change of the system time from moving a deadline.
long long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Runs only in the child and never returns. Input comes from /dev/null, so a command that reads
// gets end of file instead of waiting. As in a shell, 127 means the command could not be started;
// 126 here means the folder could not be entered. _exit leaves the exit handlers and stdio buffers
// copied from the parent alone.
[[noreturn]] void ExecInFolder(const std::vector<std::string>& argv, const std::string& folder) {
    int input = open("/dev/null", O_RDONLY);
    if (input >= 0) {
        dup2(input, STDIN_FILENO);
        close(input);
    }
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Reads every open descriptor until all have ended or the deadline passes.
// A pseudo-terminal's master reports EIO once the child has gone.
bool Drain(std::vector<int>& fds, std::vector<std::string*>& into, long long deadline) {
    // An ended descriptor becomes -1, which poll skips with revents 0, so fds, polled and into
    // keep matching indexes.
    while (std::any_of(fds.begin(), fds.end(), [](int fd) { return fd >= 0; })) {
        std::vector<pollfd> polled;
        for (int fd : fds)
            polled.push_back({fd, POLLIN, 0});
        long long left = deadline - NowMs();
        if (left <= 0)
            return false;
        // Waits at most a second at a time, then checks the deadline again: 2500 ms left gives
        // waits of up to 1000, 1000 and 500.
        if (poll(polled.data(), polled.size(), static_cast<int>(std::min(left, 1000LL))) < 0 &&
            errno != EINTR)
            return false;
        for (size_t i = 0; i < fds.size(); ++i) {
            // Any event leads to a read, hang-ups included, since read is what tells remaining
            // bytes from the end.
            if (fds[i] < 0 || polled[i].revents == 0)
                continue;
            char buffer[65536];
            ssize_t got = read(fds[i], buffer, sizeof buffer);
            if (got > 0) {
                into[i]->append(buffer, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                close(fds[i]);
                fds[i] = -1;
            }
        }
    }
    return true;
}

// Gives -1 when a signal ended the child, so a timed-out command has no exit code of its own. The
// parameter hides the system call, hence ::kill.
int Reap(pid_t pid, bool kill) {
    if (kill)
        ::kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

CommandOutcome RunCommand(const std::vector<std::string>& argv, const std::string& folder,
                          CommandOutput output, int timeoutSeconds) {
    CommandOutcome outcome;
    long long deadline = NowMs() + 1000LL * timeoutSeconds;
    if (output == CommandOutput::Terminal) {
        int master = -1;
        pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid < 0)
            return outcome;
        if (pid == 0)
            ExecInFolder(argv, folder);
        std::vector<int> fds{master};
        std::vector<std::string*> into{&outcome.out};
        bool ended = Drain(fds, into, deadline);
        if (fds[0] >= 0)
            close(fds[0]);
        outcome.exitCode = Reap(pid, !ended);
        return outcome;
    }
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0)
        return outcome;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return outcome;
    }
    pid_t pid = fork();
    if (pid == 0) {
        if (output == CommandOutput::Full) {
            // Writes to /dev/full fail as on a full disk, so outcome.out stays empty while errors
            // still arrive through errPipe.
            int full = open("/dev/full", O_WRONLY);
            dup2(full, STDOUT_FILENO);
        } else {
            dup2(outPipe[1], STDOUT_FILENO);
        }
        dup2(errPipe[1], STDERR_FILENO);
        close(outPipe[0]);
        close(outPipe[1]);
        close(errPipe[0]);
        close(errPipe[1]);
        ExecInFolder(argv, folder);
    }
    // The parent must drop its write ends, or the pipes would never report their end and Drain
    // would run to the deadline.
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        return outcome;
    }
    std::vector<int> fds{outPipe[0], errPipe[0]};
    std::vector<std::string*> into{&outcome.out, &outcome.err};
    bool ended = Drain(fds, into, deadline);
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
    outcome.exitCode = Reap(pid, !ended);
    return outcome;
}

std::string FindProgram(const std::string& name) {
    std::string folders = getenv("PATH") != nullptr ? getenv("PATH") : "";
    // Searched last, so a program found through PATH wins.
    folders += ":/usr/games";
    std::stringstream list(folders);
    std::string folder;
    while (std::getline(list, folder, ':')) {
        if (folder.empty())
            continue;
        std::string path = folder + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return "";
}

std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> files;
    std::error_code error;
    // A root that can't be opened gives an empty list, and an error on the way ends the walk with
    // the files found so far. Links to folders are neither entered nor listed.
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (!it->is_directory())
            files.push_back(std::filesystem::relative(it->path(), root).string());
    // Directory order is unspecified; sorting makes two lists comparable.
    std::sort(files.begin(), files.end());
    return files;
}
