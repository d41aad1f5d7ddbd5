#include "MiscUnit/TextFile.h"

#include "MiscUnit/ByteScan.h"
#include "filesafety/FileChecks.h"
#include "filesafety/TempFiles.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t ReadChunk = 1 << 16;
constexpr size_t WriteBufferSize = 1 << 16;
constexpr char CtrlZ = 0x1A;

bool Refill(LineReader& reader) {
    if (reader.ended || reader.file == nullptr)
        return false;
    if (reader.buffer.size() < ReadChunk)
        reader.buffer.resize(ReadChunk);
    reader.filled = std::fread(reader.buffer.data(), 1, reader.buffer.size(), reader.file);
    reader.pos = 0;
    if (reader.filled == 0) {
        if (std::ferror(reader.file))
            reader.error = errno ? errno : EIO;
        reader.ended = true;
        return false;
    }
    return true;
}

// The first CR, LF or Ctrl-Z in from..end, else end: where the line ends.
const char* FindLineEnd(const char* from, const char* end) {
    return FindFirstOf(from, end, '\r', '\n', CtrlZ);
}

// The next byte without taking it; false at the end of the text.
bool Peek(LineReader& reader, char& ch) {
    if (reader.pos >= reader.filled && !Refill(reader))
        return false;
    ch = reader.buffer[reader.pos];
    if (ch == CtrlZ) {
        reader.ended = true;
        reader.filled = reader.pos;
        return false;
    }
    return true;
}

// Only ordinary files are read. A device such as /dev/zero or /dev/full
// never ends, a pipe without a writer never opens, and a folder holds no
// text: each would stop the program for good or fill its memory. Each is
// known on its opened descriptor (FileChecks), without waiting.

} // namespace

bool OpenLineReader(LineReader& reader, const std::string& path) {
    reader = LineReader{};
    const int fd = OpenOrdinaryFile(path, O_RDONLY, reader.error);
    if (fd < 0)
        return false;
    reader.file = fdopen(fd, "rb");
    if (reader.file == nullptr) {
        reader.error = errno ? errno : ENOMEM;
        close(fd);
        return false;
    }
    return true;
}

bool ReadTextLine(LineReader& reader, std::string& line, size_t maxChars) {
    line.clear();
    char ch;
    if (!Peek(reader, ch))
        return false;
    for (;;) {
        if (reader.pos >= reader.filled && !Refill(reader))
            return true;
        // Scan the buffered bytes for the end of the line in one go.
        const char* start = reader.buffer.data() + reader.pos;
        const char* end = reader.buffer.data() + reader.filled;
        const char* p = FindLineEnd(start, end);
        size_t take = static_cast<size_t>(p - start);
        if (line.size() < maxChars)
            line.append(start, std::min(take, maxChars - line.size()));
        reader.pos += take;
        if (p == end)
            continue;
        if (*p == CtrlZ) {
            reader.ended = true;
            reader.filled = reader.pos;
            return true;
        }
        ++reader.pos;
        if (*p == '\r' && Peek(reader, ch) && ch == '\n')
            ++reader.pos;
        return true;
    }
}

bool ReadTextLineView(LineReader& reader, std::string_view& line, std::string& spill,
                      size_t maxChars) {
    // The line lies in the buffer when its end is found there with at least
    // one byte after it (so that neither a CR LF split over two reads nor the
    // next AtEndOfText needs a refill of the buffer).
    if (reader.pos < reader.filled) {
        const char* start = reader.buffer.data() + reader.pos;
        const char* end = reader.buffer.data() + reader.filled;
        const char* p = FindLineEnd(start, end);
        if (p + 1 < end && *p != CtrlZ && static_cast<size_t>(p - start) <= maxChars) {
            const char* next = p + 1;
            if (*p == '\r' && *next == '\n')
                ++next;
            if (next < end) {
                line = std::string_view(start, static_cast<size_t>(p - start));
                reader.pos = static_cast<size_t>(next - reader.buffer.data());
                return true;
            }
        }
    }
    const bool read = ReadTextLine(reader, spill, maxChars);
    line = spill;
    return read;
}

bool AtEndOfText(LineReader& reader) {
    char ch;
    return !Peek(reader, ch);
}

void CloseLineReader(LineReader& reader) {
    if (reader.file != nullptr)
        std::fclose(reader.file);
    reader.file = nullptr;
}

