// A rating history made of FIDE's monthly lists: the newest list gives the
// lines, the older ones each player's rating in their months; the lists may
// be given in any order or as a folder; a list whose month cannot be told is
// refused. The main program then writes each game the rating of its month.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "GameTags.h"
#include "ListTestSupport.h"
#include "RatingBytes.h"
#include "RunProgram.h"
#include "SettingsFiles.h"
#include "list/ListHistory.h"
#include "list/ListInput.h"
#include "ratings/RatingHistory.h"
#include "settings/RunRec.h"

namespace {

std::string Monthly(const std::string& name) {
    return ListFixture("monthly/" + name);
}

// These names matter beyond finding the fixtures: a list's month is read from "jan25" or "feb25"
// in its file name. A test that copies a list elsewhere has to keep its name, or the list is
// refused as having no month.
const std::string January = "standard_jan25frl.zip";
const std::string February = "standard_feb25frl.zip";

// The rating of each ID in a list made of one month.
std::map<uint64_t, int> RatingsById(const std::string& bytes) {
    // The bytes must come from a run that writes identities, since identities[i] is read as the
    // identity of lines[i]. Lines without an ID would all share key 0, the last one winning.
    const RatingRead read = ReadRatingBytes(bytes);
    std::map<uint64_t, int> ratings;
    for (size_t i = 0; i < read.table.lines.size(); ++i) {
        const std::string& line = read.table.lines[i];
        // The table's lines end in the rating, the identity comment already taken off, so the last
        // four characters are the number: "Carlsen, Magnus 2833" gives 2833. This holds for
        // ratings of four digits only.
        ratings[read.table.identities[i].fideId] = std::stoi(line.substr(line.size() - 4));
    }
    return ratings;
}

} // namespace

TEST(ListHistory, TheNewestListGivesTheLinesAndTheOlderItsRatingsOfTheirMonth) {
    // The newest list is given first here and last in the comparison below, so the program has to
    // order the lists by month and not by their place on the command line.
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
    // covered holds ranges of months, both ends included. January and February 2025 are
    // neighbours, so they make one range; a missing month between two lists would split it.
    ASSERT_EQ(read.table.history.covered.size(), 1u);
    EXPECT_EQ(read.table.history.covered[0].first, MonthIndexOf(2025, 1));
    EXPECT_EQ(read.table.history.covered[0].second, MonthIndexOf(2025, 2));
    const std::map<uint64_t, int> jan = RatingsById(ListRunOutput({Monthly(January)}));
    const std::map<uint64_t, int> feb = RatingsById(february);
    size_t changed = 0;
    // Only February's players are walked through, because they alone have lines in the table. A
    // player found in January's list only is not looked at here.
    for (const auto& [id, rating] : feb) {
        SCOPED_TRACE(id);
        const DayRating inFeb = RatingInMonth(read.table.history, id, MonthIndexOf(2025, 2));
        ASSERT_EQ(inFeb.kind, DayRatingKind::Rated);
        EXPECT_EQ(inFeb.rating, rating);
        const DayRating inJan = RatingInMonth(read.table.history, id, MonthIndexOf(2025, 1));
        const auto was = jan.find(id);
        if (was == jan.end()) {
            // January is a covered month, so a player missing from its list has to come back as
            // not rated then, and must not be given his February rating.
            EXPECT_EQ(inJan.kind, DayRatingKind::NotRated);
            continue;
        }
        ASSERT_EQ(inJan.kind, DayRatingKind::Rated);
        EXPECT_EQ(inJan.rating, was->second);
        // The comparison adds 1 for each player whose two ratings differ. New players have left
        // the loop by then and are not counted.
        changed += was->second != rating;
    }
    // The count ties the test to these two fixtures and shows that they really differ. If the
    // ratings were equal in both months, a history that mixed up the months would pass every check
    // above.
    EXPECT_EQ(changed, 1171u);
}

