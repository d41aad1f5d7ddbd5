// The FIDE ID tags a rewritten game gets for players resolved to a rating
// line with an ID: next to the player's Elo line, never over a tag the game
// has, in the normalized text and in the lines as they stood.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTables.h"
#include "ScriptedConsole.h"
#include "pgn/GameReader.h"
#include "pgn/GameRewrite.h"
#include "pgn/TagValues.h"

namespace {

// The lines joined as the normalized text joins them (by CR) and as the raw
// lines stand (each ended by CR LF).
std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() || end != "\r" ? end : "");
    return text;
}

} // namespace

TEST(FideIdTags, StandNextToTheirPlayersEloLinesAndNeverReplaceATag) {
    struct Case {
        const char* what;
        std::vector<std::string> tags;  // the game's tag lines
        std::string whiteElo, blackElo; // the ratings resolved ("   ": none)
        uint64_t whiteId, blackId;
        std::vector<std::string> after;
    };
    const std::string moves = "1.e4 1-0";
    const Case cases[] = {
        {"both rated: each after its Elo line",
         {"[White \"A\"]", "[Black \"B\"]", "[Result \"1-0\"]"},
         "2500",
         "2400",
         11,
         22,
         {"[White \"A\"]", "[Black \"B\"]", "[Result \"1-0\"]", "[WhiteElo \"2500\"]",
          "[WhiteFideId \"11\"]", "[BlackElo \"2400\"]", "[BlackFideId \"22\"]"}},
        {"no Elo lines: after the Result line, White first",
         {"[White \"A\"]", "[Black \"B\"]", "[Result \"1-0\"]"},
         "    ",
         "    ",
         11,
         22,
         {"[White \"A\"]", "[Black \"B\"]", "[Result \"1-0\"]", "[WhiteFideId \"11\"]",
          "[BlackFideId \"22\"]"}},
        {"the game's own Elo line, where it stands",
         {"[White \"A\"]", "[WhiteElo \"2490\"]", "[Black \"B\"]", "[Result \"1-0\"]"},
         "2500",
         "   ",
         11,
         0,
         {"[White \"A\"]", "[WhiteElo \"2490\"]", "[WhiteFideId \"11\"]", "[Black \"B\"]",
          "[Result \"1-0\"]"}},
        {"a tag of the game stays, whatever it holds",
         {"[White \"A\"]", "[Black \"B\"]", "[Result \"1-0\"]", "[WhiteFideId \"?\"]",
          "[Annotator \"x\"] [BlackFideId \"\"]"},
         "2500",
         "2400",
         11,
         22,
         {"[White \"A\"]", "[Black \"B\"]", "[Result \"1-0\"]", "[WhiteElo \"2500\"]",
          "[BlackElo \"2400\"]", "[WhiteFideId \"?\"]", "[Annotator \"x\"] [BlackFideId \"\"]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> lines = c.tags;
        lines.push_back(moves);
        GameTable table = ReadGamesFrom(Joined(lines, "\r\n"));
        ASSERT_EQ(table.games.size(), 1u);
        GameEntry& game = table.games[0];
        ASSERT_EQ(game.text, Joined(lines, "\r"));
        game.selected = true;
        TagLineState state;
        std::string white, black, whiteElo = "    ", blackElo = "    ", result;
        ASSERT_TRUE(TagWindow(game.text, "[White", 46, white));
        ASSERT_TRUE(TagWindow(game.text, "[Black", 46, black));
        TagWindow(game.text, "[WhiteElo", 21, whiteElo);
        TagWindow(game.text, "[BlackElo", 21, blackElo);
        TagWindow(game.text, "[Result", 21, result);
        CaptureTagLines(state, white, black, result, whiteElo, blackElo);
        ScriptedConsole sc;
        RewriteGame(sc.con, state, table, 0, "A", "B", c.whiteElo, c.blackElo);
        AddFideIdTags(state, table, 0, c.whiteId, c.blackId);
        std::vector<std::string> expected = c.after;
        expected.push_back(moves);
        EXPECT_EQ(game.text, Joined(expected, "\r"));
        EXPECT_EQ(GameLines(table, game), Joined(expected, "\r\n"));
    }
}

TEST(FideIdTags, NoneWithoutAValidCapture) {
    GameTable table = ReadGamesFrom("[White \"A\"]\r\n1.e4 *\r\n");
    ASSERT_EQ(table.games.size(), 1u);
    TagLineState state; // nothing captured
    AddFideIdTags(state, table, 0, 11, 22);
    EXPECT_EQ(table.games[0].text, "[White \"A\"]\r1.e4 *");
    EXPECT_EQ(GameLines(table, table.games[0]), "[White \"A\"]\r\n1.e4 *\r\n");
}
