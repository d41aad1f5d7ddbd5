// Remembered matches: the same name key against the same rating file always
// gives the same candidates and certainty, so a run scores each name once,
// and scores the names of a whole collection ahead on every core.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "MiscUnit/WorkerPool.h"
#include "matching/NameMatch.h"

struct RatingTable;
struct RatingKeys;

// What one call of ResolveName left in the MatchResult.
struct RememberedMatch {
    int16_t Certainty = 0;
    int16_t CandidateCount = 0;
    std::vector<std::string> Candidates; // slots 1..CandidateCount
    std::vector<int32_t> Lines;          // the rating line of each of them
};

// The result match holds, to be remembered.
RememberedMatch Remember(const MatchResult& match);
// Puts a remembered result back into match, exactly as the call that gave it
// left it.
void Recall(const RememberedMatch& remembered, MatchResult& match);

struct MatchMemo {
    std::unordered_map<std::string, RememberedMatch> results; // by name key
};

// ResolveName, or the result remembered for nameKey; match ends up exactly as
// a fresh call would leave it. New results are remembered.
void ResolveNameRemembered(MatchMemo& memo, MatchResult& match, const std::string& nameKey,
                           const RatingTable& table, const RatingKeys& keys);

// Fills keys with the name keys of one share of the work (share 0 to
// shares-1); called on several threads at once, each share once.
using KeyCollector = std::function<void(size_t share, std::vector<std::string>& keys)>;

// Scores the distinct name keys not yet remembered that collect gives for
// shares 0..shares-1, joined in share order, and remembers the results. The
// keys are collected on the same workers threads that score them, so the
// threads are started once. settings gives RatingCount and MaxCandidates as
// the run set them.
void CollectAndRememberMatches(MatchMemo& memo, size_t shares, const KeyCollector& collect,
                               const MatchResult& settings, const RatingTable& table,
                               const RatingKeys& keys, int workers);
