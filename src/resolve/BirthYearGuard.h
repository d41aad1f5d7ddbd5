// The birth-year guard of a rating file that carries identities: a player born
// fewer than MinAgeYears years before a game's year is never taken for a
// player of that game. Such players are dropped from a name's candidates: when
// none of the candidates found over the whole rating file is one, the match
// stands as it is; otherwise the name is scored again as if those players were
// not in the file, so that the certainty is the one the rest of the file gives
// (an exact match with such a player is no exact match).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "matching/MatchMemo.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

struct MatchResult;

// What the guard did to a name's candidates: whether it took out any of
// them, whether it took out the line the spelling put first (or tied for
// first, or a namesake of its text), and the certainty the name had over the
// whole file.
struct ExclusionNote {
    bool tookAny = false;
    bool tookFirst = false;
    int16_t certaintyBefore = 0;
    std::string firstBefore; // the text of the whole file's candidate 1
};

// What the identity decisions of a run keep between games, made on first use.
struct IdentityState {
    bool prepared = false;
    std::vector<int> birthYears; // the known birth years of the lines, highest first
    std::unordered_map<std::string_view, int> lineOfText; // first line with each text
    // The lines too young for the games of the last year met (1: too young),
    // and how many there are; the key of the names scored without them.
    std::vector<char> tooYoung;
    size_t tooYoungCount = 0;
    // The names scored without the players too young, by how many were left
    // out, then by name key.
    std::unordered_map<size_t, std::unordered_map<std::string, RememberedMatch>> guarded;
};

// A name key of a game and the game's year (0: unknown), as the scoring ahead
// collects them.
struct NameInYear {
    std::string nameKey;
    int gameYear = 0;
};

// Does ahead, on workers threads, what ResolveNameGuarded does for each name
// of names in its game's year, and remembers the results in state, so that
// ResolveNameGuarded finds them: the names whose candidates over the whole
// rating file (the results memo remembers) include a player too young for
// the year are scored again without such players. Names memo does not know
// are left to ResolveNameGuarded. settings gives RatingCount and
// MaxCandidates as the run set them.
void ScoreGuardedAhead(IdentityState& state, const std::vector<NameInYear>& names,
                       const MatchMemo& memo, const MatchResult& settings, const RatingTable& table,
                       const RatingKeys& keys, int workers);

// The 1-based first line of table whose text is text, 0 when none is: the
// line a text stands for that came with no line of its own (a typed name, a
// learned target kept without FIDE ID).
int FirstLineOfText(IdentityState& state, const RatingTable& table, const std::string& text);

// Scores nameKey as ResolveName (through memo when given) does, into match,
// and drops the players too young for gameYear from its candidates; note,
// when given, tells what that took out.
void ResolveNameGuarded(IdentityState& state, MatchResult& match, const std::string& nameKey,
                        const RatingTable& table, const RatingKeys& keys, MatchMemo* memo,
                        int gameYear, ExclusionNote* note = nullptr);
