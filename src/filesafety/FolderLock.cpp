#include "filesafety/FolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "driver/Console.h"
#include "filesafety/TempFiles.h"
#include "settings/RunRec.h"

namespace {

std::string FolderOfFile(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

FolderLock::~FolderLock() {
    if (fd >= 0)
        close(fd);
}

void LockWorkingFolder(Console& con, FolderLock& lock) {
    lock.held = false;
    lock.fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0)
        return;
    if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
        lock.held = true;
        return;
    }
    const bool taken = errno == EWOULDBLOCK;
    close(lock.fd);
    lock.fd = -1;
    if (!taken)
        return;
    // Two runs in one folder would lose each other's decisions and mix their
    // logs: the second ends before it reads or writes anything.
    WriteLineEnd(con);
    WriteText(con, " Another run is using this folder - terminating");
    WriteLineEnd(con);
    EndProgram(con, FolderInUseExit, false);
}

void RemoveLeftoverTempFiles(const FolderLock& lock, const RunRec& rec) {
    if (!lock.held)
        return;
    std::vector<std::string> folders = {"."};
    for (const std::string* file :
         {&rec.LearningFile, &rec.NormalizedOutFile, &rec.RatedOutFile, &rec.UnrankedOutFile})
        if (!file->empty())
            folders.push_back(FolderOfFile(*file));
    // Each folder once, however it is named.
    std::vector<std::pair<dev_t, ino_t>> done;
    for (const std::string& folder : folders) {
        struct stat info;
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        bool seen = false;
        for (const auto& id : done)
            seen = seen || (id.first == info.st_dev && id.second == info.st_ino);
        if (seen)
            continue;
        done.emplace_back(info.st_dev, info.st_ino);
        RemoveStaleTempFiles(folder);
    }
}
