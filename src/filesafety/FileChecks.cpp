/*
 * Tells what a path stands for on disk and opens paths for use only when they lead to ordinary
 * files. An existing name is identified by device and inode; a name of nothing yet is first taken
 * through its links by PathAfterLinks, then described by its folder's device and inode plus its
 * own name. Opening goes through OpenOrdinaryFile, which checks both the name and the opened
 * descriptor. No state is kept between calls, so each answer tells only how things stood when it
 * was asked.
 */
#include "filesafety/FileChecks.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Links followed at most when a link leads to nothing, as the system does.
constexpr int MaxLinkSteps = 40;

// A name without its trailing slashes (a lone "/" stays).
std::string WithoutTrailingSlashes(std::string path) {
    // With a trailing slash, lstat would follow a link instead of showing it, and OwnNameOfPath
    // would give an empty name.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string PathAfterLinks(std::string path) {
    // The limit also ends a circle of links: a to b to a stops after 40 steps.
    for (int step = 0; step < MaxLinkSteps; ++step) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            break;
        char target[4096];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0)
            break;
        // readlink writes no ending zero, so the length must bound the string.
        std::string next(target, static_cast<size_t>(length));
        // A relative target counts from the link's own folder: "a/b" leading to "c" gives "a/c",
        // and a bare "x" leading to "y" gives "./y".
        path = next[0] == '/' ? next : FolderOfPath(path) + "/" + next;
        path = WithoutTrailingSlashes(path);
    }
    return path;
}

namespace {

FileIdentity IdentityOfInfo(const struct stat& info) {
    FileIdentity id;
    id.exists = true;
    id.ordinary = S_ISREG(info.st_mode);
    id.device = static_cast<uint64_t>(info.st_dev);
    id.inode = static_cast<uint64_t>(info.st_ino);
    return id;
}

} // namespace

FileIdentity IdentityOf(const std::string& name) {
    struct stat info;
    if (!name.empty() && stat(name.c_str(), &info) == 0)
        return IdentityOfInfo(info);
    FileIdentity id;
    const std::string path = PathAfterLinks(WithoutTrailingSlashes(name));
    // Describing the folder by inode makes "new.txt" and "./new.txt" equal although their
    // spellings differ.
    if (stat(FolderOfPath(path).c_str(), &info) == 0) {
        id.device = static_cast<uint64_t>(info.st_dev);
        id.inode = static_cast<uint64_t>(info.st_ino);
        id.newName = OwnNameOfPath(path);
    } else {
        id.newName = path;
    }
    return id;
}

FileIdentity IdentityOfDescriptor(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0)
        return FileIdentity{};
    return IdentityOfInfo(info);
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    // A new name carries its folder's device and inode, so exists keeps it apart from the folder
    // itself, and newName from other new files there. Existing files have an empty newName, so
    // hard links to one file compare equal.
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode &&
           a.newName == b.newName;
}

bool NameHoldsDescriptor(const std::string& path, int fd) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

std::string FolderOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ResolvedPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    if (real == nullptr)
        return PathAfterLinks(path);
    std::string resolved = real;
    std::free(real);
    return resolved;
}

std::string OwnNameOfPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int NotAFileError(mode_t mode) {
    return S_ISDIR(mode) ? EISDIR : EINVAL;
}

int OpenOrdinaryFile(const std::string& path, int access, int& error) {
    error = 0;
    // What is known by its name not to be a file is never opened (opening a
    // device may do something); what turns out not to be one once opened (a
    // name taken meanwhile) is closed at once.
    struct stat named;
    if (stat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        error = NotAFileError(named.st_mode);
        return -1;
    }
    // O_NONBLOCK keeps a pipe that took the name after the stat from holding up the open; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = S_ISREG(info.st_mode) ? errno : NotAFileError(info.st_mode);
        close(fd);
        return -1;
    }
    // Only the open had to be non-blocking; the caller gets a descriptor with ordinary blocking
    // reads and writes.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        error = errno;
        close(fd);
        return -1;
    }
    return fd;
}

bool IsOrdinaryFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

int WriteRefusal(const std::string& path) {
    int error = 0;
    const int fd = OpenOrdinaryFile(path, O_WRONLY, error);
    if (fd >= 0)
        close(fd);
    return error;
}

bool ProbeNewFile(const std::string& path, int& closeError) {
    closeError = 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // Only the file made here is deleted.
    const bool same = NameHoldsDescriptor(path, fd);
    closeError = close(fd) == 0 ? 0 : errno;
    return same && unlink(path.c_str()) == 0;
}

long long ModificationTimeOrNow(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
        return static_cast<long long>(info.st_mtime);
    return static_cast<long long>(std::time(nullptr));
}