TEST(ListHistory, AFolderOfMonthlyListsMakesTheSameHistory) {
    TempFolder folder;
    for (const std::string& name : {January, February})
        folder.Write(name, ReadFixture("list/monthly/" + name));
    // The lists of a history may end in .txt too, so this file cannot be told from one by its
    // ending. It has to be passed over without an error and without a trace in the output.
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
    // Exit code 1 is for lists that do not fit a history, 2 for options that contradict each
    // other. In the second case the name standard_rating_list.zip tells no month, so its 2025-02
    // has to be found inside the archive before the clash with February can be seen.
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
        // RateAll.txt is the output when no -o is given. It must not appear after a refusal, which
        // also leaves the folder clean for the next case.
        EXPECT_FALSE(folder.Exists("RateAll.txt"));
    }
}

TEST(ListHistory, EachGameGetsTheRatingOfItsMonth) {
    // Richards and Koskela were rated 2115 and 2165 in January, 2104 and 2157
    // in February.
    std::string games;
    // The two games differ in their date alone, so a difference between their ratings can come
    // only from the month.
    for (const char* date : {"2025.01.20", "2025.02.10"})
        games += std::string("[Event \"Club\"]\r\n[Site \"Oslo\"]\r\n[Date \"") + date +
                 "\"]\r\n[White \"Richards, Heather S\"]\r\n[Black \"Koskela, Niina\"]\r\n"
                 "[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";
    struct Case {
        std::vector<std::string> lists;
        std::vector<std::string> elo; // per game, "white/black"
    };
    // One list makes no history, so its ratings serve for every date: the January game then gets
    // February's 2104/2157 as well.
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
        // The main program reads the RateAll.txt made by this run, so nothing after this line
        // means anything if the run failed.
        ASSERT_EQ(list.exitCode, 0) << list.err;
        const RunOutcome run = RunCadmelon(folder, "\nG\n\n\n");
        EXPECT_EQ(run.exitCode, 0) << run.transcript;
        const std::string out = folder.Read("TrialOut.txt");
        EXPECT_EQ(EloPairs(out), c.elo) << out;
    }
}

namespace {

// A monthly list made of the February list of tests/fixtures/list/renamed:
// its rating column headed by word ("SEP24") and each rating moved by the
// month's shift, some players unrated in some months.
std::string ShiftedList(const std::string& word, int shift) {
    const std::string february = ReadFixture("list/renamed/standard_feb25frl.txt");
    // The heading is on the first line, so its offset in the text is also its offset within a
    // line, and the ratings of the other lines start at the same column.
    const size_t column = february.find("FEB25");
    std::string made;
    size_t number = 0;
    for (size_t at = 0; at < february.size(); ++number) {
        // Each line has to end in CRLF, the last one included: at steps over both bytes, and an
        // end that is not found would send it back near the start of the text.
        const size_t end = february.find("\r\n", at);
        std::string line = february.substr(at, end - at);
        at = end + 2;
        if (number == 0) {
            // The new word must have five characters like FEB25, so that the header keeps its
            // length and the columns after it stay in place.
            line.replace(column, 5, word);
        } else if (line.size() >= column + 4 && line[column] != ' ') {
            const int rating = std::stoi(line.substr(column, 4));
            const int moved = rating + static_cast<int>((number + 3 * shift) % 9) - 4;
            line.replace(column, 4,
                         (number * 7 + shift * 13) % 5 == 0 ? "    " : std::to_string(moved));
        }
        made += line + "\r\n";
    }
    return made;
}

// A game of two players, dated as given.
std::string DatedGame(const std::string& white, const std::string& black,
                      const std::string& dateTags) {
    // dateTags goes in as it is, so it must consist of whole tag lines, each with its own CRLF. It
    // may hold a Date, a UTCDate or both.
    return "[Event \"Club\"]\r\n[Site \"Oslo\"]\r\n" + dateTags + "[White \"" + white +
           "\"]\r\n[Black \"" + black + "\"]\r\n[Result \"1-0\"]\r\n\r\n1. e4 e5 1-0\r\n\r\n";
}

} // namespace

