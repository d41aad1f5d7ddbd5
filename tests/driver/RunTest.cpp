// Whole runs of the run sequence, in this process: the menu loop, the go
// prompt, the pauses of the per-game loop and the game tags it hands on.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "TextChecks.h"
#include "driver/Run.h"

namespace {

// The names are spelled just as in the tags of Game(); a difference could bring up a question that
// the scripts hold no answer for, and the answers after it would go to the wrong prompts.
const char* const Ratings = "Kasparov, Garry 2812\r\nKarpov, Anatoly 2700\r\n";

// A game whose two players are in the rating file exactly, so that it is
// resolved without a question.
std::string Game() {
    return "[Event \"x\"]\r\n[Site \"Linares\"]\r\n[Date \"1994.03.01\"]\r\n"
           "[White \"Kasparov, Garry\"]\r\n[Black \"Karpov, Anatoly\"]\r\n"
           "[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";
}

// A game without a Black tag: it cannot be parsed.
std::string UnparsedGame() {
    return "[Event \"x\"]\r\n[White \"Kasparov, Garry\"]\r\n[Result \"1-0\"]\r\n\r\n"
           "1. e4 e5 1-0\r\n\r\n";
}

// count games, with the games whose numbers are in unparsed missing a tag.
std::string Games(int count, std::initializer_list<int> unparsed = {}) {
    std::string text;
    // Games are numbered from 1, as in the program's messages: Games(3, {2}) gives a good game,
    // one without its Black tag and a good one.
    for (int i = 1; i <= count; ++i) {
        bool bad = false;
        for (int n : unparsed)
            bad = bad || n == i;
        text += bad ? UnparsedGame() : Game();
    }
    return text;
}

struct RunResult {
    // Stays -1 unless the run sets it, so it cannot be mistaken for the 0 the tests expect.
    int exitCode = -1;
    std::string transcript;
    bool outputWritten = false;
};

// Runs the program on a folder of its own, with script as the lines typed, in order: first the
// menu entries, an empty line to start, the go answer, then whatever the pauses ask. The output
// file is looked for while the folder is still in scope.
RunResult RunWith(const std::string& games, const std::string& script) {
    WorkingFolder work;
    work.folder.Write("RateAll.txt", Ratings);
    work.folder.Write("Trial.txt", games);
    ScriptedConsole sc(script);
    RunResult result;
    result.exitCode = ExitCodeOf([&] { RunProgram(sc.con); });
    result.transcript = sc.Output();
    result.outputWritten = work.folder.Exists("TrialOut.txt");
    return result;
}

// The line break after the prompt is part of the text, so that the position just past it is where
// the explanations or the first game begin.
const std::string GoPrompt = "\n Enter G to Go (or GN), else press Enter > \n";
const std::string CapsNote =
    "\n In the following, the default choices, which can be selected by hitting\n"
    " Enter, will be shown in ALL CAPS\n";
const std::string NormalizeNote =
    "\n Line 1 in the next display is the original--followed by a possibly\n"
    " corrected (normalized) line 2 (with Elo added).\n";
const std::string AsteriskNote =
    "\n An asterisk (*) to the left means the game was selected and routed to\n"
    " the \"Rated\" output file.\n";
const std::string PressEnterShown = "\n Press Enter to continue... ";
// Starts like PressEnterShown but differs after "continue", so counting this text leaves out the
// pause that ends the explanations.
const std::string PausePrompt = "\n Press Enter to continue (or enter N for No prompt) > ";
const std::string Done = "\n Done. Press enter... ";

} // namespace

