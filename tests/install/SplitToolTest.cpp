// cadmelon-split: a collection cut into files of 4000 games with their bytes
// as they are, each cut where the program's reader ends a game, so that each
// file fills one run and the files joined are the collection again.
#include <gtest/gtest.h>

#include <string>

#include "CommandRun.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "pgn/GameReader.h"

namespace {

// Game n with the line end given; every 1000th has a comment whose lines end
// in result tokens, every 700th stands after text that is not a game.
std::string Game(int n, const std::string& end) {
    std::string game = "[White \"P" + std::to_string(n) + "\"]" + end + "[Black \"Q\"]" + end;
    if (n % 700 == 0)
        game += "; a note. Before  the game 1-0" + end;
    game += "1. e4 e5";
    if (n % 1000 == 0)
        game += " {led by 1 1/2" + end + "and then 1-0" + end + "}";
    return game + " 1-0" + end + end;
}

struct Split {
    CommandOutcome outcome;
    std::vector<std::string> parts;
};

Split SplitBytes(const TempFolder& folder, const std::string& bytes) {
    folder.Write("big.pgn", bytes);
    Split split;
    split.outcome = RunCommand({CADMELON_SPLIT_BINARY, "big.pgn"}, folder.path);
    for (int n = 1; folder.Exists(std::to_string(n) + ".pgn"); ++n)
        split.parts.push_back(folder.Read(std::to_string(n) + ".pgn"));
    return split;
}

} // namespace

TEST(SplitTool, CutsAfterEveryFourThousandthGameAndKeepsEveryByte) {
    const char* const ends[] = {"\n", "\r\n", "\r"};
    for (const char* end : ends) {
        SCOPED_TRACE(std::string("line end ") + (end[0] == '\n' ? "LF" : end[1] ? "CR LF" : "CR"));
        std::string bytes = "; a file header" + std::string(end);
        for (int n = 1; n <= 2 * MaxGames + 5; ++n)
            bytes += Game(n, end);
        bytes += "text after the last game";
        TempFolder folder;
        Split split = SplitBytes(folder, bytes);
        ASSERT_EQ(split.outcome.exitCode, 0) << split.outcome.err;
        ASSERT_EQ(split.parts.size(), 3u);
        EXPECT_EQ(split.parts[0] + split.parts[1] + split.parts[2], bytes);
        // The first cut stands right after the 4000th game's terminator line
        // (which ends a comment whose lines end in result tokens).
        std::string first = "; a file header" + std::string(end);
        for (int n = 1; n <= MaxGames; ++n)
            first += Game(n, end);
        first.resize(first.size() - std::string(end).size());
        EXPECT_TRUE(split.parts[0] == first);
        // Each of the first two fills the reader's table exactly, and
        // nothing is left over.
        for (int n = 1; n <= 2; ++n) {
            ScriptedConsole sc(std::string(8, '\n'));
            GameTable table;
            std::string message;
            ReadGameFile(sc.con, folder.File(std::to_string(n) + ".pgn"), table, message);
            EXPECT_EQ(table.games.size(), static_cast<size_t>(MaxGames));
            EXPECT_TRUE(table.carried.empty());
        }
    }
}

TEST(SplitTool, WritesOneFileForACollectionThatFitsOneRun) {
    std::string bytes;
    for (int n = 1; n <= MaxGames; ++n)
        bytes += Game(n, "\n");
    bytes += "\n\n";
    TempFolder folder;
    Split split = SplitBytes(folder, bytes);
    EXPECT_EQ(split.outcome.exitCode, 0);
    EXPECT_EQ(split.outcome.out, "1.pgn\n");
    ASSERT_EQ(split.parts.size(), 1u);
    EXPECT_EQ(split.parts[0], bytes);
}

TEST(SplitTool, RefusesABadCommandLineAndAFileItCannotRead) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> argv;
        int exitCode;
    } cases[] = {
        {{CADMELON_SPLIT_BINARY}, 2},           {{CADMELON_SPLIT_BINARY, "a.pgn", "b.pgn"}, 2},
        {{CADMELON_SPLIT_BINARY, "--help"}, 2}, {{CADMELON_SPLIT_BINARY, "missing.pgn"}, 1},
        {{CADMELON_SPLIT_BINARY, "1.pgn"}, 1},
    };
    folder.Write("1.pgn", Game(1, "\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        CommandOutcome outcome = RunCommand(c.argv, folder.path);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_NE(outcome.err, "");
    }
    // The games it reads are never written over.
    EXPECT_EQ(folder.Read("1.pgn"), Game(1, "\n"));
    EXPECT_FALSE(folder.Exists("2.pgn"));
}