namespace {

// The C library would give the stream a buffer of one disk block (its size
// argument counts only with a buffer of the caller's), and a game file then
// goes out in thousands of small writes. The buffer lives until the stream
// is closed; without one the stream keeps its own.
void GiveStreamBuffer(TextWriter& writer) {
    writer.buffer = static_cast<char*>(std::malloc(WriteBufferSize));
    if (writer.buffer != nullptr)
        std::setvbuf(writer.file, writer.buffer, _IOFBF, WriteBufferSize);
}

bool AttachStream(TextWriter& writer, int fd) {
    writer.file = fdopen(fd, "wb");
    if (writer.file == nullptr) {
        writer.error = errno ? errno : ENOMEM;
        close(fd);
        return false;
    }
    GiveStreamBuffer(writer);
    return true;
}

bool OpenWriter(TextWriter& writer, const std::string& path, const char* mode) {
    writer = TextWriter{};
    writer.file = std::fopen(path.c_str(), mode);
    if (writer.file == nullptr) {
        writer.error = errno ? errno : EACCES;
        return false;
    }
    GiveStreamBuffer(writer);
    return true;
}

// The mode a new file gets: 0666 less the umask, as a plain create gives.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A replacement keeps what the old file had: its owner where the system lets
// the program give it (the superuser's copy of a user's file stays the
// user's), then its permissions; a new file gets those of a plain create.
void GiveModeOf(int fd, const struct stat* old) {
    if (old == nullptr) {
        fchmod(fd, NewFileMode());
        return;
    }
    struct stat made;
    if (fstat(fd, &made) == 0 && (made.st_uid != old->st_uid || made.st_gid != old->st_gid) &&
        fchown(fd, old->st_uid, old->st_gid) != 0) {
        // Not the program's to give: the copy stays the program's user's.
    }
    fchmod(fd, old->st_mode & 07777);
}

// The signals that end the program wait while a file is written where it
// stands, so that a Ctrl-C cannot leave it half written.
void HoldEndingSignals(TextWriter& writer) {
    writer.signalsHeld = BlockEndingSignals(writer.heldMask);
}

void ReleaseEndingSignals(TextWriter& writer) {
    if (!writer.signalsHeld)
        return;
    writer.signalsHeld = false;
    RestoreSignalMask(writer.heldMask);
}

// Flushes and closes the stream, keeping the first failure; a failed
// in-place append is cut back to its old size first.
void CloseStream(TextWriter& writer, bool syncFirst) {
    if (std::fflush(writer.file) != 0 && writer.error == 0)
        writer.error = errno ? errno : EIO;
    const bool journaled = !writer.journal.name.empty();
    if (journaled && writer.error == 0)
        FlushAppendBytes(writer.journal, fileno(writer.file), writer.error);
    if ((syncFirst || journaled) && writer.error == 0 && fsync(fileno(writer.file)) != 0 &&
        errno != EINVAL)
        writer.error = errno;
    if (journaled) {
        if (writer.error == 0)
            EndAppendJournal(writer.journal);
        else
            RollBackAppend(writer.journal, fileno(writer.file));
    }
    if (writer.error != 0 && writer.keptSize >= 0 &&
        ftruncate(fileno(writer.file), static_cast<off_t>(writer.keptSize)) != 0) {
        // The old bytes are there still; only the new ones could not be cut.
    }
    if (std::fclose(writer.file) != 0 && writer.error == 0)
        writer.error = errno ? errno : EIO;
    writer.file = nullptr;
    std::free(writer.buffer);
    writer.buffer = nullptr;
}

} // namespace

bool CreateTextFile(TextWriter& writer, const std::string& path) {
    return OpenWriter(writer, path, "wb");
}

bool AppendTextFile(TextWriter& writer, const std::string& path) {
    return OpenWriter(writer, path, "ab");
}

bool CreateFreshTextFile(TextWriter& writer, const std::string& path) {
    writer = TextWriter{};
    int fd = -1;
    struct stat old;
    if (lstat(path.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
            writer.error = NotAFileError(old.st_mode);
            return false;
        }
        if (unlink(path.c_str()) != 0) {
            const int refused = errno;
            // The folder keeps the name: a file of the program's own (an
            // ordinary file with no other name) is emptied where it stands.
            if (!S_ISREG(old.st_mode) || old.st_nlink > 1) {
                writer.error = refused;
                return false;
            }
            fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat opened;
            if (fd >= 0 && (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) ||
                            opened.st_ino != old.st_ino || opened.st_dev != old.st_dev ||
                            ftruncate(fd, 0) != 0)) {
                close(fd);
                writer.error = refused;
                return false;
            }
            if (fd < 0) {
                writer.error = errno;
                return false;
            }
        }
    }
    if (fd < 0)
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        writer.error = errno;
        return false;
    }
    return AttachStream(writer, fd);
}

