// The rating file: one player per line, the name and then the rating as the
// last word, read once per run into the RatingTable.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
};

// The reader's state, set by the run driver at start-up.
struct RatingReaderState {
    int previousRating = 10000; // the order check; 0 once the first rise was reported
    bool inComment = false;     // inside a "(*" ... "*)" block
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
    std::string ratingText;  // the last word, for Accepted and BadRating
    bool orderBreak = false; // Accepted, and the first rise of the ratings
};

// The line rule, for a reader of rating-file bytes other than the program's
// own: line (as read, at most MaxRatingLineRead characters of it counted) is
// made the line as the reader keeps it, and judged; state follows the
// comment blocks and the order check as ReadRatingFile's does.
RatingLineVerdict JudgeRatingLine(RatingReaderState& state, std::string& line);

// Reads the open rating file into table (at most MaxRatingLines), reporting
// bad lines and the first order break on the console.
void ReadRatingFile(Console& con, LineReader& file, RatingReaderState& state, RatingTable& table);
