// The rating file: one player per line, the name and then the rating as the
// last word, read once per run into the RatingTable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ratings/PlayerIdentity.h"
#include "ratings/RatingHistory.h"

struct Console;
struct LineReader;

constexpr int MaxRatingLines = 16000;
// The characters of a line that the reader looks at.
constexpr size_t MaxRatingLineRead = 255;
// A rating has at most this many characters; a kept line ends in a blank and
// a rating of exactly this many digits.
constexpr size_t RatingTextWidth = 4;

// The accepted lines in file order, each a whole line of name and rating with
// comments removed and blanks normalized. Line i (1-based) is lines[i - 1].
struct RatingTable {
    std::vector<std::string> lines;
    // What the file tells of who each player is: identities[i - 1] belongs to
    // line i. Empty when no line carries an identity comment, and then the
    // program decides by spelling alone, exactly as it always did.
    std::vector<PlayerIdentity> identities;
    // From the list's month line, when the file has one; for a list with
    // identities and no month line, the month of the file's date (see
    // ForgetImpossibleDates).
    ListMonth month;
    // The ratings of the players' IDs in the months of earlier lists, when
    // the file carries a history (see RatingHistory.h); empty otherwise.
    RatingHistory history;
    // (FIDE ID, line) of every line with an ID, ordered by ID, equal IDs in
    // line order.
    std::vector<std::pair<uint64_t, int32_t>> idOrder;
    // The distinct federations of the lines with an identity, sorted.
    std::vector<std::string> federations;
};

// True when the table carries identities.
bool HasIdentities(const RatingTable& table);
// The 1-based line of the first rating line with FIDE ID id, or 0.
int FindLineByFideId(const RatingTable& table, uint64_t id);
// True when some line with an identity belongs to federation code.
bool IsListFederation(const RatingTable& table, std::string_view code);
// The identity of rating line (1-based), or nullptr when the table has none
// for it.
const PlayerIdentity* IdentityOfLine(const RatingTable& table, int line);
// Forgets what a file made in fileMonth (the month of its modification date)
// cannot truly say: a month line naming a later month (the list's month is
// then fileMonth), and birth years after the list's month (or after fileMonth
// where the file names none). A table with identities and no month line
// takes fileMonth for the list's month.
void ForgetImpossibleDates(RatingTable& table, const ListMonth& fileMonth);
// Builds idOrder and federations from identities (ReadRatingFile does it; for tables made
// otherwise).
void IndexIdentities(RatingTable& table);

// The reader's state, set by the run driver at start-up.
struct RatingReaderState {
    int previousRating = 10000; // the order check; 0 once the first rise was reported
    bool inComment = false;     // inside a "(*" ... "*)" block
    ListMonth month;            // the list's month line, once met
    RatingHistory history;      // the history lines met so far
};

// A good rating lies in this range (or is 9999, for a player who must sort
// first whatever his rating).
constexpr int LowestFileRating = 1000;
constexpr int HighestFileRating = 3000;

// What the reader's line rule makes of one line.
enum class RatingLineKind {
    Empty,     // nothing is left of it (comments, blanks, a comment block)
    Accepted,  // a name and a good rating: the line is kept
    BadRating, // its last word is not a good rating
    NoRating,  // fewer than two words; not reported for the file's last line
};

struct RatingLineVerdict {
    RatingLineKind kind = RatingLineKind::Empty;
    std::string ratingText;   // the last word, for Accepted and BadRating
    bool orderBreak = false;  // Accepted, and the first rise of the ratings
    bool hasIdentity = false; // Accepted, and the line's comment is an identity
    PlayerIdentity identity;
};

// The line rule, for a reader of rating-file bytes other than the program's
// own: line (as read, at most MaxRatingLineRead characters of it counted) is
// made the line as the reader keeps it, and judged; state follows the
// comment blocks and the order check as ReadRatingFile's does.
RatingLineVerdict JudgeRatingLine(RatingReaderState& state, std::string& line);

// Reads the open rating file into table (at most MaxRatingLines), reporting
// bad lines and the first order break on the console.
void ReadRatingFile(Console& con, LineReader& file, RatingReaderState& state, RatingTable& table);
