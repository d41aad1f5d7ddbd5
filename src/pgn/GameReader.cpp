// The game file is plain PGN text, but the reader does not parse PGN: it cuts
// the file into games at terminator lines, lines whose last word is a result
// token and that end outside a brace or ';' comment. Everything up to and
// including such a line (tags, comments, moves and any text before the first
// game) is one game. The game's text, which the program reads its tags from,
// has each line's white space collapsed, blank lines dropped, lines joined
// with a bare CR and the spaces next to periods removed, so "1. e4" is kept
// as "1.e4". The game's lines as they stood are kept for the outputs once,
// in the bytes of the table, which hold the stored games one after another,
// and each line of the text records where the line it came from begins among
// them, so that a rewrite of a text line finds its line as it stood. A game
// the table does not take is kept only as it stood.
#include "pgn/GameReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <sys/stat.h>

#include "MiscUnit/ByteScan.h"
#include "MiscUnit/Text.h"
#include "driver/Console.h"

namespace {

constexpr char LineBreak = '\r';
// What ends each line of a game as it stood, and so each line written out.
constexpr std::string_view RawLineEnd = "\r\n";
constexpr std::ptrdiff_t ScanBlock = 16;
// The spaces next to it are removed from the game text.
constexpr char Period = '.';
constexpr int OpenErrorWidth = 3;
// The room for the game bytes: a CR for every LineEndRoom bytes of the file
// (PGN lines are seldom shorter), and no more than MaxReservedBytes at once.
constexpr size_t LineEndRoom = 16;
constexpr size_t MaxReservedBytes = size_t{64} << 20;

struct ResultToken {
    std::string_view token;
    int16_t code;
};

// Tried in this order; two of them are single bytes of the Windows ANSI code
// page (one-half and the guillemets), compared as bytes.
constexpr std::array<ResultToken, 18> ResultTokens = {{
    {"1-0", 1},
    {"1/2-1/2", 2},
    {"1/2", 2},
    {"0-1", 3},
    {"(1-0)", 1},
    {"(0-1)", 3},
    {"(draw)", 2},
    {"1:0", 1},
    {"0:1", 3},
    {"0.5", 2},
    {"(DRAW)", 2},
    {"*", 0},
    {"DRAW", 2},
    {"Draw", 2},
    {"\xBD-\xBD", 2},
    {"\xAB-\xBB", 2},
    {"+-+", 2},
    {"4:4", 2},
}};

// The first bytes of the result tokens: most lines end in a move, which
// begins with none of them.
constexpr std::array<bool, 256> StartsResultToken = [] {
    std::array<bool, 256> starts{};
    for (const ResultToken& result : ResultTokens)
        starts[static_cast<unsigned char>(result.token[0])] = true;
    return starts;
}();

bool IsFileLetter(char ch) {
    return ch >= 'a' && ch <= 'h';
}

// The files a knight can reach from b1 or g1 (and so on move 1).
bool IsKnightTargetFile(char ch) {
    return ch == 'a' || ch == 'b' || ch == 'c' || ch == 'f' || ch == 'g' || ch == 'h';
}

// The character at pos, or 0 past the end (0 matches none of the tests).
char CharAt(const std::string& text, size_t pos) {
    return pos < text.size() ? text[pos] : '\0';
}

// A move number must stand at the start of the text or after white space, so
// that 21.e4 is not taken for move 1.
bool StandsAlone(const std::string& text, size_t k) {
    if (k == 0)
        return true;
    char before = text[k - 1];
    return before == ' ' || before == '\t' || before == '\r' || before == '\n';
}

bool IsMoveOneAt(const std::string& text, size_t k) {
    char a = CharAt(text, k + 2);
    char b = CharAt(text, k + 3);
    if (!IsFileLetter(a) && a != 'N')
        return false;
    if (b == '2' || b == '3' || b == '4')
        return StandsAlone(text, k);
    if (a == 'N' && IsKnightTargetFile(b))
        return StandsAlone(text, k);
    if (b == '1' && (a == 'b' || a == 'g')) {
        // Long notation: 1.g1f3 or 1.b1-c3.
        if (IsKnightTargetFile(CharAt(text, k + 4)) && CharAt(text, k + 5) == '3')
            return true;
        return CharAt(text, k + 4) == '-' && IsKnightTargetFile(CharAt(text, k + 5)) &&
               CharAt(text, k + 6) == '3';
    }
    return false;
}

// What a game text holds outside its comments, for a game without a move 1:
// its tag pairs of note and the rest of its text from its first tag pair on
// (the move text), lines joined by a space. Text before the first tag pair
// is a file's header or notes between games, no part of the game's moves.
struct GameShape {
    int whiteTags = 0;
    int blackTags = 0;
    bool fen = false;   // a FEN tag: the game starts from a set-up position
    bool setUp = false; // SetUp "1"
    std::string moveText;
};

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Reads the tag pair at the start of line ('[' name, blanks, the quoted
// value, ']'); false when it is none. end gets the position after its ']'.
bool ReadTagPair(std::string_view line, std::string_view& name, std::string_view& value,
                 size_t& end) {
    const size_t nameEnd = line.find_first_of(" \"]", 1);
    if (nameEnd == std::string_view::npos || nameEnd == 1)
        return false;
    name = line.substr(1, nameEnd - 1);
    const size_t open = line.find_first_not_of(' ', nameEnd);
    if (open == std::string_view::npos || line[open] != '"')
        return false;
    const size_t close = line.find('"', open + 1);
    if (close == std::string_view::npos)
        return false;
    value = line.substr(open + 1, close - open - 1);
    const size_t bracket = line.find_first_not_of(' ', close + 1);
    if (bracket == std::string_view::npos || line[bracket] != ']')
        return false;
    end = bracket + 1;
    return true;
}

void NoteTagPair(std::string_view name, std::string_view value, GameShape& shape) {
    if (name == "White")
        ++shape.whiteTags;
    else if (name == "Black")
        ++shape.blackTags;
    else if (name == "FEN")
        shape.fen = !value.empty();
    else if (name == "SetUp")
        shape.setUp = value == "1";
}

// Appends to the move text what stands in rest outside comments; a brace
// comment may go on over lines (inComment), a ';' comment ends the line.
void TakeMoveText(std::string_view rest, bool& inComment, bool taken, GameShape& shape) {
    for (size_t i = 0; i < rest.size(); ++i) {
        const char ch = rest[i];
        if (inComment) {
            inComment = ch != '}';
        } else if (ch == '{') {
            inComment = true;
        } else if (ch == ';') {
            break;
        } else if (taken) {
            shape.moveText += ch;
        }
    }
    if (taken)
        shape.moveText += ' ';
}

GameShape ShapeOf(const std::string& text) {
    GameShape shape;
    bool inComment = false;
    bool tagsBegun = false;
    size_t at = 0;
    while (at <= text.size()) {
        size_t lineEnd = text.find(LineBreak, at);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string_view line(text.data() + at, lineEnd - at);
        at = lineEnd + 1;
        std::string_view name, value;
        size_t tagEnd = 0;
        if (!inComment && !line.empty() && line[0] == '[' &&
            ReadTagPair(line, name, value, tagEnd)) {
            tagsBegun = true;
            NoteTagPair(name, value, shape);
            line.remove_prefix(tagEnd);
        }
        TakeMoveText(line, inComment, tagsBegun, shape);
    }
    return shape;
}

size_t WordsIn(std::string_view text) {
    size_t words = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ' && (i == 0 || text[i - 1] == ' '))
            ++words;
    return words;
}

// A move that the move text may start with: a piece and its square or
// capture (Rxe4, Kg2, Nbd7), a pawn's (e5, dxe5), or castling.
bool IsMoveAt(std::string_view text, size_t at) {
    auto charAt = [&text](size_t pos) { return pos < text.size() ? text[pos] : '\0'; };
    const char first = charAt(at);
    const char second = charAt(at + 1);
    if (first != '\0' && std::string_view("KQRBN").find(first) != std::string_view::npos)
        return IsFileLetter(second) || second == 'x' || (second >= '1' && second <= '8');
    if (IsFileLetter(first))
        return (second >= '1' && second <= '8') || second == 'x';
    return text.substr(at, 3) == "O-O" || text.substr(at, 3) == "0-0";
}

// True when the move text holds a numbered move at any number: 23...Rxe4,
// 40.Kg2, 1...e5 or 17 f4.
bool HasNumberedMove(std::string_view text) {
    for (size_t k = 0; k < text.size(); ++k) {
        if (!IsDigit(text[k]) || (k > 0 && text[k - 1] != ' ' && text[k - 1] != '('))
            continue;
        size_t at = k;
        while (at < text.size() && IsDigit(text[at]))
            ++at;
        const size_t afterNumber = at;
        while (at < text.size() && text[at] == Period)
            ++at;
        if (at == afterNumber && at < text.size() && text[at] == ' ')
            ++at;
        if (at > afterNumber && IsMoveAt(text, at))
            return true;
        k = afterNumber;
    }
    return false;
}

// IsTerminatorLine on a view of the line.
bool IsTerminatorText(std::string_view line, int16_t& code) {
    code = 0;
    if (line.empty() || line.back() == ']')
        return false;
    size_t lastSpace = line.rfind(' ');
    std::string_view word(line);
    if (lastSpace != std::string_view::npos)
        word.remove_prefix(lastSpace + 1);
    if (word.size() > MaxResultTokenLength)
        return false;
    if (word.empty() || !StartsResultToken[static_cast<unsigned char>(word[0])])
        return false;
    for (const ResultToken& result : ResultTokens) {
        if (word.size() == result.token.size() && word[0] == result.token[0] &&
            word == result.token) {
            code = result.code;
            return true;
        }
    }
    return false;
}

// A line as read that holds nothing but blanks.
bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// What the text of a game read to its end makes of it: stored unless it is
// too long, has no terminator line (unterminated) or no move 1 (and is no
// game that needs none, see IsGameWithoutMoveOne).
GameOutcome JudgeGame(const std::string& work, bool tooLong, bool unterminated, int16_t code) {
    if (tooLong)
        return GameOutcome::TooLong;
    if (unterminated)
        return work.size() == 1 && work[0] == LineBreak ? GameOutcome::CleanEnd
                                                        : GameOutcome::TrailingText;
    if (FindMoveOne(work) < 0 && !IsGameWithoutMoveOne(work, code))
        return GameOutcome::NoMoveOne;
    return GameOutcome::Stored;
}

// A line as read and its CR LF, appended to raw.
void AppendRawLine(std::string& raw, std::string_view line) {
    raw.append(line);
    raw.append(RawLineEnd);
}

// FindFirstOf for the comment marks, with the last bytes of a line of a
// block or more looked at as one block that overlaps the ones before (which
// hold none of the bytes).
template <typename... More>
const char* FindMark(const char* from, const char* end, char first, More... more) {
    if (end - from < ScanBlock)
        return FindFirstOf(from, end, first, more...);
    const char* blocksEnd = from + (end - from) / ScanBlock * ScanBlock;
    const char* found = FindFirstOf(from, blocksEnd, first, more...);
    if (found != blocksEnd || blocksEnd == end)
        return found;
    return FindFirstOf(end - ScanBlock, end, first, more...);
}

void ReportHeader(Console& con, int32_t line, const GameTable& table) {
    long long stored = static_cast<long long>(table.games.size());
    WriteText(con, "Error in game text at or about Line ");
    WriteNumber(con, line);
    WriteText(con, ", Game ");
    WriteNumber(con, stored);
    WriteText(con, " or ");
    WriteNumber(con, stored + 1);
}

// The console report of a rejected game; a stored game or a clean end says nothing.
void ReportOutcome(Console& con, GameOutcome outcome, const GameInput& input,
                   const GameTable& table) {
    if (outcome == GameOutcome::TooLong || outcome == GameOutcome::NoMoveOne) {
        // Each report is a block of whole lines: a blank line, the header,
        // a blank line, the message; PressEnter then leaves a blank line too.
        WriteLineEnd(con);
        // A too-long game is named by the line at which it passed the limit.
        ReportHeader(con, outcome == GameOutcome::TooLong ? input.rejectedAt : input.lineCount,
                     table);
        WriteLineEnd(con);
        WriteLineEnd(con);
        WriteText(con, outcome == GameOutcome::TooLong ? "Too much game text preceding terminator"
                                                       : "Move 1 not found");
        WriteLineEnd(con);
        PressEnter(con);
    } else if (outcome == GameOutcome::TrailingText) {
        WriteLineEnd(con);
        WriteText(con, "Non-blank text follows last game");
        WriteLineEnd(con);
        PressEnter(con);
    }
}

// The games past the table's capacity take no part in the run: they are cut
// as the others are and carried through unchanged after them.
void CarryTheBalance(GameInput& input, GameTable& table) {
    GameTable balance;
    while (!input.ended) {
        balance.games.clear();
        GameOutcome outcome = ReadOneGame(input, balance);
        std::string raw = outcome == GameOutcome::Stored
                              ? std::string(GameLines(balance, balance.games.back()))
                              : std::move(input.raw);
        if (!raw.empty())
            table.carried.push_back(CarriedGame{table.games.size(), std::move(raw)});
    }
}

// Room for the lines of the file's games as they stood: the file's size and
// a little more for the CRs that line ends of a bare LF get, up to a bound,
// so that the bytes are rarely moved as they grow.
void ReserveGameBytes(const LineReader& file, std::string& bytes) {
    struct stat info;
    if (file.file == nullptr || fstat(fileno(file.file), &info) != 0 || info.st_size <= 0)
        return;
    const size_t size = static_cast<size_t>(info.st_size);
    bytes.reserve(std::min(size + size / LineEndRoom, MaxReservedBytes));
}

// A file that failed while it was read: what was read of it is no use.
bool ReadFailure(const GameInput& input, const std::string& path, GameTable& table,
                 std::string& message) {
    table.readError = input.file.error;
    message = "I/O Result : " + ZeroPadInt(static_cast<int16_t>(input.file.error), OpenErrorWidth) +
              " Could not read " + path;
    return false;
}

} // namespace

bool IsTerminatorLine(const std::string& line, int16_t& code) {
    return IsTerminatorText(line, code);
}

int FindMoveOne(const std::string& text) {
    for (size_t k = text.find('1'); k != std::string::npos; k = text.find('1', k + 1)) {
        char next = CharAt(text, k + 1);
        if ((next == '.' || next == ' ') && IsMoveOneAt(text, k))
            return static_cast<int>(k);
    }
    return -1;
}

bool IsGameWithoutMoveOne(const std::string& text, int16_t resultCode) {
    const GameShape shape = ShapeOf(text);
    if (shape.fen && shape.setUp && HasNumberedMove(shape.moveText))
        return true;
    // No moves: the result alone, after one White and one Black tag.
    if (resultCode == 0 || shape.whiteTags != 1 || shape.blackTags != 1)
        return false;
    return WordsIn(shape.moveText) == 1;
}

bool EndsOutsideComments(std::string_view line, bool& inComment) {
    const char* p = line.data();
    const char* const end = p + line.size();
    bool inValue = false; // inside a quoted tag value, which ends with its line
    for (;;) {
        if (inComment) {
            p = FindMark(p, end, '}');
            if (p == end)
                return false;
            inComment = false;
            ++p;
            continue;
        }
        p = inValue ? FindMark(p, end, '"', '\\') : FindMark(p, end, '{', ';', '"');
        if (p == end)
            return true;
        const char ch = *p++;
        if (ch == '{')
            inComment = true;
        else if (ch == ';')
            return false;
        else if (ch == '"')
            inValue = !inValue;
        else if (p != end) // a backslash in a value: the next byte is text
            ++p;
    }
}

bool IsMissingFileError(int error) {
    return error == ENOENT || error == ENOTDIR;
}

GameOutcome ReadOneGame(GameInput& input, GameTable& table) {
    std::string& work = input.work;
    // The bytes belong to the games stored: a caller that empties the table
    // between games does not keep the lines of the ones before.
    if (table.games.empty())
        table.bytes.clear();
    std::string& raw = table.bytes;
    const size_t gameBegin = raw.size();
    work.clear();
    input.raw.clear();
    input.lineStarts.clear();
    // The limit counts the text as read, CRs included, before the spaces
    // next to periods go; those go line by line on the way into work. A
    // squeezed line neither begins nor ends with a space, so they are the
    // spaces next to periods in the joined text.
    size_t readSize = 0;
    size_t rawKept = gameBegin; // raw through the game's last line that is not blank
    bool begun = false;         // a line that is not blank was read
    bool terminated = false;
    bool tooLong = false;
    int16_t code = 0;
    bool atEnd = false;
    for (;;) {
        // Most lines are clean and go into work as they are read, from the
        // reader's own buffer; another is squeezed into input.line first.
        // The line is read whole for raw; the game text takes what the
        // reader keeps of a line.
        std::string_view whole;
        ReadTextLineView(input.file, whole, input.line, std::string::npos);
        ++input.lineCount;
        const size_t rawBefore = raw.size();
        AppendRawLine(raw, whole);
        const bool outside = EndsOutsideComments(whole, input.inComment);
        std::string_view line = whole.substr(0, MaxGameLine);
        bool appended = false;
        if (tooLong) {
            input.scratch.assign(line);
            SqueezeLongText(input.scratch);
            line = input.scratch;
        } else {
            appended = AppendSqueezedWithoutSpacesAround(work, line, Period);
            if (!appended) {
                if (line.data() != input.line.data())
                    input.line.assign(line);
                else
                    input.line.resize(line.size());
                SqueezeLongText(input.line);
                line = input.line;
            }
        }
        atEnd = AtEndOfText(input.file);
        if (line.empty()) {
            // A line of blanks is no line of the game's text. One whose text
            // stands past the bytes the game text takes of a line is none of
            // its text either, but it is one of its lines as they stood.
            if (!IsBlankLine(whole)) {
                begun = true;
                rawKept = raw.size();
            } else if (!begun) {
                raw.resize(rawBefore); // blank lines before a game are not its own
            }
            if (!atEnd)
                continue;
        } else {
            begun = true;
            rawKept = raw.size();
            input.lineStarts.push_back(rawBefore - gameBegin);
        }
        terminated = IsTerminatorText(line, code) && outside;
        if (!tooLong) {
            if (!appended)
                AppendWithoutSpacesAround(work, line, Period);
            readSize += line.size();
            if (!terminated) {
                work += LineBreak;
                ++readSize;
            }
            if (readSize > static_cast<size_t>(MaxGameText)) {
                tooLong = true;
                input.rejectedAt = input.lineCount;
            }
        }
        if (atEnd || terminated)
            break;
    }
    raw.resize(rawKept);
    if (atEnd)
        input.ended = true;
    const GameOutcome outcome = JudgeGame(work, tooLong, atEnd && !terminated, code);
    if (outcome != GameOutcome::Stored) {
        input.raw.assign(raw, gameBegin);
        raw.resize(gameBegin);
        return outcome;
    }
    // The copies take only the room they need, so the table grows with the
    // games actually stored.
    table.games.push_back(
        GameEntry{work, code, false, RawSpan{gameBegin, rawKept - gameBegin}, input.lineStarts});
    return GameOutcome::Stored;
}

std::string_view GameLines(const GameTable& table, const GameEntry& game) {
    if (!game.rewrittenRaw.empty())
        return game.rewrittenRaw;
    return std::string_view(table.bytes).substr(game.raw.begin, game.raw.size);
}

bool ReadGameFile(Console& con, const std::string& path, GameTable& table, std::string& message) {
    table.games.clear();
    table.carried.clear();
    table.bytes.clear();
    table.readError = 0;
    message.clear();
    GameInput input;
    if (!OpenLineReader(input.file, path)) {
        table.readError = input.file.error;
        message =
            "I/O Result : " + ZeroPadInt(static_cast<int16_t>(input.file.error), OpenErrorWidth) +
            " Could not open " + path;
        return false;
    }
    if (AtEndOfText(input.file)) {
        CloseLineReader(input.file);
        if (input.file.error != 0)
            return ReadFailure(input, path, table, message);
        message = "File " + path + " does not hold any games";
        return false;
    }
    input.work.reserve(static_cast<size_t>(MaxGameText) + MaxGameLine + 1);
    // The table never grows past MaxGames entries: room for them at once
    // spares the moves of a growing table.
    table.games.reserve(static_cast<size_t>(MaxGames));
    ReserveGameBytes(input.file, table.bytes);
    do {
        GameOutcome outcome = ReadOneGame(input, table);
        ReportOutcome(con, outcome, input, table);
        if (outcome != GameOutcome::Stored && !input.raw.empty())
            table.carried.push_back(CarriedGame{table.games.size(), std::move(input.raw)});
    } while (!input.ended && table.games.size() < static_cast<size_t>(MaxGames));
    if (table.games.size() >= static_cast<size_t>(MaxGames)) {
        WriteLineEnd(con);
        WriteText(con, "Games in file exceed ");
        WriteNumber(con, MaxGames);
        WriteText(con, ". Balance ignored.");
        WriteLineEnd(con);
        PressEnter(con);
        CarryTheBalance(input, table);
    }
    CloseLineReader(input.file);
    if (input.file.error != 0)
        return ReadFailure(input, path, table, message);
    if (table.games.empty()) {
        message = "No games to get";
        return false;
    }
    return true;
}

bool ForEachStoredGame(const std::vector<std::string>& paths,
                       const std::function<void(const GameEntry&)>& take, std::string& error) {
    GameTable table;
    for (const std::string& path : paths) {
        GameInput input;
        if (!OpenLineReader(input.file, path)) {
            error = path + ": " + ErrorText(input.file.error);
            return false;
        }
        while (!input.ended) {
            table.games.clear();
            if (ReadOneGame(input, table) == GameOutcome::Stored)
                take(table.games.back());
        }
        CloseLineReader(input.file);
    }
    return true;
}
