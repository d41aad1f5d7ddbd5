// What every list reader must leave, whatever its input: rating lines that
// the main program reads whole, highest rating first.
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "list/ListRead.h"

inline void CheckListLines(const ListRead& read) {
    const std::vector<size_t> order = OrderedEntries(read);
    std::vector<std::string> lines = OrderedRatingLines(read, order);
    int previous = HighestFileRating;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The identity comment fits the line and reads back as written.
        const ListEntry& entry = read.entries[order[i]];
        if (entry.identity.fideId != 0) {
            const std::string comment = IdentityComment(IdentityOfEntry(entry));
            PlayerIdentity back;
            if (line.size() + 1 + comment.size() > MaxRatingLineRead ||
                !ParseIdentityComment(std::string_view(comment).substr(1), back) ||
                IdentityComment(back) != comment)
                std::abort();
        }
        if (line.size() > MaxRatingLineRead || line.size() < 6 ||
            line.find_first_of(";\r\n\t\x1a") != std::string::npos || line[0] == ' ' ||
            line.find("  ") != std::string::npos || line[line.size() - 5] != ' ')
            std::abort();
        int rating = std::atoi(line.c_str() + line.size() - 4);
        if (rating < LowestFileRating || rating > previous)
            std::abort();
        previous = rating;
    }
    if (read.stats.bad + read.stats.unrated + read.stats.outOfRange + read.stats.filtered +
                read.stats.passed !=
            read.stats.records ||
        lines.size() != read.stats.passed || read.badRecords.size() > MaxBadReports)
        std::abort();
}

// Filters chosen by a byte of the input.
inline ListFilters FuzzFilters(unsigned char choice) {
    ListFilters filters;
    filters.kind = static_cast<RatingKind>(choice % 3);
    if (choice & 4)
        filters.feds = {"NOR"};
    if (choice & 8)
        filters.activeOnly = true;
    if (choice & 16)
        filters.minRating = 2000;
    return filters;
}
