// Whole runs of the first kind: every game to one output file, selected games
// corrected and rated. The first run meets an exact match, an automatic
// match, a match asked in the menu, a rejected player, a name from the
// learning file, a game that cannot be parsed and a game whose moves begin
// with a comment; the second run finds the first run's decisions in the
// learning file.
#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"
#include "WholeRunSupport.h"

namespace {

const std::string GoExplanations =
    "\n In the following, the default choices, which can be selected by hitting\n"
    " Enter, will be shown in ALL CAPS\n"
    "\n Line 1 in the next display is the original--followed by a possibly\n"
    " corrected (normalized) line 2 (with Elo added).\n"
    "\n Press Enter to continue... ";

const std::string RunEnd = "\n updating Learning file...\n"
                           "\n Log file: CDLog.txt created\n"
                           "\n Done. Press enter... ";

// Game lines of kind_one_games.pgn, before and after resolution.
const std::string FirstBefore =
    GameLine({' ', "Karpov,Anatoly", "", '>', "Kasparov, Garri", "", "Moscow", "1985", -1, -1});
const std::string FirstAfter = GameLine(
    {'*', "Karpov, Anatoly", "2700", '>', "Kasparov, Garry", "2851", "Moscow", "1985", 10, 9});
const std::string SecondBefore =
    GameLine({' ', "Kasparov, G", "2790", '=', "Smith, J.", "", "Linares", "1994", -1, -1});
const std::string SecondAfter =
    GameLine({'*', "Kasparov, Garry", "2851", '=', "Smith, J.", "", "Linares", "1994", 7, 0});
const std::string ThirdBefore =
    GameLine({' ', "Kasparov Garri", "", '<', "Petrosian, T", "", "Wijk aan Zee", "2000", -1, -1});
const std::string ThirdAfter = GameLine({'*', "Kasparov, Garry", "2851", '<', "Petrosian, Tigran",
                                         "2600", "Wijk aan Zee", "2000", 9, 6});
const std::string FifthBefore =
    GameLine({' ', "Karpov, Anatoly", "", '>', "Kasparov, Garri", "", "Moscow", " ", -1, -1});
const std::string FifthAfter = GameLine(
    {'*', "Karpov, Anatoly", "2700", '>', "Kasparov, Garry", "2851", "Moscow", " ", 10, 9});

// The menu for "Kasparov, G": both Kasparovs score in the word stage, 660
// against 210, a ratio of about 3.14.
const std::string KasparovGMenu = "\n"
                                  "     Kasparov, G 7\n"
                                  "\n"
                                  "   0 REJECT (default)\n"
                                  "   1 Kasparov, Garry 2851\n"
                                  "   2 Kasparov, Sergey 2500\n"
                                  " > ";

const std::string FirstRunLearned = CrLf({
    "2 9 [Kasparov Garri] [Kasparov, Garry 2851]",
    "0 7 [Kasparov G] [Kasparov, Garry 2851]",
    "4 6 [Petrosian T] [Petrosian, Tigran 2600]",
    "1 2 [Nobody Known] []",
    "0 5 [Fischer] [Fischer, Robert 2785]",
});

// Runs the first run in folder: enter at the menu, enter at the go prompt
// and at the explanations, candidate 1 in the menu, enter at the end.
RunOutcome RunFirst(const TempFolder& folder) {
    PrepareFolder(folder, TestSettings(), "kind_one_games.pgn",
                  ReadFixture("e2e/kind_one_learned.lrn"));
    return RunCadmelon(folder, "\n\n\n1\n\n");
}

} // namespace

