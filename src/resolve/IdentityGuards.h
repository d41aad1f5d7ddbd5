// What the rating file's identities and a game's own tags add to the spelling
// of a name when a player is decided: a federation code written after the
// name ("Sosa,T ARG", as TWIC writes it), the game's own Elo far from the
// candidate's rating, the identity columns of the choice menu that tell
// namesakes apart, and the lines a name spells exactly when the game's FIDE
// ID names another. Used only when the rating file carries identities.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ratings/RatingHistory.h"
#include "resolve/ChoiceMenu.h"

struct MatchResult;
struct RatingKeys;
struct RatingTable;
struct PlayerIdentity;
struct GameIdentityTags;

// What the guards found for one player.
struct IdentityGuard {
    std::string federation;  // the code written after the name, when the list knows it
    bool askInstead = false; // never taken automatically: asked, with REJECT the default
    MenuIdentity menu;       // what the menu shows beside the candidates
};

// The game's own Elo may stand this far from the list's rating before the
// candidate is asked about instead of taken: a base, and a margin for every
// year between the game and the list's month.
constexpr int EloToleranceBase = 150;
constexpr int EloTolerancePerYear = 70;

// A rating falls slowly: veterans of the world's top, rated for decades,
// stand 2 to 7 points a year below the ratings of their best years (Karpov,
// Timman, Spassky, Portisch, Yusupov against FIDE's February 2025 list). The
// game's Elo may stand above the list's rating by the tolerance above, but
// never by more than this base and this margin a year: a line rated far
// below what the player was rated then is another player.
constexpr int EloFallBase = 300;
constexpr int EloFallPerYear = 15;

// The youngest a player rated as high as the game's Elo has been, in years
// between birth year and game: no player was rated 2500 before 12 (the
// youngest grandmasters were 12 years and some months), 2300 before 10, 2100
// before 8. One year less than each, for birth years that give no month.
constexpr int YoungestAgeAt2500 = 11;
constexpr int YoungestAgeAt2300 = 9;
constexpr int YoungestAgeAt2100 = 7;

// The federation code that ends name ("ARG" for "Sosa,T ARG"): a last word
// of three capital letters after at least one other word, that is the
// federation of some line of table; empty otherwise, and for a name that is
// itself a line of the table (keys gives the exact lookup). nameWithout gets
// the name without the code (the name itself when there is none).
std::string TrailingFederation(const RatingTable& table, const RatingKeys& keys,
                               const std::string& name, std::string& nameWithout);

// The name key under which name is scored when the rating file carries
// identities: the key of the name without its federation code, which is
// noted in guard.
std::string GuardedNameKey(const RatingTable& table, const RatingKeys& keys,
                           const std::string& name, IdentityGuard& guard);

// How far the game's own Elo may stand from a list rating: the base and 70 for
// every year between listYear and gameYear (none when either is 0).
int EloTolerance(int listYear, int gameYear);

// How far the game's own Elo may stand above a list rating: the tolerance,
// but at most EloFallBase and EloFallPerYear for every year between.
int EloFallTolerance(int listYear, int gameYear);

// True when a list rating may be the rating of the game's player, who was
// rated gameElo in gameYear: no farther below it than EloFallTolerance, no
// farther above than EloTolerance.
bool EloFitsListRating(int listYear, int gameYear, int gameElo, int rating);

// The rating a game's own Elo is held against for a candidate (text, of
// line): the list's rating, or, with a rating history that covers the game's
// month, the rating of that month (0 when the player was not rated then:
// nothing to compare), which is then in force.
struct ComparedRating {
    int rating = 0;
    bool thenInForce = false;
};
ComparedRating RatingComparedWithElo(const RatingTable& table, const std::string& text, int line,
                                     MonthIndex gameMonth);

// True when the game's Elo fits the compared rating: the rating then in force
// within EloToleranceBase, the list's rating as EloFitsListRating holds it
// against the list's month.
bool EloFitsCompared(const RatingTable& table, int gameYear, int gameElo,
                     const ComparedRating& compared);

// A FIDE title is for life, and a player once rated 2400 holds one: of the
// 46 players of Norway and Australia rated 2400 or more in February 2025 all
// do (of the 50 rated 2350 or more, one does not). Held against a line only
// for a game more than TitleYears before the list: for a later game its
// rating tells more, and a woman's title of her own (WGM), which the
// identity does not carry, is not mistaken for none.
constexpr int TitledFromElo = 2400;
constexpr int TitleYears = 10;

// What of identity speaks against its player's having been rated gameElo in
// gameYear: "born 2007" (too young for such an Elo), "no title" (a line of
// FIDE's list of listYear without a title, for an Elo of TitledFromElo or
// more in a game more than TitleYears before it), or empty.
std::string IdentityAgainstElo(const PlayerIdentity* identity, int gameYear, int gameElo,
                               int listYear);

// The rating at the end of a rating line or candidate text ("... 2450"), 0
// when it is not a real rating (the placeholder 9999, no digits).
int CandidateRating(const std::string& text);

// The 1-based rating line that candidate slot holds, as the scoring found
// it (namesakes of one text apart), 0 when none.
int CandidateLine(const MatchResult& match, int slot);

// Puts the candidates of federation first, the others after them, each group
// in its order; true when that changes candidate 1.
bool PutFederationFirst(const RatingTable& table, const std::string& federation,
                        MatchResult& match);

// The menu's identity columns of one line: "SRB GM 1977", "-" for what the
// list does not give.
std::string IdentityColumns(const PlayerIdentity& identity);

// The menu's identity columns of the candidates of match, from their lines.
void FillIdentityColumns(const RatingTable& table, const MatchResult& match, MenuIdentity& menu);

// After the name is scored: the federation's candidates first, then the game's
// own Elo (gameElo, 0 when the game has none) against candidate 1: against
// the rating in force in gameMonth where the file's rating history covers
// it, and against the age its birth year gives. The menu is pointed at table and keys, to fill its
// columns when it is shown.
void GuardCandidatesAt(const RatingTable& table, const RatingKeys& keys, int gameElo, int gameYear,
                       MatchResult& match, IdentityGuard& guard, MonthIndex gameMonth = 0);
// GuardCandidatesAt with the Elo and year that game gives for the player of
// that colour.
void GuardCandidates(const RatingTable& table, const RatingKeys& keys, const GameIdentityTags& game,
                     bool white, MatchResult& match, IdentityGuard& guard);

// The lines (1-based, in line order, at most limit of them) whose name is
// spelled exactly as name (the same comparison key; a federation code after
// the name left out, as the name is scored), when idLine, the line of the
// game's FIDE ID, is not one of them: the name then tells of another player
// than the ID. Lines of players born too late for gameYear do not count.
// Empty when name spells idLine or no line at all.
std::vector<int> LinesSpelledApart(const RatingTable& table, const RatingKeys& keys,
                                   const std::string& name, int idLine, int gameYear, size_t limit);

// The menu for a game whose FIDE ID (fideId, of line idLine) and spelling
// (the lines spelled) disagree: match gets the ID's line as candidate 1 and
// the spelled lines after it, with the certainty of an exact name; menu their
// identity columns, REJECT as the default and the reason.
void SetIdOrSpellingMenu(const RatingTable& table, uint64_t fideId, int idLine,
                         const std::vector<int>& spelled, MatchResult& match, MenuIdentity& menu);
