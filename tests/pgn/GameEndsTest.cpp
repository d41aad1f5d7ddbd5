// The ends of games found in a stream read a block at a time against the
// reader's rule applied to whole lines: wherever the blocks happen to break a
// line, a line end or a comment, the games end at the same places.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "MiscUnit/ByteScan.h"
#include "MiscUnit/Text.h"
#include "pgn/GameEnds.h"
#include "pgn/GameReader.h"

namespace {

// The places just after the line end of every line that ends a game, each
// line looked at whole: its comments followed over all of it, its first
// MaxGameLine characters squeezed for the result token. A line ended by the
// end of the bytes or by a Ctrl-Z ends nothing, and nothing after a Ctrl-Z
// is looked at.
std::vector<size_t> GameEndsOfWholeLines(const std::string& bytes) {
    std::vector<size_t> ends;
    bool inComment = false;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    for (const char* p = begin; p < end;) {
        const char* lineEnd = FindFirstOf(p, end, '\r', '\n', '\x1a');
        const std::string_view line(p, static_cast<size_t>(lineEnd - p));
        const bool outside = EndsOutsideComments(line, inComment);
        std::string squeezed(line.substr(0, MaxGameLine));
        SqueezeLongText(squeezed);
        int16_t code = 0;
        const bool terminated = outside && IsTerminatorLine(squeezed, code);
        if (lineEnd == end || *lineEnd == '\x1a')
            break;
        p = lineEnd + 1;
        if (*lineEnd == '\r' && p < end && *p == '\n')
            ++p;
        if (terminated)
            ends.push_back(static_cast<size_t>(p - begin));
    }
    return ends;
}

// The same found by FindGameEnd, the bytes given in blocks of blockSize.
std::vector<size_t> GameEndsInBlocks(const std::string& bytes, size_t blockSize) {
    std::vector<size_t> ends;
    GameEndScan scan;
    for (size_t start = 0; start < bytes.size(); start += blockSize) {
        const std::string_view block = std::string_view(bytes).substr(start, blockSize);
        for (size_t at = 0; FindGameEnd(scan, block, at);)
            ends.push_back(start + at);
    }
    if (GameEndsWithStream(scan))
        ends.push_back(bytes.size());
    return ends;
}

const size_t BlockSizes[] = {1, 2, 3, 5, 16, 17, 4096, 1 << 20};

struct EndsCase {
    const char* what;
    std::string bytes;
    std::vector<size_t> ends;
};

// A line of count characters: words of "e4 " and then last.
std::string LongLine(size_t count, const std::string& last) {
    std::string line;
    while (line.size() + 3 + last.size() <= count)
        line += "e4 ";
    line.resize(count - last.size(), ' ');
    return line + last;
}

} // namespace

TEST(GameEnds, EndWhereTheReaderEndsAGameWhereverTheBlocksBreak) {
    const std::string head = LongLine(MaxGameLine, "1-0");
    std::string longComment = "{";
    longComment += LongLine(3 * MaxGameLine, "}");
    longComment += " 1-0\r\n1-0\r\n";
    const EndsCase cases[] = {
        {"LF", "[White \"a\"]\n1. e4 e5 1-0\n\n2", {25}},
        {"CR LF", "1. e4 1-0\r\n1. d4 0-1\r\n", {11, 22}},
        {"lone CR", "1. e4 1-0\r1. d4 *\r", {10, 18}},
        {"LF CR", "1. e4 1-0\n\r1. d4 *\n", {10, 19}},
        {"no line end at the end", "1. e4 1-0\n1. d4 1-0", {10}},
        {"blanks around the token", "1. e4 \t1-0 \t \n", {14}},
        {"a Result tag line", "[Result \"1-0\"]\n1-0]\n", {}},
        {"a token inside a word", "xyz1-0\n1-0}\n", {}},
        {"a brace comment over lines", "1. e4 {led 1-0\nstill 0-1\n} 1/2-1/2\n", {35}},
        {"a ';' comment", "1. e4 ; then 1-0\n{ 1-0\n} e5 ; 0-1 } 1-0\n1-0\n", {44}},
        {"braces and ';' in a value", "1. e4 \"a {b; c\" 1-0\n", {20}},
        {"an escaped quote", "1. e4 \"a \\\" {\" 1-0\n\"\\\\\" 1-0\n", {19, 28}},
        {"a value open at the line end", "1. e4 \"open { 1-0\n1. d4 \"x\\\n1-0\n", {18, 32}},
        {"a Ctrl-Z", "1. e4 1-0\n1. d4 1-0\x1a\n1-0\n", {10}},
        {"a Ctrl-Z after a CR",
         "1. e4 1-0\r\x1a"
         "1-0\n",
         {10}},
        {"a CR at the very end", "1. e4 1-0\r", {10}},
        {"only line ends", "\r\n\r\n\n\r", {}},
        {"nothing", "", {}},
        {"the first characters of a long line end in a token",
         head + " and more\n1. d4 1-0\n",
         {head.size() + 10, head.size() + 20}},
        {"a long line ends in a token past them", LongLine(MaxGameLine + 50, "1-0") + "\r\n", {}},
        {"a long comment line, closed at its end", longComment, {3 * MaxGameLine + 12}},
    };
    for (const EndsCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GameEndsOfWholeLines(c.bytes), c.ends);
        for (size_t blockSize : BlockSizes) {
            SCOPED_TRACE("blocks of " + std::to_string(blockSize));
            EXPECT_EQ(GameEndsInBlocks(c.bytes, blockSize), c.ends);
        }
    }
}

// Seeded random texts of the bytes the rule turns on, in random blocks.
TEST(GameEnds, AgreeWithTheWholeLineRuleOnRandomTexts) {
    const std::string alphabet = "{};\"\\\r\n\n  \t1-0/2*]ae4.\x1a";
    std::mt19937 random(20250104);
    for (int round = 0; round < 3000; ++round) {
        // Tokens often enough to end games.
        const char* const tokens[] = {" 1-0", " *\r\n"};
        std::string bytes;
        for (size_t length = random() % 300; bytes.size() < length;) {
            if (random() % 16 == 0)
                bytes += tokens[random() % 2];
            else
                bytes += alphabet[random() % alphabet.size()];
        }
        SCOPED_TRACE(round);
        const std::vector<size_t> expected = GameEndsOfWholeLines(bytes);
        for (size_t blockSize : {size_t(1), size_t(1 + random() % 7), size_t(1 + random() % 64)})
            ASSERT_EQ(GameEndsInBlocks(bytes, blockSize), expected) << "blocks of " << blockSize;
    }
}
