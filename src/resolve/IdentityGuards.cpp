/*
 * Keeps a name match from being taken when what the game tells of the player speaks against it. A
 * federation code is split off the name before scoring; after scoring, candidates of that
 * federation move to the front and the first one is held against the game's Elo. A disagreement
 * changes no certainty: it sets askInstead and a reason, so the user is asked and Enter rejects.
 * The guard carries the federation from the first step to the second, so the key must be made
 * before the candidates are guarded. A separate pair handles a FIDE ID and a spelling that name
 * different lines.
 */
#include "resolve/IdentityGuards.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "MiscUnit/Text.h"
#include "matching/NameMatch.h"
#include "pgn/GameTags.h"
#include "ratings/NameKey.h"
#include "ratings/PlayerIdentity.h"
#include "ratings/RatingFile.h"
#include "resolve/BirthYearGuard.h"
#include "resolve/GamePlayers.h"
#include "resolve/ResolveConstants.h"

namespace {

// A title longer than FIDE's own (GM, WFM, ...) is cut in the menu.
constexpr size_t MenuTitleWidth = 4;

// The federation of rating line (1-based), empty when unknown.
std::string FederationOfLine(const RatingTable& table, int line) {
    const PlayerIdentity* identity = IdentityOfLine(table, line);
    return identity != nullptr ? identity->federation : std::string();
}

// True when identity's birth year is known and the player was younger in
// gameYear than any player rated gameElo has been.
bool TooYoungForElo(const PlayerIdentity* identity, int gameYear, int gameElo) {
    if (identity == nullptr || identity->birthYear == 0 || gameYear == 0)
        return false;
    // Below 2100 the bound is 0, so only a player born after the game's year counts as too young.
    const int youngest = gameElo >= 2500   ? YoungestAgeAt2500
                         : gameElo >= 2300 ? YoungestAgeAt2300
                         : gameElo >= 2100 ? YoungestAgeAt2100
                                           : 0;
    return gameYear - identity->birthYear < youngest;
}

} // namespace

// Supplies the two tests the splitting works with: whether a code is a federation of this list,
// and whether a whole name already spells a rating line exactly.
std::string TrailingFederation(const RatingTable& table, const RatingKeys& keys,
                               const std::string& name, std::string& nameWithout) {
    return TrailingFederationOf(
        name, [&table](std::string_view code) { return IsListFederation(table, code); },
        [&keys](const std::string& whole) {
            return FindExactRating(PlayerNameKey(whole), keys) > 0;
        },
        nameWithout);
}

// Besides returning the key to score, this stores the federation in guard, where GuardCandidatesAt
// later reads it. The key is made from the name without the code, so the code does not count as a
// part of the name.
std::string GuardedNameKey(const RatingTable& table, const RatingKeys& keys,
                           const std::string& name, IdentityGuard& guard) {
    std::string scored;
    guard.federation = TrailingFederation(table, keys, name, scored);
    return PlayerNameKey(scored);
}

// The allowance grows with the distance between list and game in either direction; an unknown year
// on either side counts as no distance.
int EloTolerance(int listYear, int gameYear) {
    const int years = listYear > 0 && gameYear > 0 ? std::abs(listYear - gameYear) : 0;
    return EloToleranceBase + EloTolerancePerYear * years;
}

// How far the game's Elo may lie above the list rating. The minimum keeps this side from ever
// being wider than EloTolerance.
int EloFallTolerance(int listYear, int gameYear) {
    const int years = listYear > 0 && gameYear > 0 ? std::abs(listYear - gameYear) : 0;
    return std::min(EloTolerance(listYear, gameYear), EloFallBase + EloFallPerYear * years);
}

// The two directions have separate limits: a game Elo above the list rating is held to the fall
// tolerance, one below it to the general tolerance.
bool EloFitsListRating(int listYear, int gameYear, int gameElo, int rating) {
    return gameElo - rating <= EloFallTolerance(listYear, gameYear) &&
           rating - gameElo <= EloTolerance(listYear, gameYear);
}

// Returns the words for the menu's reason, or an empty text when nothing speaks against the
// player. Age is tested first, so it is the reason given when both apply.
std::string IdentityAgainstElo(const PlayerIdentity* identity, int gameYear, int gameElo,
                               int listYear) {
    if (identity == nullptr || gameElo <= 0)
        return {};
    if (TooYoungForElo(identity, gameYear, gameElo))
        return "born " + std::to_string(identity->birthYear);
    // A missing title only tells something when the list is much later than the game: a player
    // that strong would have had years to earn one.
    const bool longBefore = listYear > 0 && gameYear > 0 && listYear - gameYear > TitleYears;
    if (longBefore && identity->fideId != 0 && identity->title.empty() && gameElo >= TitledFromElo)
        return "no title";
    return {};
}

