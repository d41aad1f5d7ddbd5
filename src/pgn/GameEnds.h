// Where the games of a collection end, found in bytes that come a block at a
// time: for a program that copies a collection as it stands, cut between
// games, without holding the collection, a game or even a line whole. The
// rule is the reader's (GameReader.h): a game ends with a terminator line,
// a line whose last word is a result token and that ends outside any brace
// or ';' comment. Lines end as the reader ends them, at CR LF, a lone CR or
// a lone LF, and a Ctrl-Z ends the text. Only the first MaxGameLine
// characters of a line count for the result token, as in the reader; the
// comments are followed over the whole line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Where the following of a line's comments stands after the bytes seen.
enum class CommentPlace : uint8_t {
    Text,        // outside any comment and any quoted tag value
    Value,       // inside a quoted tag value, which ends with its line
    ValueEscape, // just after a backslash in a value: the next byte is text
    Comment,     // inside a brace comment, which may go on over lines
    LineComment, // after a ';': the rest of the line is a comment
};

// The search through one stream, carried from block to block. A new record
// starts at the stream's first byte.
struct GameEndScan {
    CommentPlace place = CommentPlace::Text;
    std::string head;        // the first MaxGameLine bytes of the line being read
    bool afterCR = false;    // the last line ended at a CR: a LF next is part of its line end
    bool endPending = false; // and that line ended a game, which ends after that LF if any
    bool textEnded = false;  // a Ctrl-Z was met: nothing after it is looked at
};

// Looks on through block, the stream's next bytes, from its byte at. True
// when a game ends in the block: at is then the place just after that game's
// line end, where the next search goes on. False when the block is used up
// first (at is block.size()); the search goes on with the next block.
bool FindGameEnd(GameEndScan& scan, std::string_view block, size_t& at);
// At the end of the stream: true when its last line ended a game at a CR
// that was the stream's last byte, so that the game ends with the stream.
bool GameEndsWithStream(const GameEndScan& scan);