TEST(WholeRunKindOne, CorrectsRatesAndWritesEveryGame) {
    TempFolder folder;
    RunOutcome run = RunFirst(folder);
    EXPECT_EQ(run.exitCode, 0);

    const std::string games = FirstBefore + "\n" + FirstAfter + "\n" + SecondBefore + "\n" +
                              KasparovGMenu + SecondAfter + "\n" + ThirdBefore + "\n" + ThirdAfter +
                              "\n" + "\n Could not parse game number 4\n" + FifthBefore + "\n" +
                              FifthAfter + "\n";
    EXPECT_EQ(run.transcript, BannerText() + KindOneMenu() + ReadingText(5) + GoExplanations +
                                  games + "\n 5 games written to TrialOut.txt\n" + RunEnd);

    // Selected games carry the corrected names and the ratings they lacked,
    // after the Result line; an Elo tag of the game stays as it was. Every
    // other line, move text included, is written as it stood in the input;
    // the game without a Black tag is written as read.
    EXPECT_EQ(folder.Read("TrialOut.txt"),
              "\r\n" +
                  CrLf({"[Event \"Match\"]", "[Site \"Moscow\"]", "[Date \"1985.10.15\"]",
                        "[Round \"16\"]", "[White \"Karpov, Anatoly\"]",
                        "[Black \"Kasparov, Garry\"]", "[Result \"0-1\"]", "[WhiteElo \"2700\"]",
                        "[BlackElo \"2851\"]", "", "1. e4 e5 2. Nf3 Nc6 0-1"}) +
                  "\r\n" +
                  CrLf({"[Event \"Open\"]", "[Site \"Linares\"]", "[Date \"1994.??.??\"]",
                        "[White \"Kasparov, Garry\"]", "[Black \"Smith, J.\"]",
                        "[Result \"1/2-1/2\"]", "[WhiteElo \"2790\"]", "", "1. d4 d5 1/2-1/2"}) +
                  "\r\n" +
                  CrLf({"[Event \"Open\"]", "[Site \"Wijk aan Zee\"]", "[Date \"2000.01.20\"]",
                        "[White \"Kasparov, Garry\"]", "[Black \"Petrosian, Tigran\"]",
                        "[Result \"1-0\"]", "[WhiteElo \"2851\"]", "[BlackElo \"2600\"]", "",
                        "1. c4 e5 1-0"}) +
                  "\r\n" +
                  CrLf({"[Event \"Blitz\"]", "[White \"Karpov, Anatoly\"]", "[Result \"*\"]", "",
                        "1. Nf3 Nf6 *"}) +
                  "\r\n" +
                  CrLf({"[Event \"Simul\"]", "[Site \"Moscow\"]", "[White \"Karpov, Anatoly\"]",
                        "[Black \"Kasparov, Garry\"]", "[Result \"0-1\"]", "[WhiteElo \"2700\"]",
                        "[BlackElo \"2851\"]", "", "{Annotated by hand}", "1. e4 c5 0-1"}));

    EXPECT_EQ(folder.Read("CDLog.txt"), LogHeader(1, 2, 9) + LogGame(FirstBefore, FirstAfter) +
                                            LogGame(SecondBefore, SecondAfter) +
                                            LogGame(ThirdBefore, ThirdAfter) +
                                            LogGame(FifthBefore, FifthAfter));

    // This run's decisions on top in the order made (the automatic 9 and the
    // menu answer; neither the exact match nor the silent rejection), then
    // the loaded entries by use: Petrosian used once, the rejection read with
    // 0.8, the one-word name read with -0.1.
    EXPECT_EQ(folder.Read("RateAll.lrn"), FirstRunLearned);

    RunRec after = TestSettings();
    after.RunCount = 21;
    EXPECT_EQ(folder.Read("Cadmelon.INI"), SettingsFileFor(after));
}

TEST(WholeRunKindOne, SecondRunFindsTheFirstRunsDecisions) {
    TempFolder folder;
    ASSERT_EQ(RunFirst(folder).exitCode, 0);
    ASSERT_EQ(folder.Read("RateAll.lrn"), FirstRunLearned);
    folder.Write("Trial.txt", ReadFixture("e2e/second_run_games.pgn"));

    // Enter at the menu, G at the go prompt, a rejection in the one menu,
    // overwrite the first run's output, enter at the end.
    RunOutcome run = RunCadmelon(folder, "\nG\n0\no\n\n");
    EXPECT_EQ(run.exitCode, 0);

    // "Kasparov, G" and "Kasparov Garri" come from the learning file with
    // their levels and no menu; "Fischer" too, with the rating of its target.
    // "Kasparov, S" is new: 660 for Sergey against 210 for Garry.
    const std::string firstBefore =
        GameLine({' ', "Kasparov, G", "", '<', "Kasparov Garri", "", " ", " ", -1, -1});
    const std::string firstAfter =
        GameLine({'*', "Kasparov, Garry", "2851", '<', "Kasparov, Garry", "2851", " ", " ", 7, 9});
    const std::string secondBefore =
        GameLine({' ', "Kasparov, S", "", '>', "Fischer", "", " ", " ", -1, -1});
    const std::string secondAfter =
        GameLine({'*', "Kasparov, S", "", '>', "Fischer, Robert", "2785", " ", " ", 7, 5});
    const std::string menu = "\n"
                             "     Kasparov, S 7\n"
                             "\n"
                             "   0 REJECT (default)\n"
                             "   1 Kasparov, Sergey 2500\n"
                             "   2 Kasparov, Garry 2851\n"
                             " > ";
    EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
              ReadingText(2) + firstBefore + "\n" + firstAfter + "\n" + secondBefore + "\n" + menu +
                  secondAfter + "\n" + ExistingFileQuestion("TrialOut.txt") +
                  "\n 2 games written to TrialOut.txt\n" + RunEnd);

    EXPECT_EQ(
        folder.Read("TrialOut.txt"),
        "\r\n" +
            CrLf({"[White \"Kasparov, Garry\"]", "[Black \"Kasparov, Garry\"]", "[Result \"1-0\"]",
                  "[WhiteElo \"2851\"]", "[BlackElo \"2851\"]", "", "1. e4 1-0"}) +
            "\r\n" +
            CrLf({"[White \"Kasparov, S\"]", "[Black \"Fischer, Robert\"]", "[Result \"0-1\"]",
                  "[BlackElo \"2785\"]", "", "1. d4 0-1"}));

    EXPECT_EQ(folder.Read("CDLog.txt"), LogHeader(1, 2, 9) + LogGame(firstBefore, firstAfter) +
                                            LogGame(secondBefore, secondAfter));

    // The rejection made in the menu is learned without target; every entry
    // found in this run has its use count raised by one.
    EXPECT_EQ(folder.Read("RateAll.lrn"), CrLf({
                                              "0 7 [Kasparov S] []",
                                              "4 6 [Petrosian T] [Petrosian, Tigran 2600]",
                                              "3 9 [Kasparov Garri] [Kasparov, Garry 2851]",
                                              "1 7 [Kasparov G] [Kasparov, Garry 2851]",
                                              "1 5 [Fischer] [Fischer, Robert 2785]",
                                              "1 2 [Nobody Known] []",
                                          }));

    RunRec after = TestSettings();
    after.RunCount = 22;
    EXPECT_EQ(folder.Read("Cadmelon.INI"), SettingsFileFor(after));
}

