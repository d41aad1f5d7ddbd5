// Name similarity and certainty: which rating lines a player's name most
// likely stands for, and how sure that is (0 to 10).
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct RatingTable;
struct RatingKeys;

constexpr int MaxCandidateSlots = 20;
constexpr int DefaultMaxCandidates = 5;

struct MatchResult {
    int16_t RatingCount = 0;
    int16_t MaxCandidates = 0;
    int16_t CandidateCount = 0;
    int16_t Certainty = 0;
    // Slots 1..20 (index 0 unused); an empty text is an empty slot.
    std::array<std::string, MaxCandidateSlots + 1> Candidates;
};

// Empties every candidate slot and sets CandidateCount and Certainty to 0.
void ClearCandidates(MatchResult& match);

// Scores every rating line against nameKey (a name key, not upper-cased) and
// fills Certainty, CandidateCount and Candidates, best first.
void ResolveName(MatchResult& match, const std::string& nameKey, const RatingTable& table,
                 const RatingKeys& keys);
