// Bounds on the scores of groups of keys.
//
// The similarity of a name to a key follows the name byte by byte, and
// before each byte the scorer stands in one of two ways: searching the key
// from its start (at the first byte, and after a byte it missed or found out
// of turn), or right after the key byte it found for the previous name byte.
// From the start it finds the byte wherever the key holds it, and the run
// grows; right after a found byte the run grows only if the key holds the
// previous name byte and this one side by side. A miss shrinks the run by
// the decay, which is at least one. The bound walks the name the same way,
// keeping for each of the two ways the longest run and the highest score any
// key of the group can have there: a byte counts as found when some key
// holds its class, as adjacent when some key holds the pair. Every step adds
// more for a longer run and a higher score, so what is kept stays above what
// any one key has; the bonus of a long run is added at its most.
#include "matching/ScoreBound.h"

#include <algorithm>
#include <cstring>

#include "matching/MatchConstants.h"
#include "matching/NameMatchLanes.h"

// The lane helpers take and give whole vectors; they are always inlined, so
// the vector calling convention, which differs between processor levels,
// never comes into play.
#pragma GCC diagnostic ignored "-Wpsabi"

static_assert(BoundGroupKeys == KeyLaneCount, "a group is one block of the side-by-side scoring");

namespace {

// Classes of bytes other than a to z and the blank.
constexpr uint32_t LetterClasses = 26;
constexpr uint32_t BlankClass = 26;
constexpr uint32_t OtherClasses = ByteClasses - LetterClasses - 1;
// A way the scorer cannot stand in yet.
constexpr int32_t Unreached = -(1 << 28);
// The most that the bonus of a long run adds per byte of the run: the key's
// head found at the start of the name, its tail at a later word.
constexpr int32_t MostPartPoints = HeadAtStart + std::max(TailAtStart, PartAtWord);
static_assert(HeadAtStart >= PartAtWord, "a head at the start earns the most");

size_t PaddedLength(size_t groups) {
    // A run of BoundLanes groups may start at any group.
    return (groups + BoundLanes - 1) / BoundLanes * BoundLanes + BoundLanes;
}

// The score of a bound walk: the higher of the two ways, with the bonus of a
// long run, never more than a similarity can be.
int32_t FinishBound(int32_t startScore, int32_t afterScore, int32_t longest, bool sameFirst,
                    bool blank) {
    int32_t score = std::max(startScore, afterScore);
    if (longest >= MinLongestRun)
        score += (sameFirst ? SameFirstLetter : 0) + longest * HeadAtStart +
                 (blank ? longest * (MostPartPoints - HeadAtStart) : 0);
    return std::min(score, CappedAbove);
}

typedef int32_t BoundLane __attribute__((vector_size(BoundLanes * sizeof(int32_t))));

[[gnu::always_inline]] inline BoundLane LoadLane(const uint32_t* values) {
    BoundLane lane;
    std::memcpy(&lane, values, sizeof lane);
    return lane;
}

[[gnu::always_inline]] inline BoundLane Higher(const BoundLane& a, const BoundLane& b) {
    return a > b ? a : b;
}

[[gnu::always_inline]] inline BoundLane Lower(const BoundLane& a, const BoundLane& b) {
    return a < b ? a : b;
}

[[gnu::always_inline]] inline BoundLane Choose(const BoundLane& mask, const BoundLane& yes,
                                               const BoundLane& no) {
    return mask ? yes : no;
}

} // namespace

uint32_t ByteClassOf(unsigned char ch) {
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a';
    if (ch == ' ')
        return BlankClass;
    return LetterClasses + 1 + ch % OtherClasses;
}

