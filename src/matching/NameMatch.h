// Name similarity and certainty: which rating lines a player's name most
// likely stands for, and how sure that is (0 to 10).
#pragma once

#include <array>
#include <cstddef>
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
    // The 1-based rating line each filled slot stands for (0: none), so that
    // namesakes of one text stay apart.
    std::array<int32_t, MaxCandidateSlots + 1> Lines{};
};

// The score of one rating line. Entry i scores line i until the ranking
// numbers the entries; from then on LineIndex names the line.
struct ScoreEntry {
    int16_t LineIndex = 0;
    int16_t Score = 0; // a 16-bit sum: additions wrap
};

// One entry per rating line, made afresh for every name.
using ScoreTable = std::vector<ScoreEntry>;

// One entry per rating line: 1 marks a line left out of the scoring (a
// guard's filter), 0 a line scored.
using LineMask = std::vector<char>;

// The player's name prepared once for all the lines it is scored against
// (PrepareNameQuery). The caller holds it; its fields are the matcher's.
struct NameQuery {
    std::string G;          // the upper-cased name key, at most 255 bytes
    std::string W1, W2, W3; // its first three words, empty when missing
    int wordCount = 0;      // non-empty words among W1, W2, W3
    // For the side-by-side scoring: the code of G from each position (zero
    // beyond the end), repeated for a whole vector of lanes, and whether the
    // position follows a blank.
    std::vector<int32_t> codeLanes;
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

// ResolveName over the lines that leftOut does not mark (nullptr: all): the
// same stages and decisions, with the lines left out scoring nothing,
// counting for no surname and spelling no name exactly.
void ResolveNameOver(MatchResult& match, const std::string& nameKey, const RatingTable& table,
                     const RatingKeys& keys, const LineMask* leftOut);

// The stages of ResolveName, for a caller that scores one name against
// several sets of keys (each keyed by BuildRatingKeys and laid out by
// PrepareKeyLanes) and merges what they give. Its lines are numbered within
// each set; the decisions below are taken over all of them together.
//
// 1. MatchName gives G, the form of the name that every stage compares.
// 2. The exact step: FindExactLine in each set; the first hit settles the
//    name with certainty 10.
// 3. The word stage: PrepareNameQuery, then ScoreWordsRange over every line,
//    counting the surname matches; WordStageDecides on the highest score and
//    the count says whether the word scores stand.
// 4. Otherwise the similarity stage: AddSimilarityRange (or
//    AddSimilarityRangeAbove) adds to the word scores of every line.

// The name as every stage compares it: the name key cut to 255 bytes, a to z
// upper-cased.
std::string MatchName(const std::string& nameKey);

// The exact step: the 1-based line whose comparison key equals G (the
// earliest of equal keys), 0 when none does.
int FindExactLine(const std::string& G, const RatingKeys& keys);

// Fills query from G (as MatchName gives it).
void PrepareNameQuery(const std::string& G, NameQuery& query);

// The word-stage score of one line with comparison key key; surnameMatch
// tells whether the key's first word is the name's first word.
int16_t ScoreLineByWords(const NameQuery& query, const std::string& key, bool& surnameMatch);

// Adds the word-stage scores of entries from..to-1 (lines from+1..to) to
// table, counting their surname matches into surnameMatches.
void ScoreWordsRange(const NameQuery& query, const RatingKeys& keys, int from, int to,
                     ScoreTable& table, int& surnameMatches);

// True when the word stage has decided: some line has the surname and the
// highest word score of all lines is above DecidingWordScore.
bool WordStageDecides(int16_t highest, int surnameMatches);

// Adds NameSimilarity(query.G, key of line i + 1) to entry i for i from..to-1.
void AddSimilarityRange(const NameQuery& query, const RatingKeys& keys, int from, int to,
                        ScoreTable& table);

// AddSimilarityRange where only the keys whose similarity reaches bar count:
// a block of keys that all stay below it may be passed over, its entries
// left as they are. Every key whose similarity reaches bar gets it added.
void AddSimilarityRangeAbove(const NameQuery& query, const RatingKeys& keys, int from, int to,
                             ScoreTable& table, int16_t bar);

// The mask of the lines left out, for a caller that runs the stages over
// some sets of keys: leftOut has one entry per line of keys (1: left out).
//
// The exact step over the lines kept: the first of the first lines lines
// whose comparison key is G and that leftOut (when given) does not mark, 0
// when there is none; beyond lines, the line of the key that FindExactLine
// gives.
int FindKeptExactLine(const std::string& G, const RatingKeys& keys, const char* leftOut, int lines);
// The word scores of the entries from..to-1 that leftOut marks taken back:
// they score nothing and count for no surname.
void LeaveOutOfWords(const NameQuery& query, const RatingKeys& keys, const char* leftOut, int from,
                     int to, ScoreTable& table, int& surnameMatches);
// Entries from..to-1 that leftOut marks score nothing, after the similarity
// stage.
void ZeroLeftOut(ScoreTable& table, const char* leftOut, int from, int to);

// Lays the comparison keys out for the side-by-side scoring, once after the
// keys are built; keys without it, or changed since, are scored one by one,
// with the same results.
void PrepareKeyLanes(RatingKeys& keys);

// Cuts key at its blanks into words; false (words unchanged) for a key of
// four or more words.
bool SplitKeyWords(const std::string& key, KeyWords& words);

// The word stage over the whole table, the lines leftOut marks (when given)
// scoring nothing: true when it has decided (the match is filled); ranked
// tells whether it has numbered and reordered the table.
bool ScoreByWords(MatchResult& match, const NameQuery& query, const RatingTable& ratings,
                  const RatingKeys& keys, ScoreTable& table, bool& ranked,
                  const LineMask* leftOut = nullptr);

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
