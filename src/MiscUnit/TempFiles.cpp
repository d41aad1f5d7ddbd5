#include "MiscUnit/TempFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view TempMark = ".cadmelon-";
constexpr size_t RandomPart = 6;

// A fixed table, so that a signal handler can walk it without taking locks
// or touching the heap. A slot's name is complete before the slot is marked
// used, and the mark is cleared before the name is reused.
constexpr int TempSlots = 8;
struct TempSlot {
    std::atomic<int> used{0};
    char name[PATH_MAX + 1] = {};
};
TempSlot slots[TempSlots];

void Keep(const std::string& tempName) {
    if (tempName.size() > PATH_MAX)
        return;
    for (TempSlot& slot : slots) {
        if (slot.used.load() == 0) {
            std::memcpy(slot.name, tempName.c_str(), tempName.size() + 1);
            slot.used.store(1);
            return;
        }
    }
}

} // namespace

int CreateTempFileFor(const std::string& path, std::string& tempName) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + std::string(TempMark) + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // Block the signals that end the program while the name is created and
    // kept, so that a file is never made without being kept.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    int fd = mkstemp(name.data());
    int saved = errno;
    if (fd >= 0) {
        tempName.assign(name.data());
        Keep(tempName);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return fd;
}

void ForgetTempFile(const std::string& tempName) {
    for (TempSlot& slot : slots) {
        if (slot.used.load() != 0 && tempName == slot.name) {
            slot.used.store(0);
            return;
        }
    }
}

void DiscardTempFile(const std::string& tempName) {
    int saved = errno;
    unlink(tempName.c_str());
    ForgetTempFile(tempName);
    errno = saved;
}

void RemoveTempFilesNow() {
    int saved = errno;
    for (TempSlot& slot : slots) {
        if (slot.used.load() != 0) {
            unlink(slot.name);
            slot.used.store(0);
        }
    }
    errno = saved;
}

bool IsTempFileName(std::string_view fileName) {
    if (fileName.size() < 1 + 1 + TempMark.size() + RandomPart || fileName[0] != '.')
        return false;
    size_t mark = fileName.size() - RandomPart - TempMark.size();
    return fileName.substr(mark, TempMark.size()) == TempMark;
}
