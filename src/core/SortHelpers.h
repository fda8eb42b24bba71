#pragma once
// The partition step and the insertion sort shared by the string and pair sorts. A comparison
// answers -1, 0 or 1; d is the direction (1 ascending, -1 descending): an element moves in
// front of another when their comparison gives d. Elements move by swapping, which for
// implicitly shared strings exchanges references without copying characters.
#include <utility>

namespace sorting {

// Rearranges a[lo..hi] around the middle element and answers the pivot's final place.
template <class Array, class Compare>
int Partition(Array& a, int lo, int hi, int d, Compare cmp) {
    const int mid = lo + (hi - lo) / 2;
    // Copies, not moves: mid and lo, or j and lo, may be the same place.
    auto pivot = a[mid];
    a[mid] = a[lo];
    int i = lo + 1, j = hi;
    for (;;) {
        while (i < j && cmp(pivot, a[i]) == d) ++i;
        while (j >= i && cmp(a[j], pivot) == d) --j;
        if (i >= j) break;
        std::swap(a[i], a[j]);
        ++i;
        --j;
    }
    a[lo] = a[j];
    a[j] = pivot;
    return j;
}

// Stable: elements that compare equal keep their order.
template <class Array, class Compare>
void InsertionSort(Array& a, int lo, int hi, int d, Compare cmp) {
    for (int i = lo + 1; i <= hi; ++i) {
        auto taken = std::move(a[i]);
        int j = i - 1;
        while (j >= lo && cmp(a[j], taken) == d) {
            a[j + 1] = std::move(a[j]);
            --j;
        }
        a[j + 1] = std::move(taken);
    }
}

// Quicksort of a[lo..hi] that recurses into the shorter part only, so the depth stays
// logarithmic; ranges of at most shortRange + 1 elements go to the insertion sort (a negative
// shortRange: none do).
template <class Array, class Compare>
void QuickSortRange(Array& a, int lo, int hi, int d, Compare cmp, int shortRange) {
    if (shortRange >= 0 && hi - lo <= shortRange) {
        InsertionSort(a, lo, hi, d, cmp);
        return;
    }
    while (lo < hi) {
        const int p = Partition(a, lo, hi, d, cmp);
        if (p - lo > hi - p) {
            QuickSortRange(a, p + 1, hi, d, cmp, shortRange);
            hi = p - 1;
        } else {
            QuickSortRange(a, lo, p - 1, d, cmp, shortRange);
            lo = p + 1;
        }
    }
}

}  // namespace sorting
