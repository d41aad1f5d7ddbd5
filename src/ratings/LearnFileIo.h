// The file routines of the learning file, in its own terms, on the file
// layer's: the whole read that tells a missing file from one that could not
// be read, with the seam through which tests make a read fail, and the
// replacement of a file by a copy that takes the mode of the file it copies.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

#include "MiscUnit/TextFile.h"

// The read of ReadFileBytes: read(2) unless a test put another in its place.
using ReadCall = WholeFileReadCall;
// Puts call in the place of read(2) for ReadFileBytes; nullptr puts read(2)
// back. For tests: a call that fails part-way stands for a failing disk.
void SetReadCallForTests(ReadCall call);

enum class FileReadResult { Read, Missing, Failed };

// Reads the ordinary file path whole into bytes. Missing only when nothing of
// that name exists (ENOENT); Failed, with error set, when it exists but could
// not be opened, is no ordinary file (EISDIR, EINVAL) or failed while it was
// read: bytes are then empty, never a part of the file. A file of more than
// maxBytes is Failed with EFBIG, found from its size before it is read.
FileReadResult ReadFileBytes(const std::string& path, std::string& bytes, int& error,
                             size_t maxBytes = static_cast<size_t>(-1));

// Replaces path by a complete file with content, written under a temporary
// name in its folder, flushed to disk and renamed into place; the new file
// takes the permissions of modeSource (those of a plain create when it cannot
// be looked at). False with error set, the old file untouched.
bool ReplaceFileWithModeOf(const std::string& path, const std::string& content,
                           const std::string& modeSource, int& error);
