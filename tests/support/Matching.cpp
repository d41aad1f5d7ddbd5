/*
 * Wraps the matcher's keys and records in plain strings and vectors.
 */
#include "Matching.h"

#include "ratings/NameKey.h"

std::string KeyOf(const std::string& name) {
    // NameKey rewrites its argument, so it works on a copy.
    std::string key = name;
    NameKey(key);
    return key;
}

MatchResult MatchWith(int16_t certainty, const std::vector<std::string>& candidates) {
    MatchResult match;
    match.RatingCount = 100;
    match.MaxCandidates = DefaultMaxCandidates;
    match.Certainty = certainty;
    match.CandidateCount = static_cast<int16_t>(candidates.size());
    // Candidates are stored from slot 1: the first text given goes to slot 1 and slot 0 is left
    // alone. CandidatesOf reads them back the same way.
    for (size_t i = 0; i < candidates.size(); ++i)
        match.Candidates[i + 1] = candidates[i];
    return match;
}

std::vector<std::string> CandidatesOf(const MatchResult& match) {
    std::vector<std::string> texts;
    for (int slot = 1; slot <= match.CandidateCount; ++slot)
        texts.push_back(match.Candidates[static_cast<size_t>(slot)]);
    return texts;
}
