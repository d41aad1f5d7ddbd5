/*
 * Runs the program as a child process in a temporary folder, feeding its standard input and
 * collecting its standard output through two pipes until the output ends. RunCadmelon passes
 * default limits to RunCadmelonWithLimits, which starts the child through StartCadmelon; the child
 * applies its limits in BecomeCadmelon and is then replaced by the program. The folder and limit
 * records undo in their destructors what their constructors did. The remaining functions fill a
 * folder or describe what it holds.
 */
#include "RunProgram.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "FileBytes.h"

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cadmelon-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp replaces the X's in place, so it needs a writable, NUL-terminated copy.
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = name.data();
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // A test may have taken the owner's rights off the folder, which would keep its entries from
    // being removed. Errors go to ignored, because a destructor must not throw.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void TempFolder::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream file(File(name), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::Read(const std::string& name) const {
    return FileBytes(File(name));
}

bool TempFolder::Exists(const std::string& name) const {
    return std::filesystem::exists(File(name));
}

WorkingFolder::WorkingFolder() {
    char buffer[4096];
    previous = getcwd(buffer, sizeof buffer) != nullptr ? buffer : ".";
    if (chdir(folder.path.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << folder.path;
}

WorkingFolder::~WorkingFolder() {
    // This body runs before the member folder is destroyed, so the process has left the folder by
    // the time it is removed.
    if (chdir(previous.c_str()) != 0)
        ADD_FAILURE() << "cannot return to " << previous;
}

RunOutcome RunCadmelon(const TempFolder& folder, const std::string& input, int timeoutSeconds) {
    return RunCadmelonWithLimits(folder, input, RunLimits{}, timeoutSeconds);
}

void BecomeCadmelon(const std::string& folder, const RunLimits& limits) {
    // Failures end the child with _exit, which skips the exit handlers and stdio buffers copied
    // from the test process by fork.
    if (chdir(folder.c_str()) != 0)
        _exit(126);
    if (limits.maxFileBytes >= 0) {
        rlimit size{static_cast<rlim_t>(limits.maxFileBytes),
                    static_cast<rlim_t>(limits.maxFileBytes)};
        if (setrlimit(RLIMIT_FSIZE, &size) != 0)
            _exit(125);
    }
    if (limits.oneProcessor) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(0, &one);
        if (sched_setaffinity(0, sizeof one, &one) != 0)
            _exit(125);
    }
    // An ignored signal stays ignored across exec, whereas a handler would be reset.
    if (limits.ignoreHangUp)
        signal(SIGHUP, SIG_IGN);
    if (limits.maxOpenFiles >= 0) {
        rlimit files{static_cast<rlim_t>(limits.maxOpenFiles),
                     static_cast<rlim_t>(limits.maxOpenFiles)};
        if (setrlimit(RLIMIT_NOFILE, &files) != 0)
            _exit(125);
    }
    execl(CADMELON_BINARY, CADMELON_BINARY, static_cast<char*>(nullptr));
    _exit(127);
}

pid_t StartCadmelon(const TempFolder& folder, int inFd, int outFd, const RunLimits& limits) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The copies made by dup2 do not inherit close-on-exec, so they outlive exec while the
        // original pipe ends close.
        if (dup2(inFd, STDIN_FILENO) < 0 || dup2(outFd, STDOUT_FILENO) < 0)
            _exit(126);
        BecomeCadmelon(folder.path, limits);
    }
    return pid;
}

RunOutcome RunCadmelonWithLimits(const TempFolder& folder, const std::string& input,
                                 const RunLimits& limits, int timeoutSeconds) {
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = StartCadmelon(folder, toChild[0], fromChild[1], limits);
    if (pid < 0)
        throw std::runtime_error("fork failed");
    // The child's ends must be closed here: while the parent held the write end of fromChild, read
    // could never return 0 and the loop below would not end.
    close(toChild[0]);
    close(fromChild[1]);
    // Writing to a child that has stopped reading then fails with EPIPE instead of ending the test
    // process. The setting stays after the return.
    signal(SIGPIPE, SIG_IGN);

    RunOutcome outcome;
    size_t written = 0;
    int inFd = toChild[1];
    // With nothing to send, closing at once gives the program end of file on its first read.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    // The loop reads on every round, whether or not poll reported data, so a blocking read would
    // hold up both the input and the timeout.
    fcntl(fromChild[0], F_SETFL, O_NONBLOCK);
    if (inFd >= 0)
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    bool killed = false;
    for (;;) {
        pollfd fds[2];
        int count = 0;
        fds[count++] = {fromChild[0], POLLIN, 0};
        if (inFd >= 0)
            fds[count++] = {inFd, POLLOUT, 0};
        // Waking after at most 100 ms lets the deadline be checked even when the program is
        // silent.
        poll(fds, static_cast<nfds_t>(count), 100);
        if (inFd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = write(inFd, input.data() + written, input.size() - written);
            if (put > 0)
                written += static_cast<size_t>(put);
            // EAGAIN means the pipe is full and the rest is tried again later; any other error
            // gives up the remaining input by counting it as written.
            if (put < 0 && errno != EAGAIN)
                written = input.size();
            if (written >= input.size()) {
                close(inFd);
                inFd = -1;
            }
        }
        char chunk[65536];
        ssize_t got = read(fromChild[0], chunk, sizeof chunk);
        if (got > 0)
            outcome.transcript.append(chunk, static_cast<size_t>(got));
        // Zero means that no write end is open any more; a negative result, such as EAGAIN, goes
        // round again.
        if (got == 0)
            break;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Only whole seconds are compared: with a timeout of 20, a start at 5.9 s is killed from
        // 26.0 s on, after 20.1 s. The loop then goes on to the end of the output, so what was
        // written before the kill is kept.
        if (!killed && now.tv_sec - start.tv_sec > timeoutSeconds) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    if (inFd >= 0)
        close(inFd);
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    before = limit.rlim_cur;
    // The signal is ignored before the limit drops, and the destructor raises the limit before
    // restoring the handler, so no write meets the limit with the old handler in place.
    handler = signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; lowering the hard one could not be undone by an unprivileged
    // process.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(before);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, handler);
}

std::string HiddenFilesIn(const TempFolder& folder) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path)) {
        std::string name = entry.path().filename().string();
        if (name[0] == '.')
            names += name + " ";
    }
    return names;
}

std::map<std::string, std::string> FolderSnapshot(const TempFolder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path)) {
        std::string name = std::filesystem::relative(entry.path(), folder.path).string();
        // Links are tested first because the other checks follow them: a link to a folder would
        // otherwise be recorded as "folder".
        if (entry.is_symlink())
            files[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            files[name] = "folder";
        else if (entry.is_fifo())
            files[name] = "pipe"; // never opened: a pipe without a writer would wait
        else if (!entry.is_regular_file())
            files[name] = "special file"; // a device or socket is never read either
        else
            files[name] = folder.Read(name);
    }
    return files;
}

void CopySample(const TempFolder& folder) {
    // copy_file throws when the target exists, so folder must not hold these names yet.
    for (const char* name : {"RateAll.txt", "Trial.txt"})
        std::filesystem::copy_file(std::string(CADMELON_SAMPLE) + "/" + name, folder.File(name));
}

std::string ReadFixture(const std::string& name) {
    std::string bytes;
    if (!ReadWholeFile(std::string(CADMELON_FIXTURES) + "/" + name, bytes))
        throw std::runtime_error("missing fixture " + name);
    return bytes;
}
