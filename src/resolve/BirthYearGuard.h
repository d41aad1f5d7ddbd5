// The birth-year guard of a rating file that carries identities: a player born
// fewer than MinAgeYears years before a game's year is never taken for a
// player of that game. The names of such a game are scored as if those players
// were not in the rating file at all, so the certainty is the one the rest of
// the file gives (an exact match with such a player is no exact match).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "matching/MatchMemo.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

struct Console;
struct MatchResult;

// A player this many years old or older at the game's year may be taken.
constexpr int MinAgeYears = 5;
// The rating files of this many different game years are kept at once.
constexpr size_t KeptGuardedFiles = 4;

// The rating file without the players too young for the games of some years.
struct GuardedFile {
    size_t dropped = 0; // how many lines are left out; the key of the file
    RatingTable table;  // the lines kept, in file order
    RatingKeys keys;
    MatchMemo memo;
};

// What the identity decisions of a run keep between games, made on first use.
struct IdentityState {
    bool prepared = false;
    std::vector<int> birthYears; // the known birth years of the lines, highest first
    std::unordered_map<std::string_view, int> lineOfText; // first line with each text
    std::list<GuardedFile> guarded;                       // most recently used first
};

// True when identity is given and the player it names was born fewer than
// MinAgeYears years before gameYear (both known).
bool BornTooLate(const PlayerIdentity* identity, int gameYear);

// The 1-based first line of table whose text is text, 0 when none is.
int LineOfText(IdentityState& state, const RatingTable& table, const std::string& text);

// Scores nameKey as ResolveName does, against table without the players too
// young for gameYear, into match (RatingCount as for the whole table, and so
// it stays). Uses memo (when given) when no player is too young.
void ResolveNameGuarded(Console& con, IdentityState& state, MatchResult& match,
                        const std::string& nameKey, const RatingTable& table,
                        const RatingKeys& keys, MatchMemo* memo, int gameYear);
