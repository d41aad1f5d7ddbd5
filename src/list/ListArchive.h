// Lists in zip archives, as FIDE offers them for download: the archive's
// first ordinary file is the list, read straight out of the archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "list/ListInput.h"

// True when bytes begin as a zip archive does.
bool IsZipStart(const unsigned char* bytes, size_t size);
// Opens the archive of input (its file or its memory) at its first ordinary
// file: shownName becomes "path:member" and memberTime that file's date.
// False with error set ("FILE: what") when the archive cannot be read.
bool StartArchive(ListInput& input, std::string& error);
// Reads the next piece of the archive's file into buffer: the bytes got, 0
// at its end, -1 with error set when the archive is damaged or the file
// unpacks to more than input.maxMemberBytes.
long ReadArchivePiece(ListInput& input, char* buffer, size_t size, std::string& error);
// The bytes of the archive itself read so far.
uint64_t ArchiveBytesDone(const ListInput& input);
// Frees what reading the archive holds.
void StopArchive(ListInput& input);
// The month of a file's date in an archive (memberTime; -1: none): a zip
// records the local time of the machine that made it, by which the month
// is told. Unknown (year 0) when there is none.
ListMonth MonthOfMemberTime(long long seconds);