bool StartReplacement(TextWriter& writer, const std::string& path) {
    writer = TextWriter{};
    const std::string target = ReplacedFile(path);
    struct stat old;
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        writer.error = NotAFileError(old.st_mode);
        return false;
    }
    std::string temp;
    int fd = CreateTempFileFor(target, temp);
    if (fd < 0) {
        writer.error = errno;
        return false;
    }
    GiveModeOf(fd, exists ? &old : nullptr);
    if (!AttachStream(writer, fd)) {
        DiscardTempFile(temp);
        return false;
    }
    writer.tempName = temp;
    writer.finalPath = target;
    return true;
}

bool StartFreshReplacement(TextWriter& writer, const std::string& path) {
    writer = TextWriter{};
    struct stat old;
    if (lstat(path.c_str(), &old) == 0 && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
        writer.error = NotAFileError(old.st_mode);
        return false;
    }
    std::string temp;
    const int fd = CreateTempFileFor(path, temp);
    if (fd < 0) {
        writer.error = errno;
        return false;
    }
    GiveModeOf(fd, nullptr);
    if (!AttachStream(writer, fd)) {
        DiscardTempFile(temp);
        return false;
    }
    writer.tempName = temp;
    writer.finalPath = path;
    return true;
}

bool FinishReplacement(TextWriter& writer) {
    if (writer.file == nullptr) {
        if (writer.error == 0)
            writer.error = EBADF;
        return false;
    }
    CloseStream(writer, true);
    if (writer.error == 0 && rename(writer.tempName.c_str(), writer.finalPath.c_str()) != 0)
        writer.error = errno;
    if (writer.error != 0) {
        DiscardTempFile(writer.tempName);
        return false;
    }
    ForgetTempFile(writer.tempName);
    return true;
}

void AbandonReplacement(TextWriter& writer) {
    if (writer.file != nullptr) {
        const int pending = writer.error;
        CloseStream(writer, false);
        writer.error = pending;
    }
    if (!writer.tempName.empty())
        DiscardTempFile(writer.tempName);
}

bool StartAppendInPlace(TextWriter& writer, const std::string& path) {
    writer = TextWriter{};
    const std::string target = ReplacedFile(path);
    writer.dropped = RollBackStaleAppend(AppendJournalName(target));
    const int fd = OpenOrdinaryFile(target, O_WRONLY, writer.error);
    if (fd < 0)
        return false;
    HoldEndingSignals(writer);
    struct stat info;
    if (fstat(fd, &info) != 0 || lseek(fd, 0, SEEK_END) < 0) {
        writer.error = errno;
        close(fd);
        ReleaseEndingSignals(writer);
        return false;
    }
    if (!AttachStream(writer, fd)) { // the descriptor is closed
        ReleaseEndingSignals(writer);
        return false;
    }
    writer.appendPath = target;
    StartAppendPlan(writer.journal, static_cast<long long>(info.st_size));
    return true;
}

void PlanAppend(TextWriter& writer, std::string_view bytes) {
    PlanAppendBytes(writer.journal, bytes);
}

bool BeginPlannedAppend(TextWriter& writer) {
    if (writer.file == nullptr) {
        if (writer.error == 0)
            writer.error = EBADF;
        return false;
    }
    if (BeginAppendJournal(writer.journal, fileno(writer.file), writer.appendPath, writer.error))
        return true;
    // Nothing is appended yet: the file is closed as it was.
    const int error = writer.error;
    writer.journal = AppendJournal{};
    CloseTextWriter(writer);
    writer.error = error;
    return false;
}

bool OpenInPlace(TextWriter& writer, const std::string& path, bool append) {
    writer = TextWriter{};
    // Not emptied on opening: what is opened may turn out not to be a file.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        writer.error = errno;
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0) {
        writer.error = errno;
        close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        writer.error = NotAFileError(info.st_mode);
        close(fd);
        return false;
    }
    HoldEndingSignals(writer);
    bool placed = append ? lseek(fd, 0, SEEK_END) >= 0 : ftruncate(fd, 0) == 0;
    if (!placed || !AttachStream(writer, fd)) {
        if (writer.error == 0)
            writer.error = errno;
        if (!placed)
            close(fd);
        ReleaseEndingSignals(writer);
        return false;
    }
    if (append)
        writer.keptSize = static_cast<long long>(info.st_size);
    return true;
}

