// Whole runs with a rating file that tells who its players are: a far game
// Elo asks instead of taking, a federation code after a name is left out of
// the match, and the menu shows each candidate's federation, title and birth
// year. The same games against the same file without identity comments run
// as they always did.
#include <gtest/gtest.h>

#include <string>
#include <utime.h>

#include "RunProgram.h"
#include "WholeRunSupport.h"

namespace {

RunRec AskingSettings() {
    RunRec rec = TestSettings();
    rec.ConsiderLevel = 0; // every doubtful player is asked
    return rec;
}

void PrepareIdentityFolder(const TempFolder& folder, const std::string& ratingFixture) {
    PrepareFolder(folder, AskingSettings(), "identity_games.pgn", "");
    folder.Write("RateAll.txt", ReadFixture("e2e/" + ratingFixture));
}

// Gives the rating file of folder the modification time seconds (since 1970).
void DateRatingFile(const TempFolder& folder, long long seconds) {
    utimbuf times{};
    times.actime = static_cast<time_t>(seconds);
    times.modtime = static_cast<time_t>(seconds);
    ASSERT_EQ(utime(folder.File("RateAll.txt").c_str(), &times), 0);
}

} // namespace

TEST(IdentityRun, AsksAboutAFarEloAndShowsWhoTheCandidatesAre) {
    TempFolder folder;
    PrepareIdentityFolder(folder, "identity_ratings.txt");
    // Enter rejects Dubov; 2 takes the Serbian Jovic; Enter rejects Sosa,T.
    RunOutcome run = RunCadmelon(folder, "\nG\n\n2\n\n\n");
    EXPECT_EQ(run.exitCode, 0);
    const std::string game1Before = GameLine(
        {' ', "Dubov,Daniil", "2699", '<', "Sosa,Tomas ARG", "2000", "Online", "2020", -1, -1});
    const std::string game1After =
        GameLine({'*', "Dubov,Daniil", "", '<', "Sosa, Tomas", "1990", "Online", "2020", 10, 10});
    const std::string game2Before =
        GameLine({' ', "Jovic,S", "", '>', "Sosa,T ARG", "", "Online", "2025", -1, -1});
    const std::string game2After =
        GameLine({'*', "Jovic, Stevan", "2450", '>', "Sosa,T ARG", "", "Online", "2025", 0, 0});
    EXPECT_EQ(TextFrom(run.transcript, "\n 5 rated players read"),
              "\n 5 rated players read\n"
              "\n Reading games...\n"
              "\n 2 games read\n"
              "\n Enter G to Go (or GN), else press Enter > \n" +
                  game1Before +
                  "\n"
                  "\n"
                  "     Dubov,Daniil 10\n"
                  "     game Elo 2699, list 1883\n"
                  "\n"
                  "   0 REJECT (default)\n"
                  "   1 Dubov, Daniil 1883  RUS - 2001\n"
                  " > " +
                  game1After + "\n" + game2Before +
                  "\n"
                  "\n"
                  "     Jovic,S 0\n"
                  "\n"
                  "   0 REJECT (default)\n"
                  "   1 Jovic, Stevan 2140  CRO - 2002\n"
                  "   2 Jovic, Stevan 2450  SRB GM 1977\n"
                  " > "
                  "\n"
                  "     Sosa,T ARG 0\n"
                  "\n"
                  "   0 REJECT (default)\n"
                  "   1 Sosa, Tomas 1990   ARG FM 1975\n"
                  "   2 Sosa, Teresa 2010  ESP WFM 1980\n"
                  " > " +
                  game2After + "\n" +
                  "\n 2 games written to TrialOut.txt\n"
                  "\n updating Learning file...\n"
                  "\n Log file: CDLog.txt created\n"
                  "\n Done. Press enter... ")
        << run.transcript;
}

