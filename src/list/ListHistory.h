// A rating history from several monthly lists: each list names its month
// (FIDE's monthly file names, "standard_feb25frl.zip" or "jan01frl.zip", the
// month word heading its rating column, or the date of its file in its zip
// archive); the newest list gives the lines
// of the rating file as a single list would, the others only each written
// player's rating in their months, carried as history comment lines (see
// ratings/RatingHistory.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "list/ListOptions.h"
#include "ratings/RatingHistory.h"

struct MonthlyList {
    std::string path;
    ListMonth month;
};

// The lists of a history: the LIST arguments and every monthly download in
// the --history folder, oldest first. False with error set when one names
// no month, or two name the same one.
bool GatherMonthlyLists(const ListOptions& options, std::vector<MonthlyList>& lists,
                        std::string& error);

// The rating (0: not rated, or not in the list) of each of ids (ascending)
// in the list at path, read for the kind of filters, whatever else they leave
// out; only the players of ids are taken from the list. sliceBytes as for
// ReadList. False with error set when the list cannot be read.
bool ReadMonthlyRatings(const std::string& path, const ListFilters& filters,
                        const std::vector<uint64_t>& ids, std::vector<int16_t>& ratings,
                        std::string& error, size_t sliceBytes = 0);
// ReadMonthlyRatings for each of paths (ratings[m] for paths[m]), the lists
// read side by side on the processors. False with error set for the first
// list, in the order of paths, that cannot be read.
bool ReadMonthlyRatingsOf(const std::vector<std::string>& paths, const ListFilters& filters,
                          const std::vector<uint64_t>& ids,
                          std::vector<std::vector<int16_t>>& ratings, std::string& error);

// The lists (indexes into lists) whose month is one of months: those that a
// collection of games of those months needs.
std::vector<size_t> ListsForMonths(const std::vector<MonthlyList>& lists,
                                   const std::vector<MonthIndex>& months);
// The spans of months that lists of months (oldest first) cover.
std::vector<std::pair<MonthIndex, MonthIndex>> CoveredMonths(const std::vector<ListMonth>& months);

// The history of ids over months (oldest first, the lists' months), from
// ratings[m][i], the rating of ids[i] in months[m]: a change point where a
// player's rating changes, none for the months before it is first rated.
RatingHistory HistoryOfMonths(const std::vector<ListMonth>& months,
                              const std::vector<uint64_t>& ids,
                              const std::vector<std::vector<int16_t>>& ratings);
