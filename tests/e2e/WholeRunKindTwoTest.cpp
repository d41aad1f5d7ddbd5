// Whole runs of the second kind: the selected games go to the Rated file,
// all others to the Unranked file. With Selection 1 one matched player
// selects a game, with Selection 2 both must be matched and an unmatched
// White player ends the game at once. Also: a cancel at the second file, and
// an Auto-select level below 9, which leaves every game as it was read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunProgram.h"
#include "WholeRunSupport.h"

namespace {

// Closes a run that wrote both output files. The cancel test spells out its own ending, because a
// cancelled run does not show the "updating Learning file" line.
const std::string RunEnd = "\n updating Learning file...\n"
                           "\n Log file: CDLog.txt created\n"
                           "\n Done. Press enter... ";

// One learned rejection: weight 3, certainty 4, and empty brackets where a matched player would
// stand. A run takes the weight in as 2.8. Used once it becomes 3.8 and is written as 4; unused it
// is written back as 3.
const std::string KindTwoLearnFile = CrLf({"3 4 [Nobody Known] []"});

// Games of kind_two_games.pgn, in the form the reader stores them.
const std::string HastingsAsRead =
    "\r\n" + CrLf({"[Site \"Hastings\"]", "[Date \"1999.12.29\"]", "[White \"Karpov, Anatoly\"]",
                   "[Black \"Smith, J.\"]", "[Result \"1-0\"]", "", "1. e4 e5 1-0"});
// Without Site and Date tags, so its game lines show a single blank in both places.
const std::string SmithKarpovAsRead =
    "\r\n" + CrLf({"[White \"Smith, J.\"]", "[Black \"Karpov, Anatoly\"]", "[Result \"0-1\"]", "",
                   "1. d4 d5 0-1"});
// Neither player is in the rating file. Black is the name that KindTwoLearnFile rejects, so this
// game shows whether the learned entry was used.
const std::string NobodyAsRead =
    "\r\n" +
    CrLf({"[White \"Smith, J.\"]", "[Black \"Nobody, Known\"]", "[Result \"*\"]", "", "1. Nf3 *"});
// The White tag is missing, which makes this the game number 5 that cannot be parsed. It has no
// game line and no log entry, yet it is still written to the Unranked file, unchanged.
const std::string NoWhiteAsRead =
    "\r\n" + CrLf({"[Black \"Karpov, Anatoly\"]", "[Result \"1-0\"]", "", "1. g3 1-0"});

// The same games after the rewrite of a selected game.
const std::string HastingsRated =
    "\r\n" +
    CrLf({"[Site \"Hastings\"]", "[Date \"1999.12.29\"]", "[White \"Karpov, Anatoly\"]",
          "[Black \"Smith, J.\"]", "[Result \"1-0\"]", "[WhiteElo \"2700\"]", "", "1. e4 e5 1-0"});
// White has no rating, so just BlackElo is added. New Elo tags go after the last tag and before
// the blank line that separates tags from moves.
const std::string SmithKarpovRated =
    "\r\n" + CrLf({"[White \"Smith, J.\"]", "[Black \"Karpov, Anatoly\"]", "[Result \"0-1\"]",
                   "[BlackElo \"2700\"]", "", "1. d4 d5 0-1"});
// Shows both changes of a rewrite: Black's first name is corrected to the spelling of the rating
// file, and the two Elo tags are added, White's first.
const std::string KarpovKasparovRated =
    "\r\n" +
    CrLf({"[White \"Karpov, Anatoly\"]", "[Black \"Kasparov, Garry\"]", "[Result \"1/2-1/2\"]",
          "[WhiteElo \"2700\"]", "[BlackElo \"2851\"]", "", "1. c4 c5 1/2-1/2"});
const std::string KarpovKasparovAsRead =
    "\r\n" + CrLf({"[White \"Karpov, Anatoly\"]", "[Black \"Kasparov, Garri\"]",
                   "[Result \"1/2-1/2\"]", "", "1. c4 c5 1/2-1/2"});

// The first game lines of the four games that can be parsed.
const std::vector<std::string> KindTwoBefore = {
    GameLine({' ', "Karpov, Anatoly", "", '<', "Smith, J.", "", "Hastings", "1999", -1, -1}),
    GameLine({' ', "Smith, J.", "", '>', "Karpov, Anatoly", "", " ", " ", -1, -1}),
    GameLine({' ', "Karpov, Anatoly", "", '=', "Kasparov, Garri", "", " ", " ", -1, -1}),
    GameLine({' ', "Smith, J.", "", '*', "Nobody, Known", "", " ", " ", -1, -1}),
};

// One run over the same five games: the settings value and the keys typed, then the texts and file
// contents expected from them.
struct SelectionCase {
    const char* title;
    int16_t selection;
    const char* selectionShown;
    // Typed at the go prompt. Two line ends mean Enter there and Enter again after the
    // explanations; "G" starts at once and shows no explanations, so goText is then empty.
    const char* goAnswer;
    std::string goText; // what follows the go prompt's line end
    // Parallel to KindTwoBefore: entry i is the second line of the same game, in the same order.
    std::vector<std::string> after;
    std::string rated;
    std::string unranked;
    // The two counts add up to the five games read (3 + 2 and 1 + 4), since the game that cannot
    // be parsed counts as unranked.
    int ratedCount;
    int unrankedCount;
    std::string learned;
};

const std::string ExplainAllCaps =
    "\n In the following, the default choices, which can be selected by hitting\n"
    " Enter, will be shown in ALL CAPS\n";
// Expected when selected games are rewritten. The run with Auto-select 8 leaves it out but still
// shows the other explanations.
const std::string ExplainLines =
    "\n Line 1 in the next display is the original--followed by a possibly\n"
    " corrected (normalized) line 2 (with Elo added).\n";
const std::string ExplainAsterisk =
    "\n An asterisk (*) to the left means the game was selected and routed to\n"
    " the \"Rated\" output file.\n";
const std::string PressEnterText = "\n Press Enter to continue... ";

// The cancel test takes element 0 as its expected result for Selection 1, so the order of the
// cases matters.
const SelectionCase SelectionCases[] = {
    {"either player",
     1,
     "either player ranked (1)",
     "\n\n",
     ExplainAllCaps + ExplainLines + ExplainAsterisk + PressEnterText,
     {
         GameLine(
             {'*', "Karpov, Anatoly", "2700", '<', "Smith, J.", "", "Hastings", "1999", 10, 0}),
         GameLine({'*', "Smith, J.", "", '>', "Karpov, Anatoly", "2700", " ", " ", 0, 10}),
         GameLine(
             {'*', "Karpov, Anatoly", "2700", '=', "Kasparov, Garry", "2851", " ", " ", 10, 9}),
         GameLine({' ', "Smith, J.", "", '*', "Nobody, Known", "", " ", " ", 0, 4}),
     },
     HastingsRated + SmithKarpovRated + KarpovKasparovRated,
     NobodyAsRead + NoWhiteAsRead,
     3,
     2,
     // The learned rejection of "Nobody Known" was used once: 2.8 + 1.
     CrLf({"0 9 [Kasparov Garri] [Kasparov, Garry 2851]", "4 4 [Nobody Known] []"})},
    {"both players",
     2,
     "both players ranked (2)",
     "G\n",
     "",
     {
         GameLine(
             {' ', "Karpov, Anatoly", "2700", '<', "Smith, J.", "", "Hastings", "1999", 10, 0}),
         // An unmatched White player ends the game: Black keeps name and rating.
         GameLine({' ', "Smith, J.", "", '>', "Karpov, Anatoly", "", " ", " ", 0, -1}),
         GameLine(
             {'*', "Karpov, Anatoly", "2700", '=', "Kasparov, Garry", "2851", " ", " ", 10, 9}),
         GameLine({' ', "Smith, J.", "", '*', "Nobody, Known", "", " ", " ", 0, -1}),
     },
     KarpovKasparovRated,
     HastingsAsRead + SmithKarpovAsRead + NobodyAsRead + NoWhiteAsRead,
     1,
     4,
     // "Nobody Known" was never looked up: 2.8 is written as 3.
     CrLf({"0 9 [Kasparov Garri] [Kasparov, Garry 2851]", "3 4 [Nobody Known] []"})},
};

// Process 1 is what the menu shows as "rank separation (2)", while Selection is shown with the
// number stored. The Consider level 2 and Auto-select 9 expected in menu and log come from
// TestSettings.
RunRec KindTwoSettings(int16_t selection) {
    RunRec rec = TestSettings();
    rec.Process = 1;
    rec.Selection = selection;
    return rec;
}

// The console form: the line as read, then the resolved line, with no blank line between games.
// The index runs over before, so after must have at least as many entries.
std::string GamesSection(const std::vector<std::string>& before,
                         const std::vector<std::string>& after) {
    std::string text;
    for (size_t i = 0; i < before.size(); ++i)
        text += before[i] + "\n" + after[i] + "\n";
    return text;
}

// The same pairs as in GamesSection, but in the log's form, where LogGame puts a blank line ahead
// of each pair. Here too after must not be shorter than before.
std::string LogGames(const std::vector<std::string>& before,
                     const std::vector<std::string>& after) {
    std::string text;
    for (size_t i = 0; i < before.size(); ++i)
        text += LogGame(before[i], after[i]);
    return text;
}

} // namespace

