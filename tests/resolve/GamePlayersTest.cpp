// Game player resolution against a small rating file: learned names, automatic
// matches, menus and rejections, the game lines and the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLines.h"
#include "LearningLists.h"
#include "MiscUnit/TextFile.h"
#include "ResolveTables.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "TextChecks.h"
#include "matching/LearnedNames.h"
#include "matching/NameMatch.h"
#include "ratings/LearnFile.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"
#include "resolve/GamePlayers.h"
#include "settings/RunRec.h"

namespace {

// The players of one game as the tags give them.
struct Game {
    // The names and ratings go in as read and are overwritten with the resolved ones, so a Game
    // can be resolved once and has to be built anew for another round.
    std::string white;
    std::string black;
    // Four blanks stand for a tag without a rating. What comes back differs by case: a rejected
    // name gets three blanks, a placeholder rating four.
    std::string whiteElo = "    ";
    std::string blackElo = "    ";
    std::string site = "Moscow";
    std::string year = "1985";
    // Picks the character between the two players on the game line: 0 gives '*', 1 '<', 2 '=' and
    // 3 '>'.
    int16_t resultCode = 1;
};

// The run's tables over tests/fixtures/resolve/small_ratings.txt.
struct Resolution : ResolveTables {
    // While this is null the game lines go to the console alone.
    TextWriter* log = nullptr;
    // With 1 a single matched player is enough to select the game; with 2 or 3 both have to match.
    int16_t selection = 1;
    // A name whose certainty is below this is rejected without a menu. Certainties go up to 10 in
    // these tests, so 11 means that nobody is asked, while automatic matches are still taken.
    int16_t consider = 2;
    // A match at this certainty or above is taken without asking, provided the certainty was not
    // lowered first.
    int16_t autoSelect = 9;

    // Passing false leaves the rating table empty, for tests in which no name can have a
    // candidate.
    explicit Resolution(bool withRatings = true) {
        // Reading gets a console of its own, so anything it writes stays out of the output that
        // the tests compare.
        ScriptedConsole reading;
        if (withRatings) {
            TempFolder folder;
            folder.Write("ratings.txt", ReadFixture("resolve/small_ratings.txt"));
            LineReader file;
            // A constructor cannot use the ASSERT macros, which return from the enclosing
            // function, so a failed open is recorded and the code goes on.
            EXPECT_TRUE(OpenLineReader(file, folder.File("ratings.txt")));
            RatingReaderState state;
            ReadRatingFile(reading.con, file, state, table);
            CloseLineReader(file);
            // The expected ratings and candidates in this file rest on these six lines, so a
            // changed fixture shows up here first.
            EXPECT_EQ(table.lines.size(), 6u);
        }
        // Has to come after the table is filled, and runs for the empty table as well.
        Prepare();
    }

    // Over rating lines given as they would stand in a rating file.
    explicit Resolution(const std::vector<std::string>& lines) {
        table.lines = lines;
        Prepare();
    }

    void Prepare() { PrepareResolveTables(*this); }

    // Resolves game with the answers of script; the exit code is -1 when the
    // resolution returned.
    int Resolve(ScriptedConsole& sc, Game& game, int16_t& selected) {
        // What the call learns and the ticks of its last menu end up in this object. A second
        // Resolve on the same object therefore finds the answers given in the first, and a test
        // that needs a clean start makes a new Resolution.
        ResolveContext ctx{table, keys, match, learn, log, lastMenuTicks};
        // Returning normally gives -1 and quitting from a menu gives 0. After a quit, selected
        // keeps the value the caller gave it.
        return ExitCodeOf([&] {
            selected = ResolveGamePlayers(sc.con, ctx, rec, selection, consider, autoSelect,
                                          game.white, game.black, game.whiteElo, game.blackElo,
                                          game.site, game.year, game.resultCode);
        });
    }
};

} // namespace

