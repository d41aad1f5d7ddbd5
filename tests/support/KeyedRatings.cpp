/*
 * Builds the name keys and sizes the match record from a filled rating table.
 */
#include "KeyedRatings.h"

#include "ScriptedConsole.h"

void KeyRatings(const RatingTable& table, RatingKeys& keys, bool lanes) {
    ScriptedConsole building;
    BuildRatingKeys(building.con, table, keys);
    if (lanes)
        PrepareKeyLanes(keys);
}

void SizeMatchFor(const RatingTable& table, MatchResult& match) {
    // The count is 16 bits wide, so a table must stay within 32767 lines.
    match.RatingCount = static_cast<int16_t>(table.lines.size());
    match.MaxCandidates = DefaultMaxCandidates;
}
