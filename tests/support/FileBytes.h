// What a file holds and how it may be used: its bytes and its permission bits.
#pragma once

#include <string>
#include <sys/types.h>

// The bytes of the file at path; empty when it cannot be read.
std::string FileBytes(const std::string& path);
// Reads the file at path into bytes; false (bytes empty) when it cannot be opened.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// The permission bits (07777) of the file at path; 0 when it is missing.
mode_t ModeOf(const std::string& path);
