// The months a collection of games is played in, as the main program tells a
// game's month: for a rating history that carries only what those games need.
#pragma once

#include <string>
#include <vector>

#include "ratings/RatingHistory.h"

// The months of the games of gameFiles (each game's Date, else its UTCDate;
// an unknown month counts as July), each once, ascending; games without a
// year add none. False with error set ("FILE: what") when a file cannot be
// opened.
bool CollectGameMonths(const std::vector<std::string>& gameFiles, std::vector<MonthIndex>& months,
                       std::string& error);
