// The parallel reading of a large list: its bytes cut into slices of whole
// records, read side by side on the processors and joined in order, with the
// result of the serial reading.
#pragma once

#include <cstddef>

#include "list/ListInput.h"
#include "list/ListRead.h"

enum class SliceOutcome {
    Read,   // read whole
    Failed, // read.fatal tells why
    Serial, // the list is one for the serial reading: the input is to be rewound
};

// Reads the list from input into read (its filters and shownName set) in
// slices of about sliceBytes on up to threads threads.
SliceOutcome ReadInSlices(ListInput& input, ListRead& read, const ListReadProgress& progress,
                          size_t sliceBytes, unsigned threads);