// The first line shows the game as read, with six blanks where the certainties go. The second
// shows it resolved, each certainty right-aligned in three columns: 9 for "Garri" against "Garry"
// and 10 for the exact name. Black's 2705 gives way to the 2700 of the rating file.
TEST(GameLine, HasItsFieldsInTheirColumns) {
    Resolution r;
    ScriptedConsole sc;
    Game game{"Kasparov, Garri", "Karpov, Anatoly", "    ", "2705", "Moscow", "1985", 1};
    int16_t selected = -1;
    ASSERT_EQ(r.Resolve(sc, game, selected), -1);
    EXPECT_EQ(sc.Output(), " Kasparov, Garri           <Karpov, Anatoly      2705 Moscow     1985"
                           "      \n"
                           "*Kasparov, Garry       2851<Karpov, Anatoly      2700 Moscow     1985"
                           "  9 10\n");
}

TEST(GameLine, CutsLongFieldsAndMarksTheResult) {
    struct Case {
        int16_t resultCode;
        char mark;
    } cases[] = {{0, '*'}, {1, '<'}, {2, '='}, {3, '>'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resultCode);
        Resolution r;
        r.consider = 11; // nobody is asked
        ScriptedConsole sc;
        // Every field is too long or too short for its column. Names are cut to 21 characters,
        // ratings and the year to 4, the site to 10, and the rating "1" is filled up with blanks.
        Game game{"Abcdefghijklmnopqrstuvwxyz",
                  "Zyxwvutsrqponmlkjihgfedcba",
                  "23456",
                  "1",
                  "Wijk aan Zee (NED)",
                  "19991",
                  c.resultCode};
        int16_t selected = -1;
        ASSERT_EQ(r.Resolve(sc, game, selected), -1);
        const std::string first = sc.Output().substr(0, sc.Output().find('\n'));
        EXPECT_EQ(first, std::string(" Abcdefghijklmnopqrstu 2345") + c.mark +
                             "Zyxwvutsrqponmlkjihgf1    Wijk aan Z 1999      ");
        // The widths add up as 1 for the mark, 21, 1 and 4 for White, 1 for the result, 21 and 4
        // for Black, 1 and 10 for the site, 1 and 4 for the year, and 6 for the certainties.
        EXPECT_EQ(first.size(), 75u);
    }
}

