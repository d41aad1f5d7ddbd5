// The tags of a game as the run takes them for the resolution: the windows of
// raw text that follow each tag key, then the values cut out of them and
// checked.
#pragma once

#include <cstdint>
#include <string>

#include "ratings/RatingHistory.h"

struct GameEntry;
struct TagLineState;

// The tag values of one game as the resolution takes them. Each field first
// holds the raw window of its tag, then the value cut out of it; the Date
// window is cut down to its year.
struct GameTags {
    std::string white, black, whiteElo, blackElo, site, year;
};

// The raw windows of the tags of text: White and Black, and when both are
// found the others (Elo, Site and Date, and Result when result is given);
// true when both are found.
bool TakeTagWindows(const std::string& text, GameTags& tags, std::string* result);
// Cuts the raw windows of the players and their ratings to their values and
// tests them; true when all four pass.
bool CheckPlayerTags(GameTags& tags);
// Cuts the raw windows to their values and tests them; true when the game is
// parsed.
bool CheckGameTags(GameTags& tags, bool bothFound);
// Takes the tag values out of a game's text and tests them; true when the game
// is parsed. When tagLines is given (names are normalized), the game's tag
// lines are captured for the rewrite on the way.
bool TakeGameTags(const GameEntry& game, TagLineState* tagLines, GameTags& tags);

// What a game tells of who its players are, taken only when the rating file
// carries identities.
struct GameIdentityTags {
    uint64_t whiteFideId = 0, blackFideId = 0; // from WhiteFideId, BlackFideId; 0: none
    int whiteElo = 0, blackElo = 0; // a real rating (1000 to 3000) of the game's own; 0: none
    int year = 0;                   // the Date tag's year, else UTCDate's; 0: unknown
    // The game's month, from Date, else UTCDate (an unknown month counts as
    // July); 0 when no year is known.
    MonthIndex month = 0;
};

// The identity tags of text (the game's text as the reader keeps it).
void TakeIdentityTags(const std::string& text, GameIdentityTags& tags);
