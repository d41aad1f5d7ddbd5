// The game reader, the game writer and the tag values against their plain
// rules. They call the scanning layer (whose kernels are checked on their own
// in tests/MiscUnit): the reader cleans and joins each line in blocks of
// bytes, the writer copies between line ends, and the tag keys of a game are
// looked for in one pass; seeded random games and texts check that nothing of
// that shows in the results.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "MiscUnit/Text.h"
#include "MiscUnit/TextFile.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "pgn/GameReader.h"
#include "pgn/OutputFiles.h"
#include "pgn/TagValues.h"

namespace {

// The first " ." replaced by "." until none is left, then the same for ". ".
std::string RemovePeriodSpacesByTheRules(std::string text) {
    while (StrReplaceFirst(".", " .", text)) {
    }
    while (StrReplaceFirst(".", ". ", text)) {
    }
    return text;
}

// A game text as the plain rule makes it: every line squeezed, blank lines
// dropped, the lines joined by CRs, then the spaces next to periods removed.
std::string GameTextByTheRules(const std::vector<std::string>& lines) {
    std::string text;
    for (std::string line : lines) {
        SqueezeLongText(line);
        if (line.empty())
            continue;
        if (!text.empty())
            text += '\r';
        text += line;
    }
    return RemovePeriodSpacesByTheRules(text);
}

// A random line of move text that never ends in a result token: blanks,
// tabs and periods at every place, runs long enough for whole vectors.
std::string RandomMoveLine(std::mt19937& random) {
    static const char Alphabet[] = {'N', 'f', '3', ' ', ' ', '\t', '.', '.', 'e', 'x'};
    std::string line;
    const size_t length = random() % 4 == 0 ? random() % 90 : random() % 20;
    while (line.size() < length)
        line += Alphabet[random() % sizeof Alphabet];
    return line + " Qd" + std::to_string(1 + random() % 8);
}

// CheckTagValue's rule, one check after the other.
bool CheckTagValueByTheRules(std::string& raw, bool required) {
    if (!required) {
        std::string squeezed = raw;
        Squeeze(squeezed);
        if (squeezed.empty())
            return true;
    }
    size_t lineEnd = raw.find('\r');
    if (lineEnd == std::string::npos)
        return false;
    raw.resize(lineEnd);
    if (CountChar('"', raw) != 2)
        return false;
    size_t open = raw.find('"');
    size_t close = raw.find('"', open + 1);
    raw = raw.substr(open + 1, close - open - 1);
    return true;
}

std::string RandomTagText(std::mt19937& random) {
    static const char* const Pieces[] = {"[",  "[White", "[WhiteElo", "[Black", "\"", " ",
                                         "\t", "\r",     "Doe",       "2600",   "]",  "[Site"};
    std::string text;
    const size_t count = random() % 14;
    for (size_t i = 0; i < count; ++i)
        text += Pieces[random() % std::size(Pieces)];
    return text;
}

// The bytes WriteGame writes: a line end, the text with
// each CR as CR LF and an empty line after the tag line followed by move 1,
// a line end.
std::string WrittenGameByTheRules(const std::string& text) {
    size_t gap = text.find("]\r1");
    if (gap != std::string::npos)
        ++gap;
    std::string bytes = "\r\n";
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            bytes += text[i];
            continue;
        }
        bytes += i == gap ? "\r\n\r\n" : "\r\n";
    }
    return bytes + "\r\n";
}

} // namespace

TEST(WriteGame, WritesTheBytesTheRuleSays) {
    std::mt19937 random(29);
    static const char* const Pieces[] = {
        "[White \"A\"]", "\r", "1.e4", " ", "]", "1", "\r\r", "Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7"};
    TempFolder folder;
    std::string expected;
    TextWriter file;
    ASSERT_TRUE(CreateTextFile(file, folder.File("out.pgn")));
    ScriptedConsole sc("");
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const size_t count = random() % 30;
        for (size_t i = 0; i < count; ++i)
            text += Pieces[random() % std::size(Pieces)];
        WriteGame(sc.con, file, text);
        expected += WrittenGameByTheRules(text);
    }
    ASSERT_TRUE(CloseTextWriter(file));
    EXPECT_EQ(folder.Read("out.pgn"), expected);
}

