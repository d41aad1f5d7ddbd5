// One reading of a rating list: the filters it is read with, the players that
// pass them, the counts and the first few bad records. Every reader (FIDE's
// text lists, its XML lists, the program's own rating file) hands its records
// to TakeListRecord; the run driver owns the ListRead.
#pragma once

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ratings/RatingFile.h"

// The ratings written are those of a good rating from LowestFileRating to
// HighestFileRating; the main program reads at most MaxRatingLines of them,
// and a line up to MaxRatingLineRead characters.
constexpr size_t MaxListLines = static_cast<size_t>(MaxRatingLines);
// The players a reading keeps at most when it keeps them all (for --games):
// more than any of FIDE's lists holds, few enough for memory.
constexpr size_t MaxKeptPlayers = 1500000;
// Players gathered beyond twice keepBest before the best are selected again.
constexpr size_t KeptBetweenSelections = 4096;
// Bad records reported one by one; the rest are only counted.
constexpr size_t MaxBadReports = 10;
// The longest identity comment (";fide", a 10-digit ID, a federation, a title
// of four letters, a birth year, blank-separated).
constexpr size_t MaxIdentityCommentLength = 5 + 1 + 10 + 1 + 3 + 1 + 4 + 1 + 4;
// The name, a blank, four digits, a blank and the longest identity comment
// fit a rating line; the name is cut alike whether the comment is written or
// not, so that both formats read as the same table.
constexpr size_t MaxListNameLength =
    MaxRatingLineRead - 1 - RatingTextWidth - 1 - MaxIdentityCommentLength;

enum class RatingKind { Standard, Rapid, Blitz };

enum class ListLayout {
    Unknown,
    CombinedText, // FIDE's combined text list: SRtng, RRtng, BRtng side by side
    OneKindText,  // FIDE's text list of one kind: one rating column headed by the month
    CombinedXml,  // FIDE's XML list with rating, rapid_rating and blitz_rating
    OneKindXml,   // FIDE's XML list of one kind: rating only
    RatingFile,   // the program's own rating file
};

struct ListFilters {
    RatingKind kind = RatingKind::Standard;
    bool kindGiven = false;
    std::vector<std::string> feds; // upper-cased federation codes; empty: every federation
    int minRating = LowestFileRating;
    int maxRating = HighestFileRating;
    bool activeOnly = false;
    size_t limit = MaxListLines;
    // The reading keeps the best this many players only (the highest ratings,
    // equal ratings in list order); the others are counted as passed.
    size_t keepBest = SIZE_MAX;
    // When set (ascending IDs): only the players of these FIDE IDs are kept,
    // the others counted as filtered out before their names are cleaned.
    const std::vector<uint64_t>* onlyIds = nullptr;
};

struct ListStats {
    uint64_t records = 0;     // player records read, bad ones included
    uint64_t bad = 0;         // bad records
    uint64_t unrated = 0;     // no rating of the kind read
    uint64_t outOfRange = 0;  // rated outside 1000..3000
    uint64_t filtered = 0;    // left out by --fed, --active, --min or --max
    uint64_t passed = 0;      // kept for the output
    uint64_t notices = 0;     // reports on good records
    uint64_t ratingLines = 0; // of a rating file: the lines that are a name and a rating
};

// Who a kept player is, as the list tells it: the FIDE ID (0: none), the
// federation and title (blank-padded; all blanks: none) and the birth year
// (0: unknown).
struct ListIdentity {
    uint64_t fideId = 0;
    uint16_t birthYear = 0;
    char federation[3] = {' ', ' ', ' '};
    char title[4] = {' ', ' ', ' ', ' '};
};

// A kept player: the rating, the cleaned name, which stands in names, and
// who the player is.
struct ListEntry {
    int rating = 0;
    size_t nameStart = 0;
    size_t nameLength = 0;
    ListIdentity identity;
};

// The fields of one record as the reader found them (blanks around them may
// still stand there). line is the record's line number in its file.
// Where a text list's line holds a field: from start up to end (npos: the
// line's end); start npos: the list has no such field.
struct FieldSpan {
    size_t start = std::string_view::npos;
    size_t end = std::string_view::npos;
};
enum IdentityField : size_t { IdField, TitleField, BirthField, IdentityFieldCount };

// Of a FIDE list also the ID, the title and the birth year (of which the
// first four characters count: a year, or a date that begins with it), as
// text, or for a text list as spans of its line, cut out only for a player
// that is kept; of a rating file the identity its line carries, when it
// carries one.
struct ListRecord {
    std::string_view name;
    std::string_view fed;
    std::string_view flag;
    std::string_view rating;
    std::string_view fideId;
    std::string_view title;
    std::string_view birth;
    std::string_view identityLine;
    const FieldSpan* identitySpans = nullptr; // IdentityFieldCount of them, into identityLine
    const PlayerIdentity* identity = nullptr;
    uint64_t line = 0;
};

