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

// The widest vector of lanes the matcher uses.
constexpr int MaxCodeLanes = 8;

// The player's name prepared once per call for all the lines it is scored
// against.
struct NameQuery {
    std::string G;          // the upper-cased name key, at most 255 bytes
    std::string W1, W2, W3; // its first three words, empty when missing
    int wordCount = 0;      // non-empty words among W1, W2, W3
    // For the side-by-side scoring: the four bytes of G from each position
    // (zero beyond the end), and whether the position follows a blank.
    std::vector<int32_t> codeAt;
    std::vector<int32_t> codeLanes;  // codeAt, each value repeated for a whole vector of lanes
    std::vector<int32_t> afterBlank; // -1 after a blank, else 0
    size_t lastWordStart = 0;        // the last position that follows a blank, else 0
    uint32_t decayFactor = 0;        // key length times this, shifted down, is the run decay
    bool narrowVectors = false;      // score with 16-byte vectors even where wider ones exist
};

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

// Fills query from the upper-cased name (cut to 255 bytes).
void PrepareNameQuery(const std::string& upperName, NameQuery& query);

// Cuts key at its blanks into words; false (words unchanged) for a key of
// four or more words.
bool SplitKeyWords(const std::string& key, KeyWords& words);

// True when word occurs in "DE DI DEN DER VEN VAN" (the empty word does not).
bool IsParticle(const std::string& word);

// The word-stage score of one line with comparison key key; surnameMatch
// tells whether the key's first word is the name's first word.
int16_t ScoreLineByWords(const NameQuery& query, const std::string& key, bool& surnameMatch);

// Adds the word-stage scores of entries from..to-1 (lines from+1..to) to
// table, counting their surname matches into surnameMatches.
void ScoreWordsRange(const NameQuery& query, const RatingKeys& keys, int from, int to,
                     ScoreTable& table, int& surnameMatches);

// The word stage over the whole table: true when it has decided (the match is
// filled); ranked tells whether it has numbered and reordered the table.
bool ScoreByWords(MatchResult& match, const NameQuery& query, const RatingTable& ratings,
                  const RatingKeys& keys, ScoreTable& table, bool& ranked);

// The character similarity of the upper-cased name a and the comparison key
// b, 0 to 30000, scored one key at a time (the plain form of the similarity
// stage, which AddSimilarityRange gives key by key).
uint16_t NameSimilarity(const std::string& a, const std::string& b);

// Adds NameSimilarity(query.G, key of line i + 1) to entry i for i from..to-1.
void AddSimilarityRange(const NameQuery& query, const RatingKeys& keys, int from, int to,
                        ScoreTable& table);

// Numbers the entries, ranks them by descending score, sets Certainty and the
// candidates (best first, positive scores only) and returns the highest score
// (0 when none is positive). The table's order afterwards is only partly
// sorted: the first entries are those of the full sort.
int16_t RankCandidates(MatchResult& match, const RatingTable& ratings, ScoreTable& table);

// Leaves entries 0..last of table as the partition-exchange sort by
// descending Score leaves them (the later entries in some order of their own).
void SortLeaders(ScoreTable& table, int last);

// The certainty of a best score s1 over a second best s2 (0 to 9).
int16_t CertaintyOf(int16_t s1, int16_t s2);
