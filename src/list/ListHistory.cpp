/*
 * Turns a set of monthly rating lists into the rating changes of chosen players.
 * GatherMonthlyLists settles the month of each list and sorts the lists oldest first, and
 * ListsForMonths can then narrow them to the months that matter. ReadMonthlyRatingsOf reads the
 * ratings in parallel into one row per list, each row in the order of the ids, and HistoryOfMonths
 * reduces those rows to change points. The ids must be ascending for the reading, and the months
 * must be ascending for the history.
 */
#include "list/ListHistory.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "MiscUnit/WorkerPool.h"
#include "list/ListInput.h"
#include "list/ListRead.h"
#include "list/ListRun.h"

namespace {

// The path's own name, after its last '/'.
std::string NameOfPath(const std::string& path) {
    // "lists/jan01frl.zip" gives "jan01frl.zip"; a path without a slash is its own name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Filters that keep every rated player of the kind: a player's rating in an
// older month counts whatever the filters of the newest list leave out.
ListFilters HistoryFilters(const ListFilters& filters) {
    // Starting from fresh filters drops federation, rating bounds, activity and limit in one go. A
    // new filter is thus left out of the history unless it is copied here.
    ListFilters kept;
    kept.kind = filters.kind;
    kept.kindGiven = filters.kindGiven;
    return kept;
}

// Reads the list at path whole; false with error set when it cannot be.
bool ReadWholeList(const std::string& path, const ListFilters& filters, ListRead& read,
                   std::string& error) {
    ListInput input;
    if (!OpenListFile(input, path, error))
        return false;
    read.filters = HistoryFilters(filters);
    // The input is closed before the result is looked at, so a failed reading does not leave the
    // file open.
    const bool good = ReadList(input, read);
    CloseListInput(input);
    if (!good)
        error = read.fatal;
    return good;
}

// The month of the list at path: from its name, else from what its header
// or its archive says.
bool MonthOfListAt(const std::string& path, const ListFilters& filters, ListMonth& month,
                   std::string& error) {
    // The name is tried first because it costs nothing; a list whose name tells its month is not
    // opened here.
    if (ListMonthOfFileName(NameOfPath(path), month))
        return true;
    ListRead read;
    read.filters = HistoryFilters(filters);
    read.filters.keepBest = 1; // only the header is wanted
    if (!ReadWholeList(path, filters, read, error))
        return false;
    month = MonthOfList(read);
    // Year 0 stands for an unknown month.
    if (month.year > 0)
        return true;
    error = path + ": the month of this list cannot be told from its name or its header; "
                   "a list of a rating history is named as FIDE names its monthly files "
                   "(standard_feb25frl.zip)";
    return false;
}

// The monthly downloads in folder, by name, in name order.
bool MonthlyFilesIn(const std::string& folder, std::vector<std::string>& paths,
                    std::string& error) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        error = "--history " + folder + ": the folder cannot be read";
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        ListMonth month;
        const std::string name = entry->d_name;
        // Files whose names give no month are passed over without an error, so the folder may hold
        // other things; the dot test also drops "." and "..".
        if (name[0] != '.' && ListMonthOfFileName(name, month))
            names.push_back(name);
    }
    closedir(dir);
    // readdir promises no order; sorting makes the result, and the list named in an error, the
    // same from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        paths.push_back(folder + "/" + name);
    // The test is on names, not on paths, which may already hold LIST arguments: a folder without
    // a monthly list is an error even when lists were given as well.
    if (names.empty()) {
        error = "--history " + folder + ": holds no monthly list (standard_feb25frl.zip)";
        return false;
    }
    return true;
}

} // namespace

bool GatherMonthlyLists(const ListOptions& options, std::vector<MonthlyList>& lists,
                        std::string& error) {
    // The LIST arguments come first and the files of the folder are appended to them.
    std::vector<std::string> paths = options.lists;
    if (!options.historyFolder.empty() && !MonthlyFilesIn(options.historyFolder, paths, error))
        return false;
    lists.clear();
    for (const std::string& path : paths) {
        MonthlyList list{path, {}};
        if (!MonthOfListAt(path, options.filters, list.month, error))
            return false;
        lists.push_back(list);
    }
    // Stable, so that two lists of one month stay in the order given and the message below names
    // them in that order.
    std::stable_sort(lists.begin(), lists.end(), [](const MonthlyList& a, const MonthlyList& b) {
        return MonthIndexOf(a.month) < MonthIndexOf(b.month);
    });
    // After the sort, lists of the same month are neighbours, so comparing each with the one
    // before finds a clash.
    for (size_t i = 1; i < lists.size(); ++i)
        if (MonthIndexOf(lists[i].month) == MonthIndexOf(lists[i - 1].month)) {
            error = lists[i - 1].path + " and " + lists[i].path + " are lists of the same month, " +
                    MonthText(MonthIndexOf(lists[i].month)) + ": give one list a month";
            return false;
        }
    return true;
}

