// Whole runs with a rating file that carries a rating history: each game gets
// the rating its players had in the game's month, a game the history cannot
// rate gets no Elo and the log says why, and the same games against the file
// without its history lines get the newest rating everywhere, as always.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameTags.h"
#include "RunProgram.h"
#include "TextLines.h"
#include "WholeRunSupport.h"

namespace {

RunOutcome RunWithRatings(const TempFolder& folder, const std::string& ratings) {
    PrepareFolder(folder, TestSettings(), "history_games.pgn", "");
    folder.Write("RateAll.txt", ratings);
    return RunCadmelon(folder, "\nG\n\n\n");
}

} // namespace

TEST(RatingHistoryRun, EachGameGetsTheRatingOfItsMonth) {
    TempFolder folder;
    const std::string ratings = ReadFixture("e2e/history_ratings.txt");
    const RunOutcome run = RunWithRatings(folder, ratings);
    EXPECT_EQ(run.exitCode, 0) << run.transcript;
    const std::vector<std::string> expected = {
        "2831/2795", // January 2025
        "2833/2803", // February 2025, the newest list
        "-/-",       // Caruana unrated that month; Tari has no history before the newest list
        "-/-",       // a month no list covers
        "-/-",       // a game older than the history
        "2833/2621", // after the newest list: the newest ratings
    };
    EXPECT_EQ(EloPairs(folder.Read("TrialOut.txt")), expected);
    const std::string log = folder.Read("CDLog.txt");
    for (const char* reason :
         {"Caruana, Fabiano: no Elo: not rated in 2024-05",
          "Tari, Aryan: no Elo: not rated in 2024-05",
          "Carlsen, Magnus: no Elo: no rating list of 2024-08 is in the rating history",
          "Tari, Aryan: no Elo: the game's month 2023-07 is before the rating history, which "
          "begins in 2024-01"})
        EXPECT_NE(log.find(reason), std::string::npos) << reason << "\n" << log;
    // The names are corrected as ever, and the rating file stays as it was.
    EXPECT_EQ(folder.Read("RateAll.txt"), ratings);
}

TEST(RatingHistoryRun, WithoutItsHistoryLinesEveryGameGetsTheNewestRating) {
    TempFolder withHistory, without;
    const std::string ratings = ReadFixture("e2e/history_ratings.txt");
    RunWithRatings(withHistory, ratings);
    const RunOutcome run =
        RunWithRatings(without, WithoutLines(WithoutLines(ratings, ";fide-history"), ";elo "));
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> newest = {"2833/2803", "2833/2803", "2803/2621",
                                             "2833/2621", "2621/2833", "2833/2621"};
    EXPECT_EQ(EloPairs(without.Read("TrialOut.txt")), newest);
    EXPECT_EQ(without.Read("CDLog.txt").find("no Elo"), std::string::npos);
}