// Runs the program once per case and compares the complete transcript and the files it leaves, so
// a game routed wrongly shows up in the counts, the game lines and both outputs.
TEST(WholeRunKindTwo, SeparatesGamesBySelection) {
    for (const SelectionCase& c : SelectionCases) {
        SCOPED_TRACE(c.title);
        // A folder per case: output files left by the first run would bring up the existing-file
        // question in the second.
        TempFolder folder;
        RunRec rec = KindTwoSettings(c.selection);
        PrepareFolder(folder, rec, "kind_two_games.pgn", KindTwoLearnFile);
        // The first line end accepts the menu as shown, goAnswer serves the go prompt, and the
        // last one answers "Done. Press enter...".
        RunOutcome run = RunCadmelon(folder, std::string("\n") + c.goAnswer + "\n");
        EXPECT_EQ(run.exitCode, 0);

        EXPECT_EQ(run.transcript,
                  BannerText() + KindTwoMenu(c.selectionShown, "9") + ReadingText(5) + c.goText +
                      GamesSection(KindTwoBefore, c.after) +
                      "\n Could not parse game number 5\n"
                      "\n " +
                      std::to_string(c.ratedCount) + " games written to TrialOut.txt\n" + "\n " +
                      std::to_string(c.unrankedCount) + " games written to toss.txt\n" + RunEnd);
        EXPECT_EQ(folder.Read("TrialOut.txt"), c.rated);
        EXPECT_EQ(folder.Read("toss.txt"), c.unranked);
        // Four games are logged although five were read, as the game that cannot be parsed appears
        // just on the console.
        EXPECT_EQ(folder.Read("CDLog.txt"),
                  LogHeader(c.selection, 2, 9) + LogGames(KindTwoBefore, c.after));
        EXPECT_EQ(folder.Read("RateAll.lrn"), c.learned);
        // The run writes its settings back with a new run count. Comparing the whole file also
        // proves that the other settings came through unchanged.
        rec.RunCount = 21;
        EXPECT_EQ(folder.Read("Cadmelon.INI"), SettingsFileFor(rec));
    }
}

