/*
 * Locks the working folder for one run and, under that lock, clears up after killed runs.
 * TryLockWorkingFolder must succeed first, since RemoveLeftoverTempFiles does nothing unless held
 * is set. The cleanup gathers folders from the file names, rolls back appends, then removes
 * temporary files.
 */
#include "filesafety/FolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "filesafety/AppendJournal.h"
#include "filesafety/FileChecks.h"
#include "filesafety/TempFiles.h"

FolderLock::~FolderLock() {
    // Closing the descriptor gives up the flock, so the FolderLock must live as long as the run
    // needs the folder.
    if (fd >= 0)
        close(fd);
}

int TryLockWorkingFolder(FolderLock& lock) {
    lock.held = false;
    lock.fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock.fd < 0)
        return errno;
    if (flock(lock.fd, LOCK_EX | LOCK_NB) == 0) {
        lock.held = true;
        return 0;
    }
    // Taken before close, which may change errno.
    const int error = errno;
    close(lock.fd);
    lock.fd = -1;
    return error;
}

std::vector<DroppedJournal> RemoveLeftoverTempFiles(const FolderLock& lock,
                                                    const std::vector<std::string>& files) {
    std::vector<DroppedJournal> dropped;
    if (!lock.held)
        return dropped;
    std::vector<std::string> folders = {"."};
    for (const std::string& file : files) {
        if (file.empty())
            continue;
        folders.push_back(FolderOfPath(file));
        const std::string real = ResolvedPath(file);
        // A linked file can have its leftovers beside the link's target, so both folders are
        // searched.
        folders.push_back(FolderOfPath(real));
        // Found by name too, where its folder cannot be listed.
        DroppedJournal one = RollBackStaleAppend(AppendJournalName(real));
        if (one.why == JournalDrop::None)
            continue;
        // Told by the names the user gave.
        one.output = file;
        one.journal = AppendJournalNameFor(file);
        dropped.push_back(one);
    }
    // Each folder once, however it is named.
    std::vector<FileIdentity> done;
    for (const std::string& folder : folders) {
        // Compared by identity, "out" and "./out" count as one folder.
        const FileIdentity id = IdentityOf(folder);
        if (!id.exists || id.ordinary)
            continue;
        bool seen = false;
        for (const FileIdentity& other : done)
            seen = seen || SameFile(id, other);
        if (seen)
            continue;
        done.push_back(id);
        // The appends first: a journal tells how far its output is to be cut.
        RollBackStaleAppends(folder, dropped);
        RemoveStaleTempFiles(folder);
    }
    return dropped;
}