// Called now and then while a list is read: bytes of the file read, bytes in
// all (0 when unknown), records read.
using ListReadProgress = std::function<void(uint64_t done, uint64_t total, uint64_t records)>;

// A bad record: its line (or the line where its XML record starts) and what
// is wrong with it.
struct BadRecord {
    uint64_t line = 0;
    std::string what;
};

struct ListRead {
    ListFilters filters;
    std::string shownName; // the file as messages name it ("list.zip:list.txt")
    ListLayout layout = ListLayout::Unknown;
    std::string month;     // the month a list of one kind names in its header ("FEB25")
    ListMonth listMonth;   // a rating file's month line, when it has one
    ListMonth memberMonth; // of a list in an archive: the month of its file's date there
    ListStats stats;
    std::vector<BadRecord> badRecords; // the first MaxBadReports
    std::string fatal;                 // "FILE:LINE: what" when the list cannot be read on
    uint64_t fatalLine = 0;            // the same in parts: line and what
    std::string fatalWhat;
    std::string firstLine;          // of a text, its first line that is not blank (cut short)
    std::string names;              // the kept names, one after the other
    std::vector<ListEntry> entries; // in input order
    bool tooMany = false;           // more than MaxKeptPlayers passed: the rest were dropped
    // Once filters.keepBest players are kept, a later one rated at most this
    // can never be among the best: it is counted, not kept. 0: none yet.
    int keptFloor = 0;
    // Read in slices: the floor of the reading the slice is joined to, whose
    // players all come before the slice's.
    const std::atomic<int>* joinedFloor = nullptr;
    std::string scratch;
};

// Checks one record and keeps its player when the record is good, rated in
// 1000..3000 and passes the filters. Bad: an empty name (also one that the
// program's name key reduces to nothing) or a rating that is not a number.
void TakeListRecord(ListRead& read, const ListRecord& record);
// Keeps the best filters.keepBest players of read.entries (all of the higher
// ratings, the first in list order of the lowest kept), as OrderedRatingLines
// would take them; now and then while reading, or at once when now.
void KeepBestPlayers(ListRead& read, bool now = false);
// Counts a bad record and keeps it among the first few.
void ReportBadRecord(ListRead& read, uint64_t line, const std::string& what);
// Keeps a report on a good record among the first few, not counted as bad.
void ReportListNotice(ListRead& read, uint64_t line, const std::string& what);
// The kept bad records as messages, "FILE:LINE: what".
std::vector<std::string> BadRecordReports(const ListRead& read);
// Sets read.fatal ("FILE:LINE: what") and its parts.
void SetListFatal(ListRead& read, uint64_t line, const std::string& what);
// Adds the records of part, read from the lines after the first lineBase
// lines of the same list, to read.
void AppendListPart(ListRead& read, const ListRead& part, uint64_t lineBase);
// The kept players' rating lines ("Name Rating"), highest rating first and
// equal ratings in input order: the first count of them.
std::vector<std::string> OrderedRatingLines(const ListRead& read, size_t count = SIZE_MAX);
// The same order as indexes into read.entries.
std::vector<size_t> OrderedEntries(const ListRead& read, size_t count = SIZE_MAX);
// The rating lines of the entries of order.
std::vector<std::string> OrderedRatingLines(const ListRead& read, const std::vector<size_t>& order);
// The identity of a kept player, as the rating file's comment tells it.
PlayerIdentity IdentityOfEntry(const ListEntry& entry);
// Birth years after latest (the list's month, else today's) become unknown:
// no list names a player born after it was made.
void ForgetLateBirthYears(ListRead& read, const ListMonth& latest);
// The month of a word as FIDE heads a rating column with it ("FEB25"), or of a
// file name in which FIDE writes it ("standard_feb25frl.zip"); false when
// there is none.
bool ListMonthOfWord(std::string_view word, ListMonth& month);
bool ListMonthOfFileName(std::string_view name, ListMonth& month);
// Bytes that may not stand in a rating line (controls, the end-of-text mark,
// ";") become blanks, blanks are squeezed, and the name is cut to
// MaxListNameLength. Returns the cleaned name.
std::string CleanListName(std::string_view name);
// Cleans name into out (as CleanListName, reusing out's storage).
void CleanListNameInto(std::string_view name, std::string& out);
// The words used in messages and the comment line.
const char* RatingKindName(RatingKind kind);
const char* ListLayoutName(ListLayout layout);
