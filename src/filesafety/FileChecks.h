// The checks both programs make on the files they are given: what a name
// stands for on disk (so that two names of one file are known as one), the
// folder a file stands in, whether a name is an ordinary file, and whether a
// new file could be made under a name. A name is looked at through an opened
// descriptor wherever the answer matters: a pipe or a device is opened
// without waiting (O_NONBLOCK), known for what it is and closed again, so
// that nothing here ever waits for a writer that never comes.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>

// What a name stands for on disk: the file it names after following links
// (its device and inode), or, for a name of nothing yet, the folder it would
// be made in and its own name.
struct FileIdentity {
    bool exists = false;   // the name (after its links) is something on disk
    bool ordinary = false; // and that something is an ordinary file
    uint64_t device = 0;   // of the file, or of the folder of a new name
    uint64_t inode = 0;
    std::string newName; // the own name of a new file; the whole path when its folder is missing
};
FileIdentity IdentityOf(const std::string& name);
// The identity of an open descriptor's file.
FileIdentity IdentityOfDescriptor(int fd);
// True when both names stand for the same file, existing or to be made.
bool SameFile(const FileIdentity& a, const FileIdentity& b);
// True when path itself (a link is not followed) names the file open as fd:
// nothing has taken the name since the file was opened.
bool NameHoldsDescriptor(const std::string& path, int fd);

// The folder of the file that path names: "." for a bare name, "/" for a
// name in the root folder.
std::string FolderOfPath(const std::string& path);
// The name that a chain of links ends in (path itself when it is no link):
// for a chain whose last link leads to nothing, writing through the first
// link would make that file.
std::string PathAfterLinks(std::string path);
// The file that path names after all its links (an absolute name), or,
// when that file does not exist, PathAfterLinks(path).
std::string ResolvedPath(const std::string& path);
// The own name of path, without its folder.
std::string OwnNameOfPath(const std::string& path);

// The errno for something that is not an ordinary file: EISDIR for a folder,
// EINVAL for a pipe, device or socket.
int NotAFileError(mode_t mode);
// Opens path (links followed) with access (O_RDONLY or O_WRONLY) when it is an
// ordinary file, without waiting for a pipe or a device: the descriptor
// (close-on-exec, blocking again), else -1 with error set (NotAFileError
// when it is something else, which is never read or written: it is not
// opened when its name shows what it is, else closed at once).
int OpenOrdinaryFile(const std::string& path, int access, int& error);
// True when path (after its links) is an ordinary file; asked of the name,
// nothing is opened.
bool IsOrdinaryFile(const std::string& path);
// The modification time of path (seconds since 1970), or the time now when
// it cannot be told.
long long ModificationTimeOrNow(const std::string& path);
// 0 when the existing ordinary file path takes writes, else why not; the
// file is opened for writing and closed, never changed.
int WriteRefusal(const std::string& path);
// The write probe: true when a new file could be made under path, found by
// making it (exclusively, so that nothing that appears meanwhile is touched)
// and deleting it again. closeError gets a failure of closing the probe.
bool ProbeNewFile(const std::string& path, int& closeError);