TEST(WholeRunKindTwo, CancelAtTheSecondFileKeepsTheFirstAndTheLearningFile) {
    TempFolder folder;
    RunRec rec = KindTwoSettings(1);
    PrepareFolder(folder, rec, "kind_two_games.pgn", KindTwoLearnFile);
    // Exists before the run, so opening the second output raises the question. TrialOut.txt does
    // not exist yet and is written without one.
    folder.Write("toss.txt", "kept\r\n");
    // Enter at the menu, "G" at the go prompt, "c" at the question about toss.txt, and Enter to
    // end.
    RunOutcome run = RunCadmelon(folder, "\nG\nc\n\n");
    EXPECT_EQ(run.exitCode, 0);

    const SelectionCase& either = SelectionCases[0];
    // Banner and menu are cut off, since the test above compares them. "G" was typed, so goText is
    // not expected although the game lines come from that case.
    EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
              ReadingText(5) + GamesSection(KindTwoBefore, either.after) +
                  "\n Could not parse game number 5\n"
                  "\n 3 games written to TrialOut.txt\n" +
                  ExistingFileQuestion("toss.txt") +
                  "\n Log file: CDLog.txt created\n"
                  "\n Done. Press enter... ");
    EXPECT_EQ(folder.Read("TrialOut.txt"), either.rated);
    EXPECT_EQ(folder.Read("toss.txt"), "kept\r\n");
    // Byte for byte as prepared: after a cancel neither the new match is added nor the old entry's
    // weight rewritten.
    EXPECT_EQ(folder.Read("RateAll.lrn"), KindTwoLearnFile);
    // The log is complete despite the cancel, because the games were resolved before the second
    // file was asked about.
    EXPECT_EQ(folder.Read("CDLog.txt"), LogHeader(1, 2, 9) + LogGames(KindTwoBefore, either.after));
    rec.RunCount = 21;
    EXPECT_EQ(folder.Read("Cadmelon.INI"), SettingsFileFor(rec));
}

