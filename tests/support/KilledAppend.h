// What a run killed part-way through an append in place leaves behind.
#pragma once

#include <string>

// Leaves at path what a run killed while appending tail to it leaves: the
// append's journal beside it and the first kept bytes of tail after the
// file's old bytes. A kill leaves kept at the end of a piece of the append
// (see filesafety/AppendJournal), or at the end of tail.
void LeaveKilledAppend(const std::string& path, const std::string& tail, size_t kept);
