#include "filesafety/AppendJournal.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filesafety/FileChecks.h"
#include "filesafety/TempFiles.h"

namespace {

constexpr std::string_view JournalMark = ".cadmelon-journal";
constexpr const char* JournalHead = "cadmelon append journal";
// The journal's line is far shorter than this.
constexpr size_t MaxJournalBytes = 256;

std::string FolderPrefix(const std::string& folder) {
    return folder == "/" ? "/" : folder + "/";
}

// Syncs the folder, so that the journal's name survives a power cut too;
// a folder that cannot be opened (no read permission) is left to the system.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

struct JournalFacts {
    unsigned long long device = 0, inode = 0;
    long long oldSize = -1;
};

// The facts of a complete journal; false for one cut short.
bool ReadJournal(int fd, JournalFacts& facts) {
    char bytes[MaxJournalBytes + 1];
    ssize_t got = pread(fd, bytes, MaxJournalBytes, 0);
    if (got <= 0)
        return false;
    bytes[got] = '\0';
    char end[4] = {};
    int used = 0;
    const std::string format = std::string(JournalHead) + " %llu %llu %lld %3s\n%n";
    if (std::sscanf(bytes, format.c_str(), &facts.device, &facts.inode, &facts.oldSize, end,
                    &used) != 4)
        return false;
    return std::strcmp(end, "end") == 0 && used == got && facts.oldSize >= 0;
}

// The output a journal stands for: its name without the journal's marks.
std::string OutputOfJournal(const std::string& journalPath) {
    const std::string own = OwnNameOfPath(journalPath);
    const std::string output = own.substr(1, own.size() - 1 - JournalMark.size());
    const size_t slash = journalPath.rfind('/');
    return slash == std::string::npos ? output : journalPath.substr(0, slash + 1) + output;
}

} // namespace

std::string AppendJournalName(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return folder + "." + OwnNameOfPath(path) + std::string(JournalMark);
}

bool IsAppendJournalName(std::string_view fileName) {
    return fileName.size() > 1 + JournalMark.size() && fileName[0] == '.' &&
           fileName.substr(fileName.size() - JournalMark.size()) == JournalMark;
}

bool BeginAppendJournal(AppendJournal& journal, int fd, const std::string& path, int& error) {
    journal = AppendJournal{};
    error = 0;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        error = errno;
        return false;
    }
    const std::string name = AppendJournalName(path);
    int made = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0 && errno == EEXIST) {
        // Left by a killed run (or held by one appending now, which stays).
        RollBackStaleAppend(name);
        made = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (made < 0 && errno == EEXIST)
            errno = EBUSY;
    }
    if (made < 0) {
        error = errno;
        return false;
    }
    char line[MaxJournalBytes];
    std::snprintf(line, sizeof line, "%s %llu %llu %lld end\n", JournalHead,
                  static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino),
                  static_cast<long long>(info.st_size));
    // Once locked, the journal is never taken for a leftover; before, a start
    // elsewhere may have taken the new, empty file for one and removed it.
    if (flock(made, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        error = EBUSY;
    else if (!NameHoldsDescriptor(name, made))
        error = EBUSY;
    else if (!WriteAll(made, line) || fsync(made) != 0)
        error = errno != 0 ? errno : EIO;
    if (error != 0) {
        if (error != EBUSY)
            unlink(name.c_str());
        close(made);
        return false;
    }
    SyncFolder(FolderOfPath(name));
    journal.name = name;
    journal.fd = made;
    journal.oldSize = static_cast<long long>(info.st_size);
    return true;
}

void EndAppendJournal(AppendJournal& journal) {
    if (journal.name.empty())
        return;
    unlink(journal.name.c_str());
    close(journal.fd);
    journal = AppendJournal{};
}

bool RollBackAppend(AppendJournal& journal, int fd) {
    if (journal.name.empty())
        return true;
    if (ftruncate(fd, static_cast<off_t>(journal.oldSize)) != 0 || fsync(fd) != 0) {
        // Kept for the next start, which tries again.
        close(journal.fd);
        journal = AppendJournal{};
        return false;
    }
    EndAppendJournal(journal);
    return true;
}

void RollBackStaleAppend(const std::string& journalPath) {
    const int fd = OpenLeftover(journalPath);
    if (fd < 0)
        return;
    JournalFacts facts;
    bool cutBack = true;
    if (ReadJournal(fd, facts)) {
        // Only the very file the journal names, and only when it has not
        // shrunk below its old size since (then it is not the append's).
        const std::string output = OutputOfJournal(journalPath);
        const int out = open(output.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat info;
        if (out >= 0 && fstat(out, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<unsigned long long>(info.st_dev) == facts.device &&
            static_cast<unsigned long long>(info.st_ino) == facts.inode &&
            static_cast<long long>(info.st_size) >= facts.oldSize)
            cutBack = ftruncate(out, static_cast<off_t>(facts.oldSize)) == 0 && fsync(out) == 0;
        if (out >= 0)
            close(out);
    }
    if (cutBack)
        unlink(journalPath.c_str());
    close(fd);
}

void RollBackStaleAppends(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::string prefix = FolderPrefix(folder);
    while (const dirent* entry = readdir(dir))
        if (IsAppendJournalName(entry->d_name))
            RollBackStaleAppend(prefix + entry->d_name);
    closedir(dir);
}
