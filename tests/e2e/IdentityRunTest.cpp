// Whole runs with a rating file whose lines tell who each player is: players
// named by FIDE ID are decided by it ("ID" in the certainty column of the game
// line and the log), an ID the list lacks gives no rating ("I?"), the ID beats a
// learned decision, and an old game never gets a namesake born too late. The
// same games against the same file without its identity comments run exactly
// as they would without the ID tags. Where the file and the games contradict
// themselves (an ID on two lines, an ID of another player than the name spells
// exactly), the user is asked.
#include <gtest/gtest.h>

#include <string>

#include "RunFolders.h"
#include "RunProgram.h"
#include "TextLines.h"
#include "WholeRunSupport.h"

namespace {

// Prepares folder with the identity games, the rating file given and a
// learning file that took the young Dubov for "Dubov, Daniil".
void PrepareIdentityFolder(const TempFolder& folder, const std::string& ratings,
                           const std::string& games) {
    WriteRunFiles(folder, {SettingsFileFor(TestSettings()), ratings, games,
                           CrLf({"0 9 [Dubov Daniil] [Dubov, Daniil 1883]"})});
}

// The games without their FideId tags.
std::string WithoutIdTags(const std::string& games) {
    return WithoutLines(WithoutLines(games, "[WhiteFideId"), "[BlackFideId");
}

// One rating file and one input, run on the games and on the same games
// without their ID tags, each in a folder of its own.
struct TaggedAndPlain {
    TempFolder tagged, plain;
    RunOutcome withTags, withoutTags;

    TaggedAndPlain(const std::string& ratings, const std::string& games, const std::string& input) {
        PrepareIdentityFolder(tagged, ratings, games);
        withTags = RunCadmelon(tagged, input);
        PrepareIdentityFolder(plain, ratings, WithoutIdTags(games));
        withoutTags = RunCadmelon(plain, input);
    }
};

// A game line whose certainty columns show the texts given for the players
// decided by ID ("ID" found, "I?" an ID the list does not hold); an empty
// text leaves the column as fields have it.
std::string ById(const GameLineFields& fields, const std::string& white, const std::string& black) {
    std::string line = GameLine(fields);
    if (!white.empty())
        line.replace(70, 2, white);
    if (!black.empty())
        line.replace(73, 2, black);
    return line;
}

// The identity comments and the list's month line taken out of a rating file.
std::string BareRatings(const std::string& ratings) {
    std::string bare;
    size_t at = 0;
    while (at < ratings.size()) {
        size_t end = ratings.find('\n', at);
        end = end == std::string::npos ? ratings.size() : end + 1;
        std::string line = ratings.substr(at, end - at);
        const size_t comment = line.find(" ;fide ");
        if (comment != std::string::npos)
            line = line.substr(0, comment) + "\n";
        if (line.rfind(";fide-list", 0) != 0)
            bare += line;
        at = end;
    }
    return bare;
}

const std::string FirstBefore =
    GameLine({' ', "Dubov,D", "", '<', "Karjakin,S", "", "Moscow", "2020", -1, -1});
const std::string FirstAfter =
    ById({'*', "Dubov, Daniil", "2699", '<', "Karjakin, Sergey", "2750", "Moscow", "2020", -1, -1},
         "ID", "ID");
const std::string SecondBefore =
    GameLine({' ', "Carlsen, Magnus", "", '=', "Dubov, Daniil", "", "Oslo", "2025", -1, -1});
const std::string SecondAfter = ById(
    {'*', "Carlsen, Magnus", "", '=', "Dubov, Daniil", "2699", "Oslo", "2025", -1, -1}, "I?", "ID");
const std::string ThirdBefore =
    GameLine({' ', "Botvinnik, Mikhail", "", '>', "Smyslov, Vasily", "", "Moscow", "1948", -1, -1});
// A game of 1948, before FIDE's first list: Smyslov, spelled exactly and born
// in 1921, is taken without a rating; the Botvinnik of the list, born 1983,
// is no candidate, and what is left of the list is no evidence: the name
// stays as written, without a question.
const std::string ThirdAfter =
    GameLine({'*', "Botvinnik, Mikhail", "", '>', "Smyslov, Vasily", "", "Moscow", "1948", 8, 10});
const std::string FourthBefore =
    GameLine({' ', "Smyslov, Vasily", "", '<', "Dubov, Daniil", "", "Riga", "2021", -1, -1});
const std::string FourthAfter =
    ById({'*', "Smyslov, Vasily", "1950", '<', "Dubov, Daniil", "2699", "Riga", "2021", 10, -1}, "",
         "ID");

const std::string FifthBefore =
    GameLine({' ', "Karjakin, Sergey", "", '*', "Kasparov, Garry", "", "Kiev", "2019", -1, -1});
const std::string FifthAfter =
    ById({'*', "Karjakin, Sergey", "2750", '*', "Kasparov, Garry", "", "Kiev", "2019", 10, -1}, "",
         "I?");

} // namespace

