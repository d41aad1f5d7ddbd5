#include "ratings/LearnFileIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filesafety/TempFiles.h"

namespace {

constexpr size_t ReadChunk = 1 << 16;

ReadCall readCall = nullptr;

ssize_t ReadSome(int fd, void* buffer, size_t size) {
    return readCall != nullptr ? readCall(fd, buffer, size) : read(fd, buffer, size);
}

int NotAFileError(const struct stat& info) {
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

mode_t PlainCreateMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

void SetReadCallForTests(ReadCall call) {
    readCall = call;
}

FileReadResult ReadFileBytes(const std::string& path, std::string& bytes, int& error) {
    bytes.clear();
    error = 0;
    // Looked at before opening, since opening a pipe already waits.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = NotAFileError(info);
        return FileReadResult::Failed;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return error == ENOENT ? FileReadResult::Missing : FileReadResult::Failed;
    }
    if (fstat(fd, &info) != 0) {
        error = errno;
        close(fd);
        return FileReadResult::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = NotAFileError(info);
        close(fd);
        return FileReadResult::Failed;
    }
    if (info.st_size > 0)
        bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[ReadChunk];
    for (;;) {
        const ssize_t got = ReadSome(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno != 0 ? errno : EIO;
            bytes.clear();
            close(fd);
            return FileReadResult::Failed;
        }
        if (got == 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    close(fd);
    return FileReadResult::Read;
}

bool ReplaceFileWithModeOf(const std::string& path, const std::string& content,
                           const std::string& modeSource, int& error) {
    error = 0;
    struct stat named;
    if (lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISLNK(named.st_mode)) {
        error = NotAFileError(named);
        return false;
    }
    std::string temp;
    const int fd = CreateTempFileFor(path, temp);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat source;
    const mode_t mode =
        stat(modeSource.c_str(), &source) == 0 ? (source.st_mode & 07777) : PlainCreateMode();
    if (fchmod(fd, mode) != 0)
        error = errno;
    size_t done = 0;
    while (error == 0 && done < content.size()) {
        const ssize_t put = write(fd, content.data() + done, content.size() - done);
        if (put >= 0)
            done += static_cast<size_t>(put);
        else if (errno != EINTR)
            error = errno;
    }
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error == 0)
        ForgetTempFile(temp);
    else
        DiscardTempFile(temp);
    return error == 0;
}