// The binary search below relies on ids being ascending. Each rating lands at the index of its ID,
// whatever the order of the lines in the list.
bool ReadMonthlyRatings(const std::string& path, const ListFilters& filters,
                        const std::vector<uint64_t>& ids, std::vector<int16_t>& ratings,
                        std::string& error, size_t sliceBytes) {
    ListInput input;
    if (!OpenListFile(input, path, error))
        return false;
    ListRead read;
    read.filters = HistoryFilters(filters);
    // The filter holds a pointer to the caller's ids, which outlive this local read.
    read.filters.onlyIds = &ids;
    const bool good = ReadList(input, read, {}, sliceBytes);
    CloseListInput(input);
    if (!good) {
        error = read.fatal;
        return false;
    }
    // Players the list does not mention keep this 0, which means not rated.
    ratings.assign(ids.size(), 0);
    for (const ListEntry& entry : read.entries) {
        // With ids 100, 205 and 300, an entry for 205 is found at index 1 and fills ratings[1].
        // lower_bound gives the next larger ID for one that is absent, hence the test for
        // equality; an entry without an ID (0) is passed over.
        auto at = std::lower_bound(ids.begin(), ids.end(), entry.identity.fideId);
        if (entry.identity.fideId != 0 && at != ids.end() && *at == entry.identity.fideId) {
            int16_t& rating = ratings[static_cast<size_t>(at - ids.begin())];
            // An ID on two lines of one list: the first counts, as for the lines.
            if (rating == 0)
                rating = static_cast<int16_t>(entry.rating);
        }
    }
    return true;
}

bool ReadMonthlyRatingsOf(const std::vector<std::string>& paths, const ListFilters& filters,
                          const std::vector<uint64_t>& ids,
                          std::vector<std::vector<int16_t>>& ratings, std::string& error) {
    // Sized before the workers start, so each writes to elements of its own and nothing is moved
    // while others write.
    ratings.assign(paths.size(), {});
    std::vector<std::string> errors(paths.size());
    // Bytes rather than vector<bool>, whose neighbouring flags share a word and could not be
    // written from several threads at once.
    std::vector<uint8_t> good(paths.size(), 0);
    const int processors = AvailableProcessors();
    // One list per thread while there are more lists than processors; fewer
    // lists are each read in slices as well.
    const int workers = static_cast<int>(std::min<size_t>(paths.size(), processors));
    // With 8 processors, 12 lists are read by 8 workers, one thread to a list; 3 lists get 3
    // workers, and each list may be sliced. This keeps the two levels of threads from multiplying
    // when there are many lists.
    const size_t sliceBytes = paths.size() >= static_cast<size_t>(processors) ? SerialReading : 0;
    std::atomic<size_t> next{0};
    RunOnWorkers(workers, [&](int) {
        // The atomic counter hands out each index once, so a worker that ends a short list early
        // takes the next one.
        for (size_t m = next++; m < paths.size(); m = next++)
            good[m] = ReadMonthlyRatings(paths[m], filters, ids, ratings[m], errors[m], sliceBytes);
    });
    // Checked in the order of paths, so the error reported does not depend on which thread failed
    // first.
    for (size_t m = 0; m < paths.size(); ++m)
        if (!good[m]) {
            error = errors[m];
            return false;
        }
    return true;
}

std::vector<size_t> ListsForMonths(const std::vector<MonthlyList>& lists,
                                   const std::vector<MonthIndex>& months) {
    // Sorted as a copy for the binary search; the caller's months may come in any order and
    // repeat. The indexes returned are ascending, so the lists keep their order.
    std::vector<MonthIndex> wanted = months;
    std::sort(wanted.begin(), wanted.end());
    std::vector<size_t> needed;
    for (size_t m = 0; m < lists.size(); ++m)
        if (std::binary_search(wanted.begin(), wanted.end(), MonthIndexOf(lists[m].month)))
            needed.push_back(m);
    return needed;
}

std::vector<std::pair<MonthIndex, MonthIndex>> CoveredMonths(const std::vector<ListMonth>& months) {
    std::vector<std::pair<MonthIndex, MonthIndex>> covered;
    for (const ListMonth& month : months) {
        const MonthIndex index = MonthIndexOf(month);
        // A month right after the last span lengthens it, another opens a new span: indexes 10,
        // 11, 12, 15 give (10, 12) and (15, 15).
        if (!covered.empty() && covered.back().second + 1 == index)
            covered.back().second = index;
        else
            covered.emplace_back(index, index);
    }
    return covered;
}

RatingHistory HistoryOfMonths(const std::vector<ListMonth>& months,
                              const std::vector<uint64_t>& ids,
                              const std::vector<std::vector<int16_t>>& ratings) {
    RatingHistory history;
    history.covered = CoveredMonths(months);
    for (size_t i = 0; i < ids.size(); ++i) {
        IdHistory player{ids[i], {}};
        // Starting from 0 means that unrated months before the first rating make no point. Ratings
        // 0, 2400, 2400, 2410 give points in the second and fourth months; a later fall back to 0
        // makes a point with rating 0.
        int16_t previous = 0;
        for (size_t m = 0; m < months.size(); ++m) {
            const int16_t rating = ratings[m][i];
            if (rating != previous)
                player.points.push_back({MonthIndexOf(months[m]), rating});
            previous = rating;
        }
        // A player without a rating in any of the months is left out of the history.
        if (!player.points.empty())
            history.players.push_back(std::move(player));
    }
    return history;
}
