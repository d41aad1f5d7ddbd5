#include "resolve/BirthYearGuard.h"

#include <algorithm>
#include <functional>

#include "matching/NameMatch.h"

namespace {

void Prepare(IdentityState& state, const RatingTable& table) {
    if (state.prepared)
        return;
    state.prepared = true;
    for (const PlayerIdentity& identity : table.identities)
        if (identity.birthYear != 0)
            state.birthYears.push_back(identity.birthYear);
    std::sort(state.birthYears.begin(), state.birthYears.end(), std::greater<int>());
    state.lineOfText.reserve(table.lines.size());
    for (size_t i = 0; i < table.lines.size(); ++i)
        state.lineOfText.emplace(table.lines[i], static_cast<int>(i + 1));
}

// How many lines hold players too young for gameYear.
size_t TooYoungCount(const IdentityState& state, int gameYear) {
    if (gameYear == 0)
        return 0;
    const int latest = gameYear - MinAgeYears;
    return static_cast<size_t>(std::partition_point(state.birthYears.begin(),
                                                    state.birthYears.end(),
                                                    [latest](int year) { return year > latest; }) -
                               state.birthYears.begin());
}

// The rating file without the players too young for gameYear, of whom there
// are dropped.
GuardedFile& GuardedFileFor(Console& con, IdentityState& state, const RatingTable& table,
                            int lineCount, int gameYear, size_t dropped) {
    for (auto at = state.guarded.begin(); at != state.guarded.end(); ++at) {
        if (at->dropped == dropped) {
            state.guarded.splice(state.guarded.begin(), state.guarded, at);
            return state.guarded.front();
        }
    }
    if (state.guarded.size() >= KeptGuardedFiles)
        state.guarded.pop_back();
    state.guarded.emplace_front();
    GuardedFile& file = state.guarded.front();
    file.dropped = dropped;
    for (int line = 1; line <= lineCount; ++line)
        if (!BornTooLate(IdentityOfLine(table, line), gameYear))
            file.table.lines.push_back(table.lines[static_cast<size_t>(line - 1)]);
    BuildRatingKeys(con, file.table, file.keys);
    PrepareKeyLanes(file.keys);
    return file;
}

} // namespace

bool BornTooLate(const PlayerIdentity* identity, int gameYear) {
    return identity != nullptr && identity->birthYear != 0 && gameYear != 0 &&
           identity->birthYear > gameYear - MinAgeYears;
}

int LineOfText(IdentityState& state, const RatingTable& table, const std::string& text) {
    Prepare(state, table);
    auto at = state.lineOfText.find(text);
    return at != state.lineOfText.end() ? at->second : 0;
}

void ResolveNameGuarded(Console& con, IdentityState& state, MatchResult& match,
                        const std::string& nameKey, const RatingTable& table,
                        const RatingKeys& keys, MatchMemo* memo, int gameYear) {
    Prepare(state, table);
    const size_t dropped = TooYoungCount(state, gameYear);
    if (dropped == 0) {
        if (memo != nullptr)
            ResolveNameRemembered(*memo, match, nameKey, table, keys);
        else
            ResolveName(match, nameKey, table, keys);
        return;
    }
    GuardedFile& file = GuardedFileFor(con, state, table, match.RatingCount, gameYear, dropped);
    const int16_t lineCount = match.RatingCount;
    match.RatingCount = static_cast<int16_t>(file.table.lines.size());
    ResolveNameRemembered(file.memo, match, nameKey, file.table, file.keys);
    match.RatingCount = lineCount;
}