TEST(IdentityRun, DecidesByIdFirstAndGuardsOldGames) {
    TempFolder folder;
    PrepareIdentityFolder(folder, ReadFixture("e2e/id_decisions_ratings.txt"),
                          ReadFixture("e2e/id_decisions_games.pgn"));
    // Enter at the settings, the go prompt, the explanations and the end.
    RunOutcome run = RunCadmelon(folder, "\n\n\n\n");
    EXPECT_EQ(run.exitCode, 0);

    const std::string games = FirstBefore + "\n" + FirstAfter + "\n" + SecondBefore + "\n" +
                              SecondAfter + "\n" + ThirdBefore + "\n" + ThirdAfter + "\n" +
                              FourthBefore + "\n" + FourthAfter + "\n" + FifthBefore + "\n" +
                              FifthAfter + "\n";
    EXPECT_EQ(TextFrom(run.transcript, FirstBefore), games + "\n 5 games written to TrialOut.txt\n"
                                                             "\n updating Learning file...\n"
                                                             "\n Log file: CDLog.txt created\n"
                                                             "\n Done. Press enter... ");
    EXPECT_EQ(folder.Read("CDLog.txt"),
              LogHeader(1, 2, 9) + LogGame(FirstBefore, FirstAfter) +
                  LogGame(SecondBefore, SecondAfter) + LogGame(ThirdBefore, ThirdAfter) +
                  LogGame(FourthBefore, FourthAfter) + LogGame(FifthBefore, FifthAfter));
    // Nothing decided by ID is learned; the learned young Dubov was never
    // used, the ID decided each time.
    // Botvinnik, left as written without a question, is not learned either.
    EXPECT_EQ(folder.Read("RateAll.lrn"), CrLf({"0 9 [Dubov Daniil] [Dubov, Daniil 1883]"}));

    // Players resolved to a line with an ID get its tag where the game has
    // none, next to their Elo tag; a tag of the game stays, "?" included.
    EXPECT_EQ(
        folder.Read("TrialOut.txt"),
        "\r\n" +
            CrLf({"[Event \"Online Blitz\"]", "[Site \"Moscow\"]", "[Date \"2020.05.01\"]",
                  "[White \"Dubov, Daniil\"]", "[Black \"Karjakin, Sergey\"]", "[Result \"1-0\"]",
                  "[WhiteElo \"2699\"]", "[BlackElo \"2750\"]", "[WhiteFideId \"24126055\"]",
                  "[BlackFideId \"14109603\"]", "", "1. e4 e5 1-0", ""}) +
            CrLf({"[Event \"Open\"]", "[Site \"Oslo\"]", "[Date \"2025.02.10\"]",
                  "[White \"Carlsen, Magnus\"]", "[Black \"Dubov, Daniil\"]",
                  "[Result \"1/2-1/2\"]", "[BlackElo \"2699\"]", "[WhiteFideId \"1503014\"]",
                  "[BlackFideId \"24126055\"]", "", "1. d4 d5 1/2-1/2", ""}) +
            CrLf({"[Event \"Match\"]", "[Site \"Moscow\"]", "[Date \"1948.03.02\"]",
                  "[White \"Botvinnik, Mikhail\"]", "[Black \"Smyslov, Vasily\"]",
                  "[Result \"0-1\"]", "[BlackFideId \"4100999\"]", "", "1. c4 e5 0-1", ""}) +
            CrLf({"[Event \"Rapid\"]", "[Site \"Riga\"]", "[Date \"2021.06.06\"]",
                  "[White \"Smyslov, Vasily\"]", "[Black \"Dubov, Daniil\"]", "[Result \"1-0\"]",
                  "[WhiteElo \"1950\"]", "[WhiteFideId \"4100999\"]", "[BlackElo \"2699\"]",
                  "[BlackFideId \"24126055\"]", "", "1. Nf3 d5 1-0", ""}) +
            CrLf({"[Event \"Cup\"]", "[Site \"Kiev\"]", "[Date \"2019.01.01\"]",
                  "[White \"Karjakin, Sergey\"]", "[Black \"Kasparov, Garry\"]", "[Result \"*\"]",
                  "[WhiteElo \"2750\"]", "[WhiteFideId \"?\"]", "[BlackFideId \"4100018\"]", "",
                  "1. e4 *"}));
}

