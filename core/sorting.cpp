/*
 * Sorts raw byte arrays, bubble-sorts integers and turns values into ranks. quicksrt only supplies
 * the element arithmetic: quicksrtidx picks the positions to compare and exchange, and memswap
 * moves the bytes, through a heap buffer once an element exceeds 5000 bytes. bubsort and rankvals
 * work on plain ints and use neither.
 */
#include "core/sorting.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace hx {

void memswap(void *p, void *q, size_t len)
{
    if (len == 0) return;
    char local[5000];
    std::vector<char> big;
    char *t = local;
    if (len > sizeof local) {
        big.resize(len);
        t = big.data();
    }
    std::memcpy(t, p, len);
    std::memmove(p, q, len);
    std::memcpy(q, t, len);
}

void quicksrt(void *base, size_t count, size_t size, cmpfn compare)
{
    // With count 0, count - 1 below would wrap to the largest size_t.
    if (count < 2 || size == 0) return;
    char *p = static_cast<char *>(base);
    quicksrtidx(
        0, count - 1, [&](size_t i, size_t j) { return compare(p + i * size, p + j * size); },
        [&](size_t i, size_t j) { memswap(p + i * size, p + j * size, size); });
}

int bubsort(std::span<int> v, int n)
{
    n = std::clamp(n, 0, static_cast<int>(v.size()));
    int swaps = 0;
    for (int last = n - 1; last > 0; last--)
        for (int i = 0; i < last; i++)
            if (v[i] > v[i + 1]) {
                std::swap(v[i], v[i + 1]);
                swaps++;
            }
    return swaps;
}

}  // namespace hx

namespace hx::core {

int rankvals(int n, const int *values, int *ranks)
{
    if (n <= 0) return 1;
    std::vector<int> v(values, values + n);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    // Values 5, 2, 5 give v = {2, 5}, ranks 2, 1, 2 and the result 3.
    for (int i = 0; i < n; ++i)
        ranks[i] = static_cast<int>(std::lower_bound(v.begin(), v.end(), values[i]) - v.begin()) + 1;
    return static_cast<int>(v.size()) + 1;
}

}  // namespace hx::core