namespace {

// A decision of an earlier game, as AddLearned records it.
struct Decision {
    const char* name;
    const char* target;
    // Takes the menu's choice: 0 records a rejection without a target, while 1 or 9 keeps the
    // target.
    int16_t storeTarget;
    // Returns as the certainty on the game line when the decision is found again, so a learned 7
    // is shown as 7 and not as the certainty a new match would get.
    int16_t level;
};

// A learned entry after the game, slot by slot.
struct Learned {
    // The stored form of the name drops punctuation: "Kasparov, Yarry" becomes "Kasparov Yarry",
    // which is why "Kasparov Yarry." finds it too.
    const char* variant;
    const char* target;
    int16_t level;
    // Counts later finds, not the decision itself: a fresh entry has 0, and one that was found in
    // the next game has 1.
    double useCount;
};

struct Levels {
    int16_t selection, consider, autoSelect;
};
// Repeats the initial levels of Resolution, so a case using it runs like a test that sets no
// levels.
const Levels DefaultLevels = {1, 2, 9};

// One game resolved against the small rating file without a menu: the case
// gives the levels and the decisions learned in earlier games; it says what
// the game gets back, the two game lines shown (as read, then resolved) and
// what the learned list holds afterwards.
struct OneGameCase {
    const char* what;
    Game game;
    std::vector<Decision> before;
    Levels levels;
    int16_t selected;
    Game after; // the players and ratings handed back (site, year, result unchanged)
    // A certainty of -1 in these fields stands for blank columns, as on the line written before
    // any matching or for a Black player who was never looked at.
    GameLineFields asRead, resolved;
    std::vector<Learned> learned;
};

// The certainties decide what is learned without a menu: 10 is an exact match and needs no entry,
// 9 is taken and learned, and 8 is taken only when Auto-select is lowered to 8 and is not learned
// even then. With levels {1, 9, 10} an 8 falls below Consider and is rejected, which clears the
// rating read from the game.
const OneGameCase OneGameCases[] = {
    {"an exact match is taken without learning it",
     {"Karpov, Anatoly", "Kasparov Garry", "2600", "2700"},
     {},
     DefaultLevels,
     1,
     {"Karpov, Anatoly", "Kasparov, Garry", "2700", "2851"},
     {' ', "Karpov, Anatoly", "2600", '<', "Kasparov Garry", "2700", "Moscow", "1985", -1, -1},
     {'*', "Karpov, Anatoly", "2700", '<', "Kasparov, Garry", "2851", "Moscow", "1985", 10, 10},
     {}},
    {"certainty nine is taken and learned",
     {"Kasparov, Garri", "Karpov, Anatoly"},
     {},
     DefaultLevels,
     1,
     {"Kasparov, Garry", "Karpov, Anatoly", "2851", "2700"},
     {' ', "Kasparov, Garri", "    ", '<', "Karpov, Anatoly", "    ", "Moscow", "1985", -1, -1},
     {'*', "Kasparov, Garry", "2851", '<', "Karpov, Anatoly", "2700", "Moscow", "1985", 9, 10},
     {{"Kasparov Garri", "Kasparov, Garry 2851", 9, 0}}},
    {"certainty eight is taken at Auto-select eight without learning it",
     {"Kasparov, Yarry", "Karpov, Anatoly"},
     {},
     {1, 2, 8},
     1,
     {"Kasparov, Garry", "Karpov, Anatoly", "2851", "2700"},
     {' ', "Kasparov, Yarry", "    ", '<', "Karpov, Anatoly", "    ", "Moscow", "1985", -1, -1},
     {'*', "Kasparov, Garry", "2851", '<', "Karpov, Anatoly", "2700", "Moscow", "1985", 8, 10},
     {}},
    {"a name below the consider level is rejected; Black still selects the game",
     {"Kasparov, Yarry", "Karpov, Anatoly", "2790", "2705"},
     {},
     {1, 9, 10},
     1,
     {"Kasparov, Yarry", "Karpov, Anatoly", "   ", "2700"},
     {' ', "Kasparov, Yarry", "2790", '<', "Karpov, Anatoly", "2705", "Moscow", "1985", -1, -1},
     {'*', "Kasparov, Yarry", "   ", '<', "Karpov, Anatoly", "2700", "Moscow", "1985", 8, 10},
     {}},
    {"learned names are found before matching, and their use counted",
     {"Kasparov Yarry.", "Karpov, A.", "    ", "2690"},
     {{"Kasparov, Yarry", "Kasparov, Garry 2851", 1, 7}, {"Karpov A", "", 0, 4}},
     DefaultLevels,
     1,
     {"Kasparov, Garry", "Karpov, A.", "2851", "   "},
     {' ', "Kasparov Yarry.", "    ", '<', "Karpov, A.", "2690", "Moscow", "1985", -1, -1},
     {'*', "Kasparov, Garry", "2851", '<', "Karpov, A.", "   ", "Moscow", "1985", 7, 4},
     {{"Kasparov Yarry", "Kasparov, Garry 2851", 7, 1}, {"Karpov A", "", 4, 1}}},
    // A rejected name that happens to end in four digits keeps them as part
    // of the name and gets no rating, the same as when it was rejected.
    {"a learned rejection keeps the name as written",
     {"Deep Thought 1989", "Karpov, Anatoly", "2480", "    "},
     {{"Deep Thought 1989", "", 0, 2}},
     DefaultLevels,
     1,
     {"Deep Thought 1989", "Karpov, Anatoly", "   ", "2700"},
     {' ', "Deep Thought 1989", "2480", '<', "Karpov, Anatoly", "    ", "Moscow", "1985", -1, -1},
     {'*', "Deep Thought 1989", "   ", '<', "Karpov, Anatoly", "2700", "Moscow", "1985", 2, 10},
     {{"Deep Thought 1989", "", 2, 1}}},
    {"a placeholder rating is shown but handed back blank",
     {"Karpov, Anatoly", "Computer, Deep", "    ", "2000", "?", "?", 2},
     {},
     DefaultLevels,
     1,
     {"Karpov, Anatoly", "Computer, Deep", "2700", "    "},
     {' ', "Karpov, Anatoly", "    ", '=', "Computer, Deep", "2000", "?", "?", -1, -1},
     {'*', "Karpov, Anatoly", "2700", '=', "Computer, Deep", "9999", "?", "?", 10, 10},
     {}},
    // Black's certainty 9 is never looked at, so nothing is learned.
    {"an unmatched White ends the game under Selection two",
     {"Kasparov, Yarry", "Kasparov, Garri", "2790", "2705"},
     {},
     {2, 9, 10},
     0,
     {"Kasparov, Yarry", "Kasparov, Garri", "   ", "2705"},
     {' ', "Kasparov, Yarry", "2790", '<', "Kasparov, Garri", "2705", "Moscow", "1985", -1, -1},
     {' ', "Kasparov, Yarry", "   ", '<', "Kasparov, Garri", "2705", "Moscow", "1985", 8, -1},
     {}},
    {"a learned target without a rating is the whole name",
     {"Smith John", "Nobody, X"},
     {{"Smith John", "Smith,John", 9, 6}},
     {1, 11, 9},
     1,
     {"Smith,John", "Nobody, X", "   ", "   "},
     {' ', "Smith John", "    ", '<', "Nobody, X", "    ", "Moscow", "1985", -1, -1},
     {'*', "Smith,John", "   ", '<', "Nobody, X", "   ", "Moscow", "1985", 6, 0},
     {{"Smith John", "Smith,John", 6, 1}}},
};

} // namespace

