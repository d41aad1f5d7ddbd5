// A rating history: what each player's rating was in the months of FIDE's
// monthly lists, carried in a rating file as comment lines of their own, so
// that a reader that drops comments sees the same table.
//
//     ;fide-history 2020-01..2021-06 2022-01..2025-02
//     ;elo 1503014 2020-01:2872 2020-03:2862 2021-01:2847
//
// The history line names the months the lists cover, oldest first; a month
// between two spans had no list ("no data", not "no change"). A span of one
// month may be written as the month alone. Each elo line gives change points
// of one FIDE ID, oldest first: a point holds until the next one, "MONTH:-"
// means not rated (or not in that month's list). A long history goes on on
// further elo lines of the same ID, each within the characters a rating line
// reader takes. A file without these lines has no history.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ratings/PlayerIdentity.h"

// A month as one number: year * 12 + month - 1; 0 is no month.
using MonthIndex = int32_t;

struct EloPoint {
    MonthIndex month = 0;
    int16_t rating = 0; // 0: not rated from this month on
};

struct IdHistory {
    uint64_t fideId = 0;
    std::vector<EloPoint> points; // oldest first, months rising
};

struct RatingHistory {
    // The months covered, [first, last] each, oldest first and apart.
    std::vector<std::pair<MonthIndex, MonthIndex>> covered;
    std::vector<IdHistory> players; // ordered by ID once FinishRatingHistory ran
};

// What a game's month finds in a player's history.
enum class DayRatingKind {
    Newest,        // no history applies: the rating of the line, as without one
    Rated,         // the rating in force that month
    BeforeHistory, // the game is older than the first month covered
    InGap,         // no list covers the game's month
    NotRated,      // the player was not rated (or not listed) then
};

struct DayRating {
    DayRatingKind kind = DayRatingKind::Newest;
    int rating = 0; // for Rated
};

// The month index of a year and month; 0 when either is unknown.
MonthIndex MonthIndexOf(int year, int month);
MonthIndex MonthIndexOf(const ListMonth& month);
// "2025-02" for a month index.
std::string MonthText(MonthIndex month);
// A game's month from its Date value, else its UTCDate value ("2020.05.01",
// "2020.??.??"): an unknown month counts as July; 0 when no year is known.
MonthIndex GameMonthOfDates(std::string_view date, std::string_view utcDate);

// True when comment (the text after the ';' of a comment line) is a history
// or elo line; history takes what it tells. Points of an ID that do not come
// after the ones it has are not taken.
bool ParseHistoryComment(std::string_view comment, RatingHistory& history);
// Sorts the players by ID and joins the elo lines of one ID; ReadRatingFile
// does it.
void FinishRatingHistory(RatingHistory& history);
// True when the file carried a history.
bool HasHistory(const RatingHistory& history);

// The comment lines that carry history, ';' included and without line ends:
// the history line, then the elo lines of each player in order, none longer
// than maxLine characters.
std::vector<std::string> HistoryCommentLines(const RatingHistory& history, size_t maxLine);

// The rating of player fideId in month (a game's month; 0 when unknown).
DayRating RatingInMonth(const RatingHistory& history, uint64_t fideId, MonthIndex month);
// Why a player gets no rating for a game of month, in the log's words.
std::string NoDayRatingReason(const RatingHistory& history, const DayRating& day, MonthIndex month);
