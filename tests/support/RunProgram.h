// End-to-end runs of build/cadmelon in a fresh temporary folder.
#pragma once

#include <map>
#include <string>
#include <sys/types.h>

// A fresh folder under the system's temporary folder, removed on destruction.
struct TempFolder {
    std::string path;
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
};

// A fresh temporary folder made the working folder for as long as it lives;
// the previous working folder comes back on destruction.
struct WorkingFolder {
    TempFolder folder;
    std::string previous;
    WorkingFolder();
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
};

struct RunOutcome {
    int exitCode = -1;      // the exit status, or -1 when killed
    std::string transcript; // everything written to standard output
};

// Runs the program in folder with input as its standard input (closed at the
// end), killing it after timeoutSeconds.
RunOutcome RunCadmelon(const TempFolder& folder, const std::string& input, int timeoutSeconds = 20);

// Limits set in the child just before the program starts.
struct RunLimits {
    // RLIMIT_FSIZE in bytes, or -1 to leave it alone.
    long long maxFileBytes = -1;
    // Run on the first processor only (as on a one-processor machine).
    bool oneProcessor = false;
    // Start with hang-ups ignored, as under nohup.
    bool ignoreHangUp = false;
    // RLIMIT_NOFILE, or -1 to leave it alone.
    int maxOpenFiles = -1;
};

// In a child process: enters folder, sets limits and becomes build/cadmelon.
// Never returns; the child ends with 126 when the folder cannot be entered,
// 125 when a limit cannot be set, 127 when the program cannot be started.
[[noreturn]] void BecomeCadmelon(const std::string& folder, const RunLimits& limits);

// Starts build/cadmelon in folder under limits with inFd as its standard
// input and outFd as its standard output; its process id, or -1. The test's
// other descriptors must be close-on-exec (pipe2 with O_CLOEXEC), so that the
// program holds no end of its own pipes but the two it was given.
pid_t StartCadmelon(const TempFolder& folder, int inFd, int outFd, const RunLimits& limits);

// RunCadmelon under limits.
RunOutcome RunCadmelonWithLimits(const TempFolder& folder, const std::string& input,
                                 const RunLimits& limits, int timeoutSeconds = 20);

// The test process's own file size limit (RLIMIT_FSIZE) lowered to bytes for
// the life of the record, with SIGXFSZ ignored, so that a write past it fails
// with EFBIG instead of ending the test.
struct FileSizeLimit {
    explicit FileSizeLimit(unsigned long long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    unsigned long long before = 0;
    void (*handler)(int) = nullptr;
};

// Names in folder that begin with a dot, each followed by a blank: what an
// interrupted replacement of a file would leave behind.
std::string HiddenFilesIn(const TempFolder& folder);

// Every name in folder and its subfolders with its bytes; folders and links
// (and pipes) by their kind (a link with its target), so that two snapshots are equal
// only when nothing in the folder changed.
std::map<std::string, std::string> FolderSnapshot(const TempFolder& folder);

// Copies the shipped sample's rating file and games into folder.
void CopySample(const TempFolder& folder);

// Reads a fixture file of tests/fixtures.
std::string ReadFixture(const std::string& name);
