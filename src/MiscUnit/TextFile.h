// Files: text files read line by line, text files written, whole files read
// as bytes, and the atomic replacement of the files that hold the user's state.
//
// A line of a text file ends at CR LF, at a lone CR or at a lone LF; a Ctrl-Z
// (0x1A) ends the text. Files the program writes end their lines with CR LF
// (callers write "\r\n" themselves). Errors are errno values: each file
// record keeps the pending error of its last operation for CheckIoResult.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "filesafety/AppendJournal.h"
#include "filesafety/EndingSignals.h"

struct LineReader {
    std::FILE* file = nullptr;
    std::vector<char> buffer;
    size_t pos = 0;     // next unread byte in buffer
    size_t filled = 0;  // bytes in buffer
    bool ended = false; // the text has ended (end of file, Ctrl-Z, or a read error)
    int error = 0;      // pending errno of the last operation
};

// Opens path for reading; false (with error set) when it cannot be opened or
// is not an ordinary file (EISDIR for a folder, EINVAL for a device or pipe).
bool OpenLineReader(LineReader& reader, const std::string& path);
// Reads the next line and its line end: line gets at most maxChars bytes of
// it, the rest of a longer line is skipped. At the end of the text the line
// is empty and the result false.
bool ReadTextLine(LineReader& reader, std::string& line, size_t maxChars);
// ReadTextLine without a copy where it can be done: line views the reader's
// buffer when the whole line and its line end stand there, else spill gets
// the line and line views spill. The view holds until the next read of a
// line from reader (AtEndOfText leaves it alone).
bool ReadTextLineView(LineReader& reader, std::string_view& line, std::string& spill,
                      size_t maxChars);
// True when no byte is left before the end of the text (the end of the file
// or a Ctrl-Z); nothing is taken.
bool AtEndOfText(LineReader& reader);
void CloseLineReader(LineReader& reader);

struct TextWriter {
    std::FILE* file = nullptr;
    int error = 0;          // pending errno of the last operation
    char* buffer = nullptr; // the stream's buffer; freed by CloseTextWriter, after the stream
    // A replacement (StartReplacement): the temporary file being written and
    // the file it will take the place of.
    std::string tempName;
    std::string finalPath;
    // A file written in place (OpenInPlace): the size it is cut back to when
    // a write fails (-1: none).
    long long keptSize = -1;
    // An append in place (StartAppendInPlace): the file appended to, its
    // journal, and what became of a journal a killed run left there.
    std::string appendPath;
    AppendJournal journal;
    DroppedJournal dropped;
    // Whether the ending signals wait until the writer is closed, and the
    // mask to restore then.
    bool signalsHeld = false;
    SignalMask heldMask;
};