TEST(ResolveGamePlayers, ResolvesOneGameAsEachCaseSays) {
    for (const OneGameCase& c : OneGameCases) {
        SCOPED_TRACE(c.what);
        // New tables for each case keep the decisions of one case from being found in the next.
        Resolution r;
        for (const Decision& d : c.before)
            AddLearned(r.learn, d.name, d.target, d.storeTarget, d.level);
        r.selection = c.levels.selection;
        r.consider = c.levels.consider;
        r.autoSelect = c.levels.autoSelect;
        // No answers are scripted. If a case opened a menu after all, the input would run out, the
        // program would quit with 0 and the check for -1 below would fail.
        ScriptedConsole sc;
        Game game = c.game;
        int16_t selected = -1;
        ASSERT_EQ(r.Resolve(sc, game, selected), -1);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(game.white, c.after.white);
        EXPECT_EQ(game.black, c.after.black);
        EXPECT_EQ(game.whiteElo, c.after.whiteElo);
        EXPECT_EQ(game.blackElo, c.after.blackElo);
        // The two game lines are all there is.
        EXPECT_EQ(sc.Output(), GameLine(c.asRead) + "\n" + GameLine(c.resolved) + "\n");
        // Stops the test on a wrong count before the loop below indexes the slots. The entries
        // stand in the order in which they were added.
        ASSERT_EQ(DecisionsLearned(r.learn), static_cast<int>(c.learned.size()));
        for (size_t i = 0; i < c.learned.size(); ++i) {
            SCOPED_TRACE(i);
            const LearnEntry& entry = r.learn.learned.slots[i];
            EXPECT_EQ(entry.Variant, c.learned[i].variant);
            EXPECT_EQ(entry.Target, c.learned[i].target);
            EXPECT_EQ(entry.Level, c.learned[i].level);
            EXPECT_EQ(entry.UseCount, c.learned[i].useCount);
        }
    }
}

