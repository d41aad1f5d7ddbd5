#include "filesafety/TempFiles.h"

#include "filesafety/FileChecks.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view TempMark = ".cadmelon-";
constexpr size_t RandomPart = 6;
// Tries of a fresh name when another start is just removing the new file.
constexpr int CreateTries = 16;

// A fixed table, so that a signal handler can walk it without taking locks
// or touching the heap. A slot's name is complete before the slot is marked
// used, and the mark is cleared before the name is reused.
constexpr int TempSlots = 8;

// While a run keeps a temporary file, it holds a lock on it (flock, through
// a descriptor of its own, so that the lock outlives the caller's descriptor
// and lasts through the rename): a start of the program in another folder
// that writes into the same folder then sees that the file is in use, not
// left over.
struct TempSlot {
    std::atomic<int> used{0};
    int lockFd = -1;
    char name[PATH_MAX + 1] = {};
};
TempSlot slots[TempSlots];

bool Keep(const std::string& tempName, int lockFd) {
    if (tempName.size() > PATH_MAX)
        return false;
    for (TempSlot& slot : slots) {
        if (slot.used.load() == 0) {
            std::memcpy(slot.name, tempName.c_str(), tempName.size() + 1);
            slot.lockFd = lockFd;
            slot.used.store(1);
            return true;
        }
    }
    return false;
}

void Release(TempSlot& slot) {
    const int lockFd = slot.lockFd;
    slot.lockFd = -1;
    slot.used.store(0);
    if (lockFd >= 0)
        close(lockFd);
}

// Creates the file of pattern (changed to the name made) and locks it.
// False when the file is gone to a start that took it for a leftover in the
// moment before the lock: then it is to be made again under a fresh name.
bool CreateLocked(std::vector<char>& name, const std::string& pattern, int& fd, int& lockFd) {
    name.assign(pattern.begin(), pattern.end());
    name.push_back('\0');
    lockFd = -1;
    fd = mkstemp(name.data());
    if (fd < 0)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            close(fd); // errno stays EWOULDBLOCK
            fd = -1;
            return false;
        }
        return true; // a file system without such locks: the file is kept unlocked
    }
    lockFd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    return true;
}

} // namespace

int CreateTempFileFor(const std::string& path, std::string& tempName) {
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string pattern = folder + "." + base + std::string(TempMark) + "XXXXXX";
    std::vector<char> name;
    // Block the signals that end the program while the name is created and
    // kept, so that a file is never made without being kept.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    int fd = -1;
    int lockFd = -1;
    bool made = false;
    for (int tries = 0; tries < CreateTries && !made; ++tries)
        made = CreateLocked(name, pattern, fd, lockFd);
    int saved = errno;
    if (fd >= 0) {
        tempName.assign(name.data());
        if (!Keep(tempName, lockFd) && lockFd >= 0)
            close(lockFd);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    errno = saved;
    return fd;
}

void ForgetTempFile(const std::string& tempName) {
    for (TempSlot& slot : slots) {
        if (slot.used.load() != 0 && tempName == slot.name) {
            Release(slot);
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
            Release(slot);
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

int OpenLeftover(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Only an ordinary file of this user that no run holds is left over; the
    // name must still be that file when it is put right.
    struct stat opened;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && NameHoldsDescriptor(path, fd))
        return fd;
    close(fd);
    return -1;
}

void RemoveStaleTempFiles(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::string prefix = folder == "/" ? "/" : folder + "/";
    while (const dirent* entry = readdir(dir)) {
        if (!IsTempFileName(entry->d_name))
            continue;
        const std::string path = prefix + entry->d_name;
        const int fd = OpenLeftover(path);
        if (fd < 0)
            continue;
        unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}
