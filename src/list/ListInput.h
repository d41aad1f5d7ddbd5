// Where a rating list's bytes come from: a file, a zip archive (the first
// file in it, read straight out of the archive: ListArchive.h) or bytes in
// memory; and the reading of a whole list from there, its layout told apart
// by its content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "list/ListRead.h"

struct archive;

// The most a file inside an archive may unpack to: FIDE's largest list is a
// fraction of it.
constexpr uint64_t MaxMemberBytes = uint64_t{2} << 30;

struct ListInput {
    std::string path;      // the file as given
    std::string shownName; // path, or "path:entry" for a file in an archive
    int fd = -1;
    struct archive* archive = nullptr;
    bool isArchive = false;
    const char* memory = nullptr; // bytes in memory (or the archive's, for an archive in memory)
    size_t memorySize = 0;
    size_t memoryPos = 0;
    uint64_t totalBytes = 0;  // bytes of the file or of the memory
    uint64_t memberBytes = 0; // bytes taken out of the archive's file so far
    uint64_t maxMemberBytes = MaxMemberBytes;
    // The modification time of the archive's file in the archive's directory
    // (seconds since 1970, as the local time the archive records); -1: none.
    long long memberTime = -1;
    dev_t device = 0; // of the file, for the check against the output
    ino_t inode = 0;
};

// Opens the file at path; a zip archive is opened at its first file. False
// with error set ("FILE: what") when it cannot be read.
bool OpenListFile(ListInput& input, const std::string& path, std::string& error);
// The same over bytes in memory, which must outlive the input.
bool OpenListMemory(ListInput& input, const char* bytes, size_t size, const std::string& name,
                    std::string& error);
// The pieces in which a list is read, and the records between two calls of
// the progress routine.
constexpr size_t PieceSize = 1 << 20;
constexpr uint64_t ProgressEvery = 1 << 15;

// Reads the next piece of the list's bytes into buffer: the bytes got, 0 at
// the end, -1 with error set ("FILE: what") when they cannot be read.
long ReadPiece(ListInput& input, char* buffer, size_t size, std::string& error);
// The bytes of the file (or of the memory) read so far.
uint64_t BytesDone(ListInput& input);
// Back to the start of the list, to read it anew; false with error set when
// the input cannot go back.
bool RewindListInput(ListInput& input, std::string& error);

// sliceBytes for ReadList: the whole list read by one thread.
constexpr size_t SerialReading = static_cast<size_t>(-1);

// Reads the list from input into read (read.shownName is set to the
// input's, read.memberMonth to the month of its memberTime). False with read.fatal set when the
// input cannot be read whole. A large FIDE list is read in slices of about sliceBytes (0: the
// default) on every processor, with the same result as the serial reading.
bool ReadList(ListInput& input, ListRead& read, const ListReadProgress& progress = {},
              size_t sliceBytes = 0);
void CloseListInput(ListInput& input);
