// The lines of texts the programs write: split at their line ends, or with
// some of them left out.
#pragma once

#include <string>
#include <vector>

// Splits bytes at each CR LF into lines without their ends; false when the
// last line has no CR LF or a line holds a lone CR or LF.
bool SplitCrLf(const std::string& bytes, std::vector<std::string>& lines);
// The lines of bytes, split at each CR LF; a last line without one counts too.
std::vector<std::string> CrLfLines(const std::string& bytes);
// text without the lines (each with its line end) that begin with prefix.
std::string WithoutLines(const std::string& text, const std::string& prefix);
