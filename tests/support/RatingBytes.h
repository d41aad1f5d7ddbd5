// A rating file read by the program's own reader, from bytes: what the
// reader keeps and what it says on the console.
#pragma once

#include <string>

#include "ratings/RatingFile.h"

struct RatingRead {
    RatingTable table;
    std::string console; // the reader's reports
    bool atEnd = false;  // the reader left the file at its end
};

// Reads bytes as the rating file of a fresh run.
RatingRead ReadRatingBytes(const std::string& bytes);
