#include "filesafety/AppendJournal.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "filesafety/FileChecks.h"
#include "filesafety/TempFiles.h"

namespace {

constexpr std::string_view JournalMark = ".cadmelon-journal";
constexpr const char* JournalHead = "cadmelon append journal";
// The append is written once this much of it waits.
constexpr size_t WriteAtBytes = 1 << 16;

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

// Writes all of bytes at offset; false with error set.
bool WriteAllAt(int fd, std::string_view bytes, long long offset, int& error) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + static_cast<long long>(done)));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            error = put < 0 ? errno : EIO;
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

// True when name is a journal that a running program holds: an ordinary
// file of this user (a link is not followed, nothing waits) whose lock is
// taken. Nothing is read.
bool IsHeldJournal(const std::string& name) {
    const int fd = open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    const bool held = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                      flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

// The checksum of a piece: FNV-1a of 64 bits over its bytes, which can be
// carried on from one part of a piece to the next.
constexpr uint64_t SumStart = 0xcbf29ce484222325ULL;
constexpr uint64_t SumPrime = 0x100000001b3ULL;

uint64_t AddToSum(uint64_t sum, std::string_view bytes) {
    for (const char ch : bytes) {
        sum ^= static_cast<unsigned char>(ch);
        sum *= SumPrime;
    }
    return sum;
}

// Where the piece that holds the byte at offset ends.
long long PieceEndAfter(long long offset) {
    return (offset / AppendPieceBytes + 1) * AppendPieceBytes;
}

// The count of pieces of an append from oldSize to newSize.
size_t PieceCount(long long oldSize, long long newSize) {
    size_t count = 0;
    for (long long at = oldSize; at < newSize; at = std::min(PieceEndAfter(at), newSize))
        ++count;
    return count;
}

// A journal's longest line: the head and its four numbers.
constexpr size_t MaxHeadBytes = 160;
// Each piece's line: 16 hexadecimal digits and a line end.
constexpr size_t PieceLineBytes = 17;
constexpr std::string_view EndLine = "end\n";

// A journal cut short was made but not yet written whole; a file that does
// not begin as a journal does is not the program's at all.
enum class JournalKind { NotAJournal, CutShort, Older, Current };

struct JournalFacts {
    unsigned long long device = 0, inode = 0;
    long long oldSize = -1, newSize = -1;
    std::vector<uint64_t> pieceSums;
};

// The journal of an earlier version: one line, no plan of the append.
bool ReadOlderJournal(const std::string& bytes, JournalFacts& facts) {
    char end[4] = {};
    int used = 0;
    const std::string format = std::string(JournalHead) + " %llu %llu %lld %3s\n%n";
    if (std::sscanf(bytes.c_str(), format.c_str(), &facts.device, &facts.inode, &facts.oldSize, end,
                    &used) != 4)
        return false;
    return std::strcmp(end, "end") == 0 && static_cast<size_t>(used) == bytes.size() &&
           facts.oldSize >= 0;
}

bool ReadPieceSums(std::string_view lines, JournalFacts& facts) {
    const size_t count = PieceCount(facts.oldSize, facts.newSize);
    if (lines.size() != count * PieceLineBytes + EndLine.size() ||
        lines.substr(count * PieceLineBytes) != EndLine)
        return false;
    facts.pieceSums.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string_view line = lines.substr(i * PieceLineBytes, PieceLineBytes);
        uint64_t sum = 0;
        for (size_t d = 0; d + 1 < PieceLineBytes; ++d) {
            const char ch = line[d];
            const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                              : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                       : -1;
            if (digit < 0)
                return false;
            sum = sum << 4 | static_cast<uint64_t>(digit);
        }
        if (line.back() != '\n')
            return false;
        facts.pieceSums[i] = sum;
    }
    return true;
}

// What the journal open as fd holds; CutShort for one cut short, or for one
// that is damaged past its head.
JournalKind ReadJournal(int fd, JournalFacts& facts) {
    struct stat info;
    if (fstat(fd, &info) != 0)
        return JournalKind::NotAJournal;
    if (info.st_size == 0)
        return JournalKind::CutShort;
    // Only as much as a head, first: a large file of the user's is not read.
    const std::string_view mark = JournalHead;
    std::string bytes(std::min(static_cast<size_t>(info.st_size), mark.size()), '\0');
    if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        mark.substr(0, bytes.size()) != bytes)
        return JournalKind::NotAJournal;
    if (bytes.size() < mark.size())
        return JournalKind::CutShort;
    bytes.resize(static_cast<size_t>(info.st_size));
    if (pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        return JournalKind::CutShort;
    const size_t lineEnd = bytes.find('\n');
    if (lineEnd == std::string::npos || lineEnd >= MaxHeadBytes)
        return JournalKind::CutShort;
    const std::string head = bytes.substr(0, lineEnd + 1);
    int used = 0;
    const std::string format = std::string(JournalHead) + " 2 %llu %llu %lld %lld\n%n";
    if (std::sscanf(head.c_str(), format.c_str(), &facts.device, &facts.inode, &facts.oldSize,
                    &facts.newSize, &used) == 4 &&
        static_cast<size_t>(used) == head.size() && facts.oldSize >= 0 &&
        facts.newSize >= facts.oldSize)
        return ReadPieceSums(std::string_view(bytes).substr(head.size()), facts)
                   ? JournalKind::Current
                   : JournalKind::CutShort;
    return ReadOlderJournal(bytes, facts) ? JournalKind::Older : JournalKind::CutShort;
}