// Both names resemble "Kasparov, Garry", but their first names begin with another letter; a
// lower-case "g" counts as another one too. The resulting 8 is under the Auto-select level of 9
// and above the Consider level of 2, so the menu opens.
TEST(ResolveGamePlayers, AsksWhenAnotherFirstLetterLowersNineToEight) {
    struct Case {
        const char* name;
    } cases[] = {{"Kasparov, Yarry"}, {"Kasparov, garri"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Resolution r;
        ScriptedConsole sc("1\n");
        Game game{c.name, "Karpov, Anatoly"};
        int16_t selected = -1;
        ASSERT_EQ(r.Resolve(sc, game, selected), -1);
        const std::string firstLine = GameLine(
            {' ', c.name, "    ", '<', "Karpov, Anatoly", "    ", "Moscow", "1985", -1, -1});
        const std::string secondLine =
            GameLine({'*', "Kasparov, Garry", "2851", '<', "Karpov, Anatoly", "2700", "Moscow",
                      "1985", 8, 10});
        // The resolved line follows the prompt directly because the typed answer brings no newline
        // into the output.
        EXPECT_EQ(sc.Output(), firstLine + "\n\n     " + c.name +
                                   " 8\n\n"
                                   "   0 REJECT (default)\n"
                                   "   1 Kasparov, Garry 2851\n"
                                   "   2 Kasparov, Sergey 2500\n"
                                   " > " +
                                   secondLine + "\n");
        ASSERT_EQ(DecisionsLearned(r.learn), 1);
        EXPECT_EQ(r.learn.learned.slots[0].Target, "Kasparov, Garry 2851");
        EXPECT_EQ(r.learn.learned.slots[0].Level, 8);
    }
}

// The name has 15 characters, so 16 blanks put 2600 behind it as a rating. Nine asterisks remove
// "Kasparov," and the blank left in front of "Yarry" is dropped. A rejection is learned like any
// other answer; only the mark in "1*" prevents an entry, though the candidate is still used for
// this game.
TEST(ResolveGamePlayers, LearnsAnswersOfTheMenuUnlessMarked) {
    struct Case {
        const char* answer;
        int learned;
        int16_t choice; // 0 stores no target
        const char* white;
        const char* whiteElo;
    } cases[] = {
        {"1\n", 1, 1, "Kasparov, Garry", "2851"},
        {"2\n", 1, 2, "Kasparov, Sergey", "2500"},
        {"0\n", 1, 0, "Kasparov, Yarry", "   "},
        {"\n", 1, 0, "Kasparov, Yarry", "   "},
        {"1*\n", 0, 1, "Kasparov, Garry", "2851"},
        {"9\n                2600\n\n", 1, 9, "Kasparov, Yarry", "2600"},
        {"9\n*********\n\n", 1, 9, "Yarry", "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Resolution r;
        ScriptedConsole sc(c.answer);
        Game game{"Kasparov, Yarry", "Karpov, Anatoly"};
        int16_t selected = -1;
        ASSERT_EQ(r.Resolve(sc, game, selected), -1);
        EXPECT_EQ(game.white, c.white);
        EXPECT_EQ(game.whiteElo, c.whiteElo);
        ASSERT_EQ(DecisionsLearned(r.learn), c.learned);
        if (c.learned == 1) {
            const LearnEntry& entry = r.learn.learned.slots[0];
            EXPECT_EQ(entry.Variant, "Kasparov Yarry");
            // The level is the certainty of the match, whichever answer was given, so a typed name
            // or a rejection is stored with 8 as well.
            EXPECT_EQ(entry.Level, 8);
            // A rejection is recognised by its empty target; typed names are stored with one.
            EXPECT_EQ(entry.Target.empty(), c.choice == 0);
        }
    }
}

TEST(ResolveGamePlayers, AsksAgainForANameMarkedNotLearned) {
    Resolution r;
    // Two answers serve three games: the marked one leaves nothing behind, so the second game asks
    // again, and the third has to manage without input.
    ScriptedConsole sc("1*\n1\n");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Game game{"Kasparov, Yarry", "Karpov, Anatoly"};
        int16_t selected = -1;
        ASSERT_EQ(r.Resolve(sc, game, selected), -1);
        EXPECT_EQ(game.white, "Kasparov, Garry");
    }
    std::string out = sc.Output();
    size_t menus = 0;
    // The five blanks before the name and the 8 right after it occur in the menu's heading but not
    // in a game line, where the name follows a single mark column.
    for (size_t at = out.find("     Kasparov, Yarry 8"); at != std::string::npos;
         at = out.find("     Kasparov, Yarry 8", at + 1))
        ++menus;
    EXPECT_EQ(menus, 2u); // the third game finds the learned answer
    EXPECT_EQ(DecisionsLearned(r.learn), 1);
}

TEST(ResolveGamePlayers, SelectsByEitherOrBothPlayers) {
    struct Case {
        int16_t selection;
        const char* white;
        const char* black;
        int16_t selected;
    } cases[] = {
        {1, "Karpov, Anatoly", "Kasparov, Garry", 1}, {1, "Nobody, X", "Kasparov, Garry", 1},
        {1, "Karpov, Anatoly", "Nobody, X", 1},       {1, "Nobody, X", "Nobody, Y", 0},
        {2, "Karpov, Anatoly", "Kasparov, Garry", 1}, {2, "Karpov, Anatoly", "Nobody, X", 0},
        {2, "Nobody, X", "Kasparov, Garry", 0},       {3, "Karpov, Anatoly", "Nobody, X", 0},
        {3, "Karpov, Anatoly", "Kasparov, Garry", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selection) + " " + c.white + " / " + c.black);
        Resolution r;
        r.selection = c.selection;
        r.consider = 11; // unknown names are rejected without a menu
        ScriptedConsole sc;
        Game game{c.white, c.black};
        int16_t selected = -1;
        ASSERT_EQ(r.Resolve(sc, game, selected), -1);
        EXPECT_EQ(selected, c.selected);
        // The character after the first newline is the mark that opens the resolved line: '*' for
        // a selected game, otherwise a blank.
        EXPECT_EQ(sc.Output()[sc.Output().find('\n') + 1], c.selected == 1 ? '*' : ' ');
    }
}