// Without identity comments the file is the rating file it always was: the ID
// tags of the games change nothing, the run is the one without them.
TEST(IdentityRun, ABareRatingFileIgnoresTheIdTags) {
    const std::string bare = BareRatings(ReadFixture("e2e/id_decisions_ratings.txt"));
    ASSERT_EQ(bare.find("fide"), std::string::npos);
    const std::string games = ReadFixture("e2e/id_decisions_games.pgn");
    ASSERT_NE(WithoutIdTags(games), games);

    // Enter at the settings, the go prompt, the explanations, the one menu
    // (for Kasparov, rejected) and the end.
    const TaggedAndPlain runs(bare, games, "\n\n\n\n\n");
    const TempFolder& tagged = runs.tagged;
    const TempFolder& plain = runs.plain;

    EXPECT_EQ(runs.withTags.exitCode, runs.withoutTags.exitCode);
    EXPECT_EQ(runs.withTags.transcript, runs.withoutTags.transcript);
    EXPECT_EQ(runs.withTags.transcript.find(" ID"), std::string::npos);
    EXPECT_EQ(tagged.Read("CDLog.txt"), plain.Read("CDLog.txt"));
    EXPECT_EQ(tagged.Read("RateAll.lrn"), plain.Read("RateAll.lrn"));
    EXPECT_EQ(WithoutIdTags(tagged.Read("TrialOut.txt")), plain.Read("TrialOut.txt"));
    // The young Dubov learned for "Dubov, Daniil" is taken, as always, and so
    // is the exact Botvinnik in 1948.
    EXPECT_NE(plain.Read("CDLog.txt").find("Dubov, Daniil        1883"), std::string::npos);
    EXPECT_NE(plain.Read("CDLog.txt").find("Botvinnik, Mikhail    2050"), std::string::npos);
}

