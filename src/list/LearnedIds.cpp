/*
 * Reads a learning file whole, parses it and returns its distinct nonzero FIDE ids in the order
 * they first appear.
 */
#include "list/LearnedIds.h"

#include <cerrno>
#include <cstring>
#include <unordered_set>

#include "ratings/LearnFile.h"
#include "ratings/LearnFileIo.h"

bool LearnedFideIds(const std::string& path, std::vector<uint64_t>& ids, std::string& error) {
    ids.clear();
    std::string bytes;
    int readError = 0;
    const FileReadResult result = ReadFileBytes(path, bytes, readError, MaxLearnFileBytes);
    if (result != FileReadResult::Read) {
        error = path + ": " + std::strerror(result == FileReadResult::Missing ? ENOENT : readError);
        return false;
    }
    std::vector<LearnEntry> entries;
    bool halve = false;
    ParseLearnText(bytes, entries, halve);
    // The set only detects repeats, while ids keeps the order: entries 7, 0, 5, 7 give 7, 5.
    std::unordered_set<uint64_t> seen;
    for (const LearnEntry& entry : entries)
        if (entry.FideId != 0 && seen.insert(entry.FideId).second)
            ids.push_back(entry.FideId);
    return true;
}
