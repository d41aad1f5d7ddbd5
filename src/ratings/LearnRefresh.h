// The refresh of the ratings stored in the learning file (a run of kind 3).
#pragma once

#include <string>

struct Console;
struct RunRec;
struct RatingTable;
struct LearnLists;

// Copies the learning file to its ".bak" name; false when it cannot.
bool BackupLearnFile(const std::string& learningFile, std::string& backupName);

// Gives entries whose Target is found again, perfectly, in the rating table the
// new rating; lists the unmatched entries on the console.
void RefreshLearnedRatings(Console& con, const RatingTable& table, LearnLists& lists);

// The whole refresh of the run sequence: backup, refresh, rewrite and the
// console lines (the caller finishes the run).
void RunLearnRefresh(Console& con, const RunRec& rec, const RatingTable& table, LearnLists& lists);
