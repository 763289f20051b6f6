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
// The order quicksrt leaves for elements compared by an integer key
// (smaller first), handed out from the front: the parts behind the element
// asked for are sorted only when they are reached, so a reader that stops
// early leaves the rest as it stands. Many equal keys make a last-element
// pivot split a part badly, a pass for an element or a few; a part left so
// is looked over once for its smallest and largest key, and while its last
// element holds one of them it is split as quicksrt splits it without a
// pass over the whole part.
template <class T, class Key>
class quicksrtfront {
public:
    quicksrtfront(std::span<T> v, Key key) : v_(v), key_(key)
    {
        if (!v.empty()) todo_.push_back({0, v.size() - 1});
    }
    // The next element in sorted order; null after the last.
    T *next()
    {
        while (pos_ >= settled_ && !todo_.empty()) settle();
        return pos_ < settled_ ? &v_[pos_++] : nullptr;
    }

private:
    using keytype = decltype(std::declval<Key>()(std::declval<const T &>()));
    struct part {
        size_t first, last;
        bool done = false;     // in its final order
        bool careful = false;  // split badly last time: look at its keys first
        bool known = false;    // lo, hi and their counts hold
        keytype lo{}, hi{};
        size_t nlo = 0, nhi = 0;
    };
    keytype k(size_t i) const { return key_(v_[i]); }
    // Takes on the front part, the one at settled_.
    void settle()
    {
        part p = todo_.back();
        todo_.pop_back();
        if (p.done || p.first == p.last) {
            settled_ = p.last + 1;
            return;
        }
        if (p.careful && !p.known) {
            p.lo = p.hi = k(p.first);
            p.nlo = p.nhi = 0;
            for (size_t i = p.first; i <= p.last; ++i) {
                const keytype x = k(i);
                if (x < p.lo) p.lo = x, p.nlo = 0;
                if (x > p.hi) p.hi = x, p.nhi = 0;
                p.nlo += x == p.lo;
                p.nhi += x == p.hi;
            }
            p.known = true;
        }
        const keytype pivot = k(p.last);
        // All equal: the partitions move nothing.
        if (p.known && p.lo == p.hi) {
            settled_ = p.last + 1;
            return;
        }
        if (p.known && pivot == p.hi) {
            // The left index runs up to the pivot, nothing is exchanged and
            // the pivot stands alone.
            if (!todo_.empty() && todo_.back().done && todo_.back().first == p.last + 1)
                todo_.back().first = p.last;
            else
                todo_.push_back({p.last, p.last, true});
            --p.last;
            if (--p.nhi == 0) p.known = false;
            todo_.push_back(p);
            return;
        }
        if (p.known && pivot == p.lo) {
            // The left index stops at the first larger key, the right one
            // runs down to it, and that element changes place with the pivot.
            size_t l = p.first;
            while (k(l) == p.lo) ++l;
            std::swap(v_[l], v_[p.last]);
            settled_ = l + 1;
            p.nlo -= l - p.first + 1;
            p.first = l + 1;
            if (p.nlo == 0) p.known = false;
            if (p.first <= p.last) todo_.push_back(p);
            return;
        }
        size_t l = p.first, r = p.last - 1;
        for (;;) {
            while (l < r && k(l) <= pivot) ++l;
            while (r > l && k(r) >= pivot) --r;
            if (l >= r) break;
            std::swap(v_[l], v_[r]);
        }
        if (k(l) > pivot) std::swap(v_[l], v_[p.last]);
        const size_t left = l - p.first + 1, right = p.last - l;
        part a{p.first, l}, b{l + 1, p.last};
        a.careful = left > badsplit * right;
        b.careful = right > badsplit * left;
        todo_.push_back(b);
        todo_.push_back(a);
    }
    static constexpr size_t badsplit = 8;  // larger part over smaller

    std::span<T> v_;
    Key key_;
    size_t pos_ = 0, settled_ = 0;  // positions below settled_ are final
    std::vector<part> todo_;        // the parts after settled_, the nearest last
};

int bubsort(std::span<int> v, int n);  // ascending; returns the number of exchanges

}  // namespace hx

namespace hx::core {

// Dense ranking: ranks[i] = 1 for the smallest of the n values, equal values
// share a rank; returns one more than the number of distinct values.
int rankvals(int n, const int *values, int *ranks);

}  // namespace hx::core
