// The matcher's own workings, for its files and its tests: the comparison
// keys laid out in lanes, the codes of the side-by-side scoring and the
// search for the best entries. None of it is part of what the matcher offers
// the rest of the program (NameMatch.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "matching/NameMatch.h"

struct RatingKeys;

// The matcher scores this many keys side by side.
constexpr int KeyLaneCount = 16;
// Keys up to this length are scored side by side: one bit per key byte in a
// 32-bit mask, clear of the sign bit. Longer keys (and the odd key ending in
// a blank) are scored one by one.
constexpr int MaxLaneKeyLength = 30;
// The widest vector of lanes the matcher uses.
constexpr int MaxCodeLanes = 8;

// The comparison keys laid out for the side-by-side scoring: one slot per
// rating line (slot i - 1 for line i), the slots padded to whole blocks of
// KeyLaneCount.
struct KeyLanes {
    int32_t keyCount = 0; // the keys laid out
    int slotCount = 0;
    std::vector<uint8_t> inLanes; // per slot: 1 when the key is scored side by side
    // Row of a byte's occurrence masks; row 0 is all zero (bytes in no lane key).
    std::array<int32_t, 256> charRow{};
    // Rows of slotCount masks: bit q of a key's mask is set when byte q + 1 of
    // the key is the row's byte.
    std::vector<int32_t> occurrences;
    std::vector<int32_t> length;     // key length
    std::vector<int32_t> firstChar;  // first byte of the key
    std::vector<int32_t> headCode;   // code of the first bytes
    std::vector<int32_t> tailCode;   // code of the bytes after the first blank
    std::vector<int32_t> tailLength; // bytes after the first blank; 0 without a blank
    std::vector<int32_t> splits;     // -1 when the key has at most three words, else 0
};

// A code holds this many bytes of a text, byte q in bits 8q..8q+7.
constexpr int CodeBytes = 4;
constexpr int BitsPerByte = 8;

// The code of up to CodeBytes bytes of text from start on.
inline int32_t CodeOf(const std::string& text, size_t start) {
    uint32_t code = 0;
    for (size_t q = 0; q < static_cast<size_t>(CodeBytes) && start + q < text.size(); ++q)
        code |= static_cast<uint32_t>(static_cast<unsigned char>(text[start + q]))
                << (BitsPerByte * q);
    return static_cast<int32_t>(code);
}

// True when keys.lanes lays out the current keys.
bool HasKeyLanes(const RatingKeys& keys);

// Leaves entries 0..last of table as the partition-exchange sort by
// descending Score leaves them (the later entries in some order of their own).
void SortLeaders(ScoreTable& table, int last);
