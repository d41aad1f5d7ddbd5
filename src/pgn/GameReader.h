// The PGN game file reader: splits the input into games at their terminator
// lines and keeps each game's normalized text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MiscUnit/TextFile.h"

struct Console;

constexpr int MaxGames = 4000;
constexpr int MaxGameText = 7000;
constexpr size_t MaxGameLine = 65534;
constexpr int MaxResultTokenLength = 7;

struct GameEntry {
    std::string text;       // lines joined by a single CR, see ReadOneGame
    int16_t resultCode = 0; // 0 no result, 1 White won, 2 drawn, 3 Black won
    bool selected = false;
};

// Games numbered from 1: game i is games[i - 1].
struct GameTable {
    std::vector<GameEntry> games;
};

// What one call of ReadOneGame found.
enum class GameOutcome {
    Stored,       // a game was appended to the table
    TooLong,      // more than MaxGameText characters before a terminator line
    NoMoveOne,    // terminated, but no first move in the text
    CleanEnd,     // only blank lines were left
    TrailingText, // text without a terminator line at the end of the file
};

// The open game file with its line counter and the work buffers lent to
// ReadOneGame, so that a run of games reuses the same storage.
struct GameInput {
    LineReader file;
    int32_t lineCount = 0; // lines read so far, blank ones included
    bool ended = false;    // ReadOneGame met the end of the file
    std::string line;      // the line being read
    std::string work;      // the game text being built
};

// Reads the games of path into table; false with a message for the user when
// no game could be stored.
bool ReadGameFile(Console& con, const std::string& path, GameTable& table, std::string& message);

// Reads the lines of one game from input and appends it to table when it has
// a terminator line and a first move; sets input.ended at the end of the file.
GameOutcome ReadOneGame(GameInput& input, GameTable& table);

// True when line (white space already collapsed) is a terminator line: its
// last word is a result token. code gets that token's result code.
bool IsTerminatorLine(const std::string& line, int16_t& code);

// The 0-based position of the '1' of the first move in text, else -1.
int FindMoveOne(const std::string& text);
