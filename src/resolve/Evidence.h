// What a rating file's identities tell beside the spelling when a player is
// taken without asking: a line is the game's player on evidence of its own (a
// known birth year that fits the game's year, a rating that fits the game's
// Elo), never because the guards took its namesakes out. Weighed after the
// name is scored and guarded, and only when the rating file carries
// identities.
#pragma once

#include <cstdint>
#include <string>

#include "ratings/RatingHistory.h"
#include "resolve/BirthYearGuard.h"

struct MatchResult;
struct RatingKeys;
struct RatingTable;
struct IdentityGuard;

// FIDE's first rating list: a game before its year is given no FIDE rating,
// and its names are corrected only to an exact name with a fitting birth year.
constexpr int FirstFideListYear = 1971;
// A line without birth year is not taken automatically for a game more than
// this many years before the list's month.
constexpr int UndatedLineYears = 10;
// Two given names agree when one starts the other, or when they share this
// many first letters ("Sergey", "Sergei").
constexpr size_t AgreeingGivenLetters = 4;
// A given name written out that another ends one or two letters later is
// another name ("Andre", "Andres").
constexpr size_t OtherNameEndLetters = 2;
// When the guard took out the line the spelling chose, a candidate is asked
// about only when its surname starts with this many letters of the game's.
constexpr size_t AskingSurnameLetters = 4;

// What the game tells of one of its players, beside the name.
struct GameEvidence {
    std::string name; // as written in the game (a federation code after it left out)
    int elo = 0;      // the game's own Elo of the player, 0: none
    int year = 0;     // the game's year, 0: unknown
    MonthIndex month = 0;
    std::string federation; // the code the game writes after the name, or empty
    ExclusionNote exclusion;
    bool askInstead = false; // the guards ask about candidate 1 (its rating, its federation)
};

// What the evidence makes of the scored candidates.
enum class EvidenceVerdict {
    AsScored, // the spelling decides, as without identities
    Take,     // the line is taken without asking
    Ask,      // the user is asked, Enter rejecting
    Leave,    // the name stays as written, unrated, without a question
};

struct EvidenceOutcome {
    EvidenceVerdict verdict = EvidenceVerdict::AsScored;
    int line = 0;           // the line taken (Take)
    int16_t certainty = 0;  // the certainty shown
    bool unrated = false;   // the line taken gives no rating (a game before the first list)
    bool learnable = false; // a take that later games of the name may repeat
    bool byGameElo = false; // taken by the game's Elo (a short name, namesakes), not by spelling
};

// True when line's birth year is known and fits a game of gameYear (any
// known year when gameYear is unknown).
bool HasFittingBirthYear(const RatingTable& table, int line, int gameYear);

// True when the game's Elo is known and line's rating fits it as the guard
// holds them (the rating of the game's month where a rating history gives
// it), the line's player not too young for such an Elo, for a game at most
// UndatedLineYears from the list's month (the list's rating tells little of
// a game long before it).
bool RatingFitsElo(const RatingTable& table, int line, const GameEvidence& game);

// The one line, other than those too young for the game, whose surname is
// the name's and whose given names the name's shortened ones start (0 when
// there is none, or more than one, or the name's given names are written in
// full).
int OnlyLineOfShortName(const RatingTable& table, const RatingKeys& keys, const GameEvidence& game);

// When candidate 1's text is held by several lines, or other lines add given
// names or initials to it, the candidates become those lines (the ones not
// too young for gameYear: the text's in line order, then the longer names; at
// most match.MaxCandidates), so that the menu shows each with who he is.
void ListNamesakes(const RatingTable& table, const RatingKeys& keys, int gameYear,
                   MatchResult& match);

// True when a menu of match's candidates could only be answered with a
// rejection: none of them has evidence of its own (a fitting birth year or a
// rating that fits the game's Elo; a player the game names by ID is decided
// by it before) and none has a surname that starts with the game's first
// letters.
bool MenuIsNeedless(const RatingTable& table, const MatchResult& match, const GameEvidence& game);

// Weighs the evidence for match's candidates (scored and guarded) against
// the game: consider and autoSelect are the run's levels.
EvidenceOutcome WeighEvidence(const RatingTable& table, const RatingKeys& keys,
                              const MatchResult& match, const GameEvidence& game, int16_t consider,
                              int16_t autoSelect);
