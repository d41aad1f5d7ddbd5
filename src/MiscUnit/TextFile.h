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
#include <vector>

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
// True when no character is left before the end of the text (Pascal's Eof).
bool AtEndOfText(LineReader& reader);
void CloseLineReader(LineReader& reader);

struct TextWriter {
    std::FILE* file = nullptr;
    int error = 0;          // pending errno of the last operation
    char* buffer = nullptr; // the stream's buffer; freed by CloseTextWriter, after the stream
};

// Creates (or empties) path for writing; false with error set on failure.
bool CreateTextFile(TextWriter& writer, const std::string& path);
// Opens path for appending (creating it when missing); false with error set.
bool AppendTextFile(TextWriter& writer, const std::string& path);
// Writes bytes; a failure sets error.
void WriteBytes(TextWriter& writer, const std::string& bytes);
// Flushes and closes; a failure sets error. Returns true when nothing failed.
bool CloseTextWriter(TextWriter& writer);

// Reads a whole file as bytes; false with error set when it cannot be read or
// is not an ordinary file (as OpenLineReader).
bool ReadWholeFile(const std::string& path, std::string& bytes, int& error);
// Replaces path by a complete file with the given content: a temporary file in
// the same folder, flushed to disk, then renamed over path. On failure the old
// file is untouched, the temporary file is removed and error is set.
bool ReplaceFileAtomically(const std::string& path, const std::string& content, int& error);
// True when something of that name exists (of any kind).
bool PathExists(const std::string& path);