namespace {

// The games of a FIDE ID that two lines carry and of IDs of other players
// than the names spell exactly; the menu's answers for them.
const std::string RepeatedBefore =
    GameLine({' ', "Nakamura, Hikaru", "", '<', "Tari, Aryan", "", "Oslo", "2025", -1, -1});
const std::string RepeatedMenu = "\n"
                                 "     Nakamura, Hikaru 10\n"
                                 "     game FideId 1503014: 1 by the ID, 2 by the name\n"
                                 "\n"
                                 "   0 REJECT (default)\n"
                                 "   1 Carlsen, Magnus 2833  NOR GM 1990\n"
                                 "   2 Nakamura, Hikaru 2802\n"
                                 " > ";
const std::string RepeatedAfter =
    ById({'*', "Nakamura, Hikaru", "2802", '<', "Tari, Aryan", "2621", "Oslo", "2025", 10, -1}, "",
         "ID");
const std::string OtherIdBefore =
    GameLine({' ', "Carlsen, Magnus", "", '=', "Tari, Aryan", "", "Oslo", "2025", -1, -1});
const std::string OtherIdMenu = "\n"
                                "     Carlsen, Magnus 10\n"
                                "     game FideId 2020009: 1 by the ID, 2 by the name\n"
                                "\n"
                                "   0 REJECT (default)\n"
                                "   1 Caruana, Fabiano 2803  USA GM 1992\n"
                                "   2 Carlsen, Magnus 2833   NOR GM 1990\n"
                                " > ";
const std::string OtherIdAfter =
    GameLine({'*', "Carlsen, Magnus", "", '=', "Tari, Aryan", "2621", "Oslo", "2025", 10, 10});
const std::string OwnIdsBefore =
    GameLine({' ', "Caruana, Fabiano", "", '>', "Carlsen,M", "", "Oslo", "2025", -1, -1});
const std::string OwnIdsAfter =
    ById({'*', "Caruana, Fabiano", "2803", '>', "Carlsen, Magnus", "2833", "Oslo", "2025", -1, -1},
         "ID", "ID");
const std::string OtherIdAgainBefore =
    GameLine({' ', "Carlsen, Magnus", "", '<', "Tari, Aryan", "", "Oslo", "2025", -1, -1});
const std::string OtherIdAgainAfter =
    ById({'*', "Caruana, Fabiano", "2803", '<', "Tari, Aryan", "2621", "Oslo", "2025", -1, 10},
         "ID", "");

const std::string UnusedLearned = CrLf({"0 9 [Tari A] [Tari, Aryan 2621]"});

} // namespace

