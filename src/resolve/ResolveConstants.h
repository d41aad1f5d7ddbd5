// The numbers of the interactive resolution that users see or count on: field
// lengths, certainty levels, the menu's fixed choices and the game line's
// columns.
#pragma once

#include <cstdint>

#include "ratings/NameKey.h"

// Player names, resolved texts, menu answers and editor lines: 63 characters.
constexpr int MaxNameLength = static_cast<int>(MaxPlayerNameLength);

// The underwrite editor.
constexpr int MaxUnderwriteText = 63;
constexpr int UnderwriteInputLength = 63;
// The passes that remind the user of the asterisks, and of the all-blank restore.
constexpr int FirstHintPass = 3;
constexpr int LastHintPass = 7;
constexpr int RestoreHintPass = 5;

// The choice menu.
constexpr int MaxMenuCandidates = 5; // 0 to reject and 9 to type leave five numbers
constexpr int16_t ChoiceReject = 0;
constexpr int16_t ChoiceFirst = 1;
constexpr int16_t ChoiceTypeName = 9;
constexpr int16_t DefaultTakenLevel = 9;   // from this certainty on, Enter takes candidate 1
constexpr int16_t HelpLineMaxRunCount = 7; // the help line is shown in the first runs only
constexpr int MenuAnswerLength = 63;
// With identities, a candidate line ("   1 Jovic, Stevan 2450  SRB GM 1977")
// stays within the console's 80 columns: the number takes 5, a gap of 2 goes
// before the identity columns.
constexpr int MenuLineWidth = 80;
constexpr int MenuNumberWidth = 5;
constexpr int MenuColumnsGap = 2;

// The certainty of a match that is taken and remembered, and the one it drops
// to when the first letters of the given names differ.
constexpr int16_t LearnedAutoLevel = 9;
constexpr int16_t DoubtfulLevel = 8;

// A menu more than this many tenths of a second after the last one beeps.
constexpr int32_t MenuBeepTenths = 130;

// The game line: one game's players, ratings, result, site, year and
// certainties, 75 columns (1-based).
constexpr int GameLineLength = 75;
constexpr int SelectedColumn = 1;
constexpr int WhiteNameColumn = 2;
constexpr int NameWidth = 21;
constexpr int WhiteRatingColumn = 24;
constexpr int RatingColumnWidth = 4;
constexpr int ResultColumn = 28;
constexpr int BlackNameColumn = 29;
constexpr int BlackRatingColumn = 50;
constexpr int SiteColumn = 55;
constexpr int SiteWidth = 10;
constexpr int YearColumn = 66;
constexpr int YearWidth = 4;
constexpr int WhiteCertaintyColumn = 71;
constexpr int BlackCertaintyColumn = 74;
constexpr int CertaintyWidth = 2;
// The certainty column of a player found by the FIDE ID the game gives, and
// of one whose ID the rating list does not hold (who then keeps his name as
// written and gets no rating).
inline const char* const ByIdCertaintyText = "ID";
inline const char* const UnknownIdCertaintyText = "I?";
// The mark after the certainty ("9E") of a player taken because his rating
// fits the game's Elo, by an initial or a shortened given name or as the one
// of several namesakes (where the column has room: not after a 10): the
// spelling alone would not have taken him.
constexpr char GameEloMark = 'E';
// The certainty of a player found by his FIDE ID.
constexpr int16_t ByIdCertainty = 10;

// A rating split off a resolved text: four digits after a blank.
constexpr int RatingDigits = 4;
// The rating that marks a placeholder entry: shown, never returned.
inline const char* const PlaceholderRating = "9999";
inline const char* const NoRatingText = "   ";
inline const char* const BlankRatingText = "    ";
