#include "resolve/BirthYearGuard.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_set>

#include "MiscUnit/WorkerPool.h"
#include "matching/MatchConstants.h"
#include "matching/NameMatch.h"

namespace {

void Prepare(IdentityState& state, const RatingTable& table) {
    if (state.prepared)
        return;
    state.prepared = true;
    for (const PlayerIdentity& identity : table.identities)
        if (identity.birthYear != 0)
            state.birthYears.push_back(identity.birthYear);
    // Latest year first: TooYoungCount searches this list by halving and needs the too-young years
    // together at the front.
    std::sort(state.birthYears.begin(), state.birthYears.end(), std::greater<int>());
    state.lineOfText.reserve(table.lines.size());
    for (size_t i = 0; i < table.lines.size(); ++i)
        state.lineOfText.emplace(table.lines[i], static_cast<int>(i + 1));
}

// How many lines hold players too young for gameYear.
size_t TooYoungCount(const IdentityState& state, int gameYear) {
    if (gameYear == 0)
        return 0;
    const int latest = gameYear - YoungestAge(gameYear);
    return static_cast<size_t>(std::partition_point(state.birthYears.begin(),
                                                    state.birthYears.end(),
                                                    [latest](int year) { return year > latest; }) -
                               state.birthYears.begin());
}

// Marks in marks (one entry per line, 1: too young) the lines too young for
// gameYear.
void MarkLinesTooYoung(const RatingTable& table, int gameYear, std::vector<char>& marks) {
    MarkBornTooLate(table.identities, table.lines.size(), gameYear, marks);
}

// Marks the lines too young for gameYear, of which there are count (the
// marks stay while the count does).
void MarkTooYoung(IdentityState& state, const RatingTable& table, int gameYear, size_t count) {
    // The size is compared too, so that marks not yet made for this table are not taken for
    // current ones.
    if (state.tooYoungCount == count && state.tooYoung.size() == table.lines.size())
        return;
    MarkLinesTooYoung(table, gameYear, state.tooYoung);
    state.tooYoungCount = count;
}

// True when one of the count candidate lines from first on is the line of a
// player too young for gameYear.
bool AnyTooYoung(const RatingTable& table, const int32_t* first, size_t count, int gameYear) {
    for (size_t i = 0; i < count; ++i)
        if (BornTooLate(IdentityOfLine(table, first[i]), gameYear))
            return true;
    return false;
}

bool AnyCandidateTooYoung(const MatchResult& match, const RatingTable& table, int gameYear) {
    return AnyTooYoung(table, &match.Lines[1],
                       static_cast<size_t>(std::max<int16_t>(match.CandidateCount, 0)), gameYear);
}

// Notes whether the guard takes out the line the spelling put first over the
// whole file: slot 1, slot 2 when the two tied, or a namesake of slot 1's text.
void NoteExclusion(const MatchResult& whole, const RatingTable& table, const RatingKeys& keys,
                   int gameYear, ExclusionNote& note) {
    note.certaintyBefore = whole.Certainty;
    note.tookAny = false;
    note.tookFirst = false;
    note.firstBefore.clear();
    if (whole.CandidateCount < 1)
        return;
    note.firstBefore = whole.Candidates[1];
    const int first = whole.Lines[1];
    const std::string* firstKey = first >= 1 && static_cast<size_t>(first) <= keys.keys.size()
                                      ? &keys.keys[static_cast<size_t>(first) - 1]
                                      : nullptr;
    for (int slot = 1; slot <= whole.CandidateCount && !note.tookFirst; ++slot) {
        const int line = whole.Lines[static_cast<size_t>(slot)];
        if (!BornTooLate(IdentityOfLine(table, line), gameYear))
            continue;
        note.tookAny = true;
        const bool tied = slot == 2 && whole.Certainty == 0;
        const bool namesake = firstKey != nullptr && line >= 1 &&
                              static_cast<size_t>(line) <= keys.keys.size() &&
                              keys.keys[static_cast<size_t>(line) - 1] == *firstKey;
        note.tookFirst = slot == 1 || tied || namesake;
    }
}

} // namespace

int FirstLineOfText(IdentityState& state, const RatingTable& table, const std::string& text) {
    Prepare(state, table);
    auto at = state.lineOfText.find(text);
    return at != state.lineOfText.end() ? at->second : 0;
}

void ResolveNameGuarded(IdentityState& state, MatchResult& match, const std::string& nameKey,
                        const RatingTable& table, const RatingKeys& keys, MatchMemo* memo,
                        int gameYear, ExclusionNote* note) {
    if (memo != nullptr)
        ResolveNameRemembered(*memo, match, nameKey, table, keys);
    else
        ResolveName(match, nameKey, table, keys);
    Prepare(state, table);
    if (note != nullptr)
        NoteExclusion(match, table, keys, gameYear, *note);
    const size_t count = TooYoungCount(state, gameYear);
    if (count == 0 || !AnyCandidateTooYoung(match, table, gameYear))
        return;
    std::unordered_map<std::string, RememberedMatch>& known = state.guarded[count];
    auto at = known.find(nameKey);
    if (at != known.end()) {
        Recall(at->second, match);
        return;
    }
    MarkTooYoung(state, table, gameYear, count);
    ResolveNameOver(match, nameKey, table, keys, &state.tooYoung);
    known.emplace(nameKey, Remember(match));
}

void ScoreGuardedAhead(IdentityState& state, const std::vector<NameInYear>& names,
                       const MatchMemo& memo, const MatchResult& settings, const RatingTable& table,
                       const RatingKeys& keys, int workers) {
    Prepare(state, table);
    // The names to score again, each (count of players left out, name) once,
    // in the order they are met; the lines left out, by count.
    struct Pending {
        size_t count;
        const std::string* nameKey;
    };
    std::vector<Pending> pending;
    std::map<size_t, std::vector<char>> leftOut;
    std::unordered_map<size_t, std::unordered_set<std::string_view>> met;
    for (const NameInYear& name : names) {
        const size_t count = TooYoungCount(state, name.gameYear);
        if (count == 0)
            continue;
        auto whole = memo.results.find(name.nameKey);
        if (whole == memo.results.end())
            continue;
        auto known = state.guarded.find(count);
        if (known != state.guarded.end() && known->second.count(name.nameKey) != 0)
            continue;
        if (!met[count].insert(name.nameKey).second)
            continue;
        const std::vector<int32_t>& candidates = whole->second.Lines;
        if (!AnyTooYoung(table, candidates.data(), candidates.size(), name.gameYear))
            continue;
        auto [marks, fresh] = leftOut.try_emplace(count);
        if (fresh)
            MarkLinesTooYoung(table, name.gameYear, marks->second);
        pending.push_back({count, &whole->first});
    }
    if (pending.empty())
        return;

    // Every result lands in the name's own slot, so the outcome does not
    // depend on the timing.
    std::vector<RememberedMatch> results(pending.size());
    std::atomic<size_t> next{0};
    RunOnWorkers(std::max(workers, 1), [&](int) {
        MatchResult match;
        match.RatingCount = settings.RatingCount;
        match.MaxCandidates = settings.MaxCandidates;
        for (size_t i = next++; i < pending.size(); i = next++) {
            ResolveNameOver(match, *pending[i].nameKey, table, keys, &leftOut.at(pending[i].count));
            results[i] = Remember(match);
        }
    });
    for (size_t i = 0; i < pending.size(); ++i)
        state.guarded[pending[i].count].emplace(*pending[i].nameKey, std::move(results[i]));
}
