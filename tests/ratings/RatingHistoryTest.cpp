// A rating history in a rating file: its comment lines read and written
// back, and the rating a game's month finds in it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RatingBytes.h"
#include "ratings/RatingFile.h"
#include "ratings/RatingHistory.h"

namespace {

// Checks how a rating history travels between comment lines and a RatingHistory, and which rating
// a game's month finds in it. HistoryOf feeds each comment, without its semicolon, to
// ParseHistoryComment, which adds to the same history, and calls FinishRatingHistory once after
// the last. HistoryCommentLines goes the other way and breaks long histories over several lines.
// Lookups first need a month, which GameMonthOfDates takes from a game's dates, and RatingInMonth
// then answers with a rating or with the kind of reason there is none.
RatingHistory HistoryOf(const std::vector<std::string>& comments) {
    RatingHistory history;
    for (const std::string& comment : comments)
        EXPECT_TRUE(ParseHistoryComment(comment.substr(1), history)) << comment;
    FinishRatingHistory(history);
    return history;
}

// Month indexes rise by one from month to month, across the turn of the year too, so they can be
// compared and stepped through. Index 0 is kept for a game without a date.
MonthIndex M(int year, int month) {
    return MonthIndexOf(year, month);
}

TEST(RatingHistory, ReadsItsLinesAndWritesThemBackAsTheyStood) {
    const std::vector<std::string> lines = {
        ";fide-history 2020-01..2021-06 2022-01..2025-02",
        ";elo 1503014 2020-01:2872 2020-03:2862 2021-01:2847",
        ";elo 2020009 2022-01:2800 2023-05:- 2024-01:2790",
    };
    const RatingHistory history = HistoryOf(lines);
    ASSERT_EQ(history.covered.size(), 2u);
    // A covered span is a pair of its first and last month, both included.
    EXPECT_EQ(history.covered[1].first, M(2022, 1));
    EXPECT_EQ(history.covered[1].second, M(2025, 2));
    ASSERT_EQ(history.players.size(), 2u);
    // A dash in place of a rating is kept as a point with rating 0. It has to stay a point, since
    // it ends the rating before it.
    EXPECT_EQ(history.players[1].points[1].rating, 0);
    EXPECT_EQ(HistoryCommentLines(history, 255), lines);
    // A span of one month is written as the month alone.
    const RatingHistory one = HistoryOf({";fide-history 2025-01 2025-03..2025-04"});
    EXPECT_EQ(HistoryCommentLines(one, 255),
              std::vector<std::string>{";fide-history 2025-01 2025-03..2025-04"});
}

TEST(RatingHistory, TakesOnlyLinesOfItsOwnShape) {
    const char* const others[] = {
        "fide-history",                          // no month
        "fide-history 2020-01..2019-12",         // a span that runs back
        "fide-history 2020-01..2020-06 2020-07", // spans that touch are one
        "fide-history 2020-03 2020-01",          // not oldest first
        "fide-history 2020-13",                  // no such month
        "fide-history Jan 2020",                 // not a month
        "elo 1503014",                           // no point
        "elo 0 2020-01:2800",                    // no ID
        "elo 12345678901 2020-01:2800",          // too long an ID
        "elo 1503014 2020-01:280",               // not a rating
        "elo 1503014 2020-01:3100",              // out of range
        "elo 1503014 2020-03:2800 2020-01:2810", // months not rising
        "elo 1503014 2020-03",                   // no rating
        "a comment of the user's",
    };
    for (const char* comment : others) {
        SCOPED_TRACE(comment);
        RatingHistory history;
        EXPECT_FALSE(ParseHistoryComment(comment, history));
        // A refused line must leave nothing behind, even when its beginning was good: in "elo
        // 1503014 2020-03:2800 2020-01:2810" the first point is valid and the second spoils the
        // line.
        EXPECT_TRUE(history.covered.empty());
        EXPECT_TRUE(history.players.empty());
    }
}

TEST(RatingHistory, ALongHistoryGoesOnOnFurtherLinesOfTheSameId) {
    RatingHistory history;
    history.covered = {{M(2000, 1), M(2024, 12)}};
    IdHistory player{1503014, {}};
    // 25 years give 300 points. Ratings run from 2000 to 2499, inside the allowed range, and
    // neighbouring months always differ.
    for (MonthIndex month = M(2000, 1); month <= M(2024, 12); ++month)
        player.points.push_back({month, static_cast<int16_t>(2000 + month % 500)});
    history.players = {player};
    const std::vector<std::string> lines = HistoryCommentLines(history, 255);
    // One line goes to the covered span, so more than two means that the player's points were
    // split. At 13 characters a point, such as " 2000-01:2400", they need 3900 characters.
    ASSERT_GT(lines.size(), 2u);
    std::string bytes = ";fide-list 2024-12\r\n";
    for (const std::string& line : lines) {
        // The reader counts only the first 255 characters of a line, so points beyond that would
        // be lost.
        EXPECT_LE(line.size(), 255u);
        bytes += line + "\r\n";
    }
    bytes += "Carlsen, Magnus 2833 ;fide 1503014 NOR GM 1990\r\n";
    const RatingRead read = ReadRatingBytes(bytes);
    EXPECT_EQ(read.table.lines.size(), 1u);
    // Lines with the same ID are joined into one player again, with none of the 300 points lost or
    // doubled at the breaks.
    ASSERT_EQ(read.table.history.players.size(), 1u);
    EXPECT_EQ(read.table.history.players[0].points.size(), player.points.size());
    EXPECT_EQ(HistoryCommentLines(read.table.history, 255), lines);
    // Inside a comment block the lines count for nothing.
    const RatingRead hidden = ReadRatingBytes("(*\r\n" + lines[0] + "\r\n*)\r\nSmith, J 2000\r\n");
    EXPECT_FALSE(HasHistory(hidden.table.history));
}

TEST(RatingHistory, AGameFindsTheRatingInForceInItsMonth) {
    const RatingHistory history = HistoryOf({
        ";fide-history 2020-01..2021-06 2022-01..2025-02",
        ";elo 1503014 2020-01:2872 2020-03:2862 2021-01:2847 2022-01:2865",
        ";elo 2020009 2020-06:2800 2023-05:- 2024-01:2790",
    });
    struct Case {
        const char* what;
        uint64_t id;
        MonthIndex month;
        DayRatingKind kind;
        int rating;
    };
    // The covered spans are asked as well as the points. September 2021 lies between the spans and
    // is a gap, although the player has an earlier point. May 2020 is covered but precedes the
    // first point of 2020009, so he is not rated. The dash of 2023-05 rules until 2024-01. Newest
    // means that the rating on the player's line applies, so it carries 0 here; an ID without
    // points gets it for the newest covered month but not for an older one.
    const Case cases[] = {
        {"the first point", 1503014, M(2020, 1), DayRatingKind::Rated, 2872},
        {"a point holds until the next", 1503014, M(2020, 2), DayRatingKind::Rated, 2872},
        {"the next point", 1503014, M(2020, 3), DayRatingKind::Rated, 2862},
        {"the last point holds on", 1503014, M(2025, 2), DayRatingKind::Rated, 2865},
        {"after the newest list", 1503014, M(2025, 3), DayRatingKind::Newest, 0},
        {"before the history", 1503014, M(2019, 12), DayRatingKind::BeforeHistory, 0},
        {"in a gap", 1503014, M(2021, 9), DayRatingKind::InGap, 0},
        {"no date", 1503014, 0, DayRatingKind::Newest, 0},
        {"not yet listed", 2020009, M(2020, 5), DayRatingKind::NotRated, 0},
        {"no longer rated", 2020009, M(2023, 7), DayRatingKind::NotRated, 0},
        {"rated again", 2020009, M(2024, 1), DayRatingKind::Rated, 2790},
        {"no history of its own, older month", 777, M(2024, 1), DayRatingKind::NotRated, 0},
        {"no history of its own, newest month", 777, M(2025, 2), DayRatingKind::Newest, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DayRating day = RatingInMonth(history, c.id, c.month);
        EXPECT_EQ(day.kind, c.kind);
        EXPECT_EQ(day.rating, c.rating);
    }
    // The reason text is built from the kind, the game's month and, for a month before the
    // history, the first covered month.
    EXPECT_EQ(NoDayRatingReason(history, {DayRatingKind::BeforeHistory, 0}, M(2019, 12)),
              "no Elo: the game's month 2019-12 is before the rating history, which begins in "
              "2020-01");
    EXPECT_EQ(NoDayRatingReason(history, {DayRatingKind::InGap, 0}, M(2021, 9)),
              "no Elo: no rating list of 2021-09 is in the rating history");
    EXPECT_EQ(NoDayRatingReason(history, {DayRatingKind::NotRated, 0}, M(2023, 7)),
              "no Elo: not rated in 2023-07");
    // Without a history every game gets the rating of the line.
    EXPECT_EQ(RatingInMonth(RatingHistory{}, 1503014, M(2020, 1)).kind, DayRatingKind::Newest);
}

TEST(RatingHistory, TheGamesMonthFromItsDates) {
    struct Case {
        const char* date;
        const char* utcDate;
        MonthIndex month;
    };
    // The UTC date counts only when the first date yields no year. A known year with an unknown or
    // impossible month is put at July, the middle of the year. Year 0000 is no date.
    const Case cases[] = {
        {"2025.02.14", "", M(2025, 2)},
        {"2025.??.??", "", M(2025, 7)},
        {"2025", "", M(2025, 7)},
        {"2025.13.01", "", M(2025, 7)},
        {"????.??.??", "2024.11.30", M(2024, 11)},
        {"", "2024.11.30", M(2024, 11)},
        {"????.??.??", "", 0},
        {"0000.01.01", "", 0},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + " / " + c.utcDate);
        EXPECT_EQ(GameMonthOfDates(c.date, c.utcDate), c.month);
    }
    EXPECT_EQ(MonthText(M(2025, 2)), "2025-02");
    // December is the month where an index divided by twelve easily slips into the next year.
    EXPECT_EQ(MonthText(M(1971, 12)), "1971-12");
}

} // namespace
