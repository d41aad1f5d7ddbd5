// The PGN game file reader: splits the input into games at their terminator
// lines and keeps each game's normalized text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Console;

constexpr int MaxGames = 4000;
constexpr int MaxGameText = 7000;
constexpr size_t MaxGameLine = 65534;

struct GameEntry {
    std::string text;       // lines joined by a single CR, see ReadOneGame
    int16_t resultCode = 0; // 0 no result, 1 White won, 2 drawn, 3 Black won
    bool selected = false;
};

// Games numbered from 1: game i is games[i - 1].
struct GameTable {
    std::vector<GameEntry> games;
};

// Reads the games of path into table; false with a message for the user when
// no game could be stored.
bool ReadGameFile(Console& con, const std::string& path, GameTable& table, std::string& message);
