// Appends in place under a rollback journal. Games added to an output are
// written into the file itself, never into a copy of it, so an append needs
// no room for a second copy and costs only what it adds. Before the first
// byte is appended, a small journal is written beside the output and synced
// to disk: it names the output's identity (device and inode), its size
// before the append, the size the append will reach and a checksum of every
// piece of the bytes to be appended. Then the append is made and synced;
// then the journal is removed. A run killed on the way leaves the journal,
// and the next start of either program (under the folder lock, see
// FolderLock) cuts the output back to its old size and removes the journal:
// the output is always its old bytes or all of the new ones.
//
// The next start cuts back only an output that is exactly as the killed run
// left it: the same file, no shorter than before, no longer than the append
// would have made it, and ending in a part of the append that the checksums
// know. The pieces end where the file's offset is a multiple of
// AppendPieceBytes (the last one where the append ends), and the append is
// written in writes that end there too; a kill, which stops a write only
// between pages, always leaves the output at the end of a piece. Anything
// else (games the user added since, a backup copied over the output, a new
// file under its name) is the user's: the output is kept as it is, the
// journal is removed, and the caller is told why, to tell the user.
//
// A journal is named "." + the output's own name + ".cadmelon-journal", in
// the output's folder (after links). It holds the line "cadmelon append
// journal 2 DEVICE INODE OLDSIZE NEWSIZE", then one line per piece with its
// checksum in 16 hexadecimal digits, then the line "end", each with a line
// end; a journal without the closing "end" was cut short before the output
// was touched. An earlier version wrote only "cadmelon append journal DEVICE
// INODE OLDSIZE end": such a journal cannot tell the append's bytes from
// the user's, so it never cuts an output that has grown (see JournalDrop).
// A file of that name that does not begin as a journal does is not the
// program's, and is never removed.
// While a run appends, it holds a lock on the journal (flock), so that
// another start never takes it for the leftover of a killed run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The pieces of an append end where the file's offset is a multiple of this.
constexpr long long AppendPieceBytes = 4096;

struct AppendJournal {
    std::string name;       // the journal's path; empty until it is written
    int fd = -1;            // open and locked while the append runs
    long long oldSize = -1; // the output's size before the append; -1: no append
    // The plan: the size the append reaches and the checksums of its pieces.
    long long newSize = -1;
    std::vector<uint64_t> pieceSums;
    uint64_t openSum = 0; // of the piece still being planned
    // The append's bytes waiting to be written up to the end of a piece, and
    // the count written so far.
    std::string pending;
    long long written = 0;
};

// Why a journal that a killed run left was removed without its output being
// cut back; the output is left as it is in each case.
enum class JournalDrop {
    None,           // nothing to tell: rolled back, nothing appended, or left alone
    OutputGone,     // the output is no longer there
    OutputReplaced, // another file stands under the output's name
    OutputChanged,  // the output is not as the killed run left it
    OlderJournal,   // a journal of an earlier version, which cannot tell
};

struct DroppedJournal {
    std::string output;  // the output's path
    std::string journal; // the journal's path
    JournalDrop why = JournalDrop::None;
};

// The journal's path for the output at path (path taken as it is: callers
// give the file after its links).
std::string AppendJournalName(const std::string& path);
// The journal's path for the output the user named as named, as the user is
// told of it: beside it, by the folder as named, when the name is no link;
// beside the file it leads to otherwise.
std::string AppendJournalNameFor(const std::string& named);
// True when fileName (without folder) has the form of a journal's name.
bool IsAppendJournalName(std::string_view fileName);
// Starts the plan of an append to a file of oldSize bytes: nothing planned yet.
void StartAppendPlan(AppendJournal& journal, long long oldSize);
// Adds bytes to the plan: they will be appended after those planned before.
void PlanAppendBytes(AppendJournal& journal, std::string_view bytes);
// Writes and syncs the journal of the planned append for the output open as
// fd (an ordinary file, named path after its links, still of the planned old
// size) before anything is appended, and keeps it locked. False with error
// set when it cannot be made (nothing was changed then): EBUSY when a
// running program holds a journal of that name, EEXIST when something else
// stands there (a journal a killed run left, a folder, a link, a pipe,
// another user's file), which is never opened through a link, read or
// written.
bool BeginAppendJournal(AppendJournal& journal, int fd, const std::string& path, int& error);
// Appends bytes to the output open as fd, as planned: they are written once
// a piece is complete. False with error set when a write failed.
bool WriteAppendBytes(AppendJournal& journal, int fd, std::string_view bytes, int& error);
// Writes what is still waiting; then every planned byte must have been
// written (EIO otherwise). False with error set.
bool FlushAppendBytes(AppendJournal& journal, int fd, int& error);
// The append is complete and synced: the journal goes.
void EndAppendJournal(AppendJournal& journal);
// The append failed: the output open as fd is cut back to its old size and
// synced, and the journal goes. False when the output could not be cut back;
// the journal then stays for the next start.
bool RollBackAppend(AppendJournal& journal, int fd);
// Puts right what a killed run left at journalPath: the output it names is
// cut back to its old size when it is exactly as the killed run left it, and
// the journal is removed; the result tells why when the output was kept as
// it is instead. A journal that a running program holds, or that is no
// ordinary file of this user, is left alone.
DroppedJournal RollBackStaleAppend(const std::string& journalPath);
// RollBackStaleAppend for every journal in folder; adds to dropped the
// journals removed with something to tell.
void RollBackStaleAppends(const std::string& folder, std::vector<DroppedJournal>& dropped);
