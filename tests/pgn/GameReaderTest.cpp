// The game reader: terminator lines, move 1, the normalized game text, the
// console reports and the limits, on small files and on hostile ones.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "GameTables.h"
#include "MiscUnit/Text.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "pgn/GameReader.h"

namespace {

// The prompt closes each console report these tests expect. Whole outputs are compared, so its
// leading line break counts: after a report's own final newline it leaves the prompt on a line of
// its own.
const std::string PressEnterText = "\n Press Enter to continue... ";

// What one read left behind: the reader's return value and message, the table it filled, all it
// wrote to the console, and how the run went. exitCode is -1 when the reader returned normally, as
// the hostile-file test expects, and 0 when a report ended the program for want of an answer.
struct ReadResult {
    bool ok = false;
    std::string message;
    GameTable table;
    std::string output;
    int exitCode = -1;
};

// Reads bytes as a game file, answering every Press Enter from script.
ReadResult ReadBytes(const std::string& bytes, const std::string& script = std::string(64, '\n')) {
    TempFolder folder;
    folder.Write("games.pgn", bytes);
    ScriptedConsole sc(script);
    ReadResult result;
    // The call is wrapped because a report with no answer left ends the program instead of
    // returning. In that case ok keeps its initial false, while the output up to that point is
    // still collected below.
    result.exitCode = ExitCodeOf([&] {
        result.ok = ReadGameFile(sc.con, folder.File("games.pgn"), result.table, result.message);
    });
    result.output = sc.Output();
    return result;
}

// Only the normalized texts are taken, in table order, so that a whole table can be compared with
// a list of strings in one check.
std::vector<std::string> TextsOf(const GameTable& table) {
    std::vector<std::string> texts;
    for (const GameEntry& game : table.games)
        texts.push_back(game.text);
    return texts;
}

// A text with NUL bytes inside.
template <size_t N> std::string Bytes(const char (&text)[N]) {
    // N counts the literal's closing NUL, so N - 1 keeps the NULs inside and drops that last one.
    // The length has to be passed: for "a\0b", N is 4 and three bytes are kept, where a string
    // built from the pointer alone would stop after "a".
    return std::string(text, N - 1);
}

std::string Game(const std::string& white, const std::string& moves) {
    return "[White \"" + white + "\"]\r\n[Black \"B\"]\r\n\r\n" + moves + "\r\n\r\n";
}

} // namespace

