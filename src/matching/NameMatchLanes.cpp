// The two scoring stages over ranges of rating lines, many keys at a time.
//
// A name that is not settled at once is scored against every rating line,
// twice when the word stage does not decide, so these loops carry the run.
// They work on the key lanes built with the keys (one bit per key byte in a
// mask per byte value) and step through blocks of KeyLaneCount keys with the
// same operations for every key, so the compiler can keep a block in vector
// registers and nothing waits on a branch that depends on the data. The
// results are those of ScoreLineByWords and NameSimilarity, key by key; keys
// that do not fit the lanes are scored by those routines themselves.
//
// A range of lines is scored on its own, so ranges may be given to different
// workers.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "MiscUnit/Text.h"
#include "matching/MatchConstants.h"
#include "matching/NameMatch.h"
#include "matching/NameMatchLanes.h"
#include "ratings/NameKey.h"

// The lane helpers take and give whole vectors; they are always inlined, so
// the vector calling convention, which differs between processor levels,
// never comes into play.
#pragma GCC diagnostic ignored "-Wpsabi"

// On x86-64 the range routines are built twice: with 32-byte vectors for
// processors with AVX2, and with 16-byte vectors for the others.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WITH_AVX2 1
#else
#define WITH_AVX2 0
#endif

namespace {

// A block of Lanes keys is worked on as several vectors (two or four, as wide
// as the processor takes them), whose independent chains of work keep the vector unit busy while
// each waits for its last result.
constexpr int Lanes = KeyLaneCount;
// Divisions by the name length are done as a multiplication and a shift.
constexpr int DecayShift = 20;

constexpr int32_t ScoreMask = 0xFFFF; // the score is a 16-bit sum

// One 32-bit value per key of a vector, worked on all at once. A comparison
// gives all ones (-1) in the lanes where it holds and zero elsewhere. Lane
// keys are short enough that no mask reaches the sign bit, so signed lanes
// (whose comparisons every vector unit has) serve for masks and counts alike.
typedef int32_t WideLane __attribute__((vector_size(8 * sizeof(int32_t))));
typedef int32_t NarrowLane __attribute__((vector_size(4 * sizeof(int32_t))));
typedef uint32_t WideSums __attribute__((vector_size(8 * sizeof(uint32_t))));
typedef uint32_t NarrowSums __attribute__((vector_size(4 * sizeof(uint32_t))));
static_assert(MaxLaneKeyLength <= 30, "a key's masks and the position after it stay positive");
static_assert(MaxCodeLanes == 8, "the widest vector holds eight lanes");

template <class Lane> constexpr int WidthOf = static_cast<int>(sizeof(Lane) / sizeof(int32_t));
template <class Lane> constexpr int VectorsOf = Lanes / WidthOf<Lane>;
template <class Lane> struct SumsOf;
template <> struct SumsOf<WideLane> { typedef WideSums Type; };
template <> struct SumsOf<NarrowLane> { typedef NarrowSums Type; };

template <class Lane> [[gnu::always_inline]] inline Lane Load(const int32_t* values) {
    Lane lane;
    std::memcpy(&lane, values, sizeof lane);
    return lane;
}

template <class Lane> [[gnu::always_inline]] inline Lane Splat(int32_t value) {
    Lane lane;
    for (int l = 0; l < WidthOf<Lane>; ++l)
        lane[l] = value;
    return lane;
}

template <class Lane>
[[gnu::always_inline]] inline Lane Select(const Lane& mask, const Lane& yes, const Lane& no) {
    return mask ? yes : no;
}

template <class Lane> [[gnu::always_inline]] inline Lane Max(const Lane& a, const Lane& b) {
    return a > b ? a : b;
}

template <class Lane> [[gnu::always_inline]] inline Lane Min(const Lane& a, const Lane& b) {
    return a < b ? a : b;
}

// True when some lane is not zero.
template <class Lane> [[gnu::always_inline]] inline bool AnyLane(const Lane& lane) {
    uint64_t words[sizeof(Lane) / sizeof(uint64_t)];
    std::memcpy(words, &lane, sizeof lane);
    uint64_t any = 0;
    for (uint64_t word : words)
        any |= word;
    return any != 0;
}

// The masks of byte ch, one per slot.
inline const int32_t* RowOf(const KeyLanes& lanes, char ch) {
    const size_t row = static_cast<size_t>(lanes.charRow[static_cast<unsigned char>(ch)]);
    return lanes.occurrences.data() + row * static_cast<size_t>(lanes.slotCount);
}

// The rows of the bytes of text (at most MaxShortText of them).
void RowsOf(const KeyLanes& lanes, const std::string& text,
            std::array<const int32_t*, MaxShortText>& rows) {
    for (size_t t = 0; t < text.size() && t < rows.size(); ++t)
        rows[t] = RowOf(lanes, text[t]);
}

// Where the first occurrence of a key part lies in the name: at its start,
// or after a blank.
template <class Lane> struct PartPlace {
    Lane found;
    Lane atStart;
    Lane atWord;
};

// The part of a key that PlaceParts looks for: its first bytes as a code, and
// the mask of the bytes compared (the first min(part length, 4)).
template <class Lane> struct PartPattern {
    Lane pattern;
    Lane mask;
    Lane compared;
};

template <class Lane>
[[gnu::always_inline]] inline PartPattern<Lane> PatternOf(const Lane& code,
                                                          const Lane& partLength) {
    PartPattern<Lane> part;
    part.compared = Min(partLength, Splat<Lane>(CodeBytes));
    part.mask = Splat<Lane>(0xFF) | ((part.compared >= 2) & 0xFF00) |
                ((part.compared >= 3) & 0xFF0000) |
                ((part.compared >= 4) & static_cast<int32_t>(0xFF000000u));
    part.pattern = code & part.mask;
    return part;
}

// Finds, for every lane and the part of each vector, the first position of
// the name at which the part's compared bytes occur. Parts of up to four
// bytes are placed exactly; longer ones are placed again by PlaceLongPart
// when found. Only the start of the name, the starts of its later words and
// its last three positions (where a part may not fit) need more than a
// comparison.
template <class Lane>
[[gnu::always_inline]] inline void PlaceParts(const NameQuery& query,
                                              const PartPattern<Lane> (&parts)[VectorsOf<Lane>],
                                              PartPlace<Lane> (&places)[VectorsOf<Lane>]) {
    constexpr int Vectors = VectorsOf<Lane>;
    const size_t length = query.G.size();
    const size_t roomy = length > static_cast<size_t>(CodeBytes) ? length - CodeBytes + 1 : 0;
    // A first occurrence after the start of the name's last word earns
    // nothing, so the search ends there.
    const size_t end = std::min(query.lastWordStart + 1, length);
    Lane found[Vectors];
    Lane atWord[Vectors];
    for (int p = 0; p < Vectors; ++p) {
        places[p].atStart = found[p] = atWord[p] = Lane{};
    }
    for (size_t s = 0; s < end; ++s) {
        const Lane here = Load<Lane>(query.codeLanes.data() + s * MaxCodeLanes);
        if (s == 0) {
            for (int p = 0; p < Vectors; ++p) {
                found[p] = ((here & parts[p].mask) == parts[p].pattern) &
                           (parts[p].compared <= static_cast<int32_t>(length));
                places[p].atStart = found[p];
            }
        } else if (s >= roomy || query.afterBlank[s]) {
            const int32_t left = static_cast<int32_t>(length - s);
            const int32_t word = query.afterBlank[s];
            for (int p = 0; p < Vectors; ++p) {
                const Lane hit = ((here & parts[p].mask) == parts[p].pattern) &
                                 (parts[p].compared <= left) & ~found[p];
                found[p] |= hit;
                atWord[p] |= hit & word;
            }
        } else {
            for (int p = 0; p < Vectors; ++p)
                found[p] |= (here & parts[p].mask) == parts[p].pattern;
        }
    }
    for (int p = 0; p < Vectors; ++p) {
        places[p].found = found[p];
        places[p].atWord = atWord[p];
    }
}

// The exact place of a part longer than four bytes, whose first four bytes
// were found: the first occurrence of the whole part.
template <class Lane>
void PlaceLongPart(std::string_view name, std::string_view part, PartPlace<Lane>& place, int l) {
    size_t at = name.find(part);
    place.found[l] = at != std::string::npos ? -1 : 0;
    place.atStart[l] = at == 0 ? -1 : 0;
    place.atWord[l] = at != std::string::npos && at > 0 && name[at - 1] == ' ' ? -1 : 0;
}

// Per vector of a block: Lane values, one per key.
template <class Lane> using PerVector = Lane[VectorsOf<Lane>];

// The name's bytes run through the keys of one block, left to right: the
// longest run, the sum of the run lengths (each scores RunPoints times its
// length so far) and, negatively, the count of the name's bytes not found.
template <class Lane>
[[gnu::always_inline]] inline void
FollowRuns(const NameQuery& query, const KeyLanes& lanes, const int32_t* const* rows, size_t slot,
           PerVector<Lane>& longest, PerVector<Lane>& runs, PerVector<Lane>& missed) {
    constexpr int Vectors = VectorsOf<Lane>;
    constexpr int VectorLanes = WidthOf<Lane>;
    // The search position is kept as the mask of the key bytes at or after
    // it (all ones for the first byte).
    Lane decay[Vectors];
    Lane from[Vectors];
    Lane run[Vectors];
    for (int v = 0; v < Vectors; ++v) {
        // Key lengths are at most 30, so the product stays far from the sign bit.
        const Lane keyLength = Load<Lane>(lanes.length.data() + slot + v * VectorLanes);
        decay[v] = Max((keyLength * static_cast<int32_t>(query.decayFactor)) >> DecayShift,
                       Splat<Lane>(1));
        from[v] = Splat<Lane>(-1);
        run[v] = longest[v] = runs[v] = missed[v] = Lane{};
    }
    for (size_t t = 0; t < query.G.size(); ++t) {
        const int32_t* occurrences = rows[t] + slot;
        for (int v = 0; v < Vectors; ++v) {
            const Lane ahead = Load<Lane>(occurrences + v * VectorLanes) & from[v];
            const Lane at = ahead & -ahead; // the first one at or after the position
            const Lane miss = ahead == 0;
            // On the run when found at the position, or anywhere when searching from the start.
            const Lane onRun = ~miss & ((from[v] == -1) | ((at + from[v]) == 0));
            run[v] = Max(run[v] - (decay[v] & miss), Lane{}) - onRun;
            runs[v] += onRun & run[v];
            missed[v] += miss;
            longest[v] = Max(longest[v], run[v]);
            from[v] = -(at << 1) | ~onRun;
        }
    }
}

// Where the parts of each key that the bonus for a long run looks for stand
// in the name: the key's first bytes and the bytes after its first blank,
// each cut to the longest run.
template <class Lane>
[[gnu::always_inline]] inline void
PlaceKeyParts(const NameQuery& query, const RatingKeys& keys, const KeyLanes& lanes, size_t slot,
              const PerVector<Lane>& longest, PartPlace<Lane> (&headPlaces)[VectorsOf<Lane>],
              PartPlace<Lane> (&tailPlaces)[VectorsOf<Lane>]) {
    constexpr int Vectors = VectorsOf<Lane>;
    constexpr int VectorLanes = WidthOf<Lane>;
    Lane headPart[Vectors];
    Lane tailPart[Vectors];
    PartPattern<Lane> heads[Vectors];
    PartPattern<Lane> tails[Vectors];
    for (int v = 0; v < Vectors; ++v) {
        const size_t at = slot + static_cast<size_t>(v * VectorLanes);
        headPart[v] = Min(longest[v], Load<Lane>(lanes.length.data() + at));
        tailPart[v] = Min(longest[v], Load<Lane>(lanes.tailLength.data() + at));
        heads[v] = PatternOf(Load<Lane>(lanes.headCode.data() + at), headPart[v]);
        tails[v] = PatternOf(Load<Lane>(lanes.tailCode.data() + at), tailPart[v]);
    }
    PlaceParts(query, heads, headPlaces);
    PlaceParts(query, tails, tailPlaces);
    // Parts longer than a code were placed by their first bytes only.
    for (int v = 0; v < Vectors; ++v) {
        PartPlace<Lane>& head = headPlaces[v];
        PartPlace<Lane>& tail = tailPlaces[v];
        const Lane bonusRun = longest[v] >= MinLongestRun;
        const Lane longHead = bonusRun & head.found & (headPart[v] > CodeBytes);
        const Lane longTail = bonusRun & tail.found & (tailPart[v] > CodeBytes);
        if (!AnyLane(longHead | longTail))
            continue;
        for (int l = 0; l < VectorLanes; ++l) {
            const size_t line = slot + static_cast<size_t>(v * VectorLanes + l);
            if (!(longHead[l] | longTail[l]) || !lanes.inLanes[line])
                continue;
            // Views, not copies: this runs for every key whose part is long.
            const std::string_view key = keys.keys[line];
            if (longHead[l])
                PlaceLongPart(query.G, key.substr(0, static_cast<size_t>(headPart[v][l])), head, l);
            if (longTail[l])
                PlaceLongPart(query.G,
                              key.substr(key.find(' ') + 1, static_cast<size_t>(tailPart[v][l])),
                              tail, l);
        }
    }
}

// Whether any key of a block can reach bar: the points of its runs and of
// the bytes found, and the most that the bonus for a long run can add (the
// same first letter, the head at the start, a tail at a word). The 16-bit
// sum, the cap and the penalty that follow can only lower a score.
template <class Lane>
[[gnu::always_inline]] inline bool CanReachBar(const NameQuery& query, const KeyLanes& lanes,
                                               size_t slot, const PerVector<Lane>& longest,
                                               const PerVector<Lane>& runs,
                                               const PerVector<Lane>& missed, int32_t bar) {
    constexpr int Vectors = VectorsOf<Lane>;
    constexpr int VectorLanes = WidthOf<Lane>;
    const std::string& name = query.G;
    const int32_t nameLength = static_cast<int32_t>(name.size());
    const int32_t firstOfName = name.empty() ? -1 : static_cast<unsigned char>(name[0]);
    Lane reaches{};
    for (int v = 0; v < Vectors; ++v) {
        const size_t at = slot + static_cast<size_t>(v * VectorLanes);
        const Lane sofar = runs[v] * RunPoints + (missed[v] + nameLength) * FoundPoints;
        const Lane sameFirst =
            (Load<Lane>(lanes.firstChar.data() + at) == firstOfName) & SameFirstLetter;
        const Lane tail = (Load<Lane>(lanes.tailLength.data() + at) != 0) &
                          (longest[v] * std::max(TailAtStart, PartAtWord));
        const Lane bonus = sameFirst + longest[v] * HeadAtStart + tail;
        reaches |= (sofar + ((longest[v] >= MinLongestRun) & bonus)) >= bar;
    }
    return AnyLane(reaches);
}

// NameSimilarity of the name against the keys of one block. With a bar
// (above 0), a block in which no key can reach the bar is left unscored: the
// result is false and nothing is written.
template <class Lane, bool WithBar = false>
[[gnu::always_inline]] inline bool
ScoreSimilarityBlock(const NameQuery& query, const RatingKeys& keys, const KeyLanes& lanes,
                     const int32_t* const* rows, size_t slot, int32_t result[Lanes],
                     int32_t bar = 0) {
    constexpr int Vectors = VectorsOf<Lane>;
    constexpr int VectorLanes = WidthOf<Lane>;
    const std::string& name = query.G;
    const int32_t nameLength = static_cast<int32_t>(name.size());

    Lane longest[Vectors];
    Lane runs[Vectors];
    Lane missed[Vectors];
    FollowRuns<Lane>(query, lanes, rows, slot, longest, runs, missed);
    if constexpr (WithBar) {
        if (!CanReachBar<Lane>(query, lanes, slot, longest, runs, missed, bar))
            return false;
    }
    PartPlace<Lane> headPlaces[Vectors];
    PartPlace<Lane> tailPlaces[Vectors];
    PlaceKeyParts<Lane>(query, keys, lanes, slot, longest, headPlaces, tailPlaces);

    // The points: the runs, the bytes found, and for a long run the bonus of
    // the first letter and the key parts; then the cap and the penalty of a
    // long key against a long name.
    const int32_t firstOfName = name.empty() ? -1 : static_cast<unsigned char>(name[0]);
    for (int v = 0; v < Vectors; ++v) {
        const PartPlace<Lane>& head = headPlaces[v];
        const PartPlace<Lane>& tail = tailPlaces[v];
        const size_t at = slot + static_cast<size_t>(v * VectorLanes);
        const Lane length = Load<Lane>(lanes.length.data() + at);
        const Lane hasTail = Load<Lane>(lanes.tailLength.data() + at) != 0;
        const Lane L = longest[v];
        const Lane bonusRun = L >= MinLongestRun;
        Lane bonus = (Load<Lane>(lanes.firstChar.data() + at) == firstOfName) & SameFirstLetter;
        bonus += head.found & head.atStart & (L * HeadAtStart);
        bonus += head.found & ~head.atStart & head.atWord & (L * PartAtWord);
        bonus += hasTail & tail.found & tail.atStart & (L * TailAtStart);
        bonus += hasTail & tail.found & ~tail.atStart & tail.atWord & (L * PartAtWord);
        const Lane found = missed[v] + nameLength;
        const Lane score = runs[v] * RunPoints + found * FoundPoints;
        Lane total = (score + (bonusRun & bonus)) & ScoreMask;
        total = Select(total > CappedAbove, Splat<Lane>(CappedScore), total);
        if (nameLength >= LongName) {
            const Lane penalty = ((length > VeryLongKey) & VeryLongKeyPenalty) |
                                 ((length >= LongKey) & (length <= VeryLongKey) & LongKeyPenalty);
            total = (total - penalty) & (total > penalty);
        }
        std::memcpy(result + v * VectorLanes, &total, sizeof total);
    }
    return true;
}

void AddScore(ScoreEntry& entry, uint32_t points) {
    entry.Score = static_cast<int16_t>(static_cast<uint16_t>(entry.Score) + points);
}

// True when every key of the block is scored in the lanes.
inline bool AllInLanes(const KeyLanes& lanes, size_t slot) {
    constexpr size_t Words = Lanes / sizeof(uint64_t);
    constexpr uint64_t AllOnes = 0x0101010101010101u;
    uint64_t flags[Words];
    std::memcpy(flags, lanes.inLanes.data() + slot, sizeof flags);
    uint64_t all = AllOnes;
    for (uint64_t word : flags)
        all &= word;
    return all == AllOnes;
}

// Adds the points of a whole block to its entries at once: an entry read as
// one 32-bit value holds its Score in the upper half, where the sum wraps at
// 16 bits just as the Score does.
template <class Lane>
[[gnu::always_inline]] inline void AddBlockPoints(ScoreEntry* entries, const int32_t* points) {
    static_assert(sizeof(ScoreEntry) == sizeof(uint32_t) && offsetof(ScoreEntry, Score) == 2);
    constexpr int VectorLanes = WidthOf<Lane>;
    for (int v = 0; v < VectorsOf<Lane>; ++v) {
        typename SumsOf<Lane>::Type sums;
        typename SumsOf<Lane>::Type added;
        std::memcpy(&sums, entries + v * VectorLanes, sizeof sums);
        std::memcpy(&added, points + v * VectorLanes, sizeof added);
        sums += added << 16;
        std::memcpy(static_cast<void*>(entries + v * VectorLanes), &sums, sizeof sums);
    }
}

// The word stage for entries from..to-1, as far as it goes without the given
// names: 15 points where the name's first word occurs in the key, 20 more
// where the key has at most three words. The keys whose first word is the
// name's first word (whose given names must be graded) and those outside the
// lanes are left to the caller in oneByOne. A first word longer than a lane
// key occurs in none.
template <class Lane>
[[gnu::always_inline]] inline void AddFirstWordPoints(const NameQuery& query, const KeyLanes& lanes,
                                                      int from, int to, ScoreEntry* table,
                                                      std::vector<int>& oneByOne) {
    constexpr int Vectors = VectorsOf<Lane>;
    constexpr int VectorLanes = WidthOf<Lane>;
    const std::string& word = query.W1;
    const bool fits = !word.empty() && word.size() <= static_cast<size_t>(MaxLaneKeyLength);
    const int32_t size = static_cast<int32_t>(word.size());
    std::array<const int32_t*, MaxShortText> rows;
    RowsOf(lanes, fits ? word : std::string(), rows);
    const int32_t* blanks = RowOf(lanes, ' ');
    for (int block = from - from % Lanes; block < to; block += Lanes) {
        const size_t slot = static_cast<size_t>(block);
        int32_t points[Lanes];
        int32_t surname[Lanes];
        Lane any{};
        for (int v = 0; v < Vectors; ++v) {
            const size_t at = slot + static_cast<size_t>(v * VectorLanes);
            Lane found{};
            Lane firstWord{};
            if (fits) {
                // Bit q stays set while the word so far stands in the key from byte q + 1 on.
                Lane hits = Splat<Lane>(-1);
                for (size_t t = 0; t < word.size(); ++t)
                    hits &= Load<Lane>(rows[t] + at) >> static_cast<int32_t>(t);
                const Lane endsThere = (Load<Lane>(lanes.length.data() + at) == size) |
                                       (((Load<Lane>(blanks + at) >> size) & 1) != 0);
                found = hits != 0;
                firstWord = ((hits & 1) != 0) & endsThere;
            }
            const Lane splits = Load<Lane>(lanes.splits.data() + at);
            const Lane total = (found & FirstWordFound) + (found & splits & KeySplits);
            const Lane matched = found & splits & firstWord;
            std::memcpy(points + v * VectorLanes, &total, sizeof total);
            std::memcpy(surname + v * VectorLanes, &matched, sizeof matched);
            any |= found;
        }
        const bool allInLanes = AllInLanes(lanes, slot);
        // Most blocks hold no key with the name's first word.
        if (!AnyLane(any) && allInLanes)
            continue;
        const int first = std::max(block, from);
        const int last = std::min(block + Lanes, to);
        for (int i = first; i < last; ++i) {
            const size_t line = static_cast<size_t>(i);
            if (lanes.inLanes[line] && !surname[i - block])
                AddScore(table[line], static_cast<uint32_t>(points[i - block]));
            else
                oneByOne.push_back(i);
        }
    }
}

// The similarity stage for entries from..to-1; with a bar, blocks whose keys
// all stay below it (and whose keys are all in the lanes) are passed over.
template <class Lane, bool WithBar = false>
[[gnu::always_inline]] inline void AddSimilarityPoints(const NameQuery& query,
                                                       const RatingKeys& keys, int from, int to,
                                                       ScoreEntry* table, int32_t bar = 0) {
    const KeyLanes& lanes = *keys.lanes;
    std::array<const int32_t*, MaxShortText> rows;
    RowsOf(lanes, query.G, rows);
    for (int block = from - from % Lanes; block < to; block += Lanes) {
        const size_t slot = static_cast<size_t>(block);
        int32_t points[Lanes];
        if (WithBar && AllInLanes(lanes, slot)) {
            if (!ScoreSimilarityBlock<Lane, true>(query, keys, lanes, rows.data(), slot, points,
                                                  bar))
                continue;
        } else {
            ScoreSimilarityBlock<Lane>(query, keys, lanes, rows.data(), slot, points);
        }
        if (block >= from && block + Lanes <= to && AllInLanes(lanes, slot) &&
            std::endian::native == std::endian::little) {
            AddBlockPoints<Lane>(table + block, points);
            continue;
        }
        const int first = std::max(block, from);
        const int last = std::min(block + Lanes, to);
        for (int i = first; i < last; ++i) {
            const size_t line = static_cast<size_t>(i);
            AddScore(table[line], lanes.inLanes[line] ? static_cast<uint32_t>(points[i - block])
                                                      : NameSimilarity(query.G, keys.keys[line]));
        }
    }
}

// The range routines for processors without AVX2 (16-byte vectors).
void AddFirstWordPointsNarrow(const NameQuery& query, const KeyLanes& lanes, int from, int to,
                              ScoreEntry* table, std::vector<int>& oneByOne) {
    AddFirstWordPoints<NarrowLane>(query, lanes, from, to, table, oneByOne);
}

void AddSimilarityPointsNarrow(const NameQuery& query, const RatingKeys& keys, int from, int to,
                               ScoreEntry* table) {
    AddSimilarityPoints<NarrowLane>(query, keys, from, to, table);
}

void AddSimilarityPointsNarrowAbove(const NameQuery& query, const RatingKeys& keys, int from,
                                    int to, ScoreEntry* table, int32_t bar) {
    AddSimilarityPoints<NarrowLane, true>(query, keys, from, to, table, bar);
}

#if WITH_AVX2
// The same with 32-byte vectors, for processors with AVX2.
[[gnu::target("avx2")]] void AddFirstWordPointsWide(const NameQuery& query, const KeyLanes& lanes,
                                                    int from, int to, ScoreEntry* table,
                                                    std::vector<int>& oneByOne) {
    AddFirstWordPoints<WideLane>(query, lanes, from, to, table, oneByOne);
}

[[gnu::target("avx2")]] void AddSimilarityPointsWide(const NameQuery& query, const RatingKeys& keys,
                                                     int from, int to, ScoreEntry* table) {
    AddSimilarityPoints<WideLane>(query, keys, from, to, table);
}

[[gnu::target("avx2")]] void AddSimilarityPointsWideAbove(const NameQuery& query,
                                                          const RatingKeys& keys, int from, int to,
                                                          ScoreEntry* table, int32_t bar) {
    AddSimilarityPoints<WideLane, true>(query, keys, from, to, table, bar);
}
#endif

bool HasWideVectors() {
#if WITH_AVX2
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

} // namespace

void PrepareNameQuery(const std::string& upperName, NameQuery& query) {
    query.G = upperName;
    CutText(query.G, MaxShortText);
    query.W1 = NthWord(query.G, 1);
    query.W2 = NthWord(query.G, 2);
    query.W3 = NthWord(query.G, 3);
    query.wordCount = !query.W1.empty() + !query.W2.empty() + !query.W3.empty();
    const size_t length = query.G.size();
    query.codeLanes.assign(length * MaxCodeLanes, 0);
    query.lastWordStart = 0;
    query.afterBlank.assign(length, 0);
    for (size_t s = 0; s < length; ++s) {
        std::fill_n(query.codeLanes.begin() + static_cast<std::ptrdiff_t>(s * MaxCodeLanes),
                    MaxCodeLanes, CodeOf(query.G, s));
        query.afterBlank[s] = s > 0 && query.G[s - 1] == ' ' ? -1 : 0;
        if (query.afterBlank[s])
            query.lastWordStart = s;
    }
    // Rounded up, so that key length times the factor, shifted down, is the
    // quotient without remainder for every key length up to MaxLaneKeyLength.
    const uint32_t divisor = static_cast<uint32_t>(length + 1);
    query.decayFactor = ((1u << DecayShift) + divisor - 1) / divisor;
}

void ScoreWordsRange(const NameQuery& query, const RatingKeys& keys, int from, int to,
                     ScoreTable& table, int& surnameMatches) {
    bool surname = false;
    if (!HasKeyLanes(keys)) {
        for (int i = from; i < to; ++i) {
            AddScore(table[static_cast<size_t>(i)],
                     static_cast<uint16_t>(
                         ScoreLineByWords(query, keys.keys[static_cast<size_t>(i)], surname)));
            surnameMatches += surname;
        }
        return;
    }
    std::vector<int> oneByOne;
#if WITH_AVX2
    if (HasWideVectors() && !query.narrowVectors)
        AddFirstWordPointsWide(query, *keys.lanes, from, to, table.data(), oneByOne);
    else
#endif
        AddFirstWordPointsNarrow(query, *keys.lanes, from, to, table.data(), oneByOne);
    for (int i : oneByOne) {
        const size_t line = static_cast<size_t>(i);
        AddScore(table[line],
                 static_cast<uint16_t>(ScoreLineByWords(query, keys.keys[line], surname)));
        surnameMatches += surname;
    }
}

void AddSimilarityRange(const NameQuery& query, const RatingKeys& keys, int from, int to,
                        ScoreTable& table) {
    if (!HasKeyLanes(keys)) {
        for (int i = from; i < to; ++i)
            AddScore(table[static_cast<size_t>(i)],
                     NameSimilarity(query.G, keys.keys[static_cast<size_t>(i)]));
        return;
    }
#if WITH_AVX2
    if (HasWideVectors() && !query.narrowVectors) {
        AddSimilarityPointsWide(query, keys, from, to, table.data());
        return;
    }
#endif
    AddSimilarityPointsNarrow(query, keys, from, to, table.data());
}

void AddSimilarityRangeAbove(const NameQuery& query, const RatingKeys& keys, int from, int to,
                             ScoreTable& table, int16_t bar) {
    if (!HasKeyLanes(keys) || bar <= 0) {
        AddSimilarityRange(query, keys, from, to, table);
        return;
    }
#if WITH_AVX2
    if (HasWideVectors() && !query.narrowVectors) {
        AddSimilarityPointsWideAbove(query, keys, from, to, table.data(), bar);
        return;
    }
#endif
    AddSimilarityPointsNarrowAbove(query, keys, from, to, table.data(), bar);
}