TEST(ReadGameFile, NormalizesRandomGamesAsTheRulesSay) {
    std::mt19937 random(20240713);
    for (int round = 0; round < 40; ++round) {
        std::string bytes;
        std::vector<std::string> expected;
        const int games = 1 + static_cast<int>(random() % 6);
        for (int g = 0; g < games; ++g) {
            std::vector<std::string> lines = {"[White \"A. " + std::to_string(g) + "\"]", "",
                                              "1. e4 e5"};
            const int count = static_cast<int>(random() % 12);
            for (int i = 0; i < count; ++i)
                lines.push_back(random() % 5 == 0 ? std::string(random() % 3, ' ')
                                                  : RandomMoveLine(random));
            lines.push_back(random() % 2 == 0 ? "Ke2 1-0" : "\t 1/2-1/2 ");
            for (const std::string& line : lines)
                bytes += line + (random() % 2 == 0 ? "\r\n" : "\n");
            expected.push_back(GameTextByTheRules(lines));
        }
        SCOPED_TRACE(round);
        TempFolder folder;
        folder.Write("games.pgn", bytes);
        ScriptedConsole sc(std::string(16, '\n'));
        GameTable table;
        std::string message;
        ASSERT_TRUE(ReadGameFile(sc.con, folder.File("games.pgn"), table, message));
        EXPECT_EQ(sc.Output(), "");
        std::vector<std::string> texts;
        for (const GameEntry& game : table.games)
            texts.push_back(game.text);
        ASSERT_EQ(texts, expected);
    }
}

TEST(FindTagKeys, FindsWhatASearchPerKeyFinds) {
    std::mt19937 random(17);
    const std::string_view tagKeys[] = {"[White", "[Black", "[WhiteElo", "[BlackElo",
                                        "[Site",  "[Date",  "[Result"};
    const std::string_view mixedKeys[] = {"[White", "Doe", "", "\""};
    for (int round = 0; round < 5000; ++round) {
        const std::string text = RandomTagText(random);
        SCOPED_TRACE(text);
        size_t at[std::size(tagKeys)];
        FindTagKeys(text, tagKeys, at, std::size(tagKeys));
        for (size_t k = 0; k < std::size(tagKeys); ++k)
            ASSERT_EQ(at[k], text.find(tagKeys[k])) << tagKeys[k];
        size_t mixed[std::size(mixedKeys)];
        FindTagKeys(text, mixedKeys, mixed, std::size(mixedKeys));
        for (size_t k = 0; k < std::size(mixedKeys); ++k)
            ASSERT_EQ(mixed[k], text.find(mixedKeys[k])) << mixedKeys[k];
    }
}

TEST(TagWindow, TakesWhatTheSliceOfTheFirstOccurrenceHolds) {
    std::mt19937 random(19);
    for (int round = 0; round < 5000; ++round) {
        const std::string text = RandomTagText(random);
        const std::string key = round % 7 == 0 ? "" : "[White";
        const int length = static_cast<int>(random() % 300) - 10;
        SCOPED_TRACE(text);
        std::string raw = "unchanged";
        const size_t at = text.find(key);
        ASSERT_EQ(TagWindow(text, key, length, raw), at != std::string::npos);
        if (at != std::string::npos)
            ASSERT_EQ(raw,
                      SliceText(text, static_cast<int>(at), static_cast<int>(at) + length - 1));
        else
            ASSERT_EQ(raw, "unchanged");
    }
}

TEST(CheckTagValue, PassesAndCutsAsTheRulesSay) {
    std::mt19937 random(23);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = RandomTagText(random);
        const bool required = random() % 2 == 0;
        SCOPED_TRACE(text);
        std::string fast = text;
        std::string literal = text;
        const bool literalPass = CheckTagValueByTheRules(literal, required);
        ASSERT_EQ(CheckTagValue(fast, required), literalPass);
        ASSERT_EQ(fast, literal);
    }
}
