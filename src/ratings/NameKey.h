// Player name keys: the normalized form on which every name comparison rests,
// and the comparison keys of the rating file's names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct Console;
struct RatingTable;

// The matcher scores this many keys side by side.
constexpr int KeyLaneCount = 16;
// Keys up to this length are scored side by side: one bit per key byte in a
// 32-bit mask, clear of the sign bit. Longer keys (and the odd key ending in
// a blank) are scored one by one.
constexpr int MaxLaneKeyLength = 30;

// The comparison keys laid out for the matcher: one slot per rating line (slot
// i - 1 for line i), the slots padded to whole blocks of KeyLaneCount.
struct KeyLanes {
    int slotCount = 0;
    std::vector<uint8_t> inLanes; // per slot: 1 when the key is scored side by side
    // Row of a byte's occurrence masks; row 0 is all zero (bytes in no lane key).
    std::array<int32_t, 256> charRow{};
    // Rows of slotCount masks: bit q of a key's mask is set when byte q + 1 of
    // the key is the row's byte.
    std::vector<int32_t> occurrences;
    std::vector<int32_t> length;     // key length
    std::vector<int32_t> firstChar;  // first byte of the key
    std::vector<int32_t> headCode;   // first four bytes, byte q in bits 8q..8q+7
    std::vector<int32_t> tailCode;   // the same for the bytes after the first blank
    std::vector<int32_t> tailLength; // bytes after the first blank; 0 without a blank
    std::vector<int32_t> splits;     // -1 when the key has at most three words, else 0
};

// The comparison keys of the rating lines, built once per run; keys[i - 1] is
// the key of rating line i. The matcher keeps precomputed data of its own
// here, built together with the keys and never changed afterwards.
struct RatingKeys {
    std::vector<std::string> keys;
    // The exact lookup: key indexes ordered by key, equal keys in line order.
    std::vector<int32_t> exactOrder;
    KeyLanes lanes;
    // How many keys the lookup and the lanes were built for; -1 before.
    int32_t indexedCount = -1;
};

// ",", ".", "_", "-" become blanks, blanks are squeezed, a trailing "(...)" and
// then a trailing "[...]" are dropped; an empty result becomes "*no_name*".
void NameKey(std::string& name);

// The comparison keys of every line of the table ("Logic 5398" for a line
// shorter than four characters), indexed as IndexRatingKeys does.
void BuildRatingKeys(Console& con, const RatingTable& table, RatingKeys& keys);

// Builds the exact lookup and the matcher's lanes from keys.keys (for key
// tables filled by other means than BuildRatingKeys).
void IndexRatingKeys(RatingKeys& keys);

// True when the lookup and the lanes describe the current keys.
bool IsIndexed(const RatingKeys& keys);

// The 1-based index of the first rating line whose comparison key equals the
// upper-cased nameKey, or 0 when there is none.
int FindExactRating(const std::string& nameKey, const RatingKeys& keys);
