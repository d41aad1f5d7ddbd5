// Learned name lookup: the decisions already made, in this run or in the
// learning file, settle a player at once.
#pragma once

#include <cstdint>
#include <string>

struct LearnEntry;
struct LearnJournal;
struct LearnLists;
struct RatingTable;

// Lets the decisions recorded from now on take the FIDE ID of their target
// from table: only when it carries identities (otherwise nothing changes).
// table must stay as it is while lists use it.
void IdentifyLearnedTargets(LearnLists& lists, const RatingTable& table);

// The FIDE ID of the rating line whose text is target, in the table given to
// IdentifyLearnedTargets; 0 without such a table, when no line has that text
// or its line has no ID, and when lines of that text carry different IDs.
uint64_t TargetFideId(LearnLists& lists, const std::string& target);

// Records one decision in the learned list (created when absent) under the
// name key of name; the target is stored only when storeTarget is non-zero,
// with its FIDE ID (TargetFideId). The list takes every decision: it has no
// fixed capacity.
void AddLearned(LearnLists& lists, const std::string& name, const std::string& target,
                int16_t storeTarget, int16_t level);

// AddLearned with the FIDE ID of the target's own line (0: none), for a
// caller that knows which line the decision took.
void AddLearned(LearnLists& lists, const std::string& name, const std::string& target,
                int16_t storeTarget, int16_t level, uint64_t targetId);

// AddLearned for a decision the user made at a choice menu: it is also
// appended to the run's journal (when one is given and the run holds it) and
// on disk before this returns, so that a run that ends before its end keeps
// it.
void AddAnswered(LearnLists& lists, LearnJournal* journal, const std::string& name,
                 const std::string& target, int16_t storeTarget, int16_t level);
// AddAnswered with the FIDE ID of the target's own line (0: none).
void AddAnswered(LearnLists& lists, LearnJournal* journal, const std::string& name,
                 const std::string& target, int16_t storeTarget, int16_t level, uint64_t targetId);

// Looks name up, first in the learned list, then in the loaded list, by its
// name key (case counts). For a known name: result is the Target, at most 255
// bytes (hasTarget 1), or the name as passed in (hasTarget 0), level the stored
// Level, and the entry's UseCount grows by 1. A miss changes nothing. The
// learned list is looked up through its index, the loaded list by binary
// search, so a lookup takes no longer with a learning file of any size.
bool FindLearned(LearnLists& lists, const std::string& name, std::string& result,
                 int16_t& hasTarget, int16_t& level);
// FindLearned that also gives the FIDE ID kept with the decision (the entry's
// FideId): 0 for a decision without ID, a rejection and a miss.
bool FindLearned(LearnLists& lists, const std::string& name, std::string& result,
                 int16_t& hasTarget, int16_t& level, uint64_t& fideId);

// Binary search of the loaded list for nameKey; on a hit the entry's UseCount
// grows by 1 and found gets a copy of it.
bool FindLoaded(LearnLists& lists, const std::string& nameKey, LearnEntry& found);
