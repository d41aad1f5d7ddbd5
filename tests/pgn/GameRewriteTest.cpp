// Normalization: capture of a game's tag lines with their templates, and the
// rewrite that puts the resolved names in and adds the Elo lines.
#include <gtest/gtest.h>

#include <string>

#include "GameTables.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "pgn/GameReader.h"
#include "pgn/GameRewrite.h"
#include "pgn/TagValues.h"

namespace {

// The console text RewriteGame gives for one line it cannot find. Tests compare whole outputs with
// it, so two failed lookups must read as exactly two of these.
const std::string Bell = "\a";

// The raw texts taken from a game text as the run takes them, then captured.
void CaptureFrom(const std::string& text, TagLineState& state) {
    // The Elo texts start as four blanks and the result as an empty string because the lookups of
    // those three tags are not asserted: a game may lack them, and CaptureTagLines has to cope
    // with what is left here.
    std::string white, black, whiteElo = "    ", blackElo = "    ", result;
    // A fatal assertion returns from this helper only, not from the test that called it, and gtest
    // allows it only in a function returning void. That is why the state comes back through a
    // reference.
    ASSERT_TRUE(TagWindow(text, "[White", 46, white));
    ASSERT_TRUE(TagWindow(text, "[Black", 46, black));
    TagWindow(text, "[WhiteElo", 21, whiteElo);
    TagWindow(text, "[BlackElo", 21, blackElo);
    TagWindow(text, "[Result", 21, result);
    // The result goes in ahead of the two Elo texts, unlike the order they were fetched in. All
    // five are strings, so a swapped pair would still compile.
    CaptureTagLines(state, white, black, result, whiteElo, blackElo);
}

// What one run leaves behind: the game text after the rewrite and everything written to the
// console, so that a case can check the change and the absence of beeps together.
struct Rewritten {
    std::string text;
    std::string console;
};

// Captures from a text and rewrites that same text in a table of one game, with a fresh state and
// console for each call. Since capture and entry agree, every captured line can be found; the test
// with two differing texts has to build its own table.
Rewritten Rewrite(const std::string& text, const std::string& white, const std::string& black,
                  const std::string& whiteElo, const std::string& blackElo) {
    TagLineState state;
    CaptureFrom(text, state);
    GameTable table;
    table.games.push_back(GameEntry{text, 1, true});
    ScriptedConsole sc;
    RewriteGame(sc.con, state, table, 0, white, black, whiteElo, blackElo);
    return {table.games[0].text, sc.Output()};
}

} // namespace