// The token has to end the line and must not be glued to a word before it: "e4 1-0 e5" and
// "xyz1-0" end nothing. A line closing with a bracket or brace is refused even when a token stands
// just before it, which keeps Result tags and comments from ending a game.
TEST(IsTerminatorLine, KnowsTheResultTokens) {
    struct Case {
        // The codes stand for the outcome: 0 for "*", 1 for a White win, 2 for a draw and 3 for a
        // Black win. The spelling of the word counts: "Draw", "DRAW" and "(draw)" are draws, but a
        // bare "draw" is not.
        std::string line;
        bool terminator;
        int16_t code;
    };
    const Case cases[] = {
        {"1-0", true, 1},
        {"34.Kf1 1/2-1/2", true, 2},
        {"e4 e5 1/2", true, 2},
        {"0-1", true, 3},
        {"(1-0)", true, 1},
        {"(0-1)", true, 3},
        {"(draw)", true, 2},
        {"1:0", true, 1},
        {"0:1", true, 3},
        {"0.5", true, 2},
        {"(DRAW)", true, 2},
        {"Nf3 *", true, 0},
        {"DRAW", true, 2},
        {"Draw", true, 2},
        {"\xBD-\xBD", true, 2},
        {"41.Kg2 \xAB-\xBB", true, 2},
        {"+-+", true, 2},
        {"4:4", true, 2},
        {"", false, 0},
        {"[Result \"1-0\"]", false, 0},
        {"[Result \"*\"] 1-0]", false, 0},
        {"xyz1-0", false, 0},
        {"{a comment} 1-0}", false, 0},
        {"1-0 {won}", false, 0},
        {"draw", false, 0},
        {"1/2-1/2x", false, 0},
        {"1-0-", false, 0},
        {"\xBD", false, 0},
        {"e4 1-0 e5", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // -1 is no result code, so a terminator line whose code was left unset fails the check
        // below.
        int16_t code = -1;
        EXPECT_EQ(IsTerminatorLine(c.line, code), c.terminator);
        // The code is compared for terminator lines only; the zeros in the other rows are
        // placeholders and say nothing about what the function leaves there.
        if (c.terminator) {
            EXPECT_EQ(code, c.code);
        }
    }
}

// The result is the index of the digit 1 that opens the first move, or -1. The digit must start
// the text or follow white space, and what follows must be a move possible from the starting
// position, so "1.e5" and "1.Ne4" are refused.
TEST(FindMoveOne, AcceptsOnlyAFirstMove) {
    struct Case {
        std::string text;
        int position;
    };
    // In "21.e4 1.d4" the 1 at index 1 follows a digit and is passed over, and the one at index 6
    // is taken. Tags are not skipped: "Round 1 Nf3" inside an Event value matches at 14 because a
    // space precedes the 1, while in "[Round \"1 Nf3\"]" a quote does. For a pawn the square named
    // first may be on rank 2, so "1.e2e4" and even "1.h2" pass.
    const Case cases[] = {
        {"1.e4 e5", 0},
        {"1 e4 e5", 0},
        {"1.d4", 0},
        {"1.e2e4", 0},
        {"1.Nf3 d5", 0},
        {"1.Nc3", 0},
        {"1.g1f3", 0},
        {"1.b1-c3", 0},
        {"1.b1c3", 0},
        {"1.g1-h3", 0},
        {"[White \"A\"]\r1.e4", 12},
        {"{x}\n1.e4", 4},
        {"{x}\t1.c4", 4},
        {"1...e5", -1},
        {"21.e4", -1},
        {"11.e4", -1},
        {"1.e5", -1},
        {"1.Nd2", -1},
        {"1.Ne4", -1},
        {"1.g1e2", -1},
        {"1.b1-d2", -1},
        {"1.b1-c", -1},
        {"1.e", -1},
        {"1.", -1},
        {"1", -1},
        {"", -1},
        {"1.O-O", -1},
        {"x1.e4", -1},
        {"21.e4 1.d4", 6},
        {"[Round \"1 Nf3\"]", -1},
        {"[Event \"Round 1 Nf3\"]", 14},
        {"1.a1b3", -1},
        {"1.g1f3", 0},
        {"1.h2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindMoveOne(c.text), c.position);
    }
}

// The long form with the knight's starting square is found even right after a letter, at index 1
// here, while the short form "x1.Nf3" still needs white space before its number.
TEST(FindMoveOne, LongKnightNotationNeedsNoSpaceBefore) {
    EXPECT_EQ(FindMoveOne("x1.g1f3"), 1);
    EXPECT_EQ(FindMoveOne("x1.b1-c3"), 1);
    EXPECT_EQ(FindMoveOne("x1.Nf3"), -1);
}

// Games from a set-up position start at any move, and a game may have no
// moves at all; text that is no game is still none.
TEST(IsGameWithoutMoveOne, TellsGamesFromTextThatIsNone) {
    const std::string tags = "[White \"A\"]\r[Black \"B\"]\r";
    // Both tags are needed for a set-up position: the rows below show that a FEN tag without
    // SetUp, or with SetUp "0", does not make a game.
    const std::string setUp = "[SetUp \"1\"]\r[FEN \"8/8/8/8/8/8/8/K6k b - - 0 23\"]\r";
    struct Case {
        const char* what;
        std::string text;
        // The result code is handed in, not worked out from the text. It matters for games without
        // moves: with tags and a comment alone, a win makes a forfeit, and code 0 leaves text that
        // is no game.
        int16_t code;
        bool game;
    };
    // Two ways lead to true. A set-up game needs its two tags and a numbered move outside tags and
    // comments; the players' tags may be absent and the result may be "*". A forfeit needs a
    // single block of tags naming both players, then nothing but closed comments and a decisive
    // result; text ahead of the tags does no harm. Moves without a set-up, prose after the tags or
    // a comment left open spoil it.
    const Case cases[] = {
        {"black to move", tags + setUp + "23...Rxe4 0-1", 3, true},
        {"black to move at move 1", tags + setUp + "1...e5 2.Nf3 1/2-1/2", 2, true},
        {"white to move", tags + setUp + "40.Kg2 Kf7 1-0", 1, true},
        {"no period after the number", tags + setUp + "17 f4 Kb2 *", 0, true},
        {"castling", tags + setUp + "12.O-O Rfe8 *", 0, true},
        {"a pawn's capture", tags + setUp + "5...dxe4 *", 0, true},
        {"moves after a comment", tags + setUp + "{Black to move.}\r23...Rxe4 0-1", 3, true},
        {"a tag pair then a comment on its line", "[White \"A\"] {x}\r" + setUp + "9.Nf3 *", 0,
         true},
        {"set-up, no players", setUp + "23...Rxe4 0-1", 3, true},
        {"set-up without SetUp", tags + "[FEN \"8/8/8/8/8/8/8/K6k b - - 0 23\"]\r23...Rxe4 0-1", 3,
         false},
        {"set-up with SetUp 0", tags + "[SetUp \"0\"]\r[FEN \"8 b - - 0 23\"]\r23...Rxe4 0-1", 3,
         false},
        {"set-up, moves only in a comment", tags + setUp + "{23...Rxe4 wins} *", 0, false},
        {"set-up, moves only in a tag", tags + setUp + "[Annotator \"23.Rxe4\"]\r*", 0, false},
        {"set-up, a number and no move", tags + setUp + "{x} 23. *", 0, false},
        {"forfeit", tags + "[Result \"1-0\"]\r1-0", 1, true},
        {"forfeit with a comment", tags + "{White did not appear} 0-1", 3, true},
        {"forfeit over lines of comment", tags + "{Black\rdid not\rappear}\r1-0", 1, true},
        {"forfeit after a header", "; exported\rNotes 21.e4\r" + tags + "1-0", 1, true},
        {"tags without a result", tags + "*", 0, false},
        {"tags without a result, with a comment", tags + "{adjourned} *", 0, false},
        {"no Black tag", "[White \"A\"]\r1-0", 1, false},
        {"two blocks of tags", tags + "[Event \"x\"]\r" + tags + "1-0", 1, false},
        {"moves without a move 1", tags + "21.e4 e5 1-0", 1, false},
        {"a move number on the line before", tags + "{x} 1.\re4 e5 1-0", 1, false},
        {"prose", "The match was decided: Kasparov\rwon and the score stood 1-0", 1, false},
        {"prose after tags", tags + "The match was decided 1-0", 1, false},
        {"a comment left open", tags + "{unclosed 1-0", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row must really lack a move 1, otherwise it would say nothing about the rule under
        // test. "1...e5" qualifies, since periods and not a move follow the first one.
        ASSERT_EQ(FindMoveOne(c.text), -1);
        EXPECT_EQ(IsGameWithoutMoveOne(c.text, c.code), c.game);
    }
}

// Each is read as any game: stored, in its place, with nothing to report.
TEST(ReadGameFile, StoresGamesFromASetUpPositionAndGamesWithoutMoves) {
    struct Case {
        const char* fixture; // in tests/fixtures/whole
        size_t games;
        // One code for each stored game, in file order. The loop below indexes this list up to
        // games, so the two must agree in length.
        std::vector<int16_t> codes;
    };
    const Case cases[] = {
        {"fen_setup_black_to_move.pgn", 1, {3}}, {"fen_setup_first_move_black.pgn", 1, {2}},
        {"fen_setup_white_to_move.pgn", 1, {1}}, {"forfeit_no_moves.pgn", 1, {3}},
        {"fen_game.pgn", 3, {1, 3, 2}},          {"forfeit.pgn", 3, {1, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ReadResult result = ReadBytes(ReadFixture(std::string("whole/") + c.fixture));
        EXPECT_TRUE(result.ok);
        // Empty output shows that no "Move 1 not found" report was made, and the empty carried
        // list shows that no game was set aside instead of stored.
        EXPECT_EQ(result.output, "");
        EXPECT_TRUE(result.table.carried.empty());
        ASSERT_EQ(result.table.games.size(), c.games);
        for (size_t g = 0; g < c.games; ++g)
            EXPECT_EQ(result.table.games[g].resultCode, c.codes[g]);
    }
}

// In the stored text, lines are joined by a single CR with none at the end, whatever ended them in
// the file. Blank lines are gone, spaces next to periods are removed, and text before the first
// game's tags belongs to that game.
TEST(ReadGameFile, StoresNormalizedGames) {
    struct Case {
        std::string fixture;
        std::vector<std::string> texts;
        std::vector<int16_t> codes;
    };
    const Case cases[] = {
        {"two_games_crlf.pgn",
         {"[Event \"Club\"]\r[White \"Smith, J.R.\"]\r[Black \"Doe\"]\r[Result \"1-0\"]\r"
          "1.e4 e5 2.Nf3 1-0",
          "[Event \"Club\"]\r[White \"Doe\"]\r[Black \"Smith\"]\r[Result \"*\"]\r1.d4 d5 2.c4 *"},
         {1, 0}},
        {"cr_only_lines.pgn", {"[White \"A\"]\r[Black \"B\"]\r[Result \"0-1\"]\r1.e4 e5 0-1"}, {3}},
        {"lf_only_lines.pgn", {"[White \"A\"]\r[Black \"B\"]\r[Result \"0-1\"]\r1.e4 e5 0-1"}, {3}},
        {"ctrl_z_end.pgn", {"[White \"A\"]\r[Black \"B\"]\r1.e4 e5 1-0"}, {1}},
        {"text_before_first_game.pgn",
         {"; exported by a club database\r[White \"A\"]\r[Black \"B\"]\r1.e4 e5 1/2-1/2"},
         {2}},
        {"blank_lines_inside_game.pgn",
         {"[White \"A\"]\r[Black \"B\"]\r1.e4 e5\r2.Nf3 Nc6 1-0"},
         {1}},
        {"ansi_draw_tokens.pgn",
         {"[White \"A\"]\r[Black \"B\"]\r1.e4 {one \xBD} \xBD-\xBD",
          "[White \"C\"]\r[Black \"D\"]\r1.d4 \xAB-\xBB"},
         {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        ReadResult result = ReadBytes(ReadFixture("pgn/" + c.fixture));
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.message, "");
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(TextsOf(result.table), c.texts);
        // The sizes must match before the loop, which indexes games by the length of the expected
        // codes.
        ASSERT_EQ(result.table.games.size(), c.codes.size());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(result.table.games[i].resultCode, c.codes[i]);
            // Reading marks no game; a game that came out selected would look chosen before any
            // choice was made.
            EXPECT_FALSE(result.table.games[i].selected);
        }
    }
}

// Text left over without a terminator is a report, not a failure: the call still returns true
// because a game was stored, and the leftover does not enter the games.
TEST(ReadGameFile, ReportsLastGameWithoutResultAndDropsIt) {
    ReadResult result = ReadBytes(ReadFixture("pgn/last_game_without_result.pgn"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(TextsOf(result.table),
              std::vector<std::string>{"[White \"A\"]\r[Black \"B\"]\r1.e4 e5 1-0"});
    EXPECT_EQ(result.output, "\nNon-blank text follows last game\n" + PressEnterText);
}

TEST(ReadGameFile, ReportsMissingMoveOneWithLineAndGameNumbers) {
    // The line counter counts blank lines; game numbers count stored games.
    ReadResult result = ReadBytes(ReadFixture("pgn/no_move_one.pgn"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(TextsOf(result.table),
              std::vector<std::string>{"[White \"C\"]\r[Black \"D\"]\r1.d4 d5 0-1"});
    EXPECT_EQ(result.output, "\nError in game text at or about Line 5, Game 0 or 1\n\n"
                             "Move 1 not found\n" +
                                 PressEnterText);

    std::string bytes = Game("A", "1.e4 1-0") + "\r\n\r\n[White \"C\"]\r\n\r\n1...e5 0-1\r\n";
    result = ReadBytes(bytes);
    EXPECT_EQ(result.table.games.size(), 1u);
    EXPECT_EQ(result.output, "\nError in game text at or about Line 10, Game 1 or 2\n\n"
                             "Move 1 not found\n" +
                                 PressEnterText);
}

// The line break is kept in the text as a CR, so the period is followed by CR and not by a move.
// The comment before the number supplies the space a move 1 needs, which leaves the break as the
// only reason for refusal.
TEST(ReadGameFile, MoveOneOnTheLineAfterAMoveNumberIsNotFound) {
    ReadResult result = ReadBytes("[White \"A\"]\r\n[Black \"B\"]\r\n{x} 1.\r\ne4 e5 1-0\r\n");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "No games to get");
}

TEST(ReadGameFile, EmptyAndBlankFilesGiveTheirMessages) {
    ReadResult empty = ReadBytes(ReadFixture("pgn/empty.pgn"));
    EXPECT_FALSE(empty.ok);
    EXPECT_TRUE(empty.table.games.empty());
    EXPECT_EQ(empty.output, "");
    EXPECT_NE(empty.message.find("File "), std::string::npos);
    // The message holds the path of a temporary folder, which differs from run to run, so only its
    // start and its end are compared. The ending is 24 characters long, its leading space
    // included.
    EXPECT_EQ(empty.message.substr(empty.message.size() - 24), " does not hold any games");

    // A file with lines that are all blank gets another message than a file with no text at all.
    ReadResult blank = ReadBytes(ReadFixture("pgn/blank_lines_only.pgn"));
    EXPECT_FALSE(blank.ok);
    EXPECT_EQ(blank.message, "No games to get");
    EXPECT_EQ(blank.output, "");

    // Ctrl-Z ends the text wherever it stands. As the first byte it hides the tag after it, and
    // the file counts as empty, not as blank.
    ReadResult ctrlZ = ReadBytes("\x1a[White \"A\"]\r\n");
    EXPECT_FALSE(ctrlZ.ok);
    EXPECT_EQ(ctrlZ.message.substr(ctrlZ.message.size() - 24), " does not hold any games");
}

TEST(ReadGameFile, NamesTheFileInItsMessages) {
    TempFolder folder;
    folder.Write("none.pgn", "");
    ScriptedConsole sc;
    GameTable table;
    std::string message;
    EXPECT_FALSE(ReadGameFile(sc.con, folder.File("none.pgn"), table, message));
    EXPECT_EQ(message, "File " + folder.File("none.pgn") + " does not hold any games");
    // The same table and message serve both calls, so the second call has to replace the first
    // one's message. The number in it is the system error for a missing file, 2, padded to three
    // digits.
    EXPECT_FALSE(ReadGameFile(sc.con, folder.File("missing.pgn"), table, message));
    EXPECT_EQ(message, "I/O Result : 002 Could not open " + folder.File("missing.pgn"));
    EXPECT_TRUE(table.games.empty());
    EXPECT_EQ(sc.Output(), "");
}

TEST(ReadGameFile, ReplacesAnEarlierTable) {
    GameTable table;
    // The entry already in the table must be gone after the read: a reader that appended would
    // leave "old" in front of the new game.
    table.games.push_back(GameEntry{"old", 1, true});
    TempFolder folder;
    folder.Write("g.pgn", Game("A", "1.e4 1-0"));
    ScriptedConsole sc;
    std::string message;
    EXPECT_TRUE(ReadGameFile(sc.con, folder.File("g.pgn"), table, message));
    EXPECT_EQ(TextsOf(table), std::vector<std::string>{"[White \"A\"]\r[Black \"B\"]\r1.e4 1-0"});
}

TEST(ReadGameFile, SevenThousandCharactersAsReadIsTheLimit) {
    // "[White "A"]" CR "[Black "B"]" CR filler CR "1.e4 e5 1-0": 36 characters
    // besides the filler, counted with the CRs and before the spaces next to
    // periods go.
    struct Case {
        const char* name;
        std::string filler;
        bool stored;
    };
    // The last two rows fix the moment of counting. The four characters " . ." lose two spaces
    // later, so the third row would end at 6961 + 2 + 36 = 6999, within the limit, but it is
    // refused because it was 7001 as read. The fourth has 6960 + 4 + 36 = 7000 as read and is
    // stored.
    const Case cases[] = {
        {"exactly 7000", std::string(6964, 'x'), true},
        {"7001", std::string(6965, 'x'), false},
        {"7001 before period spaces go", std::string(6961, 'x') + " . .", false},
        {"7000 with period spaces", std::string(6960, 'x') + " . .", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult result =
            ReadBytes("[White \"A\"]\r\n[Black \"B\"]\r\n" + c.filler + "\r\n1.e4 e5 1-0\r\n");
        if (c.stored) {
            ASSERT_EQ(result.table.games.size(), 1u);
            EXPECT_EQ(result.output, "");
            // Only an upper bound is checked, because the row with period spaces is stored two
            // characters shorter than it was read.
            EXPECT_LE(result.table.games[0].text.size(), 7000u);
        } else {
            // The line that passed the limit ends the long game; the next line
            // starts a game of its own.
            EXPECT_EQ(result.output, "\nError in game text at or about Line 4, Game 0 or 1\n\n"
                                     "Too much game text preceding terminator\n" +
                                         PressEnterText);
            EXPECT_EQ(TextsOf(result.table), std::vector<std::string>{});
        }
    }
}

// A game past the limit is reported where it passed it and read on to its
// terminator line: all of it is carried as it stood, the next game is whole.
TEST(ReadGameFile, TooLongGameIsReadToItsEndAndCarried) {
    const std::string tooLong = "[White \"A\"]\r\n" + std::string(7000, 'x') +
                                "\r\n[White \"C\"]\r\n[Black \"D\"]\r\n1.e4 1-0\r\n";
    ReadResult result = ReadBytes(tooLong + "\r\n[White \"E\"]\n1.d4 0-1\n");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(TextsOf(result.table), std::vector<std::string>{"[White \"E\"]\r1.d4 0-1"});
    ASSERT_EQ(result.table.carried.size(), 1u);
    // The number is the index in games of the game that came next in the file; 0 places this piece
    // ahead of the first stored game.
    EXPECT_EQ(result.table.carried[0].before, 0u);
    EXPECT_EQ(result.table.carried[0].raw, tooLong);
    EXPECT_EQ(result.output, "\nError in game text at or about Line 2, Game 0 or 1\n\n"
                             "Too much game text preceding terminator\n" +
                                 PressEnterText);
}

TEST(ReadGameFile, TooLongLastLineEndsCleanly) {
    ReadResult result = ReadBytes(Game("A", "1.e4 1-0") + std::string(8000, 'y'));
    EXPECT_EQ(result.table.games.size(), 1u);
    EXPECT_EQ(result.output, "\nError in game text at or about Line 6, Game 1 or 2\n\n"
                             "Too much game text preceding terminator\n" +
                                 PressEnterText);
}

TEST(ReadGameFile, StopsAtFourThousandGames) {
    std::string bytes;
    // Three games more than the table takes, numbered from 0, so the last one stored is P3999 and
    // the rest only bring up the notice.
    for (int i = 0; i < MaxGames + 3; ++i)
        bytes += "[White \"P" + std::to_string(i) + "\"]\n1.e4 1-0\n";
    ReadResult result = ReadBytes(bytes);
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(result.table.games.size(), static_cast<size_t>(MaxGames));
    EXPECT_EQ(result.table.games.back().text, "[White \"P3999\"]\r1.e4 1-0");
    EXPECT_EQ(result.output, "\nGames in file exceed 4000. Balance ignored.\n" + PressEnterText);
}

TEST(ReadGameFile, ReportsEndTheRunWhenInputEnds) {
    // Every report waits for Enter; with no answer left the program ends.
    ReadResult result = ReadBytes(ReadFixture("pgn/no_move_one.pgn"), "");
    EXPECT_EQ(result.exitCode, 0);
}

// Calls the step below ReadGameFile directly, which shows the outcome of each call before it
// becomes a report. A file ending right after a terminator line gives Stored and no CleanEnd,
// because the input has already ended; blank lines after it take another call, which gives
// CleanEnd.
TEST(ReadOneGame, GivesEachOutcome) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<GameOutcome> outcomes;
    };
    using O = GameOutcome;
    const Case cases[] = {
        {"one game", "1.e4 1-0\r\n", {O::Stored}},
        {"game and blank lines", "1.e4 1-0\r\n\r\n\r\n", {O::Stored, O::CleanEnd}},
        {"game without final line end", "1.e4 1-0", {O::Stored}},
        {"unterminated", "1.e4 1-0\r\n1.d4", {O::Stored, O::TrailingText}},
        {"blank then text", "1.e4 1-0\r\n\r\nx\r\n\r\n", {O::Stored, O::TrailingText}},
        {"no move", "e4 1-0\r\n1.e4 0-1\r\n", {O::NoMoveOne, O::Stored}},
        // A too-long game is read on to its end, here the end of the file.
        {"too long", std::string(7001, 'x') + "\r\n", {O::TooLong}},
        {"too long, then a game",
         std::string(7001, 'x') + "\r\n1.e4 1-0\r\n1.d4 0-1\r\n",
         {O::TooLong, O::Stored}},
        {"blank", "\r\n", {O::CleanEnd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("g.pgn", c.bytes);
        GameInput input;
        ASSERT_TRUE(OpenLineReader(input.file, folder.File("g.pgn")));
        GameTable table;
        std::vector<GameOutcome> outcomes;
        // No row expects more than two outcomes, so the cap of ten is never reached by a correct
        // reader; it turns a reader that fails to reach its end into a failed comparison instead
        // of an endless loop.
        while (!input.ended && outcomes.size() < 10)
            outcomes.push_back(ReadOneGame(input, table));
        CloseLineReader(input.file);
        EXPECT_EQ(outcomes, c.outcomes);
    }
}

TEST(ReadGameFile, SurvivesHostileFiles) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string randomBytes;
    for (int i = 0; i < 1 << 20; ++i) {
        char ch = static_cast<char>(random() % 256);
        randomBytes += ch == '\x1a' ? 'Z' : ch; // a Ctrl-Z would end the text at once
    }
    std::string resultTokensOnly;
    // Each of these lines ends a game that has no move 1, so each one brings a report that waits
    // for Enter.
    for (int i = 0; i < 5000; ++i)
        resultTokensOnly += "1-0\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"random bytes", randomBytes},
        {"one line of 10 MB",
         "[White \"A\"]\r\n" + std::string(10 << 20, 'z') + "\r\n" + Game("B", "1.e4 1-0")},
        {"result tokens only", resultTokensOnly},
        {"NUL bytes", Bytes("[White \"A\0B\"]\r\n1.e4\0 1-0\r\n")},
    };
    // The token file alone needs 5000 answers, far more than the 64 ReadBytes gives by default.
    // With too few, the program would end early and the exit code check below would fail.
    const std::string manyAnswers(20000, '\n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadResult result = ReadBytes(c.bytes, manyAnswers);
        // -1 means the reader came back by itself; any other value would mean the program ended
        // during the read.
        EXPECT_EQ(result.exitCode, -1);
        EXPECT_LE(result.table.games.size(), static_cast<size_t>(MaxGames));
        for (const GameEntry& game : result.table.games)
            EXPECT_LE(game.text.size(), static_cast<size_t>(MaxGameText));
    }
    ReadResult tokens = ReadBytes(resultTokensOnly, manyAnswers);
    EXPECT_EQ(tokens.message, "No games to get");
    ReadResult nul = ReadBytes(Bytes("[White \"A\0B\"]\r\n1.e4\0 1-0\r\n"));
    // A NUL is an ordinary character to the reader: it stays in the tag value and in the moves,
    // and cuts neither the line nor the text short.
    EXPECT_EQ(TextsOf(nul.table), std::vector<std::string>{Bytes("[White \"A\0B\"]\r1.e4\0 1-0")});
    ReadResult longLine = ReadBytes("[White \"A\"]\r\n" + std::string(10 << 20, 'z') + "\r\n" +
                                    Game("B", "1.e4 1-0"));
    // Too long, the first game runs on to the next terminator line, and all
    // of it, its long line whole, is carried.
    EXPECT_EQ(TextsOf(longLine.table), std::vector<std::string>{});
    ASSERT_EQ(longLine.table.carried.size(), 1u);
    EXPECT_EQ(longLine.table.carried[0].raw, "[White \"A\"]\r\n" + std::string(10 << 20, 'z') +
                                                 "\r\n[White \"B\"]\r\n[Black \"B\"]\r\n\r\n"
                                                 "1.e4 1-0\r\n");
}

// The flag passed in tells whether a brace comment is open before the line and comes back telling
// whether one is open after it; the return value tells whether the line's end lies outside
// comments. The two differ for a semicolon comment, which covers the end of its line but does not
// reach the next.
TEST(EndsOutsideComments, FollowsBracesSemicolonsAndTagValues) {
    struct Case {
        std::string line;
        bool openBefore;
        bool outside;
        bool openAfter;
    };
    // Inside braces a semicolon means nothing, so "{two ; three}" closes normally and "x { y ; z"
    // stays open. Inside a quoted value neither sign counts, and a quote after a backslash does
    // not close the value.
    const Case cases[] = {
        {"1. e4 e5 1-0", false, true, false},
        {"1. e4 {a note} e5 1-0", false, true, false},
        {"1. e4 {Tal led by 1 1/2", false, false, true},
        {"and went on 1-0", true, false, true},
        {"ends here} e5 1-0", true, true, false},
        {"1. e4 ; a draw was offered 1/2", false, false, false},
        {"{one} {two ; three} 0-1", false, true, false},
        {"[Event \"a {b; c\"]", false, true, false},
        {"[Event \"a \\\"{\\\" b\"] {", false, false, true},
        {"x { y ; z", false, false, true},
        {"", true, false, true},
        {"", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The call changes its flag, so it gets a copy; the row is const.
        bool open = c.openBefore;
        EXPECT_EQ(EndsOutsideComments(c.line, open), c.outside);
        EXPECT_EQ(open, c.openAfter);
    }
}

// A result token ends a game only outside comments; games without comments
// split as they always did.
TEST(ReadGameFile, EndsAGameAtItsResultNeverInsideAComment) {
    // Two lines of the comment end in a result token, 1/2 and 1-0, and neither ends the game. It
    // runs on to "e5 0-1" after the closing brace, which gives code 3. The blank line within the
    // comment is left out of the text like any other.
    const std::string braces = "[White \"A\"]\n1. e4 {Tal led by 1 1/2\nand then 1-0\n"
                               "\n} e5 0-1\n[White \"B\"]\n1. d4 1/2\n";
    ReadResult result = ReadBytes(braces);
    EXPECT_EQ(TextsOf(result.table),
              (std::vector<std::string>{"[White \"A\"]\r1.e4 {Tal led by 1 1/2\rand then 1-0\r} "
                                        "e5 0-1",
                                        "[White \"B\"]\r1.d4 1/2"}));
    EXPECT_EQ(result.table.games[0].resultCode, 3);
    // The 1/2 falls in a semicolon comment, so the game goes on to the next line and takes its
    // code from 1-0.
    ReadResult semicolon = ReadBytes("[White \"A\"]\n1. e4 ; offered 1/2\n2. d4 1-0\n");
    ASSERT_EQ(semicolon.table.games.size(), 1u);
    EXPECT_EQ(semicolon.table.games[0].resultCode, 1);
    EXPECT_EQ(result.output, "");
}

// Each game keeps its lines as they stood, from its first non-blank line
// through its terminator line, each ended by CR LF whatever ended it in the
// file; text before the first game is the first game's.
TEST(ReadGameFile, KeepsEachGameAsItStood) {
    // The bytes mix LF, CR LF and a lone CR, and the last line has no end at all. Blank lines
    // ahead of a game belong to no game, while the tab line between the tag and the moves is kept
    // in the raw lines and dropped from the text.
    const std::string bytes = "\n \t\r\n; a file header\r[White \"A.  B\"]  \n\t\n1. e4\te5 1-0\n"
                              "\r\n\r\n[White \"C\"]\r\n\r\n1. d4 0-1";
    ReadResult result = ReadBytes(bytes);
    ASSERT_EQ(result.table.games.size(), 2u);
    EXPECT_EQ(result.table.games[0].text, "; a file header\r[White \"A.B\"]\r1.e4 e5 1-0");
    EXPECT_EQ(GameLines(result.table, result.table.games[0]),
              "; a file header\r\n[White \"A.  B\"]  \r\n\t\r\n1. e4\te5 1-0\r\n");
    EXPECT_EQ(GameLines(result.table, result.table.games[1]), "[White \"C\"]\r\n\r\n1. d4 0-1\r\n");
    EXPECT_TRUE(result.table.carried.empty());
}

// Each line of a game's text knows the line it was made from among the
// game's lines as they stood: squeezed, with the spaces next to periods
// gone, that line is the text's line, and the lines no text line was made
// from are blank. Blank lines stand everywhere in these games: before them,
// among their tags and in their moves.
TEST(ReadGameFile, RecordsTheLineAsItStoodOfEveryTextLine) {
    std::mt19937 random(1871);
    const char* const blanks[] = {"", " ", "\t", " \t  "};
    // The lines are chosen to be changed by the reader: double blanks, a leading tab, and spaces
    // on one or both sides of a period. Two of them hold 1-0 but end no game, one being a
    // semicolon comment and the other a tag.
    const char* const lines[] = {"[Event \"Open  St. Petersburg\"]",
                                 "[Date \"1995.03.12\"]",
                                 "[White  \"Doe,  J. R.\"]  ",
                                 "\t[Black \"Roe\"]",
                                 "; a note 1-0",
                                 "{ Qa5+ . was best }",
                                 "1. e4 e5  2. Nf3",
                                 "[Result \"1-0\"]"};
    auto pickBlank = [&] { return std::string(blanks[random() % std::size(blanks)]); };
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        const int games = 1 + static_cast<int>(random() % 5);
        for (int g = 0; g < games; ++g) {
            const int count = static_cast<int>(random() % 10);
            for (int i = 0; i < count; ++i)
                bytes += (random() % 3 == 0 ? pickBlank() : lines[random() % std::size(lines)]) +
                         std::string(random() % 2 == 0 ? "\r\n" : "\n");
            // This fixed tail gives each game a move 1 and a terminator line whatever was drawn
            // before it, so the number of games stored must equal the number written. It also puts
            // a random blank inside the moves and another after the game.
            bytes += "1. d4 d5\n" + pickBlank() + "\n3. c4 1-0\n" + pickBlank() + "\n";
        }
        ReadResult result = ReadBytes(bytes);
        ASSERT_EQ(result.table.games.size(), static_cast<size_t>(games));
        for (const GameEntry& game : result.table.games) {
            const std::string raw(GameLines(result.table, game));
            std::vector<std::string> textLines;
            // Splits the text at its CRs. After a CR is found, at is set to it and the loop's
            // increment steps past it. For the last line end is npos; the length is then huge and
            // substr cuts it at the end of the text.
            for (size_t at = 0;; ++at) {
                const size_t end = game.text.find('\r', at);
                textLines.push_back(game.text.substr(at, end - at));
                if (end == std::string::npos)
                    break;
                at = end;
            }
            ASSERT_EQ(game.rawLineStarts.size(), textLines.size());
            size_t n = 0;
            // Walks the lines as they stood, each ended by CR LF, with n as the next text line
            // still to be matched. A raw line either starts where that text line says it came from
            // or has to be blank.
            for (size_t at = 0; at < raw.size();) {
                const size_t end = raw.find("\r\n", at);
                ASSERT_NE(end, std::string::npos);
                std::string line = raw.substr(at, end - at);
                SqueezeLongText(line);
                if (n < textLines.size() && game.rawLineStarts[n] == at) {
                    // Each call replaces one " ." by "." and tells whether it did, so the empty
                    // loop runs until none is left; the next does the same after periods. "{ Qa5+
                    // . was best }" becomes "{ Qa5+. was best }" and then "{ Qa5+.was best }".
                    while (StrReplaceFirst(".", " .", line)) {
                    }
                    while (StrReplaceFirst(".", ". ", line)) {
                    }
                    EXPECT_EQ(line, textLines[n]);
                    ++n;
                } else {
                    EXPECT_EQ(line, "") << "a line of the text's own left out at " << at;
                }
                at = end + 2;
            }
            // Catches a recorded start that matches no raw line: n would stop there and stay below
            // the number of text lines.
            EXPECT_EQ(n, textLines.size());
        }
    }
}

// A line whose first MaxGameLine bytes are blanks gives the game text
// nothing, as a blank line does, but it is one of the lines as they stood
// wherever it stands: before a game or among its tags, and after the last
// game, where it is carried.
TEST(ReadGameFile, KeepsALineOfBlanksWithTextPastTheLineLimit) {
    // MaxGameLine - 2 spaces, a tab and a space fill the limit exactly, so the word begins at the
    // first character past it and the part that is looked at is all blank.
    const std::string longLine = std::string(MaxGameLine - 2, ' ') + "\t " + "Zugzwang";
    const std::string game = "[White \"A\"]\r\n[Black \"B\"]\r\n1. e4 1-0\r\n";
    const std::string text = "[White \"A\"]\r[Black \"B\"]\r1.e4 1-0";
    struct Case {
        const char* where;
        std::string bytes;
        std::vector<std::string> lines; // of each game as it stood
        std::vector<std::string> carried;
    };
    // Between two games the long line goes with the game after it, and its LF becomes CR LF. The
    // empty line ahead of it goes with neither game.
    const Case cases[] = {
        {"before the first game",
         "\r\n" + longLine + "\r\n\r\n" + game,
         {longLine + "\r\n\r\n" + game},
         {}},
        {"between two games",
         game + "\r\n" + longLine + "\n" + game,
         {game, longLine + "\r\n" + game},
         {}},
        {"among the tags",
         "[White \"A\"]\r\n" + longLine + "\r\n[Black \"B\"]\r\n1. e4 1-0\r\n",
         {"[White \"A\"]\r\n" + longLine + "\r\n[Black \"B\"]\r\n1. e4 1-0\r\n"},
         {}},
        {"after the last game", game + "\r\n" + longLine, {game}, {longLine + "\r\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ReadResult result = ReadBytes(c.bytes);
        EXPECT_TRUE(result.ok);
        // This covers the row where the long line follows the last game: it is carried, yet the
        // notice about non-blank text after the last game is not shown.
        EXPECT_EQ(result.output, "");
        ASSERT_EQ(result.table.games.size(), c.lines.size());
        for (size_t g = 0; g < c.lines.size(); ++g) {
            EXPECT_EQ(result.table.games[g].text, text);
            // Both sides pass through ShortenedBlanks, so the shortened forms are compared, not
            // the raw bytes.
            EXPECT_EQ(ShortenedBlanks(GameLines(result.table, result.table.games[g])),
                      ShortenedBlanks(c.lines[g]));
        }
        std::vector<std::string> carried;
        for (const CarriedGame& piece : result.table.carried)
            carried.push_back(ShortenedBlanks(piece.raw));
        std::vector<std::string> expected;
        for (const std::string& piece : c.carried)
            expected.push_back(ShortenedBlanks(piece));
        EXPECT_EQ(carried, expected);
    }
}

// The games the reader does not store are carried, as they stood, in their
// places: before the game that followed them in the file.
TEST(ReadGameFile, CarriesTheGamesItDoesNotStoreInTheirPlaces) {
    // The FEN tag has no SetUp tag with it and the moves start at 17, so this is neither a game
    // with a move 1 nor one from a set-up position.
    const std::string noMove =
        "[White \"F\"]\n[FEN \"8/8/8/8/8/8/8/K6k w - - 0 17\"]\n17. f4 1-0\n";
    const std::string trailing = "[White \"T\"]\n1. e4 e5\n";
    ReadResult result = ReadBytes("[White \"A\"]\n1. e4 1-0\n\n" + noMove + "\n[White \"B\"]\n" +
                                  "1. d4 0-1\n\n" + trailing + "\n\n");
    ASSERT_EQ(result.table.games.size(), 2u);
    ASSERT_EQ(result.table.carried.size(), 2u);
    EXPECT_EQ(result.table.carried[0].before, 1u);
    EXPECT_EQ(result.table.carried[0].raw,
              "[White \"F\"]\r\n[FEN \"8/8/8/8/8/8/8/K6k w - - 0 17\"]\r\n17. f4 1-0\r\n");
    // A place equal to the number of stored games means after the last of them. The blank lines at
    // the end of the file are not part of the piece.
    EXPECT_EQ(result.table.carried[1].before, 2u);
    EXPECT_EQ(result.table.carried[1].raw, "[White \"T\"]\r\n1. e4 e5\r\n");
}

TEST(ReadGameFile, CarriesTheGamesPastTheTableInOrder) {
    std::string bytes;
    for (int i = 0; i < MaxGames + 3; ++i)
        bytes += "[White \"P" + std::to_string(i) + "\"]\n1.e4 1-0\n";
    // After the full table come a game without a move 1 and a line without a terminator. With the
    // three games too many they make the five carried pieces, and neither brings the report it
    // would bring in a shorter file.
    bytes += "[White \"Q\"]\n17. f4 1-0\ntrailing\n";
    ReadResult result = ReadBytes(bytes);
    ASSERT_EQ(result.table.games.size(), static_cast<size_t>(MaxGames));
    ASSERT_EQ(result.table.carried.size(), 5u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(result.table.carried[static_cast<size_t>(i)].before,
                  static_cast<size_t>(MaxGames));
        EXPECT_EQ(result.table.carried[static_cast<size_t>(i)].raw,
                  "[White \"P" + std::to_string(MaxGames + i) + "\"]\r\n1.e4 1-0\r\n");
    }
    EXPECT_EQ(result.table.carried[3].raw, "[White \"Q\"]\r\n17. f4 1-0\r\n");
    EXPECT_EQ(result.table.carried[4].raw, "trailing\r\n");
    // Only the notice is shown: the balance takes no part in the run.
    EXPECT_EQ(result.output, "\nGames in file exceed 4000. Balance ignored.\n" + PressEnterText);
}

// The reason a file could not be read is kept for the run, which ends on it
// unless the file is simply not there.
TEST(ReadGameFile, KeepsTheReasonAFileCouldNotBeRead) {
    TempFolder folder;
    ScriptedConsole sc;
    // One table serves all three reads, so each call must set its own reason; the last expects 0
    // after an earlier error.
    GameTable table;
    std::string message;
    EXPECT_FALSE(ReadGameFile(sc.con, folder.File("missing.pgn"), table, message));
    EXPECT_EQ(table.readError, ENOENT);
    EXPECT_TRUE(IsMissingFileError(table.readError));
    EXPECT_EQ(message, "I/O Result : 002 Could not open " + folder.File("missing.pgn"));
    // A directory is there but cannot be read as a file, which gives a reason other than the
    // missing-file one.
    std::filesystem::create_directory(folder.File("folder.pgn"));
    EXPECT_FALSE(ReadGameFile(sc.con, folder.File("folder.pgn"), table, message));
    EXPECT_EQ(table.readError, EISDIR);
    EXPECT_FALSE(IsMissingFileError(table.readError));
    folder.Write("empty.pgn", "");
    EXPECT_FALSE(ReadGameFile(sc.con, folder.File("empty.pgn"), table, message));
    EXPECT_EQ(table.readError, 0);
    EXPECT_EQ(sc.Output(), "");
}