// True when the bytes of the output open as out, from the append's start to
// size, are the append's first pieces, whole.
bool HoldsPlannedPieces(int out, const JournalFacts& facts, long long size) {
    if (size != facts.newSize && size % AppendPieceBytes != 0)
        return false;
    std::string piece(static_cast<size_t>(AppendPieceBytes), '\0');
    size_t index = 0;
    for (long long at = facts.oldSize; at < size; ++index) {
        const long long end = std::min(PieceEndAfter(at), facts.newSize);
        const size_t length = static_cast<size_t>(end - at);
        if (index >= facts.pieceSums.size() ||
            pread(out, piece.data(), length, static_cast<off_t>(at)) !=
                static_cast<ssize_t>(length) ||
            AddToSum(SumStart, std::string_view(piece.data(), length)) != facts.pieceSums[index])
            return false;
        at = end;
    }
    return true;
}

// Why the output of a journal, there but not to be opened for reading and
// writing, is kept: the same file that cannot be checked, or another one.
JournalDrop UnopenedOutput(const std::string& output, const JournalFacts& facts) {
    struct stat info;
    if (lstat(output.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_dev) != facts.device ||
        static_cast<unsigned long long>(info.st_ino) != facts.inode)
        return JournalDrop::OutputReplaced;
    return static_cast<long long>(info.st_size) == facts.oldSize ? JournalDrop::None
                                                                 : JournalDrop::OutputChanged;
}

