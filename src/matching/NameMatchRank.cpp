// The partition-exchange sort of the score table by descending score, for
// the first entries only, without the branch per entry that the plain loop
// (PartitionSortPrefix) takes, and mostly mispredicts.
//
// A pass of the plain loop moves i up past entries that score above the
// pivot and j down past entries that score below it, and exchanges the
// entries where both stop. Here the positions where i may stop (entries
// scoring at most the pivot) and where j may stop (at least the pivot) are
// listed a chunk at a time without a branch, from positions the other side
// has not reached, which the pass's exchanges leave untouched; the pass then
// takes them in pairs. Each step:
//   i stops at the next stop of i before where j stopped last, else there;
//   j stops at the next stop of j after where i stopped last, else there.
// The exchanges, the ends of i and j and the parts sorted next are those of
// the plain loop, so equal scores, whose order users see, end in its order.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "MiscUnit/PartitionSort.h"
#include "matching/NameMatch.h"
#include "matching/NameMatchLanes.h"

namespace {

// Parts shorter than this are sorted by the plain loop.
constexpr int ShortPart = 48;
// Entries looked at per scan of one side.
constexpr int ScanChunk = 64;

// The stop positions of one pass, found a chunk at a time from each end.
struct PassStops {
    std::vector<int> low;  // positions scoring at most the pivot, rising
    std::vector<int> high; // positions scoring at least the pivot, falling
};

// The plain loop, for short parts.
void SortShortPart(ScoreTable& table, int L, int R, int last) {
    PartitionSortPrefix(table, L, R, last,
                        [](const ScoreEntry& x, const ScoreEntry& y) { return x.Score > y.Score; });
}

void SortPart(ScoreTable& table, int L, int R, int last, PassStops& stops) {
    if (L >= R || last < L)
        return;
    if (R - L < ShortPart) {
        SortShortPart(table, L, R, last);
        return;
    }
    const int16_t pivot = table[static_cast<size_t>((L + R) / 2)].Score;
    stops.low.resize(static_cast<size_t>(R - L + 1 + ScanChunk));
    stops.high.resize(static_cast<size_t>(R - L + 1 + ScanChunk));
    int lowCount = 0;   // stops found from the left
    int highCount = 0;  // stops found from the right
    int nextLow = L;    // the next position the left scan looks at
    int nextHigh = R;   // the next position the right scan looks at
    int taken = 0;      // stops used on each side
    int before = L - 1; // where i stopped last (the left end before the first step)
    int after = R + 1;  // where j stopped last
    int i = L;
    int j = R;
    for (;;) {
        // Only positions before the last stop of j are looked at from the
        // left; they are untouched by this pass.
        while (lowCount == taken && nextLow < after) {
            const int end = std::min(nextLow + ScanChunk, after);
            for (int p = nextLow; p < end; ++p) {
                stops.low[static_cast<size_t>(lowCount)] = p;
                lowCount += table[static_cast<size_t>(p)].Score <= pivot;
            }
            nextLow = end;
        }
        while (highCount == taken && nextHigh > before) {
            const int end = std::max(nextHigh - ScanChunk, before);
            for (int p = nextHigh; p > end; --p) {
                stops.high[static_cast<size_t>(highCount)] = p;
                highCount += table[static_cast<size_t>(p)].Score >= pivot;
            }
            nextHigh = end;
        }
        const int low = stops.low[static_cast<size_t>(taken)];
        const int high = stops.high[static_cast<size_t>(taken)];
        const int stopI = taken < lowCount && low < after ? low : after;
        const int stopJ = taken < highCount && high > before ? high : before;
        if (stopI > stopJ) {
            i = stopI;
            j = stopJ;
            break;
        }
        std::swap(table[static_cast<size_t>(stopI)], table[static_cast<size_t>(stopJ)]);
        ++taken;
        before = stopI;
        after = stopJ;
        i = stopI + 1;
        j = stopJ - 1;
        if (!(j > i))
            break;
    }
    if (L < j)
        SortPart(table, L, j, last, stops);
    if (i < R && i <= last)
        SortPart(table, i, R, last, stops);
}

} // namespace

void SortLeaders(ScoreTable& table, int last) {
    PassStops stops;
    SortPart(table, 0, static_cast<int>(table.size()) - 1, last, stops);
}
