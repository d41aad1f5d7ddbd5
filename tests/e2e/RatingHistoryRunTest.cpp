// Whole runs with a rating file that carries a rating history: each game gets
// the rating its players had in the game's month, a game the history cannot
// rate gets no Elo and the log says why, and the same games against the file
// without its history lines get the newest rating everywhere, as always.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunProgram.h"
#include "WholeRunSupport.h"

namespace {

// The values of the tags named key in the games, in order.
std::vector<std::string> TagValues(const std::string& games, const std::string& key) {
    std::vector<std::string> values;
    const std::string open = "[" + key + " \"";
    for (size_t at = games.find(open); at != std::string::npos; at = games.find(open, at + 1)) {
        const size_t from = at + open.size();
        values.push_back(games.substr(from, games.find('"', from) - from));
    }
    return values;
}

// Per game, "white/black" Elo as written; "-" for a player given none.
std::vector<std::string> EloPairs(const std::string& games) {
    std::vector<std::string> pairs;
    size_t at = 0;
    while ((at = games.find("[Event ", at)) != std::string::npos) {
        const size_t end = games.find("[Event ", at + 1);
        const std::string game = games.substr(at, end == std::string::npos ? end : end - at);
        const std::vector<std::string> white = TagValues(game, "WhiteElo");
        const std::vector<std::string> black = TagValues(game, "BlackElo");
        pairs.push_back((white.empty() ? "-" : white[0]) + "/" + (black.empty() ? "-" : black[0]));
        at = end;
    }
    return pairs;
}

std::string WithoutHistory(const std::string& ratings) {
    std::string bare;
    size_t at = 0;
    while (at < ratings.size()) {
        const size_t end = ratings.find('\n', at) + 1;
        const std::string line = ratings.substr(at, end - at);
        if (line.rfind(";fide-history", 0) != 0 && line.rfind(";elo ", 0) != 0)
            bare += line;
        at = end;
    }
    return bare;
}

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
    const RunOutcome run = RunWithRatings(without, WithoutHistory(ratings));
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> newest = {"2833/2803", "2833/2803", "2803/2621",
                                             "2833/2621", "2621/2833", "2833/2621"};
    EXPECT_EQ(EloPairs(without.Read("TrialOut.txt")), newest);
    EXPECT_EQ(without.Read("CDLog.txt").find("no Elo"), std::string::npos);
}
