// One run per working folder. A run holds a lock on the folder itself (flock
// on a descriptor of the folder, so that no file is made for it) from before
// the settings file is read to its end; the system drops the lock when the
// process ends, however it ends. A second start in the same folder finds it
// taken and ends without touching a file.
//
// While it holds the lock, a start removes what runs killed outright left
// behind: their temporary files, in the working folder and in the folders of
// the files the settings name.
#pragma once

struct Console;
struct RunRec;

// The exit code of a start refused because another run uses the folder.
constexpr int FolderInUseExit = 1;

struct FolderLock {
    int fd = -1;       // the folder's descriptor, open to the end of the run
    bool held = false; // the lock is held (false also where locks cannot be had)
    FolderLock() = default;
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
};

// Takes the lock on the working folder. When another run holds it, says so
// and ends the program (FolderInUseExit). Where the folder cannot be opened
// or locked at all, returns with held false: the run goes on unguarded.
void LockWorkingFolder(Console& con, FolderLock& lock);
// Removes the leftover temporary files of killed runs (see TempFiles) in the
// working folder and in the folders of the learning file and the outputs
// named in rec; only while lock is held.
void RemoveLeftoverTempFiles(const FolderLock& lock, const RunRec& rec);
