// The rating file: one player per line, the name and then the rating as the
// last word, read once per run into the RatingTable.
#pragma once

#include <string>
#include <vector>

struct Console;
struct LineReader;

constexpr int MaxRatingLines = 16000;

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

// Reads the open rating file into table (at most MaxRatingLines), reporting
// bad lines and the first order break on the console.
void ReadRatingFile(Console& con, LineReader& file, RatingReaderState& state, RatingTable& table);