TEST(ResolveGamePlayers, WithConsiderZeroAsksEvenWithoutCandidates) {
    Resolution r(false);
    // An unknown name has certainty 0, which reaches a Consider level of 0, so the menu opens with
    // nothing but the reject entry.
    r.consider = 0;
    ScriptedConsole sc("\n");
    Game game{"Nobody", "Somebody, X"};
    int16_t selected = -1;
    // Selection 2 ends the game once White is rejected. Black is therefore not asked about, and
    // the single empty line in the script is enough.
    r.selection = 2;
    ASSERT_EQ(r.Resolve(sc, game, selected), -1);
    EXPECT_TRUE(Contains(sc.Output(), "\n     Nobody 0\n\n   0 REJECT (default)\n > "));
    EXPECT_EQ(selected, 0);
    ASSERT_EQ(DecisionsLearned(r.learn), 1);
    EXPECT_EQ(r.learn.learned.slots[0].Target, "");
    EXPECT_EQ(r.learn.learned.slots[0].Level, 0);
}

// The time since the last menu is counted in tenths of a second, rounded to the nearest, and the
// bell needs more than 130 of them: 13049 milliseconds round to 130, 13051 to 131. A last tick of
// 0 means that no menu has been shown yet. In the wrap case 4096 ticks remain up to the wrap and
// 20000 follow, so 24096 have passed.
TEST(ResolveGamePlayers, BeepsBeforeAMenuLongAfterTheLastOne) {
    struct Case {
        uint32_t lastMenuTicks;
        uint32_t now;
        bool beep;
    } cases[] = {
        {0, 900000, false},          // the first menu of a run
        {1000, 1000 + 13000, false}, // 13 seconds
        {1000, 1000 + 13049, false}, // still 130 tenths
        {1000, 1000 + 13051, true},  // 131 tenths
        {1000, 1000 + 600000, true}, // ten minutes
        {0xFFFFF000u, 20000, true},  // across the counter's wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lastMenuTicks) + " " + std::to_string(c.now));
        Resolution r;
        r.lastMenuTicks = c.lastMenuTicks;
        ScriptedConsole sc("1\n");
        sc.ticks = c.now;
        Game game{"Kasparov, Yarry", "Karpov, Anatoly"};
        int16_t selected = -1;
        ASSERT_EQ(r.Resolve(sc, game, selected), -1);
        // The bell stands between the first game line and the menu, so it sounds before the
        // question appears.
        EXPECT_EQ(Contains(sc.Output(), "\n\a\n     Kasparov, Yarry 8"), c.beep);
        // Makes sure that there is no bell anywhere else in the output when none is expected.
        EXPECT_EQ(Contains(sc.Output(), "\a"), c.beep);
        // The menu stores the current ticks whether or not it beeped, so the next interval starts
        // from this answer.
        EXPECT_EQ(r.lastMenuTicks, c.now);
    }
}

