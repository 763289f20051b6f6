// Sorting: the quicksort of the engine (its order of equal elements is part
// of its results), the exchange-counting bubble sort and the byte-block
// exchange they use.
#pragma once

#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace hx {

// Exchanges two byte blocks of len bytes.
void memswap(void *p, void *q, size_t len);

// Quicksort with the last element of a range as pivot. cmp(i, j) compares
// elements i and j like qsort's compare, swp(i, j) exchanges them. The
// smaller part is sorted by recursion, the larger in the loop, so the depth
// stays logarithmic; the result is that of sorting both parts recursively.
template <class Cmp, class Swp>
void quicksrtidx(size_t first, size_t last, Cmp cmp, Swp swp)
{
    while (first < last) {
        size_t l = first, r = last - 1;
        for (;;) {
            while (l < r && cmp(l, last) <= 0) ++l;
            while (r > l && cmp(r, last) >= 0) --r;
            if (l >= r) break;
            swp(l, r);
        }
        if (cmp(l, last) > 0) swp(l, last);
        // Parts [first, l] and [l + 1, last].
        if (l - first < last - l - 1) {
            quicksrtidx(first, l, cmp, swp);
            first = l + 1;
        } else {
            quicksrtidx(l + 1, last, cmp, swp);
            last = l;
        }
    }
}

// Sorting: count elements of size bytes, compare as for qsort.
using cmpfn = int (*)(const void *, const void *);
void quicksrt(void *base, size_t count, size_t size, cmpfn compare);

// The same order on a vector; compare(x, y) returns <0, 0 or >0.
template <class T, class Compare>
void quicksrt(std::vector<T> &v, Compare compare)
{
    if (v.size() < 2) return;
    quicksrtidx(
        0, v.size() - 1, [&](size_t i, size_t j) { return compare(v[i], v[j]); },
        [&](size_t i, size_t j) { std::swap(v[i], v[j]); });
}
int bubsort(std::span<int> v, int n);  // ascending; returns the number of exchanges

}  // namespace hx

namespace hx::core {

// Dense ranking: ranks[i] = 1 for the smallest of the n values, equal values
// share a rank; returns one more than the number of distinct values.
int rankvals(int n, const int *values, int *ranks);

}  // namespace hx::core
