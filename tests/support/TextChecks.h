// Checks on the texts the programs show and write: whether a part stands in
// them, at their end, and how often.
#pragma once

#include <cstddef>
#include <string>

// True when part stands somewhere in text.
bool Contains(const std::string& text, const std::string& part);
// True when text ends with end.
bool EndsWith(const std::string& text, const std::string& end);
// How many times part starts in text, overlapping places counted.
size_t Occurrences(const std::string& text, const std::string& part);