// Why the output of a journal is not to be cut back; None when it is, or
// when it needs nothing (nothing was appended).
JournalDrop JudgeOutput(int out, const JournalFacts& facts, JournalKind kind, bool& cut) {
    cut = false;
    struct stat info;
    if (fstat(out, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_dev) != facts.device ||
        static_cast<unsigned long long>(info.st_ino) != facts.inode)
        return JournalDrop::OutputReplaced;
    const long long size = static_cast<long long>(info.st_size);
    if (size == facts.oldSize)
        return JournalDrop::None;
    if (kind == JournalKind::Older)
        return JournalDrop::OlderJournal;
    if (size < facts.oldSize || size > facts.newSize || !HoldsPlannedPieces(out, facts, size))
        return JournalDrop::OutputChanged;
    cut = true;
    return JournalDrop::None;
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

std::string AppendJournalNameFor(const std::string& named) {
    return AppendJournalName(PathAfterLinks(named) == named ? named : ResolvedPath(named));
}

bool IsAppendJournalName(std::string_view fileName) {
    return fileName.size() > 1 + JournalMark.size() && fileName[0] == '.' &&
           fileName.substr(fileName.size() - JournalMark.size()) == JournalMark;
}

void StartAppendPlan(AppendJournal& journal, long long oldSize) {
    journal = AppendJournal{};
    journal.oldSize = oldSize;
    journal.newSize = oldSize;
    journal.openSum = SumStart;
}

void PlanAppendBytes(AppendJournal& journal, std::string_view bytes) {
    while (!bytes.empty()) {
        const long long room = PieceEndAfter(journal.newSize) - journal.newSize;
        const size_t take = std::min(static_cast<size_t>(room), bytes.size());
        journal.openSum = AddToSum(journal.openSum, bytes.substr(0, take));
        journal.newSize += static_cast<long long>(take);
        bytes.remove_prefix(take);
        if (journal.newSize % AppendPieceBytes == 0) {
            journal.pieceSums.push_back(journal.openSum);
            journal.openSum = SumStart;
        }
    }
}

bool BeginAppendJournal(AppendJournal& journal, int fd, const std::string& path, int& error) {
    error = 0;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        error = errno;
        return false;
    }
    if (static_cast<long long>(info.st_size) != journal.oldSize) {
        error = EAGAIN; // changed since the plan was made: not this plan's file
        return false;
    }
    const std::string name = AppendJournalName(path);
    const int made = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0) {
        // A link there (ELOOP) stands in the way as anything else does.
        error = errno == ELOOP ? EEXIST : errno;
        if (error == EEXIST && IsHeldJournal(name))
            error = EBUSY;
        return false;
    }
    std::string text = std::string(JournalHead) + " 2 " +
                       std::to_string(static_cast<unsigned long long>(info.st_dev)) + " " +
                       std::to_string(static_cast<unsigned long long>(info.st_ino)) + " " +
                       std::to_string(journal.oldSize) + " " + std::to_string(journal.newSize) +
                       "\n";
    std::vector<uint64_t> sums = journal.pieceSums;
    if (sums.size() < PieceCount(journal.oldSize, journal.newSize))
        sums.push_back(journal.openSum);
    for (const uint64_t sum : sums) {
        char line[PieceLineBytes + 1];
        std::snprintf(line, sizeof line, "%016" PRIx64 "\n", sum);
        text += line;
    }
    text += EndLine;
    // Once locked, the journal is never taken for a leftover; before, a start
    // elsewhere may have taken the new, empty file for one and removed it.
    if (flock(made, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        error = EBUSY;
    else if (!NameHoldsDescriptor(name, made))
        error = EBUSY;
    else if (!WriteAll(made, text) || fsync(made) != 0)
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
    return true;
}

bool WriteAppendBytes(AppendJournal& journal, int fd, std::string_view bytes, int& error) {
    journal.pending.append(bytes);
    if (journal.pending.size() < WriteAtBytes)
        return true;
    // Up to the end of the last whole piece: a write cut short by a kill
    // then ends at the end of a piece too.
    const long long at = journal.oldSize + journal.written;
    const long long upTo =
        (at + static_cast<long long>(journal.pending.size())) / AppendPieceBytes * AppendPieceBytes;
    if (upTo <= at)
        return true;
    const size_t length = static_cast<size_t>(upTo - at);
    if (!WriteAllAt(fd, std::string_view(journal.pending).substr(0, length), at, error))
        return false;
    journal.written += static_cast<long long>(length);
    journal.pending.erase(0, length);
    return true;
}

bool FlushAppendBytes(AppendJournal& journal, int fd, int& error) {
    const long long at = journal.oldSize + journal.written;
    if (!WriteAllAt(fd, journal.pending, at, error))
        return false;
    journal.written += static_cast<long long>(journal.pending.size());
    journal.pending.clear();
    if (journal.oldSize + journal.written != journal.newSize) {
        error = EIO; // not the append the journal tells of
        return false;
    }
    return true;
}

void EndAppendJournal(AppendJournal& journal) {
    if (journal.name.empty()) {
        journal = AppendJournal{};
        return;
    }
    unlink(journal.name.c_str());
    close(journal.fd);
    journal = AppendJournal{};
}

bool RollBackAppend(AppendJournal& journal, int fd) {
    if (journal.name.empty()) {
        journal = AppendJournal{};
        return true;
    }
    if (ftruncate(fd, static_cast<off_t>(journal.oldSize)) != 0 || fsync(fd) != 0) {
        // Kept for the next start, which tries again.
        close(journal.fd);
        journal = AppendJournal{};
        return false;
    }
    EndAppendJournal(journal);
    return true;
}

DroppedJournal RollBackStaleAppend(const std::string& journalPath) {
    DroppedJournal dropped{OutputOfJournal(journalPath), journalPath, JournalDrop::None};
    const int fd = OpenLeftover(journalPath);
    if (fd < 0)
        return dropped;
    JournalFacts facts;
    const JournalKind kind = ReadJournal(fd, facts);
    if (kind == JournalKind::NotAJournal) {
        close(fd); // not the program's to remove
        return dropped;
    }
    bool removeJournal = true;
    if (kind != JournalKind::CutShort) {
        // Only the very file the journal names, and only as the killed run
        // left it: whatever else stands there now is the user's.
        const int out =
            open(dropped.output.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        bool cut = false;
        if (out < 0)
            dropped.why =
                errno == ENOENT ? JournalDrop::OutputGone : UnopenedOutput(dropped.output, facts);
        else
            dropped.why = JudgeOutput(out, facts, kind, cut);
        if (cut)
            removeJournal =
                ftruncate(out, static_cast<off_t>(facts.oldSize)) == 0 && fsync(out) == 0;
        if (out >= 0)
            close(out);
    }
    if (removeJournal)
        unlink(journalPath.c_str());
    close(fd);
    return dropped;
}

void RollBackStaleAppends(const std::string& folder, std::vector<DroppedJournal>& dropped) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    const std::string prefix = FolderPrefix(folder);
    while (const dirent* entry = readdir(dir)) {
        if (!IsAppendJournalName(entry->d_name))
            continue;
        DroppedJournal one = RollBackStaleAppend(prefix + entry->d_name);
        if (one.why != JournalDrop::None)
            dropped.push_back(one);
    }
    closedir(dir);
}
