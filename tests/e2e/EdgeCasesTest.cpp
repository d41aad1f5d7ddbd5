// Whole runs at the edges of the run sequence: a refresh run without a
// learning file to refresh goes on like a run with games, a refresh run
// leaves the log alone, and a run in which no game can be parsed still
// writes the log's header.
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "TextChecks.h"
#include "WholeRunSupport.h"

namespace {

// The closing messages of a run that goes through its games. The learning file line is among them
// even when nothing was learned, as the run with unparsed games shows.
const std::string RunEnd = "\n updating Learning file...\n"
                           "\n Log file: CDLog.txt created\n"
                           "\n Done. Press enter... ";

} // namespace

// A learning file that is missing, empty or without a valid line comes to the same: there is
// nothing to refresh, so the run asks the go prompt and handles the games. The typed lines are
// Enter at the menu, G, and Enter for Done.
TEST(RefreshRun, WithoutALoadedListGoesOnWithTheGames) {
    struct Case {
        const char* what;
        bool present;
        std::string learnBytes;
    } cases[] = {
        {"missing learning file", false, ""},
        {"empty learning file", true, ""},
        {"learning file without a valid line", true, "no entry here\r\n[x] [y]\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        PrepareFolder(folder, RefreshSettings(), "one_game.pgn", "");
        // Written after the folder is prepared and only when the case asks for it, which keeps an
        // empty file apart from none at all.
        if (c.present)
            folder.Write("RateAll.lrn", c.learnBytes);
        RunOutcome run = RunCadmelon(folder, "\nG\n\n");
        EXPECT_EQ(run.exitCode, 0);

        // No backup and no refresh; the log, the games and the two outputs
        // of a run that separates games follow.
        const std::string before =
            GameLine({' ', "Kasparov, Garri", "", '<', "Smith, J.", "", " ", " ", -1, -1});
        const std::string after =
            GameLine({'*', "Kasparov, Garry", "2851", '<', "Smith, J.", "", " ", " ", 9, 0});
        // The menu before this point is left out; from here to the end the transcript must match
        // exactly, so an extra message or question fails the test.
        EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
                  ReadingText(1) + before + "\n" + after + "\n" +
                      "\n 1 games written to TrialOut.txt\n" + "\n 0 games written to toss.txt\n" +
                      RunEnd);
        EXPECT_FALSE(folder.Exists("RateAll.bak"));
        // The log repeats the two lines shown on the screen, the name as read and the name as
        // corrected.
        EXPECT_EQ(folder.Read("CDLog.txt"), LogHeader(1, 2, 9) + LogGame(before, after));
        // White's name is corrected from Garri to Garry and gains a WhiteElo tag after the tags
        // already there. Black has no rating, so no BlackElo is added.
        EXPECT_EQ(folder.Read("TrialOut.txt"),
                  "\r\n" + CrLf({"[White \"Kasparov, Garry\"]", "[Black \"Smith, J.\"]",
                                 "[Result \"1-0\"]", "[WhiteElo \"2851\"]", "", "1. e4 1-0"}));
        EXPECT_EQ(folder.Read("toss.txt"), "");
        // The outcome is the same in all three cases: the file is created if missing, and the
        // invalid lines of the third case do not survive.
        EXPECT_EQ(folder.Read("RateAll.lrn"),
                  CrLf({"0 9 [Kasparov Garri] [Kasparov, Garry 2851]"}));
    }
}

// Kasparov's entry takes the current rating, 2800 becoming 2851, while its leading numbers stay.
// Smith has no match in the rating file, so the entry is listed as unmatched but kept unchanged,
// and it still counts among the 2 records written.
TEST(RefreshRun, RefreshesTheLearningFileAndLeavesTheLogAndGamesAlone) {
    TempFolder folder;
    const std::string learned =
        CrLf({"4 9 [Kasparov G] [Kasparov, Garry 2800]", "2 5 [Smith J] [Smith, John (ENG) 2200]"});
    PrepareFolder(folder, RefreshSettings(), "one_game.pgn", learned);
    // Gives the log known contents, so that a run that emptied or replaced it would be noticed.
    folder.Write("CDLog.txt", "earlier log\r\n");
    RunOutcome run = RunCadmelon(folder, "\n\n");
    EXPECT_EQ(run.exitCode, 0);

    // No go prompt and no game lines come between reading the ratings and Done, which is why two
    // Enters are enough input.
    EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
              "\n Reading ratings...\n"
              " Bad rating: \"22x0\" from Line: Oddline 22x0\n"
              "\n 7 rated players read\n"
              "\n RateAll.lrn backed up to RateAll.bak\n"
              "\n unmatched .LRN items\n\n"
              "                        Smith J  Smith, John (ENG) 2200\n"
              "\n 2 updated records written to RateAll.lrn\n"
              "\n Done. Press enter... ");
    EXPECT_EQ(folder.Read("RateAll.bak"), learned);
    EXPECT_EQ(folder.Read("RateAll.lrn"), CrLf({"4 9 [Kasparov G] [Kasparov, Garry 2851]",
                                                "2 5 [Smith J] [Smith, John (ENG) 2200]"}));
    EXPECT_EQ(folder.Read("CDLog.txt"), "earlier log\r\n");
    EXPECT_FALSE(folder.Exists("TrialOut.txt"));
    EXPECT_FALSE(folder.Exists("toss.txt"));

    // The settings are saved with the run count one higher and nothing else changed. The cast is
    // needed because adding 1 to an int16_t gives an int.
    RunRec saved = RefreshSettings();
    saved.RunCount = static_cast<int16_t>(saved.RunCount + 1);
    EXPECT_EQ(folder.Read("Cadmelon.INI"), SettingsFileFor(saved));
}

TEST(UnparsedGames, StillGetTheLogHeaderAndAreWrittenAsRead) {
    TempFolder folder;
    const std::string learned = CrLf({"3 2 [Nobody Known] []"});
    PrepareFolder(folder, TestSettings(), "one_game.pgn", learned);
    // The first game lacks its White tag, the second its Black tag.
    folder.Write("Trial.txt",
                 CrLf({"[Black \"Smith, J.\"]", "[Result \"1-0\"]", "", "1. e4 1-0", "",
                       "[White \"Kasparov, Garri\"]", "[Result \"0-1\"]", "", "1. d4 0-1"}));
    RunOutcome run = RunCadmelon(folder, "\nG\n\n");
    EXPECT_EQ(run.exitCode, 0);

    EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
              ReadingText(2) + "\n Could not parse game number 1\n" +
                  "\n Could not parse game number 2\n" + "\n 2 games written to TrialOut.txt\n" +
                  RunEnd);
    // The second game's White is the misspelling that is corrected when its game can be parsed, so
    // the corrected name would appear if the game were resolved after all.
    EXPECT_FALSE(Contains(run.transcript, "Kasparov, Garry"));
    EXPECT_EQ(folder.Read("CDLog.txt"), LogHeader(1, 2, 9));
    // Each game is written with an empty line before it and its tags untouched: no name corrected,
    // no Elo added.
    EXPECT_EQ(folder.Read("TrialOut.txt"),
              "\r\n" + CrLf({"[Black \"Smith, J.\"]", "[Result \"1-0\"]", "", "1. e4 1-0"}) +
                  "\r\n" +
                  CrLf({"[White \"Kasparov, Garri\"]", "[Result \"0-1\"]", "", "1. d4 0-1"}));
    // Nothing was learned, so the learning file stays as it was.
    EXPECT_EQ(folder.Read("RateAll.lrn"), learned);
}
