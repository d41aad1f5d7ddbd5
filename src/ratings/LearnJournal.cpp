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

namespace {

const char* const JournalSuffix = "-journal";
// Tries of a lock when its file is removed or replaced under the start.
constexpr int LockTries = 8;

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

// The journal's permissions: those of the learning file (so that a private
// file keeps a private journal), always readable and writable by its owner,
// whose next run must take it in.
mode_t ModeFor(const std::string& learningFile) {
    struct stat info;
    if (stat(learningFile.c_str(), &info) == 0)
        return (info.st_mode & 0666) | S_IRUSR | S_IWUSR;
    const mode_t mask = umask(0);
    umask(mask);
    return (0666 & ~mask) | S_IRUSR | S_IWUSR;
}

// What the kind of info makes of a journal: None for an ordinary file with
// one name.
JournalObstacle ObstacleOf(const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return JournalObstacle::Link;
    if (S_ISDIR(info.st_mode))
        return JournalObstacle::Folder;
    if (!S_ISREG(info.st_mode))
        return JournalObstacle::Special;
    if (info.st_nlink != 1)
        return JournalObstacle::ManyNames;
    return JournalObstacle::None;
}

// Opens the journal that stands at path with flags, only when it is the
// program's own: an ordinary file with one name, reached through no link.
// -1 with trouble set otherwise; without an obstacle when nothing stands
// there (trouble.error ENOENT) or its folder cannot be looked into.
int OpenStandingJournal(const std::string& path, int flags, JournalTrouble& trouble) {
    trouble = JournalTrouble{};
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        trouble.error = errno; // nothing there, or nothing to be seen
        return -1;
    }
    trouble.obstacle = ObstacleOf(info);
    if (trouble.obstacle != JournalObstacle::None)
        return -1;
    // Never through a link, and never waiting on what a FIFO would be.
    const int fd = open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        trouble.error = errno;
        if (errno == ELOOP)
            trouble.obstacle = JournalObstacle::Link;
        else if (errno != ENOENT)
            trouble.obstacle = JournalObstacle::Unopenable;
        return -1;
    }
    // What was opened is what was looked at, not a file put there since.
    if (fstat(fd, &info) != 0)
        trouble.obstacle = JournalObstacle::Unopenable;
    else
        trouble.obstacle = ObstacleOf(info);
    if (trouble.obstacle != JournalObstacle::None) {
        trouble.error = EINVAL;
        close(fd);
        return -1;
    }
    return fd;
}

// Opens the journal at path for reading and appending: made anew (with
// mode), or the program's own that stands there. -1 with trouble set when
// neither can be had.
int OpenJournal(const std::string& path, mode_t mode, JournalTrouble& trouble) {
    trouble = JournalTrouble{};
    const int fd =
        open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        if (fchmod(fd, mode) != 0) {
            // The journal stays private to its owner: stricter, never looser.
        }
        return fd;
    }
    if (errno != EEXIST) {
        trouble.error = errno;
        return -1;
    }
    return OpenStandingJournal(path, O_RDWR | O_APPEND, trouble);
}

// Locks the learning file itself, where it exists: every name of the file
// leads to this lock. fd is left -1 when there is nothing to lock (no file
// yet, or one that cannot be opened: the read of the learning file tells).
LearnLockResult LockLearningItself(const std::string& learningFile, int& fd) {
    fd = -1;
    for (int tries = 0; tries < LockTries; ++tries) {
        const int file = open(learningFile.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (file < 0)
            return LearnLockResult::Held;
        struct stat info;
        if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
            close(file);
            return LearnLockResult::Held;
        }
        if (flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            // A file that is no longer the learning file was put aside by a
            // rewrite: the new one is the one to lock.
            const bool replaced = !NamesOpenFile(learningFile, file);
            close(file);
            if (replaced)
                continue;
            return LearnLockResult::InUse;
        }
        // (A file system without such locks: the journal's lock serves alone.)
        if (!NamesOpenFile(learningFile, file)) {
            close(file);
            continue;
        }
        fd = file;
        return LearnLockResult::Held;
    }
    return LearnLockResult::Held;
}