TEST(IdentityRun, WithoutIdentityCommentsTakesAndAsksAsAlways) {
    TempFolder folder;
    PrepareIdentityFolder(folder, "identity_ratings_bare.txt");
    RunOutcome run = RunCadmelon(folder, "\nG\n\n\n\n\n");
    EXPECT_EQ(run.exitCode, 0);
    const std::string shown = TextFrom(run.transcript, "\n 5 rated players read");
    // Dubov is taken at once, whatever the game's Elo; the code stays part of
    // the name; the menus show the lines alone.
    EXPECT_NE(shown.find("     Sosa,Tomas ARG 8\n"
                         "\n"
                         "   0 REJECT (default)\n"
                         "   1 Sosa, Tomas 1990\n"
                         "   2 Sosa, Teresa 2010\n"
                         " > " +
                         GameLine({'*', "Dubov, Daniil", "1883", '<', "Sosa,Tomas ARG", "",
                                   "Online", "2020", 10, 8}) +
                         "\n"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("   1 Jovic, Stevan 2140\n"
                         "   2 Jovic, Stevan 2450\n"
                         " > "),
              std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("game Elo"), std::string::npos) << shown;
}

TEST(IdentityRun, AMonthLineAfterTheFilesDateIsNoMonth) {
    // 9999-12 cannot be the month of a file made today: the years between
    // game and list are counted from the file's own date, and the far game
    // Elo is asked about as with the true month.
    TempFolder truth, future;
    PrepareIdentityFolder(truth, "identity_ratings.txt");
    PrepareIdentityFolder(future, "identity_ratings.txt");
    std::string ratings = ReadFixture("e2e/identity_ratings.txt");
    ratings.replace(ratings.find("2025-02"), 7, "9999-12");
    future.Write("RateAll.txt", ratings);
    const RunOutcome expected = RunCadmelon(truth, "\nG\n\n2\n\n\n");
    const RunOutcome run = RunCadmelon(future, "\nG\n\n2\n\n\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.transcript.find("     game Elo 2699, list 1883\n"), std::string::npos)
        << run.transcript;
    EXPECT_EQ(TextFrom(run.transcript, "\n 5 rated players read"),
              TextFrom(expected.transcript, "\n 5 rated players read"));
    EXPECT_EQ(future.Read("TrialOut.txt"), truth.Read("TrialOut.txt"));
    EXPECT_EQ(future.Read("RateAll.txt"), ratings);
}

// A list with identities but no month line is as old as its file: a game's
// Elo is held against it with the margin for the years from the game to the
// file's date, just as with a month line naming that month. Dubov's game Elo
// of 2020 stands 816 from the list: asked about against a file of 2025 (a
// margin of 500), taken against one of 2055 (a rating falls at most 825 in
// 35 years).
TEST(IdentityRun, WithoutAMonthLineTheYearsCountFromTheFilesDate) {
    struct Case {
        const char* what;
        long long fileTime; // the middle of the file's month
        const char* monthLine;
        bool asks;
        const char* answers; // settings, go, [Dubov,] Jovic, Sosa, end
    };
    const Case cases[] = {
        {"a file of February 2025", 1739620800, ";fide-list 2025-02\n", true, "\nG\n\n2\n\n\n"},
        {"a file of January 2055", 2683713600, ";fide-list 2055-01\n", false, "\nG\n2\n\n\n"},
    };
    std::string bare = ReadFixture("e2e/identity_ratings.txt");
    bare.erase(0, bare.find('\n') + 1);
    ASSERT_EQ(bare.find("fide-list"), std::string::npos);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder withMonth, without;
        PrepareIdentityFolder(withMonth, "identity_ratings.txt");
        PrepareIdentityFolder(without, "identity_ratings.txt");
        withMonth.Write("RateAll.txt", c.monthLine + bare);
        without.Write("RateAll.txt", bare);
        DateRatingFile(withMonth, c.fileTime);
        DateRatingFile(without, c.fileTime);
        const RunOutcome expected = RunCadmelon(withMonth, c.answers);
        const RunOutcome run = RunCadmelon(without, c.answers);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.transcript.find("     game Elo 2699, list 1883\n") != std::string::npos,
                  c.asks)
            << run.transcript;
        EXPECT_EQ(TextFrom(run.transcript, "\n 5 rated players read"),
                  TextFrom(expected.transcript, "\n 5 rated players read"));
        EXPECT_EQ(without.Read("TrialOut.txt"), withMonth.Read("TrialOut.txt"));
        EXPECT_EQ(without.Read("CDLog.txt"), withMonth.Read("CDLog.txt"));
        EXPECT_EQ(without.Read("RateAll.txt"), bare);
    }
}

// An initial is taken at once only when the game's Elo fits the one player
// it can stand for, and the game line and the log mark the certainty so;
// without the Elo the user is asked, Enter leaving the name as written.
TEST(IdentityRun, TakesAnInitialOnTheGamesEloAndAsksWithoutIt) {
    TempFolder folder;
    PrepareIdentityFolder(folder, "initials_ratings.txt");
    folder.Write("Trial.txt", ReadFixture("e2e/initials_games.pgn"));
    const std::string ratings = folder.Read("RateAll.txt");
    const std::string games = folder.Read("Trial.txt");
    RunOutcome run = RunCadmelon(folder, "\nG\n\n\n\n");
    EXPECT_EQ(run.exitCode, 0);
    std::string taken = GameLine(
        {'*', "Carlsen, Magnus", "2833", '<', "Sosa, Tomas", "1990", "Online", "2024", -1, 10});
    taken.replace(70, 2, "9E");
    const std::string asked =
        "     Carlsen,M 9\n"
        "\n"
        "   0 REJECT (default)\n"
        "   1 Carlsen, Magnus 2833  NOR GM 1990\n"
        " > " +
        GameLine({'*', "Carlsen,M", "", '>', "Sosa, Tomas", "1990", "Online", "2024", 9, 10});
    EXPECT_NE(run.transcript.find(taken + "\n"), std::string::npos) << run.transcript;
    EXPECT_NE(run.transcript.find(asked), std::string::npos) << run.transcript;
    EXPECT_NE(folder.Read("CDLog.txt").find(taken), std::string::npos) << folder.Read("CDLog.txt");
    EXPECT_EQ(folder.Read("RateAll.txt"), ratings);
    EXPECT_EQ(folder.Read("Trial.txt"), games);
}
