// Game tables for tests: games read from given bytes as the program reads
// its game file.
#pragma once

#include <string>
#include <string_view>

#include "pgn/GameReader.h"

// The games of bytes as ReadGameFile reads them from a file of a fresh
// temporary folder; the reports of rejected games are answered with Enter.
GameTable ReadGamesFrom(const std::string& bytes);

// bytes with each run of more than a few hundred spaces shown as "<N spaces>",
// so that a comparison of lines past the line limit reads when it fails.
std::string ShortenedBlanks(std::string_view bytes);
