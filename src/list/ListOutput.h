// The rating file that cadmelon-list writes, and the files it must never
// replace: the files of a folder where cadmelon runs that are not its rating
// file (the settings file, the learning file and its backup, the game files
// and the log its settings name), and any existing file that does not read
// as a rating file (a PGN file, say).
#pragma once

#include <string>

// The name that writes the rating file to standard output.
inline const char* const StandardOutputName = "-";

// Empty when output may be replaced by a rating file; else what the file is
// ("the learning file named in ./Cadmelon.INI", "a PGN file of games", ...).
std::string ForeignOutput(const std::string& output);
