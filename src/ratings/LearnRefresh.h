// The refresh of the ratings stored in the learning file (a run of kind 3).
#pragma once

#include <string>

#include "ratings/LearnFile.h"

struct Console;
struct RunRec;
struct RatingTable;

// The copy is made through one block of the file's size plus 2 bytes, which
// must stay below this.
constexpr size_t MaxBackupBlock = 65535;
// Width of the right-aligned Variant in the list of unmatched entries.
constexpr size_t UnmatchedVariantWidth = 30;

// Copies the learning file to its backup name (BackupFileName), its final
// line end replaced by CR LF; false (and no backupName) when the file cannot
// be read, is too big for the copy block (found from its size, before it is
// read), has no "." in its own name, or the copy cannot be written.
bool BackupLearnFile(const std::string& learningFile, std::string& backupName);

// Gives each loaded entry whose Target is found again, perfectly, in the
// rating table the new rating; lists the unmatched entries on the console and
// empties the slots after the loaded count.
void RefreshLearnedRatings(Console& con, const RatingTable& table, LearnLists& lists);

// The whole refresh of the run sequence: backup, refresh, rewrite (through
// replace, ReplaceFileAtomically when empty) and the console lines; the caller
// finishes the run.
void RunLearnRefresh(Console& con, const RunRec& rec, const RatingTable& table, LearnLists& lists,
                     const FileReplacer& replace = {});
