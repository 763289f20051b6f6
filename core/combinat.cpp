#include "core/combinat.h"

#include <algorithm>
#include <utility>

#include "core/sorting.h"

namespace hx {

int nextcomb(int k, int n, std::span<int> v)
{
    if (k < 1 || static_cast<size_t>(k) >= v.size()) return 0;
    int i = k;
    while (i >= 1 && v[i] >= n - k + i) i--;
    if (i < 1) return 0;
    v[i]++;
    for (int j = i + 1; j <= k; j++) v[j] = v[j - 1] + 1;
    return 1;
}

int nextperm(int n, std::span<int> v)
{
    if (n < 2 || static_cast<size_t>(n) >= v.size()) return 0;
    // Rightmost position with a larger element somewhere to its right: the
    // first from the right that is smaller than its successor.
    int i = n - 1;
    while (i >= 1 && v[i] >= v[i + 1]) i--;
    if (i < 1) return 0;
    int best = 0;
    for (int j = i + 1; j <= n; j++)
        if (v[j] > v[i] && (best == 0 || v[j] < v[best])) best = j;
    std::swap(v[i], v[best]);
    bubsort(v.subspan(static_cast<size_t>(i) + 1), n - i);
    return 1;
}

int nextodo(int k, int start, int max, std::span<int> v)
{
    k = std::clamp(k, 0, static_cast<int>(v.size()));
    for (int i = k - 1; i >= 0; i--) {
        if (++v[i] <= max) return 1;
        v[i] = start;
    }
    return 0;
}

}  // namespace hx