void GatherKeyGroupFacts(const std::vector<std::string>& keys, size_t groupKeys,
                         KeyGroupFacts& facts) {
    facts = KeyGroupFacts{};
    facts.groupKeys = std::max<size_t>(groupKeys, 1);
    facts.groupCount = (keys.size() + facts.groupKeys - 1) / facts.groupKeys;
    facts.rowLength = PaddedLength(facts.groupCount);
    facts.bytes.assign(facts.rowLength, 0);
    facts.firsts.assign(facts.rowLength, 0);
    facts.blanks.assign(facts.rowLength, 0);
    facts.pairs.assign(facts.rowLength * ByteClasses, 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        const size_t g = i / facts.groupKeys;
        uint32_t previous = 0;
        for (size_t q = 0; q < key.size(); ++q) {
            const uint32_t c = ByteClassOf(static_cast<unsigned char>(key[q]));
            facts.bytes[g] |= 1u << c;
            if (q == 0)
                facts.firsts[g] |= 1u << c;
            else
                facts.pairs[previous * facts.rowLength + g] |= 1u << c;
            if (key[q] == ' ')
                facts.blanks[g] = ~0u;
            previous = c;
        }
    }
}

void PrepareBoundQuery(const NameQuery& query, BoundQuery& bound) {
    bound = BoundQuery{};
    for (char ch : query.G)
        bound.classes.push_back(static_cast<uint8_t>(ByteClassOf(static_cast<unsigned char>(ch))));
    const std::string& word = query.W1;
    bound.hasFirstWord = !word.empty();
    for (size_t q = 0; q < word.size(); ++q) {
        const uint32_t c = ByteClassOf(static_cast<unsigned char>(word[q]));
        bound.firstWordClasses |= 1u << c;
        if (q == 0)
            continue;
        const uint32_t before = ByteClassOf(static_cast<unsigned char>(word[q - 1]));
        const uint16_t pair = static_cast<uint16_t>(before * ByteClasses + c);
        if (std::find(bound.firstWordPairs.begin(), bound.firstWordPairs.end(), pair) ==
            bound.firstWordPairs.end())
            bound.firstWordPairs.push_back(pair);
    }
}

int32_t SimilarityBoundOfGroup(const BoundQuery& bound, const KeyGroupFacts& facts, size_t g) {
    const uint32_t bytes = facts.bytes[g];
    int32_t startRun = 0;
    int32_t startScore = 0;
    int32_t afterRun = 0;
    int32_t afterScore = Unreached;
    int32_t longest = 0;
    for (size_t t = 0; t < bound.classes.size(); ++t) {
        const uint32_t c = bound.classes[t];
        const bool found = (bytes >> c & 1) != 0;
        const bool adjacent =
            found && t > 0 && afterScore != Unreached &&
            (facts.pairs[bound.classes[t - 1] * facts.rowLength + g] >> c & 1) != 0;
        // Back to the start: after a miss, or after a byte found out of turn.
        int32_t nextStartRun = std::max(startRun - 1, 0);
        int32_t nextStartScore = startScore;
        if (afterScore != Unreached) {
            nextStartRun = std::max(nextStartRun, found ? afterRun : std::max(afterRun - 1, 0));
            nextStartScore =
                std::max(nextStartScore, found ? afterScore + FoundPoints : afterScore);
        }
        // Right after a found byte: from the start, or on from the last one.
        int32_t nextAfterRun = 0;
        int32_t nextAfterScore = Unreached;
        if (found) {
            nextAfterRun = startRun + 1;
            nextAfterScore = startScore + RunPoints * nextAfterRun + FoundPoints;
            if (adjacent) {
                nextAfterRun = std::max(nextAfterRun, afterRun + 1);
                nextAfterScore =
                    std::max(nextAfterScore, afterScore + RunPoints * (afterRun + 1) + FoundPoints);
            }
            longest = std::max(longest, nextAfterRun);
        }
        startRun = nextStartRun;
        startScore = nextStartScore;
        afterRun = nextAfterRun;
        afterScore = nextAfterScore;
    }
    const bool sameFirst = !bound.classes.empty() && (facts.firsts[g] >> bound.classes[0] & 1) != 0;
    return FinishBound(startScore, afterScore, longest, sameFirst, facts.blanks[g] != 0);
}