TEST(ListHistory, WithGamesEveryMonthOfTheGamesFindsTheRatingOfTheWholeHistory) {
    TempFolder folder;
    // Five months, December missing: a gap.
    const struct {
        const char* file;
        const char* word;
    } months[] = {{"standard_sep24frl.txt", "SEP24"},
                  {"standard_oct24frl.txt", "OCT24"},
                  {"standard_nov24frl.txt", "NOV24"},
                  {"standard_jan25frl.txt", "JAN25"},
                  {"standard_feb25frl.txt", "FEB25"}};
    std::vector<std::string> lists;
    int shift = 0;
    for (const auto& month : months) {
        // The month in the file name and the one in the heading agree. The shift grows with each
        // list, from 0 for September to 4 for February, so each month has ratings of its own.
        folder.Write(month.file, ShiftedList(month.word, shift++));
        lists.push_back(month.file);
    }
    // Games of October, of the gap, of an unknown month of 2024 (July:
    // before the history), of January by UTCDate alone, of February.
    const struct {
        const char* date;
        const char* utcDate;
    } dates[] = {{"2024.10.05", nullptr},
                 {"2024.12.20", nullptr},
                 {"2024.??.??", nullptr},
                 {"????.??.??", "2025.01.15"},
                 {"2025.02.02", nullptr}};
    // Game g takes its players from row g and its date from dates[g], so the two tables must have
    // the same number of rows.
    const char* const players[][2] = {{"Stanford, Maxim", "Richards, Heather"},
                                      {"Koskela, Niina", "Agdestein, Simen"},
                                      {"Ims, Sindre", "Narland, Tallak"},
                                      {"Urban, Sylvester", "Kabai, Zsuzsanna"},
                                      {"Sahl, Bjarke", "Gausel, Einar"}};
    std::string games;
    std::vector<MonthIndex> gameMonths;
    for (size_t g = 0; g < std::size(dates); ++g) {
        std::string tags = std::string("[Date \"") + dates[g].date + "\"]\r\n";
        if (dates[g].utcDate != nullptr)
            tags += std::string("[UTCDate \"") + dates[g].utcDate + "\"]\r\n";
        games += DatedGame(players[g][0], players[g][1], tags);
        // The months to ask for are worked out from the same tags as the games hold, with an empty
        // text where a game has no UTCDate.
        gameMonths.push_back(
            GameMonthOfDates(dates[g].date, dates[g].utcDate != nullptr ? dates[g].utcDate : ""));
    }
    folder.Write("Trial.txt", games);
    std::vector<std::string> args = {"-o", "-"};
    args.insert(args.end(), lists.begin(), lists.end());
    const ListRunOutcome whole = RunListBinary(folder.path, args);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    // The second run differs from the first only by --games, so any difference between the outputs
    // comes from the narrowing.
    args.insert(args.begin(), {"--games", "Trial.txt"});
    const ListRunOutcome pruned = RunListBinary(folder.path, args);
    ASSERT_EQ(pruned.exitCode, 0) << pruned.err;
    EXPECT_EQ(folder.Read("Trial.txt"), games);

    const RatingRead full = ReadRatingBytes(whole.out);
    const RatingRead few = ReadRatingBytes(pruned.out);
    ASSERT_TRUE(HasHistory(few.table.history));
    // The narrowed file must name the same covered months as the whole one, even those whose
    // ratings it leaves out.
    EXPECT_EQ(few.table.history.covered, full.table.history.covered);
    ASSERT_FALSE(few.table.identities.empty());
    for (const PlayerIdentity& identity : few.table.identities) {
        SCOPED_TRACE(identity.fideId);
        // Each kept player is asked for in the months of all the games, not just of his own, since
        // the file is one table for every game.
        for (MonthIndex month : gameMonths) {
            SCOPED_TRACE(MonthText(month));
            const DayRating want = RatingInMonth(full.table.history, identity.fideId, month);
            const DayRating got = RatingInMonth(few.table.history, identity.fideId, month);
            EXPECT_EQ(static_cast<int>(got.kind), static_cast<int>(want.kind));
            EXPECT_EQ(got.rating, want.rating);
        }
    }
    // Only the games' months were read: no point of September or November,
    // which the whole history has.
    size_t september = 0;
    for (const IdHistory& player : full.table.history.players)
        september +=
            std::count_if(player.points.begin(), player.points.end(),
                          [](const EloPoint& p) { return p.month == MonthIndexOf(2024, 9); });
    // Without this the checks below would prove nothing: September's points must exist in the
    // whole history for their absence from the narrowed one to mean something.
    EXPECT_GT(september, 0u);
    for (const IdHistory& player : few.table.history.players)
        for (const EloPoint& point : player.points) {
            EXPECT_NE(point.month, MonthIndexOf(2024, 9));
            EXPECT_NE(point.month, MonthIndexOf(2024, 11));
        }
}