// Locks the journal at path, made or found there; the locked descriptor in
// fd. Unkept or InTheWay with trouble set when it cannot be had.
LearnLockResult LockJournalAt(const std::string& path, mode_t mode, int& fd,
                              JournalTrouble& trouble) {
    fd = -1;
    for (int tries = 0; tries < LockTries; ++tries) {
        const int file = OpenJournal(path, mode, trouble);
        if (file < 0) {
            if (trouble.obstacle != JournalObstacle::None)
                return LearnLockResult::InTheWay;
            if (trouble.error == ENOENT && PathExists(FolderOf(path)))
                continue; // removed between the two opens
            return LearnLockResult::Unkept;
        }
        if (flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            // Held by a run that is just letting it go, when the name leads
            // elsewhere now; else held by a run at work.
            const bool stale = !NamesOpenFile(path, file);
            close(file);
            if (stale)
                continue;
            return LearnLockResult::InUse;
        }
        // (A file system without such locks: the journal serves unlocked.)
        if (!NamesOpenFile(path, file)) {
            close(file); // removed by the run that held it: take the new one
            continue;
        }
        fd = file;
        return LearnLockResult::Held;
    }
    trouble.error = EAGAIN;
    return LearnLockResult::Unkept;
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

void SyncFolderOnce(LearnJournal& journal) {
    if (journal.folderSynced)
        return;
    journal.folderSynced = true;
    const int folder = open(FolderOf(journal.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    if (fsync(folder) != 0) {
        // Some file systems do not sync folders; the journal's lines still are.
    }
    close(folder);
}

// Reads all of fd from its start into bytes; what could be read.
void ReadAllOf(int fd, std::string& bytes) {
    bytes.clear();
    struct stat info;
    if (fstat(fd, &info) != 0 || info.st_size <= 0)
        return;
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    bytes.resize(done);
}

// The journal's bytes: from the held journal, or from the program's own
// journal standing at its name; nothing from anything else.
void ReadJournalBytes(LearnJournal& journal, const std::string& learningFile, std::string& bytes) {
    bytes.clear();
    if (journal.fd >= 0) {
        ReadAllOf(journal.fd, bytes);
        return;
    }
    JournalTrouble trouble;
    const int fd = OpenStandingJournal(LearnJournalName(learningFile), O_RDONLY, trouble);
    if (fd < 0)
        return;
    ReadAllOf(fd, bytes);
    close(fd);
}

void CloseLocks(LearnJournal& journal) {
    if (journal.fd >= 0)
        close(journal.fd);
    if (journal.fileFd >= 0)
        close(journal.fileFd);
    journal.fd = -1;
    journal.fileFd = -1;
}

} // namespace

LearnJournal::~LearnJournal() {
    ReleaseLearnLock(*this);
}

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

std::string LearnJournalShownName(const std::string& learningFile) {
    struct stat info;
    if (lstat(learningFile.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
        return LearnJournalName(learningFile);
    return learningFile + JournalSuffix;
}

std::string JournalTroubleText(const JournalTrouble& trouble) {
    switch (trouble.obstacle) {
    case JournalObstacle::Folder:
        return "it is a folder";
    case JournalObstacle::Link:
        return "it is a symbolic link";
    case JournalObstacle::Special:
        return "it is no ordinary file";
    case JournalObstacle::ManyNames:
        return "it is a file with more than one name";
    case JournalObstacle::Unopenable:
    case JournalObstacle::None:
        break;
    }
    return ErrorText(trouble.error != 0 ? trouble.error : EINVAL);
}

LearnLockResult LockLearnFile(LearnJournal& journal, const std::string& learningFile,
                              JournalTrouble& trouble) {
    trouble = JournalTrouble{};
    if (journal.fd >= 0)
        return LearnLockResult::Held;
    // A lock of the file alone, from a try that made no journal, is taken anew.
    CloseLocks(journal);
    int fileFd = -1;
    if (LockLearningItself(learningFile, fileFd) == LearnLockResult::InUse)
        return LearnLockResult::InUse;
    const std::string path = LearnJournalName(learningFile);
    int fd = -1;
    const LearnLockResult result = LockJournalAt(path, ModeFor(learningFile), fd, trouble);
    if (result == LearnLockResult::InUse || result == LearnLockResult::InTheWay) {
        if (fileFd >= 0)
            close(fileFd);
        return result;
    }
    // Unkept: the learning file stays locked, so that no second run uses it
    // meanwhile, although this run's answers have no journal.
    journal.fileFd = fileFd;
    journal.path = path;
    journal.folderSynced = false;
    journal.fd = fd;
    struct stat info;
    journal.startSize = fd >= 0 && fstat(fd, &info) == 0 ? info.st_size : 0;
    return result;
}

bool CheckLearnJournal(const std::string& learningFile, JournalTrouble& trouble) {
    const int fd = OpenStandingJournal(LearnJournalName(learningFile), O_RDONLY, trouble);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    return trouble.obstacle == JournalObstacle::None;
}

void LoadLearnJournal(LearnJournal& journal, const std::string& learningFile, LearnLists& lists) {
    std::string bytes;
    ReadJournalBytes(journal, learningFile, bytes);
    if (bytes.empty())
        return;
    // Every line the journal holds whole ends in a line end; what follows the
    // last one was cut short.
    const size_t lastEnd = bytes.find_last_of('\n');
    const size_t whole = lastEnd == std::string::npos ? 0 : lastEnd + 1;
    if (whole < bytes.size()) {
        bytes.resize(whole);
        if (journal.fd >= 0 && ftruncate(journal.fd, static_cast<off_t>(whole)) == 0)
            journal.startSize = static_cast<off_t>(whole);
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

void JournalDecision(LearnJournal& journal, const LearnEntry& entry) {
    ++journal.answers;
    if (journal.fd < 0)
        return;
    const std::string line = FormatLearnLine(entry) + "\r\n";
    struct stat info;
    const off_t before = fstat(journal.fd, &info) == 0 ? info.st_size : -1;
    size_t done = 0;
    bool failed = false;
    while (done < line.size()) {
        const ssize_t put = write(journal.fd, line.data() + done, line.size() - done);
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
        if (before >= 0 && ftruncate(journal.fd, before) != 0) {
            // The next start drops a line cut short.
        }
        return;
    }
    if (fdatasync(journal.fd) != 0) {
        // Kept as far as the system kept it; the run's list holds it anyway.
    }
    SyncFolderOnce(journal);
}

bool JournalKeepsDecisions(const LearnJournal& journal) {
    struct stat info;
    return journal.fd >= 0 && fstat(journal.fd, &info) == 0 && info.st_size > 0 &&
           NamesOpenFile(journal.path, journal.fd);
}

void DropRunDecisions(LearnJournal& journal) {
    if (journal.fd < 0)
        return;
    if (ftruncate(journal.fd, journal.startSize) == 0 && fdatasync(journal.fd) != 0) {
        // As far as the system kept it.
    }
}

void ClearLearnJournal(LearnJournal& journal) {
    if (journal.fd >= 0 && NamesOpenFile(journal.path, journal.fd))
        unlink(journal.path.c_str());
    CloseLocks(journal);
}

void ReleaseLearnLock(LearnJournal& journal) {
    struct stat info;
    if (journal.fd >= 0 && fstat(journal.fd, &info) == 0 && info.st_size == 0 &&
        NamesOpenFile(journal.path, journal.fd))
        unlink(journal.path.c_str());
    CloseLocks(journal);
}
