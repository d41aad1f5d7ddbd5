// The refresh of the ratings stored in the learning file (a run of kind 3).
#pragma once

#include <string>

#include "ratings/LearnFile.h"

struct Console;
struct RunRec;
struct RatingTable;

// The copy is made through one block of the file's size plus 2 bytes, which
// must stay below this: room for any learning file the reader takes (its
// capacity), while a file that cannot be one is refused by its size before
// it is read.
constexpr size_t MaxBackupBlock = MaxLearnFileBytes + 3;
// Width of the right-aligned Variant in the list of unmatched entries.
constexpr size_t UnmatchedVariantWidth = 30;

// Copies the learning file to its backup name (BackupFileName), its final
// line end replaced by CR LF, with the learning file's permissions; false (and no backupName) when
// the file cannot be read, is too big for the copy block (found from its size, before it is read),
// has no "." in its own name, or the copy cannot be written.
bool BackupLearnFile(const std::string& learningFile, std::string& backupName);

// Gives each loaded entry whose Target is found again, perfectly, in the
// rating table the new rating, then each entry of the learned list (the
// decisions of a journal); lists the unmatched entries on the console and
// empties the slots after the loaded count. An entry with a FIDE ID, against
// a table that carries identities, keeps its own line while that stands (with
// its ID, or without any ID) and otherwise takes the one line of its ID whole
// (a player renamed in the list keeps his entry); it never goes to a line of
// another ID, nor to one of several lines that share its ID under other names.
void RefreshLearnedRatings(Console& con, const RatingTable& table, LearnLists& lists);

// The whole refresh of the run sequence: backup, refresh, rewrite (through
// replace, ReplaceFileAtomically when empty) and the console lines; the caller
// finishes the run. Decisions that a journal gave the learned list are
// refreshed too and written on top of the file's entries. A file that cannot
// be backed up is refreshed all the same. True when the learning file was
// rewritten.
bool RunLearnRefresh(Console& con, const RunRec& rec, const RatingTable& table, LearnLists& lists,
                     const FileReplacer& replace = {});
