// Rating tables made ready for the matcher in tests, as a run makes them
// after reading its rating file: the name keys built, and the match record
// sized for the table.
#pragma once

#include "matching/NameMatch.h"
#include "ratings/NameKey.h"
#include "ratings/RatingFile.h"

// Builds keys over table's lines (what the build reports goes to a console of
// its own), with the key lanes when lanes.
void KeyRatings(const RatingTable& table, RatingKeys& keys, bool lanes);
// Gives match the table's line count and the default candidate limit.
void SizeMatchFor(const RatingTable& table, MatchResult& match);
