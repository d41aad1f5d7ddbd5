// The one partition-exchange sort of the program.
//
// The order it leaves equal elements in is behaviour that users see (the
// order of tied candidates in the choice menu, the order of tied use counts
// in the learning file), so the loop must stay exactly as it is: the pivot
// value is taken once from the middle, the exchange step repeats while j is
// greater than i, then L..j is sorted before i..R.
#pragma once

#include <utility>
#include <vector>

// Leaves items[L..last] as the whole sort of L..R would (PartitionSort, which
// is this with last = R), with less work when last is near L: a part that
// lies wholly after last is not sorted. The other items of L..R end in some
// order of their own.
template <class T, class Before>
void PartitionSortPrefix(std::vector<T>& items, int L, int R, int last, Before before) {
    if (L >= R || last < L)
        return;
    const T pivot = items[static_cast<size_t>((L + R) / 2)];
    int i = L;
    int j = R;
    do {
        while (before(items[static_cast<size_t>(i)], pivot))
            ++i;
        while (before(pivot, items[static_cast<size_t>(j)]))
            --j;
        if (i <= j) {
            std::swap(items[static_cast<size_t>(i)], items[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    } while (j > i);
    // L..j is sorted before i..R, and the two may share the item at i == j:
    // the items before i are final once L..j is, so i..R matters only when it
    // reaches back to last.
    if (L < j)
        PartitionSortPrefix(items, L, j, last, before);
    if (i < R && i <= last)
        PartitionSortPrefix(items, i, R, last, before);
}

// Sorts items[L..R] (indexes into the vector) so that for no pair does a later
// element come before an earlier one; before(a, b) is true when a comes before b.
template <class T, class Before>
void PartitionSort(std::vector<T>& items, int L, int R, Before before) {
    PartitionSortPrefix(items, L, R, R, before);
}
