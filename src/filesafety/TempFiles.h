// The programs' temporary files: every file they replace is first written
// completely under a temporary name in the folder of the file it will
// replace, then renamed into place (an append is made in place instead,
// under a journal: see AppendJournal). The names of those temporary files are
// kept here, so that an interrupted run can remove them (from a signal
// handler) and the next start in the folder can recognise leftovers of a run
// that was killed outright.
//
// A temporary name is "." + the final file's own name + ".cadmelon-" + six
// characters chosen by mkstemp, in the final file's folder. A kept temporary
// file is locked (flock) until it is forgotten, so that it is never taken
// for a leftover while a run is writing it.
#pragma once

#include <string>
#include <string_view>

// Creates a new, empty temporary file for path (exclusively, mode 0600) and
// keeps its name until ForgetTempFile. Returns the open descriptor and puts
// the temporary file's name in tempName; -1 with errno set on failure.
int CreateTempFileFor(const std::string& path, std::string& tempName);
// The temporary file has been renamed into place or removed: no longer kept.
void ForgetTempFile(const std::string& tempName);
// Removes the temporary file and forgets it.
void DiscardTempFile(const std::string& tempName);
// Removes every temporary file kept now. Safe to call from a signal handler
// (only unlink and close are called).
void RemoveTempFilesNow();
// True when fileName (a name without folder) has the form of the program's
// temporary names.
bool IsTempFileName(std::string_view fileName);
// Opens path as the leftover of a killed run: an ordinary file of this user
// (a link is not followed, nothing waits) that no running program holds and
// that the name still names. The descriptor, locked until it is closed, or
// -1.
int OpenLeftover(const std::string& path);
// Removes the leftovers of killed runs in folder: the files with the form of
// the program's temporary names that are ordinary files of this user and
// that no running program holds. Other names are never touched.
void RemoveStaleTempFiles(const std::string& folder);