namespace {

// SimilarityBoundsOfGroups, built once for each processor level.
[[gnu::always_inline]] inline void BoundGroups(const BoundQuery& bound, const KeyGroupFacts& facts,
                                               size_t first, size_t last, int32_t* bounds) {
    const size_t steps = bound.classes.size();
    for (size_t g = first; g < last; g += BoundLanes) {
        const BoundLane bytes = LoadLane(facts.bytes.data() + g);
        const BoundLane none = BoundLane{} + Unreached;
        BoundLane startRun{};
        BoundLane startScore{};
        BoundLane afterRun{};
        BoundLane afterScore = none;
        BoundLane longest{};
        // The way after a found byte, not reached yet, has run 0 and a score
        // far below any other, so it drops out of every Higher by itself; and
        // a group holds the second byte of every pair it holds.
        for (size_t t = 0; t < steps; ++t) {
            const int32_t c = bound.classes[t];
            const BoundLane zero{};
            const BoundLane found = ((bytes >> c) & 1) != 0;
            BoundLane adjacent = zero;
            if (t > 0) {
                const uint32_t* row = facts.pairs.data() + bound.classes[t - 1] * facts.rowLength;
                adjacent = ((LoadLane(row + g) >> c) & 1) != 0;
            }
            const BoundLane fromAfterRun = Choose(found, afterRun, Higher(afterRun - 1, zero));
            const BoundLane fromAfterScore = Choose(found, afterScore + FoundPoints, afterScore);
            const BoundLane nextStartRun = Higher(Higher(startRun - 1, zero), fromAfterRun);
            const BoundLane nextStartScore = Higher(startScore, fromAfterScore);
            BoundLane nextAfterRun = startRun + 1;
            BoundLane nextAfterScore = startScore + nextAfterRun * RunPoints + FoundPoints;
            nextAfterRun = Choose(adjacent, Higher(nextAfterRun, afterRun + 1), nextAfterRun);
            nextAfterScore = Choose(
                adjacent,
                Higher(nextAfterScore, afterScore + (afterRun + 1) * RunPoints + FoundPoints),
                nextAfterScore);
            nextAfterRun = Choose(found, nextAfterRun, zero);
            nextAfterScore = Choose(found, nextAfterScore, none);
            longest = Higher(longest, nextAfterRun);
            startRun = nextStartRun;
            startScore = nextStartScore;
            afterRun = nextAfterRun;
            afterScore = nextAfterScore;
        }
        BoundLane score = Higher(startScore, afterScore);
        BoundLane bonus = longest * HeadAtStart;
        bonus += LoadLane(facts.blanks.data() + g) & (longest * (MostPartPoints - HeadAtStart));
        if (steps > 0)
            bonus +=
                ((LoadLane(facts.firsts.data() + g) >> bound.classes[0]) & 1) * SameFirstLetter;
        score += (longest >= MinLongestRun) & bonus;
        score = Lower(score, BoundLane{} + CappedAbove);
        const size_t end = std::min(g + BoundLanes, last);
        for (size_t k = g; k < end; ++k)
            bounds[k - first] = score[k - g];
    }
}

void BoundGroupsPlain(const BoundQuery& bound, const KeyGroupFacts& facts, size_t first,
                      size_t last, int32_t* bounds) {
    BoundGroups(bound, facts, first, last, bounds);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define BOUNDS_WITH_AVX2 1
[[gnu::target("avx2")]] void BoundGroupsWide(const BoundQuery& bound, const KeyGroupFacts& facts,
                                             size_t first, size_t last, int32_t* bounds) {
    BoundGroups(bound, facts, first, last, bounds);
}
#else
#define BOUNDS_WITH_AVX2 0
#endif

} // namespace

void SimilarityBoundsOfGroups(const BoundQuery& bound, const KeyGroupFacts& facts, size_t first,
                              size_t last, int32_t* bounds) {
#if BOUNDS_WITH_AVX2
    if (__builtin_cpu_supports("avx2")) {
        BoundGroupsWide(bound, facts, first, last, bounds);
        return;
    }
#endif
    BoundGroupsPlain(bound, facts, first, last, bounds);
}

bool GroupMayHoldFirstWord(const BoundQuery& bound, const KeyGroupFacts& facts, size_t g) {
    if (!bound.hasFirstWord || (facts.bytes[g] & bound.firstWordClasses) != bound.firstWordClasses)
        return false;
    for (uint16_t pair : bound.firstWordPairs)
        if ((facts.pairs[(pair / ByteClasses) * facts.rowLength + g] >> (pair % ByteClasses) & 1) ==
            0)
            return false;
    return true;
}