// Creates (or empties) path for writing; false with error set on failure.
bool CreateTextFile(TextWriter& writer, const std::string& path);
// Opens path for appending (creating it when missing); false with error set.
bool AppendTextFile(TextWriter& writer, const std::string& path);
// Creates path anew for writing: an ordinary file or a symbolic link of that
// name is removed first and the new file is made exclusively, so nothing is
// ever written through a link planted in its place. A folder, pipe or device
// of that name is left alone (EISDIR or EINVAL), and nothing here waits.
// When the folder does not let the old file go, an ordinary file with no
// other name is emptied instead. False with error set on failure.
bool CreateFreshTextFile(TextWriter& writer, const std::string& path);
// Starts the replacement of path: the writer writes a new temporary file in
// the folder of the file that path names (links followed), with that file's
// permissions and owner, or those of a new file. FinishReplacement puts it in
// place. False with error set (EISDIR or EINVAL when path names something
// other than an ordinary file, which is never opened).
bool StartReplacement(TextWriter& writer, const std::string& path);
// Starts a new file that takes the place of path's own name once complete
// (FinishReplacement), for a file made anew in each run: the temporary file
// stands in path's folder, with the permissions of a plain create, and a
// link of that name is replaced itself, never written through. A folder,
// pipe or device of that name is left alone (EISDIR or EINVAL), and nothing
// here waits. False with error set.
bool StartFreshReplacement(TextWriter& writer, const std::string& path);
// Flushes the temporary file to disk, closes it and renames it over the final
// file. On any failure the temporary file is removed, the old file stays as
// it was and error is set. True when the new file is in place.
bool FinishReplacement(TextWriter& writer);
// Closes and removes the temporary file; the old file stays as it was.
void AbandonReplacement(TextWriter& writer);
// Opens the existing ordinary file that path names (links followed) for an
// append in place under a rollback journal (filesafety/AppendJournal). What
// a killed run left there is put right first, and dropped tells of a journal
// removed without its output being cut back. The bytes to be appended are
// then given to PlanAppend, all of them, and BeginPlannedAppend writes and
// syncs the journal; only then does WriteBytes append them, the same bytes
// in the same order. CloseTextWriter syncs the appended bytes and removes
// the journal; when a write or the close fails, or the bytes written are
// not those planned, it cuts the file back to its old size at once. The
// signals that end the program wait until then. False with error set
// (nothing changed); never waits for a pipe.
bool StartAppendInPlace(TextWriter& writer, const std::string& path);
// Adds bytes to the plan of the append StartAppendInPlace began.
void PlanAppend(TextWriter& writer, std::string_view bytes);
// Writes the journal of the planned append. False with error set (see
// BeginAppendJournal): the writer is closed then and nothing was changed.
bool BeginPlannedAppend(TextWriter& writer);
// Opens the existing ordinary file path for writing where it stands, for the
// cases where neither a complete copy nor a journal can be made beside it
// (the folder refuses new files): emptied, or positioned at its end when
// append. The signals that end the program wait until CloseTextWriter, and
// an append that fails is cut back to the old size there. False with error
// set; never waits for a pipe.
bool OpenInPlace(TextWriter& writer, const std::string& path, bool append);
// True when error tells of a full disk, a full quota or the file size limit.
bool IsOutOfRoom(int error);
// True when the file cannot be replaced because its folder refuses it
// (permission, read-only file system), rather than because writing failed.
bool IsRefusedByFolder(int error);
// The system's text for an errno value.
std::string ErrorText(int error);
// Writes bytes; a failure sets error.
void WriteBytes(TextWriter& writer, std::string_view bytes);
// Flushes and closes; a failure sets error. Returns true when nothing failed.
// An append in place is synced first, and cut back when anything failed.
bool CloseTextWriter(TextWriter& writer);

// Reads a whole file as bytes; false with error set when it cannot be read or
// is not an ordinary file (as OpenLineReader), or, with EFBIG, when it holds
// more than maxBytes: that is found from its size, before anything is read.
// Nothing of the file is left in bytes after a failure part-way.
bool ReadWholeFile(const std::string& path, std::string& bytes, int& error,
                   size_t maxBytes = static_cast<size_t>(-1));
// The read of ReadWholeFile: read(2) unless a test put another in its place.
using WholeFileReadCall = ssize_t (*)(int fd, void* buffer, size_t size);
// Puts call in the place of read(2) for ReadWholeFile; nullptr puts read(2)
// back. For tests: a call that fails part-way stands for a failing disk.
void SetWholeFileReadForTests(WholeFileReadCall call);
// Replaces the file that path names (links followed: a link stays and the
// file it names is replaced) by a complete file with the given content: a
// temporary file in the same folder, flushed to disk, then renamed into
// place. On failure the old file is untouched, the temporary file is removed
// and error is set. A path that names a folder, pipe or device is never
// replaced (EISDIR or EINVAL).
bool ReplaceFileAtomically(const std::string& path, const std::string& content, int& error);
// ReplaceFileAtomically, the new file taking the owner and permissions of the
// file modeSource (of the file replaced when modeSource is empty; those of a
// plain create when there is none): a copy made from another file keeps
// private what that file keeps private.
bool ReplaceFileTakingModeOf(const std::string& path, const std::string& content,
                             const std::string& modeSource, int& error);
// The file that a replacement of path puts in place: a name that is a
// symbolic link is replaced where the link leads, and the link stays; for a
// link to nothing, the name its chain of links ends in; path itself when it
// is no link.
std::string ReplacedFile(const std::string& path);
// True when something of that name exists (of any kind).
bool PathExists(const std::string& path);
