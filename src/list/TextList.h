// The text layouts of a rating list: FIDE's fixed-width text lists (the
// combined list and the lists of one kind) and the program's own rating file.
// The bytes are fed in pieces as they come from the file or the archive; the
// first line tells the layouts apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "list/ListRead.h"
#include "ratings/RatingFile.h"

struct ListRead;

// A column of a FIDE text list: where it starts and where the next one starts.
struct TextColumn {
    size_t start = 0;
    size_t end = 0;
    bool found = false;
};

struct TextListReader {
    std::string pending; // the start of a line that the next piece continues
    bool pendingOverlong = false;
    bool afterCr = false; // the last piece ended with a CR: a LF next belongs to it
    bool ended = false;   // a Ctrl-Z ended the text
    bool headerSeen = false;
    uint64_t lineNumber = 0;
    TextColumn name, fed, flag, rating;
    FieldSpan identity[IdentityFieldCount]; // who the player is: ID Number, Tit, B-day
    // The program's own rating file, read by its reader's line rule: the
    // rule's state, and a line of fewer than two words, reported only when
    // another line follows it (the reader says nothing of such a last line).
    RatingReaderState ratingState;
    uint64_t shortLine = 0; // its line number; 0: none waits
    std::string line;       // work storage for a rating-file line
};

// Reads the next piece of the text. False when the list cannot be read on
// (read.fatal says why: a FIDE header without the columns needed).
bool FeedTextList(TextListReader& reader, ListRead& read, const char* bytes, size_t size);
// The text has ended: the last line is read. False as FeedTextList.
bool EndTextList(TextListReader& reader, ListRead& read);