// The line runs through the first carriage return, which is kept, and counts only if at least one
// character follows. A window that ends on the break is refused just like one that holds no break.
TEST(CutAtLineBreak, KeepsALineOnlyWhenTextFollowsItsBreak) {
    struct Case {
        std::string raw;
        bool cut;
        std::string line;
    };
    const Case cases[] = {
        {"[White \"A\"]\r[Bl", true, "[White \"A\"]\r"},
        {"[White \"A\"]\rx\ry", true, "[White \"A\"]\r"},
        {"[White \"A\"]\r", false, ""},
        {"[White \"A very long value", false, ""},
        {"\rx", true, "\r"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // Starts with old content to show that a refusal empties the line and does not leave the
        // earlier value standing.
        std::string line = "old";
        EXPECT_EQ(CutAtLineBreak(c.raw, line), c.cut);
        EXPECT_EQ(line, c.line);
    }
}

// The value lies between a blank with a quote and the next quote with a bracket; what stands
// there, even nothing, becomes a single @. Without both marks in that order the line stays as it
// was and the result is false.
TEST(MakeTemplate, PutsTheMarkerInPlaceOfTheValue) {
    struct Case {
        std::string line;
        bool made;
        std::string result;
    };
    // The refusals each break one mark. In [White "] the one quote cannot serve as both opening
    // and closing, and in [White"] "x the closing pair comes before the opening one.
    const Case cases[] = {
        {"[White \"Doe, John\"]\r", true, "[White \"@\"]\r"},
        {"[White \"\"]\r", true, "[White \"@\"]\r"},
        {"[White \"Doe\"] {note}\r", true, "[White \"@\"] {note}\r"},
        {"[WhiteElo \"-\"]\r", true, "[WhiteElo \"@\"]\r"},
        {"[White \" \"]\r", true, "[White \"@\"]\r"},
        {"[White Doe]\r", false, "[White Doe]\r"},
        {"[White \"Doe\r", false, "[White \"Doe\r"},
        {"[White\"Doe\"]\r", false, "[White\"Doe\"]\r"},
        {"[White \"]\r", false, "[White \"]\r"},
        {"[White\"] \"x\r", false, "[White\"] \"x\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        EXPECT_EQ(MakeTemplate(line), c.made);
        EXPECT_EQ(line, c.result);
    }
}

TEST(CaptureTagLines, FillsLinesAndTemplates) {
    TagLineState state;
    CaptureFrom("[White \"Doe\"]\r[Black \"Roe\"]\r[Result \"1-0\"]\r[BlackElo \"2650\"]\r1.e4 1-0",
                state);
    ASSERT_TRUE(state.captured.valid);
    ASSERT_TRUE(state.templates.valid);
    EXPECT_EQ(state.captured.whiteLine, "[White \"Doe\"]\r");
    EXPECT_EQ(state.captured.blackLine, "[Black \"Roe\"]\r");
    EXPECT_EQ(state.captured.resultLine, "[Result \"1-0\"]\r");
    // A missing Elo tag still gets a full line, with "-" as its value, so a template can be made
    // from it. Only the missing flag tells it apart from a line the game really has.
    EXPECT_EQ(state.captured.whiteEloLine, "[WhiteElo \"-\"]\r");
    EXPECT_EQ(state.captured.blackEloLine, "[BlackElo \"2650\"]\r");
    EXPECT_TRUE(state.captured.whiteEloMissing);
    EXPECT_FALSE(state.captured.blackEloMissing);
    EXPECT_EQ(state.templates.whiteLine, "[White \"@\"]\r");
    EXPECT_EQ(state.templates.blackLine, "[Black \"@\"]\r");
    // The Result template equals the captured line, without a marker: the result is never
    // replaced, and the line serves as the place after which Elo lines are added.
    EXPECT_EQ(state.templates.resultLine, "[Result \"1-0\"]\r");
    EXPECT_EQ(state.templates.whiteEloLine, "[WhiteElo \"@\"]\r");
    EXPECT_EQ(state.templates.blackEloLine, "[BlackElo \"@\"]\r");
}

TEST(CaptureTagLines, FailsSilentlyOnLinesItCannotTake) {
    struct Case {
        const char* name;
        std::string tags;
    };
    // The lengths sit just past the limit. [White " is 8 characters, 35 more make 43, and the
    // quote, bracket and break make 46, the whole window, so nothing follows the break. Likewise 9
    // + 9 + 3 = 21 for Result and 11 + 7 + 3 = 21 for the Elo. One character less would fit.
    const Case cases[] = {
        {"no Result tag", "[White \"Doe\"]\r[Black \"Roe\"]\r"},
        {"White of 35 characters",
         "[White \"" + std::string(35, 'w') + "\"]\r[Black \"Roe\"]\r[Result \"1-0\"]\r"},
        {"Result of 9 characters", "[White \"Doe\"]\r[Black \"Roe\"]\r[Result \"1/2-1/2xx\"]\r"},
        {"Elo of 7 characters",
         "[White \"Doe\"]\r[Black \"Roe\"]\r[Result \"1-0\"]\r[WhiteElo \"2600000\"]\r"},
        {"Black without quotes", "[White \"Doe\"]\r[Black Roe]\r[Result \"1-0\"]\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagLineState state;
        // Both flags must be cleared by a failed capture. If they stayed true, the next rewrite
        // would work with the lines of another game.
        state.captured.valid = state.templates.valid = true; // left from an earlier game
        CaptureFrom(c.tags + "1.e4 1-0", state);
        EXPECT_FALSE(state.captured.valid);
        EXPECT_FALSE(state.templates.valid);
        // Runs the whole path again with new names and ratings: a failed capture must leave the
        // text as it is, and without a beep.
        Rewritten after = Rewrite(c.tags + "1.e4 1-0", "New, Name", "Other", "2700", "2600");
        EXPECT_EQ(after.text, c.tags + "1.e4 1-0");
        EXPECT_EQ(after.console, "");
    }
}

TEST(RewriteGame, PutsNamesAndEloLinesIn) {
    const std::string tags = "[Event \"Open\"]\r[White \"Kasparov, G\"]\r[Black \"Karpov, A\"]\r"
                             "[Result \"1-0\"]\r[Round \"1\"]\r";
    const std::string moves = "1.e4 e5 1-0";
    struct Case {
        const char* name;
        std::string text;
        std::string white, black, whiteElo, blackElo;
        std::string expected;
    };
    // An Elo line is added only if the game lacks it and the rating text is usable: 27050 is too
    // long, and " 265" is refused although its blank makes it four characters long. Added lines go
    // directly after the Result line, so a new BlackElo lands ahead of a WhiteElo already there.
    // In the last case only the template's own marker is replaced, not the @ that came with the
    // name.
    const Case cases[] = {
        {"Elo lines after the Result line, White first", tags + moves, "Kasparov, G", "Karpov, A",
         "2705", "2650",
         "[Event \"Open\"]\r[White \"Kasparov, G\"]\r[Black \"Karpov, A\"]\r[Result \"1-0\"]\r"
         "[WhiteElo \"2705\"]\r[BlackElo \"2650\"]\r[Round \"1\"]\r" +
             moves},
        {"names replaced", tags + moves, "Kasparov, Garry", "Karpov, Anatoly", "   ", "   ",
         "[Event \"Open\"]\r[White \"Kasparov, Garry\"]\r[Black \"Karpov, Anatoly\"]\r"
         "[Result \"1-0\"]\r[Round \"1\"]\r" +
             moves},
        {"four and three spaces add no Elo", tags + moves, "Kasparov, G", "Karpov, A", "    ",
         "   ", tags + moves},
        {"a rating text must be four characters", tags + moves, "Kasparov, G", "Karpov, A", "27050",
         " 265", tags + moves},
        {"existing Elo stays, missing one added",
         "[White \"Doe\"]\r[Black \"Roe\"]\r[Result \"0-1\"]\r[WhiteElo \"2600\"]\r" + moves, "Doe",
         "Roe", "2650", "2500",
         "[White \"Doe\"]\r[Black \"Roe\"]\r[Result \"0-1\"]\r[BlackElo \"2500\"]\r"
         "[WhiteElo \"2600\"]\r" +
             moves},
        {"empty value gets the name", "[White \"\"]\r[Black \"Roe\"]\r[Result \"*\"]\r" + moves,
         "Doe, John", "Roe", "   ", "   ",
         "[White \"Doe, John\"]\r[Black \"Roe\"]\r[Result \"*\"]\r" + moves},
        {"text after the bracket stays",
         "[White \"Doe\"] {from the bulletin}\r[Black \"Roe\"]\r[Result \"*\"]\r" + moves, "Doe, J",
         "Roe", "   ", "   ",
         "[White \"Doe, J\"] {from the bulletin}\r[Black \"Roe\"]\r[Result \"*\"]\r" + moves},
        {"a marker in the name stays", tags + moves, "A@B", "Karpov, A", "   ", "   ",
         "[Event \"Open\"]\r[White \"A@B\"]\r[Black \"Karpov, A\"]\r[Result \"1-0\"]\r"
         "[Round \"1\"]\r" +
             moves},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rewritten after = Rewrite(c.text, c.white, c.black, c.whiteElo, c.blackElo);
        EXPECT_EQ(after.text, c.expected);
        EXPECT_EQ(after.console, "");
    }
}

// The state comes from one text and the table holds another, which is the way to make the lookups
// of captured lines fail.
TEST(RewriteGame, BeepsForEachLineItCannotFind) {
    const std::string captured = "[White \"Doe\"]\r[Black \"Roe\"]\r[Result \"1-0\"]\r1.e4 1-0";
    TagLineState state;
    CaptureFrom(captured, state);
    ScriptedConsole sc;
    // Another text: its White and Result lines differ from the captured ones.
    GameTable table;
    table.games.push_back(
        GameEntry{"[White \"Doe \"]\r[Black \"Roe\"]\r[Result \"0-1\"]\r1.e4 0-1", 3, true});
    // Two beeps are due: the changed White name needs the line with "Doe", but the text has "Doe "
    // with a blank, and the 2700 needs the Result line with 1-0, but the text has 0-1. Black keeps
    // its name and has no rating, so it adds none.
    RewriteGame(sc.con, state, table, 0, "Doe, J", "Roe", "2700", "   ");
    EXPECT_EQ(table.games[0].text, "[White \"Doe \"]\r[Black \"Roe\"]\r[Result \"0-1\"]\r1.e4 0-1");
    EXPECT_EQ(sc.Output(), Bell + Bell);

    // An unchanged name is not looked for, so its absence does not beep.
    ScriptedConsole quiet;
    RewriteGame(quiet.con, state, table, 0, "Doe", "Roe", "   ", "   ");
    EXPECT_EQ(quiet.Output(), "");
}

// A state that no capture has filled must count as invalid, so that the rewrite touches neither
// text nor console even when names and ratings are given.
TEST(RewriteGame, DoesNothingWithoutAValidCapture) {
    TagLineState state;
    ScriptedConsole sc;
    GameTable table;
    table.games.push_back(GameEntry{"[White \"Doe\"]\r[Black \"Roe\"]\r1.e4 1-0", 1, true});
    RewriteGame(sc.con, state, table, 0, "X", "Y", "2700", "2600");
    EXPECT_EQ(table.games[0].text, "[White \"Doe\"]\r[Black \"Roe\"]\r1.e4 1-0");
    EXPECT_EQ(sc.Output(), "");
}

TEST(RewriteGame, HoldsLongNamesAndGrownTextsWhole) {
    // Far longer than a White value that capture accepts. That limit applies to the line already
    // in the game, not to the name going in.
    const std::string longName(63, 'n');
    // Brings the text to 6977 characters before the rewrite. Two names grow by 60 each and two Elo
    // lines add 18 each, which gives 7133, so the text crosses the size checked at the end only by
    // being rewritten.
    const std::string filler = "{" + std::string(6900, 'c') + "}\r";
    const std::string text = "[White \"Doe\"] {a note after the tag}\r[Black \"Roe\"]\r"
                             "[Result \"1-0\"]\r" +
                             filler + "1.e4 1-0";
    Rewritten after = Rewrite(text, longName, longName, "2700", "2600");
    const std::string expected = "[White \"" + longName + "\"] {a note after the tag}\r[Black \"" +
                                 longName + "\"]\r[Result \"1-0\"]\r[WhiteElo \"2700\"]\r" +
                                 "[BlackElo \"2600\"]\r" + filler + "1.e4 1-0";
    EXPECT_EQ(after.text, expected);
    EXPECT_GT(after.text.size(), 7001u);
}

// A name with a quote or a backslash goes into its tag as a tag value, the
// two escaped by a backslash, so that the tag ends where the name does. A
// line that holds the name as the game wrote it is left alone.
TEST(RewriteGame, EscapesQuotesAndBackslashesInNames) {
    const std::string game = "[White \"Brannigan, S\"]\r[Black \"Foo\\Bar\"]\r"
                             "[Result \"1-0\"]\r1.e4 1-0";
    struct Case {
        std::string white, black;
        std::string whiteLine, blackLine;
    };
    // Foo\Bar given back unchanged keeps its single backslash, while Foo\Bar, Baz is a new value
    // and gets it doubled. In the third case the name ends in a backslash and a quote; each gets
    // its own backslash, so two characters become four.
    const Case cases[] = {
        {"Brannigan, Sean \"the Rook\"", "Foo\\Bar", "[White \"Brannigan, Sean \\\"the Rook\\\"\"]",
         "[Black \"Foo\\Bar\"]"},
        {"Brannigan, S", "Foo\\Bar, Baz", "[White \"Brannigan, S\"]",
         "[Black \"Foo\\\\Bar, Baz\"]"},
        {"Quote\"", "Both \\\"", "[White \"Quote\\\"\"]", "[Black \"Both \\\\\\\"\"]"},
        {"Brannigan, Sean", "Plain, Name", "[White \"Brannigan, Sean\"]",
         "[Black \"Plain, Name\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.white + " / " + c.black);
        // White always gets a rating here, so even a case that leaves one name alone still shows
        // the rewrite ran.
        Rewritten r = Rewrite(game, c.white, c.black, "2655", "   ");
        EXPECT_EQ(r.text, c.whiteLine + "\r" + c.blackLine + "\r[Result \"1-0\"]\r" +
                              "[WhiteElo \"2655\"]\r1.e4 1-0");
        EXPECT_EQ(r.console, "");
    }
}

// The game's lines as they stood get the same changes as its text: a name
// goes in between the quotes of its line as it stood, an Elo line after the
// Result line as it stood, a rating into a placeholder where it stands; every
// other byte, blank lines and blanks included, stays.
TEST(RewriteGame, ChangesTheLinesAsTheyStoodOnlyWhereTheTextChanges) {
    // Blanks through the bytes the game text takes of a line, then text.
    const std::string pastTheLimit = std::string(MaxGameLine, ' ') + "past the limit";
    struct Case {
        const char* what;
        std::string raw; // as read; the text is the reader's
        std::string white, black, whiteElo, blackElo;
        std::string rewritten;
    };
    // Whether a name changed is judged against the reader's text, not the raw line: "Smith, J. R."
    // stays although "Smith, J.R." is passed in. Placeholders such as "?" and "" are filled in
    // place with the blanks around them kept, and get no second line. Added Elo lines come right
    // after the Result line, ahead of a blank line that follows it.
    const Case cases[] = {
        {"a corrected name and an added rating",
         "{ Site: St. Petersburg }\r\n[White   \"Doe,  J. R.\"]  \r\n[Black \"Roe\"]\r\n"
         "[Result \"1-0\"]\r\n\t\r\n1. e4  e5 1-0\r\n",
         "Doe, John", "Roe", "2700", "   ",
         "{ Site: St. Petersburg }\r\n[White   \"Doe, John\"]  \r\n[Black \"Roe\"]\r\n"
         "[Result \"1-0\"]\r\n[WhiteElo \"2700\"]\r\n\t\r\n1. e4  e5 1-0\r\n"},
        {"a name left as written keeps its line",
         "[White \"Smith, J. R.\"]\r\n[Black \"Roe\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 1-0\r\n",
         "Smith, J.R.", "Roe", "   ", "   ",
         "[White \"Smith, J. R.\"]\r\n[Black \"Roe\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 1-0\r\n"},
        {"placeholders get the ratings in place",
         "[White \"Doe\"]\r\n[Black \"Roe\"]\r\n[Result \"1-0\"]\r\n[WhiteElo  \"?\"] \r\n"
         "[BlackElo \"\"]\r\n\r\n1. e4 1-0\r\n",
         "Doe", "Roe", "2700", "2600",
         "[White \"Doe\"]\r\n[Black \"Roe\"]\r\n[Result \"1-0\"]\r\n[WhiteElo  \"2700\"] \r\n"
         "[BlackElo \"2600\"]\r\n\r\n1. e4 1-0\r\n"},
        {"a real rating stays",
         "[White \"Doe\"]\r\n[Black \"Roe\"]\r\n[Result \"1-0\"]\r\n[WhiteElo \"2600\"]\r\n"
         "[BlackElo \"-\"]\r\n\r\n1. e4 1-0\r\n",
         "Doe", "Roe", "2700", "2650",
         "[White \"Doe\"]\r\n[Black \"Roe\"]\r\n[Result \"1-0\"]\r\n[WhiteElo \"2600\"]\r\n"
         "[BlackElo \"2650\"]\r\n\r\n1. e4 1-0\r\n"},
        {"a tag after other text on its line",
         "{x} [White \"Doe\"]\r\n[Black \"Roe\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 1-0\r\n",
         "Doe, J", "Roe", "   ", "   ",
         "{x} [White \"Doe, J\"]\r\n[Black \"Roe\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 1-0\r\n"},
        {"blank lines among the tags",
         "[Event \"Open\"]\r\n\r\n \t\r\n[White \"Doe\"]\r\n\r\n[Black \"Roe\"]\r\n\t\r\n"
         "[Result \"1-0\"]\r\n\r\n[Round \"1\"]\r\n\r\n1. e4 1-0\r\n",
         "Doe, J", "Roe, R", "2700", "2600",
         "[Event \"Open\"]\r\n\r\n \t\r\n[White \"Doe, J\"]\r\n\r\n[Black \"Roe, R\"]\r\n\t\r\n"
         "[Result \"1-0\"]\r\n[WhiteElo \"2700\"]\r\n[BlackElo \"2600\"]\r\n\r\n"
         "[Round \"1\"]\r\n\r\n1. e4 1-0\r\n"},
        {"a line of blanks past the line limit among the tags",
         "[Event \"Open\"]\r\n" + pastTheLimit + "\r\n[Date \"1995.03.12\"]\r\n" +
             "[White \"Castellano, R\"]\r\n" + pastTheLimit + "\r\n[Black \"Roe\"]\r\n" +
             "[Result \"1-0\"]\r\n\r\n1. e4 1-0\r\n",
         "Castellano, Rosa", "Roe", "2300", "   ",
         "[Event \"Open\"]\r\n" + pastTheLimit + "\r\n[Date \"1995.03.12\"]\r\n" +
             "[White \"Castellano, Rosa\"]\r\n" + pastTheLimit + "\r\n[Black \"Roe\"]\r\n" +
             "[Result \"1-0\"]\r\n[WhiteElo \"2300\"]\r\n\r\n1. e4 1-0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        folder.Write("g.pgn", c.raw);
        GameInput input;
        ASSERT_TRUE(OpenLineReader(input.file, folder.File("g.pgn")));
        GameTable table;
        // The entry has to come from the reader, not be built by hand as in the other tests,
        // because the lines as they stood are recorded while the game is read.
        ASSERT_EQ(ReadOneGame(input, table), GameOutcome::Stored);
        CloseLineReader(input.file);
        // A reference into the table, so the selection set below reaches RewriteGame and the later
        // check sees the rewritten entry.
        GameEntry& game = table.games[0];
        // Checked before the rewrite, so that a difference found afterwards comes from the rewrite
        // and not from reading.
        EXPECT_EQ(ShortenedBlanks(GameLines(table, game)), ShortenedBlanks(c.raw));
        TagLineState state;
        // Captures from the reader's text and not from the raw lines, since that is the text
        // RewriteGame searches for the captured lines.
        CaptureFrom(game.text, state);
        ScriptedConsole sc;
        game.selected = true;
        RewriteGame(sc.con, state, table, 0, c.white, c.black, c.whiteElo, c.blackElo);
        // Both sides pass through ShortenedBlanks, so the comparison holds for the shortened forms
        // and not directly for the full runs of blanks.
        EXPECT_EQ(ShortenedBlanks(GameLines(table, game)), ShortenedBlanks(c.rewritten));
        EXPECT_EQ(sc.Output(), "");
    }
}

TEST(IsEloPlaceholder, KnowsTheValuesThatHoldNoRating) {
    // Blanks around the value do not count: what is left must be nothing or a single question
    // mark, hyphen or zero.
    for (const char* value : {"", "?", "-", "0", " ", " ? "})
        EXPECT_TRUE(IsEloPlaceholder(value)) << value;
    // A placeholder character that is repeated or followed by more, as in "00" or "-1", is no
    // placeholder, and neither is another single digit such as "1". Such values are kept in the
    // game, not overwritten by a rating.
    for (const char* value : {"2700", "00", "??", "0000", "-1", "1"})
        EXPECT_FALSE(IsEloPlaceholder(value)) << value;
}