bool IsOutOfRoom(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

bool IsRefusedByFolder(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

std::string ErrorText(int error) {
    return std::strerror(error);
}

void WriteBytes(TextWriter& writer, std::string_view bytes) {
    if (writer.file == nullptr) {
        writer.error = EBADF;
        return;
    }
    if (writer.journal.oldSize >= 0) {
        // An append under its journal goes out as its journal planned it.
        if (writer.journal.name.empty())
            writer.error = EBADF;
        else
            WriteAppendBytes(writer.journal, fileno(writer.file), bytes, writer.error);
        return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), writer.file) != bytes.size())
        writer.error = errno ? errno : EIO;
}

bool CloseTextWriter(TextWriter& writer) {
    if (writer.file == nullptr) {
        ReleaseEndingSignals(writer);
        return writer.error == 0;
    }
    CloseStream(writer, false);
    ReleaseEndingSignals(writer);
    return writer.error == 0;
}

namespace {

// The read of ReadWholeFile: read(2), unless a test put another in its place.
WholeFileReadCall wholeFileRead = nullptr;

ssize_t ReadWholeFilePart(int fd, void* buffer, size_t size) {
    return wholeFileRead != nullptr ? wholeFileRead(fd, buffer, size) : read(fd, buffer, size);
}

} // namespace

void SetWholeFileReadForTests(WholeFileReadCall call) {
    wholeFileRead = call;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, int& error, size_t maxBytes) {
    bytes.clear();
    const int fd = OpenOrdinaryFile(path, O_RDONLY, error);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0) {
        error = errno;
        close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        error = EFBIG;
        close(fd);
        return false;
    }
    if (info.st_size > 0)
        bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[1 << 16];
    for (;;) {
        ssize_t got = ReadWholeFilePart(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Never a part of the file: what was read goes.
            error = errno != 0 ? errno : EIO;
            bytes.clear();
            close(fd);
            return false;
        }
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
        if (bytes.size() > maxBytes) { // it grew while being read
            bytes.clear();
            error = EFBIG;
            close(fd);
            return false;
        }
    }
    close(fd);
    error = 0;
    return true;
}

namespace {

// 0 when path may be replaced, else why not: a folder, pipe or device of
// that name, or that a link of that name leads to, is not the program's to
// replace.
int ReplaceableError(const std::string& path) {
    struct stat named;
    if (stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode))
        return NotAFileError(named.st_mode);
    if (lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISLNK(named.st_mode))
        return NotAFileError(named.st_mode);
    return 0;
}

// Gives the temporary file fd the owner and permissions of the file at
// modeSource (those of a plain create when there is none), writes content into it,
// flushes it to disk and closes it. Returns 0, else the errno of the first
// failure; fd is closed either way.
int FillTempFile(int fd, const std::string& modeSource, const std::string& content) {
    struct stat info;
    const bool exists = stat(modeSource.c_str(), &info) == 0;
    GiveModeOf(fd, exists ? &info : nullptr);
    int error = 0;
    size_t done = 0;
    while (error == 0 && done < content.size()) {
        ssize_t put = write(fd, content.data() + done, content.size() - done);
        if (put >= 0)
            done += static_cast<size_t>(put);
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

} // namespace

bool ReplaceFileAtomically(const std::string& path, const std::string& content, int& error) {
    return ReplaceFileTakingModeOf(path, content, std::string(), error);
}

bool ReplaceFileTakingModeOf(const std::string& path, const std::string& content,
                             const std::string& modeSource, int& error) {
    error = ReplaceableError(path);
    const std::string target = error == 0 ? ReplacedFile(path) : path;
    if (error == 0)
        error = ReplaceableError(target);
    if (error == 0) {
        std::string temp;
        const int fd = CreateTempFileFor(target, temp);
        if (fd < 0) {
            error = errno;
        } else {
            error = FillTempFile(fd, modeSource.empty() ? target : modeSource, content);
            if (error == 0 && rename(temp.c_str(), target.c_str()) != 0)
                error = errno;
            // The name is kept in the table of temporary files until the
            // file is in place or removed.
            if (error == 0)
                ForgetTempFile(temp);
            else
                DiscardTempFile(temp);
        }
    }
    return error == 0;
}

std::string ReplacedFile(const std::string& path) {
    return ResolvedPath(path);
}

bool PathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}