TEST(ResolveGamePlayers, WritesBothGameLinesToTheLog) {
    TempFolder folder;
    TextWriter log;
    ASSERT_TRUE(CreateTextFile(log, folder.File("log.txt")));
    Resolution r;
    r.log = &log;
    // Only the first game opens a menu. Both players of the second reach certainty 9 and are taken
    // without input.
    ScriptedConsole sc("0\n");
    Game first{"Kasparov, Yarry", "Karpov, Anatoly", "    ", "2705", "Moscow", "1985", 3};
    Game second{"Kasparov, Garri", "Anand, V.", "", "", " ", " ", 0};
    int16_t selected = -1;
    ASSERT_EQ(r.Resolve(sc, first, selected), -1);
    ASSERT_EQ(r.Resolve(sc, second, selected), -1);
    // The log is closed before it is read back, so that everything written to it is in the file.
    ASSERT_TRUE(CloseTextWriter(log));
    const std::string lines[] = {
        " Kasparov, Yarry           >Karpov, Anatoly      2705 Moscow     1985      ",
        "*Kasparov, Yarry           >Karpov, Anatoly      2700 Moscow     1985  8 10",
        GameLine({' ', "Kasparov, Garri", "", '*', "Anand, V.", "", " ", " ", -1, -1}),
        GameLine(
            {'*', "Kasparov, Garry", "2851", '*', "Anand, Viswanathan", "2800", " ", " ", 9, 9}),
    };
    // The whole log is compared, so menu text must not appear in it. Each game is a blank line and
    // its two game lines, ended with a carriage return and a newline, where the console uses a
    // newline alone.
    EXPECT_EQ(folder.Read("log.txt"), "\r\n" + lines[0] + "\r\n" + lines[1] + "\r\n" + "\r\n" +
                                          lines[2] + "\r\n" + lines[3] + "\r\n");
    const std::string out = sc.Output();
    // The first game's lines are looked for one by one because its menu stands between them on the
    // console; those of the second game follow each other directly.
    EXPECT_TRUE(Contains(out, lines[0] + "\n"));
    EXPECT_TRUE(Contains(out, lines[1] + "\n"));
    EXPECT_TRUE(Contains(out, lines[2] + "\n" + lines[3] + "\n"));
}

TEST(ResolveGamePlayers, QuitsWhenTheMenuIsQuit) {
    Resolution r;
    ScriptedConsole sc("q\n");
    Game game{"Kasparov, Yarry", "Karpov, Anatoly"};
    int16_t selected = -1;
    // A quit in the menu passes through the resolution unchanged, so the whole run ends with exit
    // code 0.
    EXPECT_EQ(r.Resolve(sc, game, selected), 0);
}

TEST(ResolveGamePlayers, ACandidateWithASingleNameWordIsAskedAbout) {
    // The second word of such a line is its rating, so a top certainty of 9
    // drops to 8 and the default Auto-select level no longer takes it.
    Resolution r({"Fritz 2800", "Junior 2700"});
    std::string key = "Fritz, Deep";
    NameKey(key);
    // Matches the name directly first, to show that matching alone gives 9. Without this step the
    // 8 in the menu could just as well come from the matching and would not prove that the
    // resolution lowered it.
    ResolveName(r.match, key, r.table, r.keys);
    ASSERT_EQ(r.match.Certainty, 9);
    // One answer is scripted, so "Junior" has to be settled without a menu of its own.
    ScriptedConsole sc("1\n");
    Game game{"Fritz, Deep", "Junior"};
    int16_t selected = -1;
    ASSERT_EQ(r.Resolve(sc, game, selected), -1);
    EXPECT_TRUE(Contains(sc.Output(), "\n     Fritz, Deep 8\n\n   0 REJECT (default)\n"
                                      "   1 Fritz 2800\n"));
    // The candidate "Fritz 2800" is split into its single name word and the rating that follows
    // it.
    EXPECT_EQ(game.white, "Fritz");
    EXPECT_EQ(game.whiteElo, "2800");
}
