// A rating history made of FIDE's monthly lists: the newest list gives the
// lines, the older ones each player's rating in their months; the lists may
// be given in any order or as a folder; a list whose month cannot be told is
// refused. The main program then writes each game the rating of its month.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GameTags.h"
#include "ListTestSupport.h"
#include "RatingBytes.h"
#include "RunProgram.h"
#include "SettingsFiles.h"
#include "ratings/RatingHistory.h"
#include "settings/RunRec.h"

namespace {

std::string Monthly(const std::string& name) {
    return ListFixture("monthly/" + name);
}

const std::string January = "standard_jan25frl.zip";
const std::string February = "standard_feb25frl.zip";

// The rating of each ID in a list made of one month.
std::map<uint64_t, int> RatingsById(const std::string& bytes) {
    const RatingRead read = ReadRatingBytes(bytes);
    std::map<uint64_t, int> ratings;
    for (size_t i = 0; i < read.table.lines.size(); ++i) {
        const std::string& line = read.table.lines[i];
        ratings[read.table.identities[i].fideId] = std::stoi(line.substr(line.size() - 4));
    }
    return ratings;
}

} // namespace

TEST(ListHistory, TheNewestListGivesTheLinesAndTheOlderItsRatingsOfTheirMonth) {
    const std::string both = ListRunOutput({Monthly(February), Monthly(January)});
    // In either order (compared whole but not shown: the files are large).
    EXPECT_TRUE(ListRunOutput({Monthly(January), Monthly(February)}) == both);
    const std::string february = ListRunOutput({Monthly(February)});
    const RatingRead read = ReadRatingBytes(both);
    const RatingRead alone = ReadRatingBytes(february);
    // The table, the identities and the month are the newest list's alone.
    EXPECT_EQ(read.table.lines, alone.table.lines);
    EXPECT_EQ(read.table.month.year, 2025);
    EXPECT_EQ(read.table.month.month, 2);
    EXPECT_FALSE(HasHistory(alone.table.history));
    ASSERT_TRUE(HasHistory(read.table.history));
    ASSERT_EQ(read.table.history.covered.size(), 1u);
    EXPECT_EQ(read.table.history.covered[0].first, MonthIndexOf(2025, 1));
    EXPECT_EQ(read.table.history.covered[0].second, MonthIndexOf(2025, 2));
    const std::map<uint64_t, int> jan = RatingsById(ListRunOutput({Monthly(January)}));
    const std::map<uint64_t, int> feb = RatingsById(february);
    size_t changed = 0;
    for (const auto& [id, rating] : feb) {
        SCOPED_TRACE(id);
        const DayRating inFeb = RatingInMonth(read.table.history, id, MonthIndexOf(2025, 2));
        ASSERT_EQ(inFeb.kind, DayRatingKind::Rated);
        EXPECT_EQ(inFeb.rating, rating);
        const DayRating inJan = RatingInMonth(read.table.history, id, MonthIndexOf(2025, 1));
        const auto was = jan.find(id);
        if (was == jan.end()) {
            EXPECT_EQ(inJan.kind, DayRatingKind::NotRated);
            continue;
        }
        ASSERT_EQ(inJan.kind, DayRatingKind::Rated);
        EXPECT_EQ(inJan.rating, was->second);
        changed += was->second != rating;
    }
    EXPECT_EQ(changed, 1171u);
}

TEST(ListHistory, AFolderOfMonthlyListsMakesTheSameHistory) {
    TempFolder folder;
    for (const std::string& name : {January, February})
        folder.Write(name, ReadFixture("list/monthly/" + name));
    folder.Write("README.txt", "not a list\n");
    // Compared whole but not shown: the files are large.
    EXPECT_TRUE(ListRunOutput({"--history", folder.path}) ==
                ListRunOutput({Monthly(January), Monthly(February)}));
}

TEST(ListHistory, AListWhoseMonthCannotBeToldIsRefused) {
    TempFolder folder;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::string foa = ListFixture("players_list_foa.txt");
    const Case cases[] = {
        {{Monthly(February), foa},
         1,
         foa + ": the month of this list cannot be told from its name or its header; a list of "
               "a rating history is named as FIDE names its monthly files "
               "(standard_feb25frl.zip)"},
        {{Monthly(February), ListFixture("standard_rating_list.zip")},
         1,
         Monthly(February) + " and " + ListFixture("standard_rating_list.zip") +
             " are lists of the same month, 2025-02: give one list a month"},
        {{"--no-identity", Monthly(February), Monthly(January)},
         2,
         "--no-identity leaves out the FIDE IDs that a rating history follows: give one LIST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ListRunOutcome run = RunListBinary(folder.path, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.err, "cadmelon-list: " + c.message + "\n");
        EXPECT_FALSE(folder.Exists("RateAll.txt"));
    }
}

TEST(ListHistory, EachGameGetsTheRatingOfItsMonth) {
    // Richards and Koskela were rated 2115 and 2165 in January, 2104 and 2157
    // in February.
    std::string games;
    for (const char* date : {"2025.01.20", "2025.02.10"})
        games += std::string("[Event \"Club\"]\r\n[Site \"Oslo\"]\r\n[Date \"") + date +
                 "\"]\r\n[White \"Richards, Heather S\"]\r\n[Black \"Koskela, Niina\"]\r\n"
                 "[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";
    struct Case {
        std::vector<std::string> lists;
        std::vector<std::string> elo; // per game, "white/black"
    };
    const Case cases[] = {
        {{Monthly(January), Monthly(February)}, {"2115/2165", "2104/2157"}},
        {{Monthly(February)}, {"2104/2157", "2104/2157"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lists.size());
        TempFolder folder;
        folder.Write("Trial.txt", games);
        folder.Write("Cadmelon.INI", SettingsFileFor(TestSettings()));
        std::vector<std::string> args = {"--games", "Trial.txt", "-o", "RateAll.txt"};
        args.insert(args.end(), c.lists.begin(), c.lists.end());
        const ListRunOutcome list = RunListBinary(folder.path, args);
        ASSERT_EQ(list.exitCode, 0) << list.err;
        const RunOutcome run = RunCadmelon(folder, "\nG\n\n\n");
        EXPECT_EQ(run.exitCode, 0) << run.transcript;
        const std::string out = folder.Read("TrialOut.txt");
        EXPECT_EQ(EloPairs(out), c.elo) << out;
    }
}