TEST(IdentityRun, AsksWhenTheFileOrTheGameContradictsItself) {
    TempFolder folder;
    const std::string ratings = ReadFixture("e2e/repeated_fide_id_ratings.txt");
    const std::string games = ReadFixture("e2e/fide_id_of_another_player.pgn");
    PrepareFolder(folder, TestSettings(), "fide_id_of_another_player.pgn", UnusedLearned);
    folder.Write("RateAll.txt", ratings);
    // Enter at the settings, the go prompt and the explanations; the line
    // spelled so for the repeated ID, Enter (neither) for the ID of another
    // player, and the ID's line when it comes again; Enter at the end.
    const RunOutcome run = RunCadmelon(folder, "\n\n\n2\n\n1\n\n");
    EXPECT_EQ(run.exitCode, 0);

    // The repeat is reported where the file is read; it stays a line.
    const std::string reading = TextFrom(run.transcript, " Reading ratings...");
    EXPECT_EQ(reading.substr(0, reading.find(" Reading games...")),
              " Reading ratings...\n"
              " Duplicate FIDE ID: \"1503014\" from Line: Nakamura, Hikaru 2802\n"
              "\n"
              " 4 rated players read\n"
              "\n");
    EXPECT_EQ(TextFrom(run.transcript, RepeatedBefore),
              RepeatedBefore + "\n" + RepeatedMenu + RepeatedAfter + "\n" + OtherIdBefore + "\n" +
                  OtherIdMenu + OtherIdAfter + "\n" + OwnIdsBefore + "\n" + OwnIdsAfter + "\n" +
                  OtherIdAgainBefore + "\n" + OtherIdMenu + OtherIdAgainAfter + "\n" +
                  "\n 4 games written to TrialOut.txt\n"
                  "\n updating Learning file...\n"
                  "\n Log file: CDLog.txt created\n"
                  "\n Done. Press enter... ");
    EXPECT_EQ(folder.Read("CDLog.txt"),
              LogHeader(1, 2, 9) + LogGame(RepeatedBefore, RepeatedAfter) +
                  LogGame(OtherIdBefore, OtherIdAfter) + LogGame(OwnIdsBefore, OwnIdsAfter) +
                  LogGame(OtherIdAgainBefore, OtherIdAgainAfter));
    // An answer about an ID is no answer about the name: nothing is learned.
    EXPECT_EQ(folder.Read("RateAll.lrn"), UnusedLearned);
    // Each game as answered; the games' own ID tags stay as they were.
    EXPECT_EQ(
        folder.Read("TrialOut.txt"),
        "\r\n" +
            CrLf({"[Event \"Blitz\"]", "[Site \"Oslo\"]", "[Date \"2025.03.01\"]",
                  "[White \"Nakamura, Hikaru\"]", "[Black \"Tari, Aryan\"]", "[Result \"1-0\"]",
                  "[WhiteElo \"2802\"]", "[BlackElo \"2621\"]", "[WhiteFideId \"1503014\"]",
                  "[BlackFideId \"1510045\"]", "", "1. e4 e5 1-0", ""}) +
            CrLf({"[Event \"Blitz\"]", "[Site \"Oslo\"]", "[Date \"2025.03.02\"]",
                  "[White \"Carlsen, Magnus\"]", "[Black \"Tari, Aryan\"]", "[Result \"1/2-1/2\"]",
                  "[BlackElo \"2621\"]", "[BlackFideId \"1510045\"]", "[WhiteFideId \"2020009\"]",
                  "", "1. d4 d5 1/2-1/2", ""}) +
            CrLf({"[Event \"Blitz\"]", "[Site \"Oslo\"]", "[Date \"2025.03.03\"]",
                  "[White \"Caruana, Fabiano\"]", "[Black \"Carlsen, Magnus\"]", "[Result \"0-1\"]",
                  "[WhiteElo \"2803\"]", "[BlackElo \"2833\"]", "[WhiteFideId \"2020009\"]",
                  "[BlackFideId \"1503014\"]", "", "1. c4 e5 0-1", ""}) +
            CrLf({"[Event \"Blitz\"]", "[Site \"Oslo\"]", "[Date \"2025.03.04\"]",
                  "[White \"Caruana, Fabiano\"]", "[Black \"Tari, Aryan\"]", "[Result \"1-0\"]",
                  "[WhiteElo \"2803\"]", "[BlackElo \"2621\"]", "[BlackFideId \"1510045\"]",
                  "[WhiteFideId \"2020009\"]", "", "1. Nf3 d5 1-0"}));
    // The inputs are read, never written.
    EXPECT_EQ(folder.Read("RateAll.txt"), ratings);
    EXPECT_EQ(folder.Read("Trial.txt"), games);
}

// The same file without its identity comments repeats no ID and names no
// player by one: no report, no question about IDs, the run of the games
// without their ID tags.
TEST(IdentityRun, ABareFileOfTheContradictionsAsksNothingAboutIds) {
    const std::string bare = BareRatings(ReadFixture("e2e/repeated_fide_id_ratings.txt"));
    ASSERT_EQ(bare.find("fide"), std::string::npos);
    const std::string games = ReadFixture("e2e/fide_id_of_another_player.pgn");
    ASSERT_NE(WithoutIdTags(games), games);
    const TaggedAndPlain runs(bare, games, "\n\n\n\n\n\n\n");
    EXPECT_EQ(runs.withTags.exitCode, 0);
    EXPECT_EQ(runs.withTags.transcript, runs.withoutTags.transcript);
    EXPECT_EQ(runs.withTags.transcript.find("Duplicate"), std::string::npos);
    EXPECT_EQ(runs.withTags.transcript.find("FideId"), std::string::npos);
    EXPECT_EQ(runs.tagged.Read("CDLog.txt"), runs.plain.Read("CDLog.txt"));
    EXPECT_EQ(runs.tagged.Read("RateAll.lrn"), runs.plain.Read("RateAll.lrn"));
}