TEST(WholeRunKindOne, MenuAnswersReachTheGamesAndTheLearningFile) {
    TempFolder folder;
    PrepareFolder(folder, TestSettings(), "menu_games.pgn", "");
    // 1* takes Garry for this game only; 9 opens the editor, where a longer
    // line typed under the name replaces it, rating included; Enter at the
    // second menu for "Kasparov, G" takes the default, the rejection.
    RunOutcome run = RunCadmelon(folder, "\nG\n1*\n9\nKasparov,Sergei 2490\n\n\n\n");
    EXPECT_EQ(run.exitCode, 0);

    const std::string firstBefore =
        GameLine({' ', "Kasparov, G", "", '<', "Kasparov, S", "", " ", " ", -1, -1});
    const std::string firstAfter =
        GameLine({'*', "Kasparov, Garry", "2851", '<', "Kasparov,Sergei", "2490", " ", " ", 7, 7});
    const std::string secondBefore =
        GameLine({' ', "Kasparov, G", "", '>', "Smith, J.", "", " ", " ", -1, -1});
    const std::string secondAfter =
        GameLine({' ', "Kasparov, G", "", '>', "Smith, J.", "", " ", " ", 7, 0});
    const std::string editor = "\n"
                               " Underwrite with changes or press Enter to accept.\n"
                               "\n"
                               " change as required > Kasparov, S\n"
                               "                    > "
                               "\n"
                               " change as required > Kasparov,Sergei 2490 (press Enter if ok)\n"
                               "                    > ";
    const std::string kasparovSMenu = "\n"
                                      "     Kasparov, S 7\n"
                                      "\n"
                                      "   0 REJECT (default)\n"
                                      "   1 Kasparov, Sergey 2500\n"
                                      "   2 Kasparov, Garry 2851\n"
                                      " > ";
    EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
              ReadingText(2) + firstBefore + "\n" + KasparovGMenu + "     not learned\n" +
                  kasparovSMenu + editor + firstAfter + "\n" + secondBefore + "\n" + KasparovGMenu +
                  secondAfter + "\n" + "\n 2 games written to TrialOut.txt\n" + RunEnd);

    EXPECT_EQ(
        folder.Read("TrialOut.txt"),
        "\r\n" +
            CrLf({"[White \"Kasparov, Garry\"]", "[Black \"Kasparov,Sergei\"]", "[Result \"1-0\"]",
                  "[WhiteElo \"2851\"]", "[BlackElo \"2490\"]", "", "1. e4 1-0"}) +
            "\r\n" +
            CrLf({"[White \"Kasparov, G\"]", "[Black \"Smith, J.\"]", "[Result \"0-1\"]", "",
                  "1. d4 0-1"}));
    EXPECT_EQ(folder.Read("CDLog.txt"), LogHeader(1, 2, 9) + LogGame(firstBefore, firstAfter) +
                                            LogGame(secondBefore, secondAfter));
    // The typed name is learned with its rating; the choice marked with a
    // second character is not; the default rejection is.
    EXPECT_EQ(folder.Read("RateAll.lrn"),
              CrLf({"0 7 [Kasparov S] [Kasparov,Sergei 2490]", "0 7 [Kasparov G] []"}));
}

