// Game tables for tests: games read from given bytes as the program reads
// its game file.
#pragma once

#include <string>

#include "pgn/GameReader.h"

// The games of bytes as ReadGameFile reads them from a file of a fresh
// temporary folder; the reports of rejected games are answered with Enter.
GameTable ReadGamesFrom(const std::string& bytes);