// Reads the last four characters as the rating. A short text, other characters there or the
// placeholder rating give 0, which callers treat as no rating.
int CandidateRating(const std::string& text) {
    if (text.size() < static_cast<size_t>(RatingDigits))
        return 0;
    const std::string digits = text.substr(text.size() - RatingDigits);
    if (!AllDigits(digits) || digits == PlaceholderRating)
        return 0;
    return std::stoi(digits);
}

int CandidateLine(const MatchResult& match, int slot) {
    if (slot < 1 || slot > match.CandidateCount)
        return 0;
    return match.Lines[static_cast<size_t>(slot)];
}

// Reorders stably: with slots 2 and 4 of the federation among four, the new order is 2, 4, 1, 3.
// Returns true only when slot 1 changed; with slots 1 and 3 of the federation the order still
// becomes 1, 3, 2, but the result is false.
bool PutFederationFirst(const RatingTable& table, const std::string& federation,
                        MatchResult& match) {
    const int count = match.CandidateCount;
    if (federation.empty() || count < 2)
        return false;
    // The slots of the federation's candidates, then the others'.
    std::vector<int> first, rest;
    for (int slot = 1; slot <= count; ++slot)
        (FederationOfLine(table, CandidateLine(match, slot)) == federation ? first : rest)
            .push_back(slot);
    if (first.empty() || rest.empty())
        return false;
    const bool firstChanged = first.front() != 1;
    first.insert(first.end(), rest.begin(), rest.end());
    // The copy is needed because slots are overwritten in turn: in the order 2, 4, 1, 3, slot 3
    // needs the old slot 1, which is already replaced by then.
    const MatchResult before = match;
    for (int slot = 1; slot <= count; ++slot) {
        const size_t from = static_cast<size_t>(first[static_cast<size_t>(slot - 1)]);
        match.Candidates[static_cast<size_t>(slot)] = before.Candidates[from];
        match.Lines[static_cast<size_t>(slot)] = before.Lines[from];
    }
    return firstChanged;
}

// A dash stands for each unknown part, so there are three columns in every case: federation NOR,
// no title, born 1990 gives "NOR - 1990".
std::string IdentityColumns(const PlayerIdentity& identity) {
    std::string title = identity.title.empty() ? "-" : identity.title;
    CutText(title, MenuTitleWidth);
    return (identity.federation.empty() ? "-" : identity.federation) + " " + title + " " +
           (identity.birthYear > 0 ? std::to_string(identity.birthYear) : "-");
}

namespace {} // namespace

// The second value tells whether the rating was in force in the game's month. Without a history or
// an identity, or when the history answers Newest, the rating in the line's text is used and the
// flag is false.
ComparedRating RatingComparedWithElo(const RatingTable& table, const std::string& text, int line,
                                     MonthIndex gameMonth) {
    const int listed = CandidateRating(text);
    if (!HasHistory(table.history))
        return {listed, false};
    const PlayerIdentity* identity = IdentityOfLine(table, line);
    if (identity == nullptr)
        return {listed, false};
    const DayRating day = RatingInMonth(table.history, identity->fideId, gameMonth);
    if (day.kind == DayRatingKind::Newest)
        return {listed, false};
    // A month without a rating gives 0 with the flag set; GuardCandidatesAt then skips the Elo
    // comparison rather than falling back on the list's rating.
    return {day.kind == DayRatingKind::Rated ? day.rating : 0, true};
}

bool EloFitsCompared(const RatingTable& table, int gameYear, int gameElo,
                     const ComparedRating& compared) {
    // A rating of the game's own month has had no years to drift, so only the base tolerance
    // applies, equally both ways.
    if (compared.thenInForce)
        return std::abs(compared.rating - gameElo) <= EloToleranceBase;
    return EloFitsListRating(table.month.year, gameYear, gameElo, compared.rating);
}

// Expects guard.federation to be set already and resets the rest of the guard. The reordering
// comes first, because the Elo is held only against slot 1, the candidate that could be taken
// without asking.
void GuardCandidatesAt(const RatingTable& table, const RatingKeys& keys, int gameElo, int gameYear,
                       MatchResult& match, IdentityGuard& guard, MonthIndex gameMonth) {
    guard.askInstead = false;
    guard.menu = MenuIdentity{};
    // Spelling puts another federation's player first: the two disagree, so
    // neither is taken without the user.
    if (PutFederationFirst(table, guard.federation, match))
        guard.askInstead = true;
    if (gameElo > 0 && match.CandidateCount >= 1) {
        const int line = CandidateLine(match, 1);
        const ComparedRating compared =
            RatingComparedWithElo(table, match.Candidates[1], line, gameMonth);
        const PlayerIdentity* identity = IdentityOfLine(table, line);
        // A rating of 0 is no evidence of a misfit, so such a candidate goes on to the age and
        // title test.
        if (compared.rating > 0 && !EloFitsCompared(table, gameYear, gameElo, compared)) {
            guard.askInstead = true;
            guard.menu.reason =
                "game Elo " + std::to_string(gameElo) + ", list " + std::to_string(compared.rating);
        } else if (const std::string against =
                       IdentityAgainstElo(identity, gameYear, gameElo, table.month.year);
                   !against.empty()) {
            guard.askInstead = true;
            guard.menu.reason = "game Elo " + std::to_string(gameElo) + ", " + against;
        }
    }
    guard.menu.rejectDefault = guard.askInstead;
    // The menu only points at the table and keys, so both must outlive it.
    guard.menu.ratings = &table;
    guard.menu.keys = &keys;
}

