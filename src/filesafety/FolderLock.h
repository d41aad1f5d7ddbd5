// One run per working folder. A run holds a lock on the folder itself (flock
// on a descriptor of the folder, so that no file is made for it) from before
// the settings file is read to its end; the system drops the lock when the
// process ends, however it ends. A second start in the same folder finds it
// taken and ends without touching a file. A run never goes on without the
// lock: where the folder cannot be locked (a folder that may be written but
// not read, mode 733, cannot be opened for the lock, and a descriptor opened
// only for its path takes no lock), the start ends, again without touching a
// file. This layer only tells why; the caller says so to the user.
//
// While it holds the lock, a start puts right what runs killed outright left
// behind, in the working folder and in the folders of the files the settings
// name: it rolls back their unfinished appends (see AppendJournal) and
// removes their temporary files.
#pragma once

#include <string>
#include <vector>

#include "filesafety/AppendJournal.h"

struct FolderLock {
    int fd = -1;       // the folder's descriptor, open to the end of the run
    bool held = false; // the lock is held
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
};

// Takes the lock on the working folder. Why it cannot be had: 0 when lock now
// holds it, else the errno (EWOULDBLOCK when another run holds it).
int TryLockWorkingFolder(FolderLock& lock);
// Rolls back the unfinished appends and removes the leftover temporary files
// of killed runs in the working folder and in the folders of files (the
// learning file and the outputs, as named and after their links); only while
// lock is held. Returns the journals removed without their outputs being
// cut back, for the user to hear of.
std::vector<DroppedJournal> RemoveLeftoverTempFiles(const FolderLock& lock,
                                                    const std::vector<std::string>& files);
