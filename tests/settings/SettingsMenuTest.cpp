// The settings menu's displays: banner, settings, help, and the check before a run.
#include <gtest/gtest.h>

#include <string>

#include "MenuTexts.h"
#include "RunProgram.h"
#include "ScriptedConsole.h"
#include "SettingsFiles.h"
#include "settings/RunRec.h"
#include "settings/SettingsMenu.h"

namespace {

// No line end follows the prompt, so the page shown after a pause has to begin with its own.
const std::string PressEnterShown = "\n Press Enter to continue... ";

} // namespace

TEST(ShowBanner, WritesTheTitleBlock) {
    ScriptedConsole sc;
    ShowBanner(sc.con);
    EXPECT_EQ(sc.Output(), BannerText());
}

namespace {

// One row of the display test. change edits a fresh copy of the menu defaults, so a row names only
// what differs and no row depends on another. It is a plain function pointer, so the lambdas in
// the table can't capture anything.
struct ShowCase {
    const char* what;
    void (*change)(RunRec&); // from the defaults
    // The whole output, so an item too many fails the row just as a missing one does.
    std::string shown;
};

// The rows are filled before main runs. DefaultSettingsShown builds its text from literals inside
// a function, so calling it here doesn't depend on the order in which the source files initialize
// their globals.
const ShowCase ShowCases[] = {
    {"defaults show the normalization items", [](RunRec&) {}, DefaultSettingsShown()},
    {"rank separation shows both outputs and a read-only learning file",
     [](RunRec& r) {
         // The record counts the kinds of run from 0 and the menu from 1: a stored 1 is shown as
         // (2), and the 2 of the refresh row as (3). Selection has no such shift, so its 2 is
         // shown as 2.
         r.Process = 1;
         r.Selection = 2;
         r.ConsiderLevel = 3;
         r.AutoSelect = 8;
         // Turning the log off also drops the log file's name from the line, which the default
         // display has after the yes.
         r.Log = 0;
         // Without learning the learning file is only read, and its line gets the words "read
         // only" in front.
         r.Learn = 0;
         // Rank separation has two outputs, so item a now names the ranked games and item b
         // appears for the rest. The normalized output's name is not shown.
         r.RatedOutFile = "rated.pgn";
         r.UnrankedOutFile = "other.pgn";
     },
     "\n"
     "             Process         1 : rank separation (2)\n"
     "             Selection       2 : both players ranked (2)\n"
     "             Consider level  3 : 3\n"
     "             Auto-select     4 : 8\n"
     "             Log             5 : n (no)\n"
     "             Learn           6 : n (no)\n"
     "\n"
     "             PGN Input       7 : Trial.txt\n"
     "             Rating file     8 : RateAll.txt\n"
     "   read only Learning file   9 : RateAll.lrn\n"
     "      output PGN Ranked      a : rated.pgn\n"
     "      output PGN Unranked    b : other.pgn\n"},
    {"a refresh run shows only its files",
     [](RunRec& r) {
         // A refresh has neither levels nor game files, so the display goes from the kind of run
         // straight to items 8 and 9. The item numbers stay the same for every kind of run.
         r.Process = 2;
         r.Learn = 0;     // a refresh always writes the learning file
         r.Selection = 7; // not shown, so not checked
     },
     "\n"
     "             Process         1 : update .LRN (3)\n"
     "\n"
     "             Rating file     8 : RateAll.txt\n"
     "             Learning file   9 : RateAll.lrn\n"},
    {"a damaged kind of run shows its number", [](RunRec& r) { r.Process = 7; },
     "\n"
     "             Process         1 : unknown (7)\n"
     "             Rating file     8 : RateAll.txt\n"
     "             Learning file   9 : RateAll.lrn\n"},
    {"damaged flags count as set",
     [](RunRec& r) {
         // Any value but 0 reads as yes: 2 and 255 both have to give exactly the text of the
         // defaults.
         r.Log = 2;
         r.Learn = 255;
     },
     DefaultSettingsShown()},
};

} // namespace

