// The learning file: how names met in earlier games were resolved.
//
// A decision whose target line carries a FIDE ID in the rating file keeps the
// ID after the target: '0 8 [Castelano Rosa] [Castellano, Rosa 2601] fide
// 1503014' (one line). Readers that know nothing of IDs ignore what follows
// the target, so such a file still reads as it always did; a decision without
// ID is written exactly as before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Console;
struct RunRec;
struct RatingTable;

// The capacity of a learning file: at most MaxLearnEntries entries, each a
// line of at most the 255 characters the reader reads of a line and its CR
// LF. The reader takes no file of more bytes than those entries can fill and
// the writer writes no more of either; 500,000 decisions is room for a
// lifetime of collections (the lists once held 2000).
constexpr size_t MaxLearnEntries = 500000;
constexpr size_t MaxLearnLineBytes = 255 + 2;
constexpr size_t MaxLearnFileBytes = MaxLearnEntries * MaxLearnLineBytes;

struct LearnEntry {
    std::string Variant; // the name key as met in a game; empty marks an empty slot
    std::string Target;  // normally a whole rating line; empty: the player has no rating
    double UseCount = 0;
    int16_t Level = 0;   // certainty recorded with the decision, 0 to 10
    int32_t Seq = 0;     // ordinal among the entries read from the file
    uint64_t FideId = 0; // the FIDE ID of the Target's player; 0: none (or no Target)
};

// The entries of a list, as many as it holds: there is no fixed capacity.
// Slot i (1-based) is slots[i - 1]; a slot without Variant, where one stands,
// ends the list.
struct LearnList {
    std::vector<LearnEntry> slots;
};

// The two lists of a run, owned by the run driver. A list that is absent has
// its present flag false.
struct LearnLists {
    LearnList loaded; // from the learning file, sorted by Variant
    bool loadedPresent = false;
    int loadedCount = 0;
    // What LoadLearnList found wrong in a damaged learning file, for the user.
    std::string loadDamage;
    LearnList learned; // this run's decisions, in the order made
    bool learnedPresent = false;
    // Where each Variant of the learned list first stands (its index in
    // learned.slots), for the slots before learnedIndexed: a lookup never
    // walks the list. Kept up by the lookups themselves (LearnedNames).
    std::unordered_map<std::string, size_t> learnedIndex;
    size_t learnedIndexed = 0;
    // The rating table that tells the FIDE ID of a decision's target, set
    // (IdentifyLearnedTargets) only when it carries identities: without it a
    // decision is recorded without ID. targetIds maps a rating line's text to
    // its ID (0 where lines of one text carry different IDs), made at the
    // first decision that looks.
    const RatingTable* ratings = nullptr;
    std::unordered_map<std::string_view, uint64_t> targetIds;
    bool targetIdsMade = false;
};

enum class LearnWriteMode { Replace, Append };

// Puts content in place of the file at path as one complete file; false with
// error set when it could not (the old file is then untouched).
using FileReplacer =
    std::function<bool(const std::string& path, const std::string& content, int& error)>;

// The pending rewrite of the learning file. The writes of one update collect
// here and CommitLearnUpdate puts the complete file in place at once, so the
// file on disk is always either the old one or the complete new one.
struct LearnUpdate {
    std::string path;
    std::string content;
    size_t entries = 0; // lines the writes put into content, up to MaxLearnEntries
    size_t leftOut = 0; // the least used entries a full file could not take
    bool started = false;
    int refusal = 0;      // why a replace-mode write was refused (errno), 0 when it was not
    FileReplacer replace; // empty: ReplaceFileAtomically
};

// The result of LoadLearnList for a file that is damaged: it holds a zero
// byte, a Ctrl-Z with more bytes after it (the text would end before the
// file does), more bytes or entries than a learning file can hold.
constexpr int LearnFileDamaged = -1;

// Reads the learning file whole into lists.loaded: every valid line. Returns
// 0 when it was read, or when no file of that name exists (the list is then
// absent, as for a file without a valid line); otherwise the errno of why the
// file, which exists, could not be opened or read whole, or LearnFileDamaged
// with lists.loadDamage telling what is wrong (found before more than
// MaxLearnFileBytes are read); the list then stays absent, so that a file
// read only in part is never rewritten from that part. Does nothing (0) when
// the loaded list already exists.
int LoadLearnList(Console& con, const RunRec& rec, LearnLists& lists);

// The entries of text in the learning file's form, in the order of its lines,
// each with its ordinal (Seq, from 1), as LoadLearnList accepts them; halve
// is set when a use count above 300 was met.
void ParseLearnText(std::string_view text, std::vector<LearnEntry>& entries, bool& halve);

// " could not read " and the learning file's name, with a beep, and the
// reason (for LearnFileDamaged "damaged: " and damage), as one console line.
void ReportLearnFileNotRead(Console& con, const std::string& name, int error,
                            const std::string& damage = std::string());

// Adds entries to the update: replace mode starts the file anew with all the
// list's slots up to the first empty one (count ignored), append mode sorts entries
// 1..count by use and adds them after what the update holds (the current file
// when the update holds nothing yet). False for an absent list, and when the
// learning file cannot be opened for writing (replace) or for appending.
// The update takes no more than MaxLearnEntries entries and MaxLearnFileBytes
// bytes: the entries after those (in append mode the least used) are left out.
bool WriteLearnList(const RunRec& rec, LearnUpdate& update, LearnList& list, bool present,
                    LearnWriteMode mode, int count);

// Puts the update's content in place of the learning file. When the file's
// folder refuses the replacement (permission, read-only file system) the old
// file stays and that error is returned; any other failure ends the program
// through CheckIoResult (reference 549), the old file intact. Returns 0 when
// the file was replaced or nothing was written.
int CommitLearnUpdate(Console& con, LearnUpdate& update);

// " could not write " and the learning file's name, with a beep, and the
// reason when one is known (error not 0), as one console line.
void ReportLearnFileNotWritten(Console& con, const std::string& name, int error);

// One entry as the learning file holds it, without its line end: the ID,
// when the entry has one, after the target (" fide 1503014"), unless the
// line would then pass the 255 characters the reader reads of a line (the
// reader takes no ID from a line longer than that). A zero byte, CR, LF or
// Ctrl-Z in the name or target (from a game or rating file) is left out: it
// would end the line or the file's text.
std::string FormatLearnLine(const LearnEntry& entry);

// The word that comes before a decision's FIDE ID in the learning file.
inline constexpr std::string_view LearnFideWord = "fide";

enum class LearnSortMode { ByName, ByUse };
// Sorts slots first..last (1-based) with the program's partition-exchange sort.
void SortLearnList(LearnList& list, int first, int last, LearnSortMode mode);
// Of entries with equal Variant in a list sorted by name keeps only the first;
// returns the new count (the slots after it are emptied).
int DropDuplicateVariants(LearnList& list, int count);

// The end-of-run update: replace mode with the learned list, then, only if
// that succeeded, append mode with the loaded list; committed as one file
// through replace (ReplaceFileAtomically when empty). A file that could be
// written but not replaced is reported (ReportLearnFileNotWritten), and so is
// one that cannot be written at all, with the reason. True when
// the file holds every decision of the learned list: it was replaced, or
// there was nothing to write.
bool UpdateLearningFile(Console& con, const RunRec& rec, LearnLists& lists,
                        const FileReplacer& replace = {});
