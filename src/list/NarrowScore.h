// Scoring the player names of a collection against a rating list of any
// length, for the narrowing: which lines of the list decide each name.
//
// The matcher numbers the lines of one rating file in 16 bits, so a long list
// is held as blocks of lines, each keyed and indexed as the program keys its
// rating file, and every name is scored block by block with the matcher's
// range routines; what is kept of each block is merged per name, so the lines
// found are those that one resolution over the whole list would look at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ratings/NameKey.h"

// The lines of one block at most; the score table numbers them in 16 bits.
constexpr size_t MaxBlockLines = 16000;
// The block length that keeps a block's masks in a processor's own cache
// while a handful of names is scored against it.
constexpr size_t DefaultBlockLines = 4096;

// Block b holds lines b * blockLines to (b + 1) * blockLines - 1 (0-based),
// each block keyed with its exact lookup.
struct NarrowBlocks {
    std::vector<RatingKeys> keys;
    size_t blockLines = DefaultBlockLines;
    size_t lineCount = 0;
};

// The lines that decide one name, as indexes (0-based) into the list, in the
// order in which they are worth keeping: the exact line alone, or the
// best-scored lines best first (equal scores in list order), then the
// surname matches the certainty counts, then lines tied with the last
// candidate. The first `needed` of them decide the name as the whole list
// does; the others only widen the choice among equal scores.
struct NameLines {
    std::vector<uint32_t> lines;
    uint32_t needed = 0;
};

// Called now and then while the names are scored: names done, names in all.
using NameProgress = std::function<void(size_t done, size_t total)>;

// Keys the lines ("Name Rating", at least four characters each) in blocks of
// blockLines (1 to MaxBlockLines), on workers threads.
void BuildNarrowBlocks(const std::vector<std::string>& lines, size_t blockLines, int workers,
                       NarrowBlocks& blocks);

// The deciding lines of every name key (as the program keys a player's name,
// not upper-cased), scored on workers threads; found[i] belongs to
// nameKeys[i]. progress is called on the calling thread only.
void ScoreNames(const NarrowBlocks& blocks, const std::vector<std::string>& nameKeys, int workers,
                std::vector<NameLines>& found, const NameProgress& progress);
