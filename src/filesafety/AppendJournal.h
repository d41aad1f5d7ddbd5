// Appends in place under a rollback journal. Games added to an output are
// written into the file itself, never into a copy of it, so an append needs
// no room for a second copy and costs only what it adds. Before the first
// byte is appended, a small journal is written beside the output, naming the
// output's identity (device and inode) and its size before the append, and
// synced to disk; then the append is made and synced; then the journal is
// removed. A run killed on the way leaves the journal, and the next start of
// either program (under the folder lock, see FolderLock) cuts the output back
// to its old size and removes the journal: the output is always its old
// bytes or all of the new ones.
//
// A journal is named "." + the output's own name + ".cadmelon-journal", in
// the output's folder (after links). It holds one text line, "cadmelon
// append journal DEVICE INODE OLDSIZE end" and a line end; a journal without
// the closing "end" was cut short before the output was touched. While a run
// appends, it holds a lock on the journal (flock), so that another start
// never takes it for the leftover of a killed run.
#pragma once

#include <string>
#include <string_view>

struct AppendJournal {
    std::string name;       // the journal's path; empty when there is none
    int fd = -1;            // open and locked while the append runs
    long long oldSize = -1; // the output's size before the append
};

// The journal's path for the output at path (path taken as it is: callers
// give the file after its links).
std::string AppendJournalName(const std::string& path);
// True when fileName (without folder) has the form of a journal's name.
bool IsAppendJournalName(std::string_view fileName);
// Writes and syncs the journal for the output open as fd (an ordinary file,
// named path after its links) before anything is appended, and keeps it
// locked. A journal of a killed run in its place is rolled back first. False
// with error set when it cannot be made (nothing was changed then).
bool BeginAppendJournal(AppendJournal& journal, int fd, const std::string& path, int& error);
// The append is complete and synced: the journal goes.
void EndAppendJournal(AppendJournal& journal);
// The append failed: the output open as fd is cut back to its old size and
// synced, and the journal goes. False when the output could not be cut back;
// the journal then stays for the next start.
bool RollBackAppend(AppendJournal& journal, int fd);
// Puts right what a killed run left at journalPath: the output it names is
// cut back to its old size (only when it is still the file the journal
// names) and the journal is removed. A journal that a running program holds,
// or that is no ordinary file of this user, is left alone.
void RollBackStaleAppend(const std::string& journalPath);
// RollBackStaleAppend for every journal in folder.
void RollBackStaleAppends(const std::string& folder);