// Runs through every slot, not just the filled ones, so no columns of an earlier match remain.
// Columns belong to slots: reordering the candidates afterwards would put them beside the wrong
// players.
void FillIdentityColumns(const RatingTable& table, const MatchResult& match, MenuIdentity& menu) {
    for (int slot = 1; slot <= MaxCandidateSlots; ++slot) {
        const PlayerIdentity* identity = slot <= match.CandidateCount
                                             ? IdentityOfLine(table, CandidateLine(match, slot))
                                             : nullptr;
        menu.columns[static_cast<size_t>(slot)] =
            identity != nullptr ? IdentityColumns(*identity) : std::string();
    }
}

void GuardCandidates(const RatingTable& table, const RatingKeys& keys, const GameIdentityTags& game,
                     bool white, MatchResult& match, IdentityGuard& guard) {
    GuardCandidatesAt(table, keys, white ? game.whiteElo : game.blackElo, game.year, match, guard,
                      game.month);
}

// Finds the lines the name spells exactly when the ID's line is not among them. An empty result
// means there is nothing to ask, and DecideById then takes the ID's line.
std::vector<int> LinesSpelledApart(const RatingTable& table, const RatingKeys& keys,
                                   const std::string& name, int idLine, int gameYear,
                                   size_t limit) {
    IdentityGuard noted;
    std::string key = GuardedNameKey(table, keys, name, noted);
    // Most names with an ID spell no line exactly: one lookup tells.
    if (idLine < 1 || static_cast<size_t>(idLine) > keys.keys.size() ||
        FindExactRating(key, keys) == 0)
        return {};
    UpperAscii(key);
    // The ID's line has this spelling itself, so ID and name agree, even if namesakes share the
    // spelling.
    if (keys.keys[static_cast<size_t>(idLine) - 1] == key)
        return {};
    std::vector<int> spelled;
    // A player born too late for the game cannot be the one meant, so such a line does not contest
    // the ID.
    for (int line : LinesOfComparisonKey(keys, key))
        if (spelled.size() < limit && !BornTooLate(IdentityOfLine(table, line), gameYear))
            spelled.push_back(line);
    return spelled;
}

// Overwrites match with a menu of its own: the ID's line in slot 1, the spelled lines after it.
// AskIdOrSpelling relies on that order to tell an answer by ID from one by name. Line numbers are
// 1-based and must exist in the table.
void SetIdOrSpellingMenu(const RatingTable& table, uint64_t fideId, int idLine,
                         const std::vector<int>& spelled, MatchResult& match, MenuIdentity& menu) {
    std::vector<int> lines = {idLine};
    lines.insert(lines.end(), spelled.begin(), spelled.end());
    if (lines.size() > static_cast<size_t>(MaxCandidateSlots))
        lines.resize(static_cast<size_t>(MaxCandidateSlots));
    match.Certainty = ExactCertainty;
    match.CandidateCount = static_cast<int16_t>(lines.size());
    menu = MenuIdentity{};
    for (int slot = 1; slot <= MaxCandidateSlots; ++slot) {
        std::string& text = match.Candidates[static_cast<size_t>(slot)];
        // Slots past the last line are emptied too, since match still holds the candidates of an
        // earlier name.
        text.clear();
        match.Lines[static_cast<size_t>(slot)] = 0;
        if (static_cast<size_t>(slot) > lines.size())
            continue;
        const int line = lines[static_cast<size_t>(slot) - 1];
        text = table.lines[static_cast<size_t>(line) - 1];
        match.Lines[static_cast<size_t>(slot)] = line;
        const PlayerIdentity* identity = IdentityOfLine(table, line);
        if (identity != nullptr)
            menu.columns[static_cast<size_t>(slot)] = IdentityColumns(*identity);
    }
    // The two disagree: neither is taken without the user.
    menu.rejectDefault = true;
    // Three lines give "2 to 3", two give "2". The wording presumes at least one spelled line,
    // which DecideById checks before asking.
    const std::string byName =
        lines.size() > 2 ? "2 to " + std::to_string(lines.size()) : std::string("2");
    menu.reason =
        "game FideId " + std::to_string(fideId) + ": 1 by the ID, " + byName + " by the name";
}