// With Auto-select 8 the level decides which matches are taken, but names and Elo tags in the
// output stay as they were read.
TEST(WholeRunKindTwo, AutoSelectBelowNineRatesButRewritesNoGame) {
    TempFolder folder;
    RunRec rec = KindTwoSettings(1);
    rec.AutoSelect = 8;
    // The empty learnBytes means that the run starts without a learning file and has to create it.
    PrepareFolder(folder, rec, "low_auto_games.pgn", "");
    RunOutcome run = RunCadmelon(folder, "\n\n\n\n");
    EXPECT_EQ(run.exitCode, 0);

    // "Kasparov, garry x": 735 against 210 for Sergey, certainty 8, taken
    // at this level but not learned; "Kasparov, Garri" is a 9 and learned.
    const std::vector<std::string> before = {
        GameLine(
            {' ', "Kasparov, garry x", "", '<', "Karpov,Anatoly", "", "Zurich", "2001", -1, -1}),
        GameLine({' ', "Smith, J.", "", '>', "Kasparov, Garri", "", " ", " ", -1, -1}),
        GameLine({' ', "Smith, J.", "", '*', "Smith, J.", "", " ", " ", -1, -1}),
    };
    // The first two games are selected because one player matched, at certainty 8 or above. In the
    // third both players stay at 0.
    const std::vector<std::string> after = {
        GameLine({'*', "Kasparov, Garry", "2851", '<', "Karpov, Anatoly", "2700", "Zurich", "2001",
                  8, 10}),
        GameLine({'*', "Smith, J.", "", '>', "Kasparov, Garry", "2851", " ", " ", 0, 9}),
        GameLine({' ', "Smith, J.", "", '*', "Smith, J.", "", " ", " ", 0, 0}),
    };
    EXPECT_EQ(run.transcript, BannerText() + KindTwoMenu("either player ranked (1)", "8") +
                                  ReadingText(3) + ExplainAllCaps + ExplainAsterisk +
                                  PressEnterText + GamesSection(before, after) +
                                  "\n 2 games written to TrialOut.txt\n"
                                  "\n 1 games written to toss.txt\n" +
                                  RunEnd);

    // Both games were routed here as selected, yet they keep the misspelt names and have no Elo
    // tags.
    EXPECT_EQ(folder.Read("TrialOut.txt"),
              "\r\n" +
                  CrLf({"[Event \"Rapid\"]", "[Site \"Zurich\"]", "[Date \"2001.05.05\"]",
                        "[White \"Kasparov, garry x\"]", "[Black \"Karpov,Anatoly\"]",
                        "[Result \"1-0\"]", "", "1. e4 e5 2. Nf3 1-0"}) +
                  "\r\n" +
                  CrLf({"[White \"Smith, J.\"]", "[Black \"Kasparov, Garri\"]", "[Result \"0-1\"]",
                        "", "1. d4 0-1"}));
    EXPECT_EQ(folder.Read("toss.txt"),
              "\r\n" + CrLf({"[White \"Smith, J.\"]", "[Black \"Smith, J.\"]", "[Result \"*\"]", "",
                             "1. c4 *"}));
    EXPECT_EQ(folder.Read("CDLog.txt"), LogHeader(1, 2, 8) + LogGames(before, after));
    // Holds the match of certainty 9 alone. The one of certainty 8 is missing, and so is the name
    // matched at 10.
    EXPECT_EQ(folder.Read("RateAll.lrn"), CrLf({"0 9 [Kasparov Garri] [Kasparov, Garry 2851]"}));
    rec.RunCount = 21;
    EXPECT_EQ(folder.Read("Cadmelon.INI"), SettingsFileFor(rec));
}
