#include "ratings/LearnJournal.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "MiscUnit/TextFile.h"
#include "ratings/LearnFile.h"
#include "ratings/LearnFileIo.h"

namespace {

const char* const JournalSuffix = "-journal";
// Tries of the lock when the journal is removed or replaced under the start.
constexpr int LockTries = 8;

// The journal held by this process.
struct HeldJournal {
    int fd = -1;
    std::string path;
    off_t startSize = 0;       // its size when the run took it: earlier runs' decisions
    bool folderSynced = false; // the journal's name is on disk
    bool exitHookSet = false;
};
HeldJournal held;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string OwnNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when path still names the file open as fd.
bool NamesOpenFile(const std::string& path, int fd) {
    struct stat named;
    struct stat open;
    return stat(path.c_str(), &named) == 0 && fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

mode_t ModeFor(const std::string& learningFile) {
    struct stat info;
    if (stat(learningFile.c_str(), &info) == 0)
        return info.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void ReleaseAtExit() {
    ReleaseLearnLock();
}

// Opens the journal at path for reading and appending: made anew (with mode),
// or the one that stands there. -1 with errno set when neither can be had.
int OpenJournal(const std::string& path, mode_t mode) {
    int fd =
        open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (fchmod(fd, mode) != 0) {
            // The journal stays private to its owner: stricter, never looser.
        }
        return fd;
    }
    if (errno != EEXIST)
        return -1;
    fd = open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// The first entry of the loaded list with Variant variant, or nullptr.
const LearnEntry* LoadedEntry(const LearnLists& lists, const std::string& variant) {
    if (!lists.loadedPresent || lists.loadedCount < 1)
        return nullptr;
    const auto first = lists.loaded.slots.begin();
    const auto last = first + lists.loadedCount;
    const auto found =
        std::lower_bound(first, last, variant, [](const LearnEntry& entry, const std::string& v) {
            return entry.Variant < v;
        });
    return found != last && found->Variant == variant ? &*found : nullptr;
}

void SyncFolderOnce() {
    if (held.folderSynced)
        return;
    held.folderSynced = true;
    const int folder = open(FolderOf(held.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    if (fsync(folder) != 0) {
        // Some file systems do not sync folders; the journal's lines still are.
    }
    close(folder);
}

} // namespace

std::string LearnJournalName(const std::string& learningFile) {
    std::string file = ReplacedFile(learningFile);
    if (file == learningFile) {
        // No file yet: beside it in its folder, named without links.
        char* real = realpath(FolderOf(learningFile).c_str(), nullptr);
        if (real != nullptr) {
            file = std::string(real) + "/" + OwnNameOf(learningFile);
            std::free(real);
        }
    }
    return file + JournalSuffix;
}

LearnLockResult LockLearnFile(const std::string& learningFile) {
    if (held.fd >= 0)
        return LearnLockResult::Held;
    const std::string path = LearnJournalName(learningFile);
    const mode_t mode = ModeFor(learningFile);
    for (int tries = 0; tries < LockTries; ++tries) {
        const int fd = OpenJournal(path, mode);
        if (fd < 0) {
            if (errno == ENOENT)
                continue; // removed between the two opens
            return LearnLockResult::Unguarded;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool taken = errno == EWOULDBLOCK;
            if (taken) {
                // Held by a run that is just letting it go, when the name
                // leads elsewhere now; else held by a run at work.
                const bool stale = !NamesOpenFile(path, fd);
                close(fd);
                if (stale)
                    continue;
                return LearnLockResult::InUse;
            }
            // A file system without such locks: the journal serves unlocked.
        }
        if (!NamesOpenFile(path, fd)) {
            close(fd); // removed by the run that held it: take the new one
            continue;
        }
        struct stat info;
        held.fd = fd;
        held.path = path;
        held.startSize = fstat(fd, &info) == 0 ? info.st_size : 0;
        held.folderSynced = false;
        if (!held.exitHookSet) {
            held.exitHookSet = true;
            std::atexit(ReleaseAtExit);
        }
        return LearnLockResult::Held;
    }
    return LearnLockResult::Unguarded;
}

void LoadLearnJournal(const std::string& learningFile, LearnLists& lists) {
    std::string bytes;
    if (held.fd >= 0) {
        struct stat info;
        if (fstat(held.fd, &info) != 0 || info.st_size <= 0)
            return;
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got =
                pread(held.fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        bytes.resize(done);
    } else {
        int error = 0;
        if (ReadFileBytes(LearnJournalName(learningFile), bytes, error) != FileReadResult::Read)
            return;
    }
    // Every line the journal holds whole ends in a line end; what follows the
    // last one was cut short.
    const size_t lastEnd = bytes.find_last_of('\n');
    const size_t whole = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    if (whole < bytes.size()) {
        bytes.resize(whole);
        if (held.fd >= 0 && ftruncate(held.fd, static_cast<off_t>(whole)) == 0)
            held.startSize = static_cast<off_t>(whole);
    }

    std::vector<LearnEntry> lines;
    bool halve = false;
    ParseLearnText(bytes, lines, halve);
    // The latest decision for each name, in the order the names first came.
    std::vector<LearnEntry> latest;
    std::unordered_map<std::string, size_t> at;
    for (LearnEntry& line : lines) {
        line.UseCount = 0;
        line.Seq = 0;
        const auto known = at.find(line.Variant);
        if (known != at.end()) {
            latest[known->second] = std::move(line);
        } else {
            at.emplace(line.Variant, latest.size());
            latest.push_back(std::move(line));
        }
    }
    for (LearnEntry& entry : latest) {
        const LearnEntry* loaded = LoadedEntry(lists, entry.Variant);
        if (loaded != nullptr && loaded->Target == entry.Target && loaded->Level == entry.Level &&
            loaded->FideId == entry.FideId)
            continue; // the learning file holds it already
        std::vector<LearnEntry>& slots = lists.learned.slots;
        while (!slots.empty() && slots.back().Variant.empty())
            slots.pop_back();
        slots.push_back(std::move(entry));
        lists.learnedPresent = true;
    }
}

void JournalDecision(const LearnEntry& entry) {
    if (held.fd < 0)
        return;
    const std::string line = FormatLearnLine(entry) + "\r\n";
    struct stat info;
    const off_t before = fstat(held.fd, &info) == 0 ? info.st_size : -1;
    size_t done = 0;
    bool failed = false;
    while (done < line.size()) {
        const ssize_t put = write(held.fd, line.data() + done, line.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            failed = true;
            break;
        }
        done += static_cast<size_t>(put);
    }
    if (failed) {
        // A full disk: no half line stays to be glued to the next one.
        if (before >= 0 && ftruncate(held.fd, before) != 0) {
            // The next start drops a line cut short.
        }
        return;
    }
    if (fdatasync(held.fd) != 0) {
        // Kept as far as the system kept it; the run's list holds it anyway.
    }
    SyncFolderOnce();
}

void DropRunDecisions() {
    if (held.fd < 0)
        return;
    if (ftruncate(held.fd, held.startSize) == 0 && fdatasync(held.fd) != 0) {
        // As far as the system kept it.
    }
}

void ClearLearnJournal() {
    if (held.fd < 0)
        return;
    if (NamesOpenFile(held.path, held.fd))
        unlink(held.path.c_str());
    close(held.fd);
    held.fd = -1;
}

void ReleaseLearnLock() {
    if (held.fd < 0)
        return;
    struct stat info;
    if (fstat(held.fd, &info) == 0 && info.st_size == 0 && NamesOpenFile(held.path, held.fd))
        unlink(held.path.c_str());
    close(held.fd);
    held.fd = -1;
}
