// cadmelon-split: a collection cut into files of 4000 games with their bytes
// as they are, each cut where the program's reader ends a game, so that each
// file fills one run and the files joined are the collection again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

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
        {{CADMELON_SPLIT_BINARY}, 2},          {{CADMELON_SPLIT_BINARY, "a.pgn", "b.pgn"}, 2},
        {{CADMELON_SPLIT_BINARY, "-x"}, 2},    {{CADMELON_SPLIT_BINARY, "missing.pgn"}, 1},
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

// The names of the files written cannot be shown: the files are written all
// the same, and the run says so and fails.
TEST(SplitTool, FailsWhenItCannotNameTheFilesItWrote) {
    TempFolder folder;
    const std::string bytes = Game(1, "\n") + Game(2, "\n");
    folder.Write("big.pgn", bytes);
    CommandOutcome outcome =
        RunCommand({CADMELON_SPLIT_BINARY, "big.pgn"}, folder.path, CommandOutput::Full);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err, "cadmelon-split: cannot write to standard output\n");
    EXPECT_EQ(folder.Read("1.pgn"), bytes);
}

namespace {

// Two files' worth of games: 1.pgn and 2.pgn are written.
std::string TwoFilesOfGames() {
    std::string bytes;
    for (int n = 1; n <= MaxGames + 3; ++n)
        bytes += Game(n, "\n");
    return bytes;
}

} // namespace

// The files are written in the current folder and nowhere else: a name of
// theirs that is a symbolic link is refused before anything is written,
// wherever it leads, and the file it leads to stays as it was (or is not
// made).
TEST(SplitTool, RefusesAnOutputNameThatIsASymbolicLink) {
    struct Case {
        const char* link;
        bool leadsToAFile; // else it leads to nothing
    } cases[] = {{"1.pgn", true}, {"2.pgn", true}, {"1.pgn", false}, {"2.pgn", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + (c.leadsToAFile ? " to a file" : " to nothing"));
        TempFolder folder;
        TempFolder elsewhere;
        folder.Write("big.pgn", TwoFilesOfGames());
        if (c.leadsToAFile)
            elsewhere.Write("theirs.pgn", "their own games\n");
        ASSERT_EQ(symlink(elsewhere.File("theirs.pgn").c_str(), folder.File(c.link).c_str()), 0);
        const auto here = FolderSnapshot(folder);
        const auto there = FolderSnapshot(elsewhere);

        CommandOutcome outcome = RunCommand({CADMELON_SPLIT_BINARY, "big.pgn"}, folder.path);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.err, "cadmelon-split: " + std::string(c.link) +
                                   " is a symbolic link; nothing is written\n");
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(FolderSnapshot(folder) == here) << "the folder changed";
        EXPECT_TRUE(FolderSnapshot(elsewhere) == there) << "the folder linked to changed";
    }
}

// A file name in a message shows its control characters as '?', so that a
// name cannot move the cursor, clear the screen or retitle the terminal.
TEST(SplitTool, ShowsTheControlCharactersOfAFileNameSafely) {
    struct Case {
        std::string name;
        bool folder; // the name is a folder, else nothing
        std::string err;
    } cases[] = {
        {"missing\x1b[2J.pgn", false,
         "cadmelon-split: missing?[2J.pgn: No such file or directory\n"},
        {"games\n\x1b]0;x\x07", true, "cadmelon-split: games??]0;x?: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        TempFolder folder;
        if (c.folder)
            std::filesystem::create_directory(folder.File(c.name));
        const auto before = FolderSnapshot(folder);
        CommandOutcome outcome =
            RunCommand({CADMELON_SPLIT_BINARY, c.name}, folder.path, CommandOutput::Terminal);
        EXPECT_EQ(outcome.exitCode, 1);
        // A terminal shows each line end as CR LF.
        EXPECT_EQ(outcome.out, c.err.substr(0, c.err.size() - 1) + "\r\n");
        EXPECT_TRUE(FolderSnapshot(folder) == before) << "the folder changed";
    }
}

// After a run the folder holds this split alone: the higher-numbered files
// left from an earlier, larger split, which would be taken for parts of this
// one, are removed and named. Only ordinary files go, and only the run of
// them that follows the last file written; a gap, or anything else of such
// a name, ends that run, and the file read is never removed.
TEST(SplitTool, RemovesTheHigherNumberedFilesOfAnEarlierSplit) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<std::string> files;   // ordinary files there before
        std::vector<std::string> folders; // folders there before
        std::vector<std::string> links;   // links to the input there before
        std::vector<std::string> removed;
    } cases[] = {
        {"a run of three",
         "big.pgn",
         {"1.pgn", "2.pgn", "3.pgn", "4.pgn", "5.pgn"},
         {},
         {},
         {"3.pgn", "4.pgn", "5.pgn"}},
        {"a gap", "big.pgn", {"3.pgn", "5.pgn"}, {}, {}, {"3.pgn"}},
        {"a folder", "big.pgn", {"3.pgn", "5.pgn"}, {"4.pgn"}, {}, {"3.pgn"}},
        {"a link", "big.pgn", {"3.pgn", "5.pgn"}, {}, {"4.pgn"}, {"3.pgn"}},
        {"the file read", "4.pgn", {"3.pgn", "5.pgn"}, {}, {}, {"3.pgn"}},
        {"none", "big.pgn", {"4.pgn", "03.pgn", "3.pgn.bak"}, {}, {}, {}},
    };
    const std::string games = TwoFilesOfGames();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const std::string& name : c.files)
            folder.Write(name, "an earlier split's games\n");
        for (const std::string& name : c.folders)
            std::filesystem::create_directory(folder.File(name));
        folder.Write(c.input, games);
        for (const std::string& name : c.links)
            std::filesystem::create_symlink(c.input, folder.File(name));
        auto expected = FolderSnapshot(folder);
        for (const std::string& name : c.removed)
            expected.erase(name);
        CommandOutcome outcome = RunCommand({CADMELON_SPLIT_BINARY, c.input}, folder.path);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
        EXPECT_EQ(outcome.out, "1.pgn\n2.pgn\n");
        std::string err;
        for (const std::string& name : c.removed)
            err += "cadmelon-split: removed " + name + ", left from an earlier split\n";
        EXPECT_EQ(outcome.err, err);
        expected["1.pgn"] = folder.Read("1.pgn");
        expected["2.pgn"] = folder.Read("2.pgn");
        EXPECT_TRUE(FolderSnapshot(folder) == expected) << "not this split alone";
        EXPECT_TRUE(folder.Read("1.pgn") + folder.Read("2.pgn") == games);
    }
}