TEST(ListHistory, TheOlderListsGiveTheWantedPlayersRatingsAsAWholeReadingDoes) {
    // The first and third lists are both of January, one zipped and one plain text. They may stand
    // together here because each path gets its own column of ratings and no history is made of
    // them.
    const std::vector<std::string> paths = {Monthly(January), Monthly(February),
                                            ListFixture("renamed/standard_jan25frl.txt")};
    // Every ID of the lists, every third one, and IDs no list holds.
    std::vector<std::vector<uint64_t>> wanted(2);
    std::map<uint64_t, int> all;
    std::vector<std::map<uint64_t, int>> byList;
    for (const std::string& path : paths) {
        const ReadResult read = ReadListFile(path);
        ASSERT_TRUE(read.good) << read.error;
        std::map<uint64_t, int> ratings;
        // emplace leaves an ID that is already there alone, so a repeated ID keeps its first
        // rating.
        for (const ListEntry& entry : read.read.entries)
            ratings.emplace(entry.identity.fideId, entry.rating); // the first line of an ID
        for (const auto& [id, rating] : ratings)
            all.emplace(id, rating);
        byList.push_back(ratings);
    }
    size_t n = 0;
    // The map gives the IDs in ascending order, and both wanted lists are filled in that order.
    // Every third one means positions 0, 3, 6 and so on.
    for (const auto& [id, rating] : all) {
        wanted[0].push_back(id);
        if (n++ % 3 == 0)
            wanted[1].push_back(id);
    }
    // The two strangers go at the ends so that the order stays ascending, as long as the lists'
    // own IDs lie between them. 4000000000 is also too large for a signed 32-bit number, so an ID
    // narrowed to one would show.
    wanted[1].insert(wanted[1].begin(), 7);
    wanted[1].push_back(4000000000u);
    for (const std::vector<uint64_t>& ids : wanted) {
        SCOPED_TRACE(ids.size());
        std::vector<std::vector<int16_t>> side;
        std::string error;
        ASSERT_TRUE(ReadMonthlyRatingsOf(paths, ListFilters{}, ids, side, error)) << error;
        ASSERT_EQ(side.size(), paths.size());
        for (size_t m = 0; m < paths.size(); ++m) {
            SCOPED_TRACE(paths[m]);
            // Each list is read once in a single pass and once in slices of 4096 bytes, small
            // enough to cut a list in many places. Both must give what the joint reading gave.
            for (size_t sliceBytes : {SerialReading, size_t{4096}}) {
                std::vector<int16_t> one;
                ASSERT_TRUE(
                    ReadMonthlyRatings(paths[m], ListFilters{}, ids, one, error, sliceBytes))
                    << error;
                EXPECT_EQ(one, side[m]);
            }
            ASSERT_EQ(side[m].size(), ids.size());
            for (size_t i = 0; i < ids.size(); ++i) {
                const auto found = byList[m].find(ids[i]);
                // side[m][i] is the rating of ids[i] in paths[m], and 0 stands for an ID that the
                // list does not give. The strangers therefore have to come out as 0 without moving
                // their neighbours' ratings.
                EXPECT_EQ(side[m][i], found == byList[m].end() ? 0 : found->second) << ids[i];
            }
        }
    }
}
