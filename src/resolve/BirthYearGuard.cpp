#include "resolve/BirthYearGuard.h"

#include <algorithm>
#include <cassert>
#include <functional>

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

// Marks the lines too young for gameYear, of which there are count (the
// marks stay while the count does).
void MarkTooYoung(IdentityState& state, const RatingTable& table, int gameYear, size_t count) {
    if (state.tooYoungCount == count && state.tooYoung.size() == table.lines.size())
        return;
    state.tooYoung.assign(table.lines.size(), 0);
    for (size_t i = 0; i < table.lines.size(); ++i)
        state.tooYoung[i] = BornTooLate(IdentityOfLine(table, static_cast<int>(i + 1)), gameYear);
    state.tooYoungCount = count;
}

bool AnyCandidateTooYoung(IdentityState& state, const MatchResult& match, const RatingTable& table,
                          int gameYear) {
    for (int slot = 1; slot <= match.CandidateCount; ++slot) {
        const int line = LineOfText(state, table, match.Candidates[static_cast<size_t>(slot)]);
        if (BornTooLate(IdentityOfLine(table, line), gameYear))
            return true;
    }
    return false;
}

RememberedMatch Remember(const MatchResult& match) {
    RememberedMatch remembered;
    remembered.Certainty = match.Certainty;
    remembered.CandidateCount = match.CandidateCount;
    for (int slot = 1; slot <= match.CandidateCount; ++slot)
        remembered.Candidates.push_back(match.Candidates[static_cast<size_t>(slot)]);
    return remembered;
}

void Recall(const RememberedMatch& remembered, MatchResult& match) {
    ClearCandidates(match);
    match.Certainty = remembered.Certainty;
    match.CandidateCount = remembered.CandidateCount;
    for (size_t i = 0; i < remembered.Candidates.size(); ++i)
        match.Candidates[i + 1] = remembered.Candidates[i];
}

// The first line among the first lines lines whose comparison key is G and
// that dropped does not mark, 0 when there is none.
int FindKeptExactLine(const std::string& G, const RatingKeys& keys,
                      const std::vector<char>& dropped, int lines) {
    const int first = FindExactLine(G, keys);
    if (first == 0 || (first <= lines && dropped[static_cast<size_t>(first - 1)] == 0))
        return first;
    if (IsIndexed(keys)) {
        // Equal keys stand together in the lookup, in line order.
        auto at = std::lower_bound(
            keys.exactOrder.begin(), keys.exactOrder.end(), G,
            [&keys](int32_t index, const std::string& key) { return keys.keys[index] < key; });
        for (; at != keys.exactOrder.end() && keys.keys[static_cast<size_t>(*at)] == G; ++at)
            if (*at < lines && dropped[static_cast<size_t>(*at)] == 0)
                return *at + 1;
        return 0;
    }
    for (int i = first; i < lines; ++i)
        if (keys.keys[static_cast<size_t>(i)] == G && dropped[static_cast<size_t>(i)] == 0)
            return i + 1;
    return 0;
}

// The entries of table back in line order after a ranking.
void RestoreLineOrder(ScoreTable& table) {
    ScoreTable ordered(table.size());
    for (const ScoreEntry& entry : table)
        ordered[static_cast<size_t>(entry.LineIndex - 1)] = entry;
    table.swap(ordered);
}

void ZeroDropped(ScoreTable& table, const std::vector<char>& dropped) {
    for (size_t i = 0; i < table.size(); ++i)
        if (dropped[i] != 0)
            table[i].Score = 0;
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

void ResolveNameGuarded(IdentityState& state, MatchResult& match, const std::string& nameKey,
                        const RatingTable& table, const RatingKeys& keys, MatchMemo* memo,
                        int gameYear) {
    if (memo != nullptr)
        ResolveNameRemembered(*memo, match, nameKey, table, keys);
    else
        ResolveName(match, nameKey, table, keys);
    Prepare(state, table);
    const size_t count = TooYoungCount(state, gameYear);
    if (count == 0 || !AnyCandidateTooYoung(state, match, table, gameYear))
        return;
    std::unordered_map<std::string, RememberedMatch>& known = state.guarded[count];
    auto at = known.find(nameKey);
    if (at != known.end()) {
        Recall(at->second, match);
        return;
    }
    MarkTooYoung(state, table, gameYear, count);
    ResolveNameWithout(match, nameKey, table, keys, state.tooYoung);
    known.emplace(nameKey, Remember(match));
}

void ResolveNameWithout(MatchResult& match, const std::string& nameKey, const RatingTable& table,
                        const RatingKeys& keys, const std::vector<char>& dropped) {
    ClearCandidates(match);
    assert(keys.keys.size() == table.lines.size() && dropped.size() == table.lines.size());
    const int lines = match.RatingCount;
    if (lines == 0)
        return;
    const std::string G = MatchName(nameKey);

    const int exact = FindKeptExactLine(G, keys, dropped, lines);
    if (exact > 0 && exact <= lines) {
        match.Certainty = ExactCertainty;
        match.CandidateCount = 1;
        match.Candidates[1] = table.lines[static_cast<size_t>(exact - 1)];
        return;
    }

    ScoreTable scores(static_cast<size_t>(lines));
    NameQuery query;
    PrepareNameQuery(G, query);
    // The word stage, the lines left out scoring nothing and counting for no
    // surname.
    int surnameMatches = 0;
    ScoreWordsRange(query, keys, 0, lines, scores, surnameMatches);
    for (size_t i = 0; i < scores.size(); ++i) {
        if (dropped[i] == 0 || scores[i].Score == 0)
            continue;
        bool surname = false;
        ScoreLineByWords(query, keys.keys[i], surname);
        surnameMatches -= surname ? 1 : 0;
        scores[i].Score = 0;
    }
    bool ranked = false;
    if (surnameMatches > 0) {
        const int16_t highest = RankCandidates(match, table, scores);
        ranked = true;
        if (WordStageDecides(highest, surnameMatches)) {
            if (surnameMatches == TwoSurnames && match.Certainty >= LowestDoubtfulCertainty &&
                match.Certainty <= HighestDoubtfulCertainty)
                match.Certainty = TwoSurnameCertainty;
            return;
        }
    }
    // The similarity stage.
    ClearCandidates(match);
    if (ranked)
        RestoreLineOrder(scores);
    AddSimilarityRange(query, keys, 0, lines, scores);
    ZeroDropped(scores, dropped);
    RankCandidates(match, table, scores);
    if (query.wordCount == 1 && match.Certainty == TopCertainty)
        match.Certainty = OneWordCertainty;
}
