// The FIDE IDs a learning file's decisions carry: a list narrowed to a
// collection keeps their lines too, so that a refresh of that learning file
// against it still finds each decided player by ID, renamed or not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The FIDE IDs of the decisions of the learning file at path, read as the
// main program reads it, each once, in the order of the file. False with
// error set ("FILE: what") when the file cannot be read.
bool LearnedFideIds(const std::string& path, std::vector<uint64_t>& ids, std::string& error);
