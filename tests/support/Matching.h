// The matcher's inputs and results for tests: a name's key, a match made up
// with given candidates, and the candidates of a match.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "matching/NameMatch.h"

// The key NameKey makes of name.
std::string KeyOf(const std::string& name);
// A match over 100 rating lines with the default candidate limit, certainty
// and candidates, the best first.
MatchResult MatchWith(int16_t certainty, const std::vector<std::string>& candidates);
// The candidates of match, the best first.
std::vector<std::string> CandidatesOf(const MatchResult& match);
