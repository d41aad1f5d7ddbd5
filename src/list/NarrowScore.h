// Scoring the player names of a collection against a rating list of any
// length, for the narrowing: which lines of the list decide each name.
//
// The matcher numbers the lines of one rating file in 16 bits, so a long list
// is held as blocks of lines, each keyed and indexed as the program keys its
// rating file, and every name is scored block by block with the matcher's
// range routines; what is kept of each block is merged per name, so the lines
// found are those that one resolution over the whole list would look at.
//
// Most lines of a long list score far below a name's best lines. With group
// bounds, the lines are laid into the blocks ordered by the letters they
// hold, so that lines alike in their letters share a group of keys, and a
// group that cannot reach what a name keeps is passed over whole. The lines
// found are the same either way: they are named by their place in the list,
// and equal scores are ranked in list order wherever the line was scored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "matching/NameMatch.h"
#include "matching/ScoreBound.h"
#include "ratings/NameKey.h"

// The lines of one block at most; the score table numbers them in 16 bits.
constexpr size_t MaxBlockLines = 16000;
// The letters a to z, by which the lines are ordered for the group bounds.
constexpr size_t LetterCount = 26;
constexpr size_t BitsPerPart = 8;
constexpr size_t PartValues = 1u << BitsPerPart;
constexpr uint32_t PartMask = PartValues - 1;
constexpr size_t LetterParts = (LetterCount + BitsPerPart - 1) / BitsPerPart;
// The block length that keeps a block's masks in a processor's own cache
// while a handful of names is scored against it.
constexpr size_t DefaultBlockLines = 4096;

// Block b holds slots b * blockLines to (b + 1) * blockLines - 1 (0-based),
// each block keyed with its exact lookup; slot s holds line lineOf[s] of the
// list (s itself without group bounds).
struct NarrowBlocks {
    std::vector<RatingKeys> keys;
    size_t blockLines = DefaultBlockLines;
    size_t lineCount = 0;
    std::vector<uint32_t> lineOf;
    std::vector<uint32_t> slotOf; // the slot of each line
    // With group bounds: the facts of each block's groups of BoundGroupKeys
    // keys, and of its spans of BoundLanes groups.
    bool bounded = false;
    std::vector<KeyGroupFacts> facts;
    std::vector<KeyGroupFacts> spans;
    // How the letters of a line weigh in its order, a byte of its letters at
    // a time, and the range of the order of the keys of each block.
    std::array<std::array<uint32_t, PartValues>, LetterParts> letterWeights{};
    std::vector<uint32_t> lowestOrder;
    std::vector<uint32_t> highestOrder;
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
// blockLines (1 to MaxBlockLines), on workers threads; bounded: ordered and
// described for the group bounds.
void BuildNarrowBlocks(const std::vector<std::string>& lines, size_t blockLines, int workers,
                       NarrowBlocks& blocks, bool bounded = false);

// The deciding lines of every name key (as the program keys a player's name,
// not upper-cased), scored on workers threads; found[i] belongs to
// nameKeys[i]. progress is called on the calling thread only.
// With leftOutOf (one entry per name key), name i is scored over the lines
// that leftOut[leftOutOf[i]] does not mark (one entry per line of the list,
// 1: left out): the lines left out score nothing, count for no surname and
// spell no name exactly, as in the program's resolution over a mask of lines.
void ScoreNames(const NarrowBlocks& blocks, const std::vector<std::string>& nameKeys, int workers,
                std::vector<NameLines>& found, const NameProgress& progress,
                const std::vector<LineMask>& leftOut = {},
                const std::vector<uint32_t>& leftOutOf = {});

// The comparison key of a line of the list.
const std::string& KeyOfLine(const NarrowBlocks& blocks, uint32_t line);
// The first line of the list (not marked in leftOut, by slot, when given)
// whose comparison key is G, as the exact step finds it in the whole list.
bool FindExactLineOfList(const NarrowBlocks& blocks, const std::string& G, uint32_t& line,
                         const char* leftOut = nullptr);
// Every line of the list whose comparison key is G, in list order.
std::vector<uint32_t> LinesSpelled(const NarrowBlocks& blocks, const std::string& G);
// Every line of the list whose name is G's with further words (G and a blank
// start its comparison key), in list order.
std::vector<uint32_t> LinesExtending(const NarrowBlocks& blocks, const std::string& G);
