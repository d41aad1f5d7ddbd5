// Name similarity and certainty: which rating lines a player's name most
// likely stands for, and how sure that is (0 to 10).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "matching/MatchConstants.h"

struct RatingTable;
struct RatingKeys;

struct MatchResult {
    int16_t RatingCount = 0;
    int16_t MaxCandidates = 0;
    int16_t CandidateCount = 0;
    int16_t Certainty = 0;
    // Slots 1..20 (index 0 unused); an empty text is an empty slot.
    std::array<std::string, MaxCandidateSlots + 1> Candidates;
};

// The score of one rating line. Entry i scores line i until the ranking
// numbers the entries; from then on LineIndex names the line.
struct ScoreEntry {
    int16_t LineIndex = 0;
    int16_t Score = 0; // a 16-bit sum: additions wrap
};

// One entry per rating line, made afresh for every name.
using ScoreTable = std::vector<ScoreEntry>;

// The player's name prepared for scoring (G, its words W1 to W3 and what the
// side-by-side scoring needs); the matcher's own record.
struct NameQuery;

// The words of a comparison key.
struct KeyWords {
    std::string K1, K2, K3;
};

// Empties every candidate slot and sets CandidateCount and Certainty to 0.
void ClearCandidates(MatchResult& match);

// Scores every rating line against nameKey (a name key, not upper-cased) and
// fills Certainty, CandidateCount and Candidates, best first.
void ResolveName(MatchResult& match, const std::string& nameKey, const RatingTable& table,
                 const RatingKeys& keys);

// Lays the comparison keys out for the side-by-side scoring, once after the
// keys are built; keys without it, or changed since, are scored one by one,
// with the same results.
void PrepareKeyLanes(RatingKeys& keys);

// Cuts key at its blanks into words; false (words unchanged) for a key of
// four or more words.
bool SplitKeyWords(const std::string& key, KeyWords& words);

// The word stage over the whole table: true when it has decided (the match is
// filled); ranked tells whether it has numbered and reordered the table.
bool ScoreByWords(MatchResult& match, const NameQuery& query, const RatingTable& ratings,
                  const RatingKeys& keys, ScoreTable& table, bool& ranked);

// The character similarity of the upper-cased name a and the comparison key
// b, 0 to 30000, scored one key at a time (the plain form of the similarity
// stage, which AddSimilarityRange gives key by key).
uint16_t NameSimilarity(const std::string& a, const std::string& b);

// Numbers the entries, ranks them by descending score, sets Certainty and the
// candidates (best first, positive scores only) and returns the highest score
// (0 when none is positive). The table's order afterwards is only partly
// sorted: the first entries are those of the full sort.
int16_t RankCandidates(MatchResult& match, const RatingTable& ratings, ScoreTable& table);

// The certainty of a best score s1 over a second best s2 (0 to 9).
int16_t CertaintyOf(int16_t s1, int16_t s2);