// Each note has its own condition: "3 9" takes away the note on capitals, "4 8" the one on
// normalizing, and "1 2" adds the one on the asterisk. A g anywhere in the answer skips them all,
// together with their pause.
TEST(RunSequence, GoPromptShowsTheExplanationsThatApply) {
    struct Case {
        const char* name;
        const char* menu;   // menu entries before the empty one that starts the run
        const char* answer; // at the go prompt
        std::string shown;  // what follows the go prompt up to the first game
    } cases[] = {
        {"empty answer", "", "", CapsNote + NormalizeNote + PressEnterShown},
        {"N shows them too", "", "n", CapsNote + NormalizeNote + PressEnterShown},
        {"lower-case g", "", "g", ""},
        {"G anywhere", "", " x g ", ""},
        {"equal levels", "3 9\n", "", NormalizeNote + PressEnterShown},
        {"below nine", "4 8\n1 1\n", "", CapsNote + PressEnterShown},
        {"rank separation", "1 2\n", "", CapsNote + NormalizeNote + AsteriskNote + PressEnterShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The explanations end with a pause; one Enter answers it.
        RunResult run = RunWith(Games(1), std::string(c.menu) + "\n" + c.answer + "\n\n");
        EXPECT_EQ(run.exitCode, 0);
        const size_t go = run.transcript.find(GoPrompt);
        ASSERT_NE(go, std::string::npos);
        const std::string after = run.transcript.substr(go + GoPrompt.size());
        // The notes must follow the prompt at once and in this order; the game's lines are then
        // looked for only in the rest of the transcript.
        EXPECT_EQ(after.substr(0, c.shown.size()), c.shown);
        EXPECT_TRUE(Contains(after.substr(c.shown.size()), " Kasparov, Garry"));
        EXPECT_TRUE(Contains(run.transcript, Done));
    }
}

// At this prompt q wins over g, as " qg" shows. Quitting is still a normal end with code 0, so it
// is told from a full run by the missing game lines, the missing Done and the missing output file.
TEST(RunSequence, QAtTheGoPromptQuitsBeforeAnyGame) {
    for (const char* answer : {"q", "Q", " qg"}) {
        SCOPED_TRACE(answer);
        RunResult run = RunWith(Games(2), std::string("\n") + answer + "\n");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(Contains(run.transcript, "Kasparov"));
        EXPECT_FALSE(Contains(run.transcript, Done));
        EXPECT_FALSE(run.outputWritten);
    }
}

// With 27 games the pauses fall after games 13 and 26; with the thirteenth of 26 unparsed, only
// one is left. Here n wins over q: "qn" goes on without pauses, while " q" ends the run at the
// first one with no output written. An answer with neither letter, such as "x", leaves the second
// pause in place.
TEST(RunSequence, PausesAfterEveryThirteenthParsedGame) {
    struct Case {
        const char* name;
        int games;
        std::initializer_list<int> unparsed;
        const char* go;     // answer at the go prompt
        const char* pauses; // answers at the pauses
        size_t pausesShown;
        bool finished;
    } cases[] = {
        {"13 and 26", 27, {}, "g", "\n\n", 2, true},
        {"fewer than 13", 12, {}, "g", "", 0, true},
        {"GN switches them off", 27, {}, "gn", "", 0, true},
        // N alone shows the explanations (their pause takes the Enter) and
        // switches the pauses off as well.
        {"N switches them off after the explanations", 27, {}, "n", "\n", 0, true},
        {"unparsed 13 never pauses", 26, {13}, "g", "\n", 1, true},
        {"QN switches them off without quitting", 27, {}, "g", "qn\n", 1, true},
        {"N in a word switches them off", 27, {}, "g", "no more\n", 1, true},
        {"other text goes on", 27, {}, "g", "x\n\n", 2, true},
        {"Q quits", 27, {}, "g", " q\n", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script has no line left for the closing Done prompt; the run is still expected to
        // end with code 0.
        RunResult run =
            RunWith(Games(c.games, c.unparsed), std::string("\n") + c.go + "\n" + c.pauses);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Occurrences(run.transcript, PausePrompt), c.pausesShown);
        EXPECT_EQ(Contains(run.transcript, Done), c.finished);
        EXPECT_EQ(run.outputWritten, c.finished);
    }
}

TEST(RunSequence, PauseComesAfterTheThirteenthGameLines) {
    RunResult run = RunWith(Games(14), "\ng\n\n");
    const size_t pause = run.transcript.find(PausePrompt);
    // Must hold before the transcript is split, as substr throws when its start is npos.
    ASSERT_NE(pause, std::string::npos);
    // Two game lines per game: 26 before the pause, 2 after it.
    EXPECT_EQ(Occurrences(run.transcript.substr(0, pause), "Karpov, Anatoly"), 26u);
    EXPECT_EQ(Occurrences(run.transcript.substr(pause), "Karpov, Anatoly"), 2u);
}

// The unparsed game still counts among the games read, and its number is its place in the file.
// The second count makes sure that games 1 and 3 are not reported too.
TEST(RunSequence, ReportsGamesThatCannotBeParsed) {
    RunResult run = RunWith(Games(3, {2}), "\ng\n");
    EXPECT_TRUE(Contains(run.transcript, "\n 3 games read\n"));
    EXPECT_EQ(Occurrences(run.transcript, "\n Could not parse game number 2\n"), 1u);
    EXPECT_EQ(Occurrences(run.transcript, "Could not parse"), 1u);
}

TEST(RunSequence, UpdatingLearningFileIsShownEvenWithLearnOff) {
    RunResult run = RunWith(Games(1), "6 n\n\ng\n");
    EXPECT_TRUE(Contains(run.transcript, "\n updating Learning file...\n"));
    // Done is joined to the log message, so anything printed between the two fails the test.
    EXPECT_TRUE(Contains(run.transcript, "\n Log file: CDLog.txt created\n" + Done));
}

// A lone "?" shows a note with a pause of its own before the help and so needs three Enters, where
// "h" or "?x" needs two. Only a single q quits: "QQ" and "q q" are invalid. Blanks, tabs and a
// colon between item and value are skipped, so " \t3   :  5 " sets item 3 to 5 just as "3 : 5"
// does.
TEST(RunSequence, MenuLoopHandsEntriesOnAsTheyAre) {
    const std::string prompt = "       Change item number? > ";
    const std::string help = " Cadmelon has three types of runs:\n";
    const std::string invalid =
        "\n invalid entry (enter a single character from list--or Q to Quit)\n";
    struct Case {
        const char* entry;
        const char* answers; // the pauses the entry leads to
        std::string shown;   // what follows the prompt
    } cases[] = {
        {"?", "\n\n\n", "\a note: the standard Q7 Help-entry is \"h\"\n" + PressEnterShown + help},
        {"h", "\n\n", help},
        {"H", "\n\n", help},
        {"help", "\n\n", help},
        {"?x", "\n\n", help},
        {"0 5", "", invalid},
        {"QQ", "", invalid},
        {"q q", "", invalid},
        {"3 : 5", "",
         "\n             Process         1 : normalization only (1)\n"
         "             Selection       2 : either player ranked (1)\n"
         "             Consider level  3 : 5\n"},
        {" \t3   :  5 ", "",
         "\n             Process         1 : normalization only (1)\n"
         "             Selection       2 : either player ranked (1)\n"
         "             Consider level  3 : 5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        RunResult run = RunWith(Games(1), std::string(c.entry) + "\n" + c.answers + "q\n");
        EXPECT_EQ(run.exitCode, 0);
        const size_t first = run.transcript.find(prompt);
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(run.transcript.substr(first + prompt.size(), c.shown.size()), c.shown);
        // One prompt for the entry and one for the q. An Enter too many in answers would reach the
        // menu as an empty entry and start the run, which the check for "Reading ratings" would
        // show.
        EXPECT_EQ(Occurrences(run.transcript, prompt), 2u);
        EXPECT_FALSE(Contains(run.transcript, "Reading ratings"));
    }
}
