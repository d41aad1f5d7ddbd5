// The PGN game file reader: splits the input into games at their terminator
// lines and keeps of each game its normalized text, which the program reads
// names, tags and results from, and where its lines as they stood in the
// file lie among the table's bytes, which is what the outputs get. A game
// the program cannot resolve is kept too, as it stood, to be carried into
// the output in its place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "MiscUnit/TextFile.h"

struct Console;

constexpr int MaxGames = 4000;
constexpr int MaxGameText = 7000;
constexpr size_t MaxGameLine = 65534;
constexpr int MaxResultTokenLength = 7;

// Where a game's lines as they stood lie in its table's bytes.
struct RawSpan {
    size_t begin = 0;
    size_t size = 0;
};

struct GameEntry {
    std::string text;       // lines joined by a single CR, see ReadOneGame
    int16_t resultCode = 0; // 0 no result, 1 White won, 2 drawn, 3 Black won
    bool selected = false;
    // The game's lines as they stood in the file, from its first line that
    // is not blank through its terminator line, each ended by CR LF: the
    // bytes of the table that raw spans. None for a game made by hand, which
    // is then written from text.
    RawSpan raw = {};
    // For each line of text, where the line it was made from begins among
    // the game's lines as they stood (from the first byte of the game).
    std::vector<size_t> rawLineStarts = {};
    // The game's lines once a rewrite changed them (rawLineStarts then tells
    // where its text's lines stand in these); empty while they stand as read.
    std::string rewrittenRaw = {};
};

// A game the program does not resolve, carried into the output unchanged:
// one the reader rejected, text after the last game, or a game past the
// table's capacity. It stands before games[before] (after the last game when
// before is the game count).
struct CarriedGame {
    size_t before = 0;
    std::string raw; // its lines as they stood, each ended by CR LF
};

// Games numbered from 1: game i is games[i - 1]. The carried games have no
// number; they are in file order.
struct GameTable {
    std::vector<GameEntry> games;
    std::vector<CarriedGame> carried;
    // The lines as they stood of the stored games, one game after another,
    // each game's own lines as GameEntry::raw says. Held once for the table.
    std::string bytes;
    // The errno value when the file exists but could not be opened or failed
    // while it was read; ENOENT when it is missing; 0 otherwise.
    int readError = 0;
};

// What one call of ReadOneGame found.
enum class GameOutcome {
    Stored,       // a game was appended to the table
    TooLong,      // more than MaxGameText characters; read on to its terminator line
    NoMoveOne,    // terminated, but no first move and no game without one (see below)
    CleanEnd,     // only lines without game text were left (those not blank stay in raw)
    TrailingText, // text without a terminator line at the end of the file
};

// The open game file with its line counter and the work buffers lent to
// ReadOneGame, so that a run of games reuses the same storage.
struct GameInput {
    LineReader file;
    int32_t lineCount = 0;          // lines read so far, blank ones included
    bool ended = false;             // ReadOneGame met the end of the file
    bool inComment = false;         // a brace comment is open at the start of the next line
    int32_t rejectedAt = 0;         // the line at which the last game was found too long
    std::string line;               // the line being read
    std::string work;               // the game text being built
    std::string raw;                // the lines of the last game not stored, as read
    std::vector<size_t> lineStarts; // where the game's text lines begin among its lines
    std::string scratch;            // a line of a too-long game, squeezed
};

// Reads the games of path into table; false with a message for the user when
// no game could be stored.
bool ReadGameFile(Console& con, const std::string& path, GameTable& table, std::string& message);

// Reads the lines of one game from input and appends it to table when it has
// a terminator line and a first move, or is a game without one (see
// IsGameWithoutMoveOne); sets input.ended at the end of the file.
// A game ends at a terminator line only where the line ends outside a brace
// comment and a ';' comment. A too-long game is read on to its end. The lines
// of a stored game go to table.bytes (which starts anew when the table holds
// no game), those of a game not stored are left in input.raw.
GameOutcome ReadOneGame(GameInput& input, GameTable& table);

// The lines of a game of table as they now stand (as read, or as a rewrite
// left them), each ended by CR LF; empty for a game made by hand. The view
// holds while the table and the game are not changed.
std::string_view GameLines(const GameTable& table, const GameEntry& game);

// Reads the games of every file of paths in turn, one game at a time, and
// gives each game stored to take, the game dropped again after it: a
// collection of any size is read in the memory of one game. False with error
// set ("FILE: what") when a file cannot be opened.
bool ForEachStoredGame(const std::vector<std::string>& paths,
                       const std::function<void(const GameEntry&)>& take, std::string& error);

// Follows the comments of one line as read: a brace comment may span lines
// (inComment tells whether one is open, before and after), a ';' comment runs
// to the end of the line, and braces and semicolons inside a quoted tag value
// are text. True when the line ends outside any comment.
bool EndsOutsideComments(std::string_view line, bool& inComment);

// True when an errno value from opening the game file means it is not there.
bool IsMissingFileError(int error);

// True when line (white space already collapsed) is a terminator line: its
// last word is a result token. code gets that token's result code.
bool IsTerminatorLine(const std::string& line, int16_t& code);

// The 0-based position of the '1' of the first move in text, else -1.
int FindMoveOne(const std::string& text);

// True when a game text (terminated, resultCode from its terminator token)
// in which FindMoveOne finds nothing is still a game: one from a set-up
// position (a FEN tag and SetUp "1") whose moves begin at any number, such
// as 23...Rxe4 or 1...e5; or one without moves, such as a forfeit: one White
// and one Black tag and, outside comments and tag pairs, nothing but a
// result other than "*". Text before the first tag pair is not looked at.
// A block of tags with no result, or prose, is still no game.
bool IsGameWithoutMoveOne(const std::string& text, int16_t resultCode);