TEST(WholeRunKindOne, WithoutLogAndLearningTheirFilesStayAlone) {
    TempFolder folder;
    RunRec rec = TestSettings();
    rec.Log = 0;
    rec.Learn = 0;
    const std::string learnFile = ReadFixture("e2e/kind_one_learned.lrn");
    PrepareFolder(folder, rec, "one_game.pgn", learnFile);
    folder.Write("CDLog.txt", "earlier log\r\n");
    RunOutcome run = RunCadmelon(folder, "\nG\n\n");
    EXPECT_EQ(run.exitCode, 0);

    const std::string menu = "\n"
                             "             Process         1 : normalization only (1)\n"
                             "             Selection       2 : either player ranked (1)\n"
                             "             Consider level  3 : 2\n"
                             "             Auto-select     4 : 9\n"
                             "             Log             5 : n (no)\n"
                             "             Learn           6 : n (no)\n"
                             "\n"
                             "             PGN Input       7 : Trial.txt\n"
                             "             Rating file     8 : RateAll.txt\n"
                             "   read only Learning file   9 : RateAll.lrn\n"
                             "      output PGN Rated       a : TrialOut.txt\n"
                             "\n"
                             "       Change item number? > ";
    // The learning file is still read, but the new decision is not kept.
    EXPECT_EQ(run.transcript,
              BannerText() + menu + ReadingText(1) +
                  GameLine({' ', "Kasparov, Garri", "", '<', "Smith, J.", "", " ", " ", -1, -1}) +
                  "\n" +
                  GameLine({'*', "Kasparov, Garry", "2851", '<', "Smith, J.", "", " ", " ", 9, 0}) +
                  "\n"
                  "\n 1 games written to TrialOut.txt\n"
                  "\n updating Learning file...\n"
                  "\n Done. Press enter... ");
    EXPECT_EQ(folder.Read("RateAll.lrn"), learnFile);
    EXPECT_EQ(folder.Read("CDLog.txt"), "earlier log\r\n");
    EXPECT_EQ(folder.Read("TrialOut.txt"),
              "\r\n" + CrLf({"[White \"Kasparov, Garry\"]", "[Black \"Smith, J.\"]",
                             "[Result \"1-0\"]", "[WhiteElo \"2851\"]", "", "1. e4 1-0"}));
}

TEST(WholeRunKindOne, PausesAfterEveryThirteenthParsedGame) {
    // 27 games of which number 26 lacks its Black tag: the pause comes after
    // game 13 only, and Enter there keeps the pauses on.
    const std::string game = CrLf({"[White \"Karpov, Anatoly\"]", "[Black \"Smith, J.\"]",
                                   "[Result \"1-0\"]", "", "1. e4 1-0", ""});
    const std::string unparsed =
        CrLf({"[White \"Karpov, Anatoly\"]", "[Result \"1-0\"]", "", "1. e4 1-0", ""});
    std::string pgn;
    for (int i = 1; i <= 27; ++i)
        pgn += i == 26 ? unparsed : game;
    TempFolder folder;
    PrepareFolder(folder, TestSettings(), "one_game.pgn", "");
    folder.Write("Trial.txt", pgn);
    RunOutcome run = RunCadmelon(folder, "\nG\n\n\n");
    EXPECT_EQ(run.exitCode, 0);

    const std::string pair =
        GameLine({' ', "Karpov, Anatoly", "", '<', "Smith, J.", "", " ", " ", -1, -1}) + "\n" +
        GameLine({'*', "Karpov, Anatoly", "2700", '<', "Smith, J.", "", " ", " ", 10, 0}) + "\n";
    std::string games;
    for (int i = 1; i <= 27; ++i) {
        if (i == 26) {
            games += "\n Could not parse game number 26\n";
            continue;
        }
        games += pair;
        if (i == 13)
            games += "\n Press Enter to continue (or enter N for No prompt) > ";
    }
    EXPECT_EQ(TextFrom(run.transcript, "\n Reading ratings"),
              ReadingText(27) + games + "\n 27 games written to TrialOut.txt\n" +
                  "\n updating Learning file...\n"
                  "\n Log file: CDLog.txt created\n"
                  "\n Done. Press enter... ");
}
