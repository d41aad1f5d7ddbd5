// The reading of a whole list by one thread, in order; and how its bytes
// tell its layout.
#pragma once

#include <cstddef>

#include "list/ListInput.h"
#include "list/ListRead.h"

// True when bytes (the start of a list) begin an XML list: "<" after blanks
// and a byte-order mark. Anything else is a text list, whose first line
// tells FIDE's text lists from a rating file.
bool StartsXml(const char* bytes, size_t size);

// Reads the list from input into read, every piece fed to the reader of its
// layout in order. False with read.fatal set when the input cannot be read
// whole.
bool ReadSerially(ListInput& input, ListRead& read, const ListReadProgress& progress);
