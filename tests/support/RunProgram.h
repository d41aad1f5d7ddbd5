// End-to-end runs of build/cadmelon in a fresh temporary folder.
#pragma once

#include <string>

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
};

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

// Reads a fixture file of tests/fixtures.
std::string ReadFixture(const std::string& name);
