// The reader's end-of-game rule for a stream read in blocks. A line may
// begin in one block and end many blocks later, so what the rule needs of it
// is kept as the bytes pass: where its comments stand, and its first
// MaxGameLine bytes for the result token.
#include "pgn/GameEnds.h"

#include <algorithm>

#include "MiscUnit/ByteScan.h"
#include "MiscUnit/Text.h"
#include "pgn/GameReader.h"

namespace {

constexpr char CtrlZ = '\x1a';

// Follows the comments over bytes of one line (no line end among them): a
// brace opens a comment that only a closing brace ends, a ';' makes the rest
// of the line a comment, and inside a quoted tag value braces and
// semicolons are text and a backslash makes the next byte text.
void FollowComments(CommentPlace& place, const char* p, const char* const end) {
    while (p < end) {
        switch (place) {
        case CommentPlace::Comment:
            p = FindFirstOf(p, end, '}');
            if (p == end)
                return;
            place = CommentPlace::Text;
            break;
        case CommentPlace::LineComment:
            return;
        case CommentPlace::Value:
            p = FindFirstOf(p, end, '"', '\\');
            if (p == end)
                return;
            place = *p == '"' ? CommentPlace::Text : CommentPlace::ValueEscape;
            break;
        case CommentPlace::ValueEscape:
            place = CommentPlace::Value;
            break;
        case CommentPlace::Text:
            p = FindFirstOf(p, end, '{', ';', '"');
            if (p == end)
                return;
            place = *p == '{'   ? CommentPlace::Comment
                    : *p == ';' ? CommentPlace::LineComment
                                : CommentPlace::Value;
            break;
        }
        ++p;
    }
}

// The line being read has reached its line end: true when it ends a game.
// The next line starts inside a brace comment only when this one ended in
// one; a value or a ';' comment ends with its line.
bool EndLine(GameEndScan& scan) {
    const bool outside =
        scan.place != CommentPlace::Comment && scan.place != CommentPlace::LineComment;
    if (scan.place != CommentPlace::Comment)
        scan.place = CommentPlace::Text;
    bool terminated = false;
    if (outside) {
        SqueezeLongText(scan.head);
        int16_t code = 0;
        terminated = IsTerminatorLine(scan.head, code);
    }
    scan.head.clear();
    return terminated;
}

} // namespace

bool FindGameEnd(GameEndScan& scan, std::string_view block, size_t& at) {
    const char* const begin = block.data();
    const char* const end = begin + block.size();
    const char* p = begin + std::min(at, block.size());
    if (scan.textEnded || p == end) {
        at = block.size();
        return false;
    }
    // A LF right after a CR belongs to the CR's line end, and so to the game
    // that line ended.
    if (scan.afterCR) {
        scan.afterCR = false;
        const bool pending = scan.endPending;
        scan.endPending = false;
        if (*p == '\n')
            ++p;
        if (pending) {
            at = static_cast<size_t>(p - begin);
            return true;
        }
    }
    while (p < end) {
        const char* lineEnd = FindFirstOf(p, end, '\r', '\n', CtrlZ);
        FollowComments(scan.place, p, lineEnd);
        if (scan.head.size() < MaxGameLine)
            scan.head.append(
                p, std::min(static_cast<size_t>(lineEnd - p), MaxGameLine - scan.head.size()));
        if (lineEnd == end)
            break;
        if (*lineEnd == CtrlZ) {
            // The line cut short by the end of the text ends nothing.
            scan.textEnded = true;
            break;
        }
        p = lineEnd + 1;
        const bool terminated = EndLine(scan);
        if (*lineEnd == '\r') {
            if (p == end) {
                scan.afterCR = true;
                scan.endPending = terminated;
                break;
            }
            if (*p == '\n')
                ++p;
        }
        if (terminated) {
            at = static_cast<size_t>(p - begin);
            return true;
        }
    }
    at = block.size();
    return false;
}

bool GameEndsWithStream(const GameEndScan& scan) {
    return scan.endPending && !scan.textEnded;
}