// Each row gets its own record and console, so the output compared comes from that row alone. The
// trace names the row when a comparison fails.
TEST(ShowSettings, ShowsTheItemsOfTheKindOfRun) {
    for (const ShowCase& c : ShowCases) {
        SCOPED_TRACE(c.what);
        RunRec rec = MenuDefaults();
        c.change(rec);
        ScriptedConsole sc;
        ShowSettings(sc.con, rec);
        EXPECT_EQ(sc.Output(), c.shown);
    }
}

// A selection of 0 stands for no choice, and showing it ends the program with exit code 999.
// Process 2 is left out because a refresh doesn't show the selection, as the table above checks
// with a 7.
TEST(ShowSettings, DamagedSelectionIsFatalWhenShown) {
    for (uint8_t process : {0, 1}) {
        SCOPED_TRACE(process);
        RunRec rec = MenuDefaults();
        rec.Process = process;
        rec.Selection = 0;
        // The one Enter answers the halt prompt that follows the error text.
        ScriptedConsole sc("\n");
        EXPECT_EQ(ExitCodeOf([&] { ShowSettings(sc.con, rec); }), 999);
        // Only the error text is searched for, so the test doesn't depend on what was shown before
        // it.
        EXPECT_NE(sc.Output().find("\nTerminating Error: logic #6620\nPress Enter to Halt..."),
                  std::string::npos);
    }
}

// Two Enters serve the two pauses. The text ends right after the third page, so a pause added
// there would fail the comparison.
TEST(ShowHelp, WritesThreePagesWithTwoPauses) {
    ScriptedConsole sc("\n\n");
    ShowHelp(sc.con);
    EXPECT_EQ(sc.Output(),
              " Cadmelon has three types of runs:\n"
              "\n"
              "    1). Rating assignment and normalization (only)\n"
              "    2). Assignment, normalization, and separation\n"
              "    3). Update ratings in Learning file (.LRN)\n"
              "\n"
              " Option 1 corrects player names and assigns ratings, only.\n"
              " Option 2 splits the file of input PGN games into two files--those\n"
              " which have matched one or both players to the rating file, and those\n"
              " which have not. (Normalization refers to correction of player names.)\n"
              "\n"
              " Two level settings are important for the first two options:\n"
              "\n"
              "   Consider level - a value starting at 0 and less than, or equal to,\n"
              "   the \"Auto\" value (3 is usually a good default)\n"
              "\n"
              "   Auto select level - generally, 9, possibly, 10\n" +
                  PressEnterShown +
                  "\n"
                  " The process of matching player names that do not match perfectly\n"
                  " produces a certainty value from 0 through 9. A Consideration level of\n"
                  " (eg) 2 will signal the program to provide a selection menu to resolve the\n"
                  " match whenever the certainty equals or exceeds 2; those players below\n"
                  " are not considered. The Auto select value allows matches, equal and\n"
                  " above, to be processed without manual intervention.\n"
                  "\n"
                  " Auto select can be set below 9 but then no normalization will occur.\n" +
                  PressEnterShown +
                  "\n"
                  " The third option is used only after major updates to the Rating file.\n"
                  " It selects perfect matches between individuals in the Rating file and\n"
                  " those in the Learning file and refreshes rating values (in .LRN).\n");
}

// The exit code -1 means that the call returned. A pause takes q like any other line, unlike the
// clash question, where the last row of ValidateCases expects q to end the program with code 0.
TEST(ShowHelp, QAtAPauseDoesNotQuit) {
    ScriptedConsole sc("q\nq\n");
    EXPECT_EQ(ExitCodeOf([&] { ShowHelp(sc.con); }), -1);
}

namespace {

// One row of the check before a run: the change to the defaults, the lines typed, and what the
// check returns, writes and leaves in the record.
struct ValidateCase {
    const char* what;
    void (*change)(RunRec&);
    // Empty in the rows where the check should ask nothing and wait for nothing.
    const char* script;
    int exitCode; // -1: the check returns
    // Compared only when the check returns; in the row that quits it is not looked at.
    bool result;
    // The check may rewrite Selection in the caller's record, so the value left behind is part of
    // the result.
    int16_t selectionAfter;
    std::string output;
};

// Asked when two names are equal apart from case. A yes only gets past this question: the later
// test for one file in two roles can still refuse the run.
const std::string ClashQuestion = "\a\n Output file same as input file. Continue? y/n > ";

// The note waits for Enter, so a row that expects it needs an empty line at the start of its
// script.
const char* const SelectionNote =
    "\a\n Selection for normalization (only) must allow either player.\n"
    " The value has been changed from 2 to 1.\n"
    "\n Press Enter to continue... ";

// The rows fix the order of the check: first the selection is corrected, then names are compared
// without regard to case, and last the files themselves are compared. A no at the question returns
// false before the last step, so SameFile text follows only a yes or a pair of names that raised
// no question.
const ValidateCase ValidateCases[] = {
    {"defaults pass", [](RunRec&) {}, "", -1, true, 1, ""},
    {"selection 2 under normalization is set to 1", [](RunRec& r) { r.Selection = 2; }, "\n", -1,
     true, 1, SelectionNote},
    {"selection 2 under rank separation stays",
     [](RunRec& r) {
         r.Process = 1;
         r.Selection = 2;
     },
     "", -1, true, 2, ""},
    {"input same as normalized output, any case, no goes back",
     [](RunRec& r) { r.NormalizedOutFile = "TRIAL.txt"; }, "n\n", -1, false, 1, ClashQuestion},
    {"input same as normalized output, yes is still refused: it is one file",
     [](RunRec& r) { r.NormalizedOutFile = "Trial.txt"; }, "y\n", -1, false, 1,
     ClashQuestion + SameFile("PGN Input Trial.txt", "output PGN Rated Trial.txt")},
    {"names that differ in case only are two files: yes continues",
     [](RunRec& r) { r.NormalizedOutFile = "TRIAL.txt"; }, "y\n", -1, true, 1, ClashQuestion},
    {"the note comes before the clash question",
     [](RunRec& r) {
         // The empty line answers the note and the yes answers the question. The SameFile text at
         // the end shows that the whole word was taken as a yes, since a no would have stopped at
         // the question.
         r.Selection = 2;
         r.NormalizedOutFile = "Trial.txt";
     },
     "\nyes\n", -1, false, 1,
     "\a\n Selection for normalization (only) must allow either player.\n"
     " The value has been changed from 2 to 1.\n"
     "\n Press Enter to continue... "
     "\a\n Output file same as input file. Continue? y/n > " +
         SameFile("PGN Input Trial.txt", "output PGN Rated Trial.txt")},
    {"normalized output is not checked under rank separation",
     [](RunRec& r) {
         // Rank separation doesn't write the normalized output, so its name may equal the input's
         // without a question or a refusal.
         r.Process = 1;
         r.NormalizedOutFile = "Trial.txt";
     },
     "", -1, true, 1, ""},
    {"input same as rated output",
     [](RunRec& r) {
         r.Process = 1;
         r.RatedOutFile = "trial.TXT";
     },
     "n\n", -1, false, 1, ClashQuestion},
    {"input same as unranked output",
     [](RunRec& r) {
         // Enter alone counts as no. The names are identical here, yet no SameFile text follows,
         // because the no ends the check first.
         r.Process = 1;
         r.UnrankedOutFile = "Trial.txt";
     },
     "\n", -1, false, 1, ClashQuestion},
    {"outputs are not checked in a refresh run",
     [](RunRec& r) {
         // A refresh writes no games, so even two output names equal to the input raise nothing.
         r.Process = 2;
         r.NormalizedOutFile = "Trial.txt";
         r.UnrankedOutFile = "Trial.txt";
     },
     "", -1, true, 1, ""},
    {"rating file same as learning file", [](RunRec& r) { r.LearningFile = "rateall.txt"; }, "n\n",
     -1, false, 1, ClashQuestion},
    {"rating file same as learning file in a refresh run",
     [](RunRec& r) {
         // A refresh writes the learning file, so sharing it with the rating file is refused even
         // after a yes.
         r.Process = 2;
         r.LearningFile = "RateAll.txt";
     },
     "y\n", -1, false, 1,
     ClashQuestion + SameFile("Rating file RateAll.txt", "Learning file RateAll.txt")},
    {"input same as learning file", [](RunRec& r) { r.LearningFile = "Trial.txt"; }, "x\n", -1,
     false, 1, ClashQuestion},
    {"a path to the input is the input", [](RunRec& r) { r.NormalizedOutFile = "./Trial.txt"; }, "",
     -1, false, 1, SameFile("PGN Input Trial.txt", "output PGN Rated ./Trial.txt")},
    {"rated and unranked output are two files",
     [](RunRec& r) {
         // TrialOut.txt is also the default ranked output. Two outputs with one name raise no
         // question; only the comparison of files catches them.
         r.Process = 1;
         r.UnrankedOutFile = "TrialOut.txt";
     },
     "", -1, false, 1,
     SameFile("output PGN Ranked TrialOut.txt", "output PGN Unranked TrialOut.txt")},
    {"the learning file is not the log", [](RunRec& r) { r.LearningFile = "CDLog.txt"; }, "", -1,
     false, 1, SameFile("Learning file CDLog.txt", "log file CDLog.txt")},
    {"without the log its name is free",
     [](RunRec& r) {
         // With the log off, CDLog.txt has no role in the run and the input may use it. The log is
         // on in the learning file row above, which is refused for the same name.
         r.Log = 0;
         r.PgnInputFile = "CDLog.txt";
     },
     "", -1, true, 1, ""},
    {"an output is not the settings file",
     [](RunRec& r) { r.NormalizedOutFile = "./Cadmelon.INI"; }, "", -1, false, 1,
     SameFile("output PGN Rated ./Cadmelon.INI", "settings file Cadmelon.INI")},
    {"a read-only learning file may be read as the rating file too",
     [](RunRec& r) {
         // Neither file is written when learning is off, so sharing one is allowed. The leading ./
         // keeps the names different, so the clash question doesn't come up either.
         r.Learn = 0;
         r.LearningFile = "./RateAll.txt";
     },
     "", -1, true, 1, ""},
    {"the backup of a refresh run is not the rating file",
     [](RunRec& r) {
         // The backup takes the learning file's name with the extension replaced: the default
         // RateAll.lrn gives RateAll.bak, the name set here for the rating file.
         r.Process = 2;
         r.RatingFile = "RateAll.bak";
     },
     "", -1, false, 1, SameFile("Rating file RateAll.bak", "Learning file backup RateAll.bak")},
    {"a learning file named like its backup gets no backup, so no clash",
     [](RunRec& r) {
         // Old.bak would give Old.bak again as its backup, and that must not count as two roles on
         // one file.
         r.Process = 2;
         r.LearningFile = "Old.bak";
     },
     "", -1, true, 1, ""},
    {"q at the clash question quits", [](RunRec& r) { r.LearningFile = "RateAll.txt"; }, "q\n", 0,
     false, 1, ClashQuestion},
};

} // namespace

// With no files on disk, the check has to find from the paths alone that ./Trial.txt is Trial.txt,
// while TRIAL.txt remains another file.
TEST(ValidateSettings, ChecksClashesAndSelection) {
    // An empty folder: every name is a file still to be made.
    WorkingFolder work;
    for (const ValidateCase& c : ValidateCases) {
        SCOPED_TRACE(c.what);
        RunRec rec = MenuDefaults();
        c.change(rec);
        ScriptedConsole sc(c.script);
        bool result = false;
        EXPECT_EQ(ExitCodeOf([&] { result = ValidateSettings(sc.con, rec); }), c.exitCode);
        // When the check quits it assigns no result, and result still holds its starting false.
        if (c.exitCode == -1) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(rec.Selection, c.selectionAfter);
        EXPECT_EQ(sc.Output(), c.output);
    }
}
