#include "perception/topdist.h"

#include <algorithm>

#include "engine/core/elements.h"
#include "engine/core/mol.h"

namespace hx::perception {

std::vector<int> topdist()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    if (n <= 1) return std::vector<int>(1, 0);
    const size_t N = static_cast<size_t>(n);
    std::vector<int> d(N * N, 0);

    bool connected = false;
    for (int i = 1; i <= n && !connected; ++i) connected = engine::nconn(i) > 0;
    if (!connected) return d;

    // Breadth-first search from every atom over the filled neighbour slots:
    // each pair gets the bond count of a shortest path; pairs that are never
    // reached (other fragments) keep 0.
    std::vector<int> queue(N);
    std::vector<char> seen(N);
    for (int s = 1; s <= n; ++s) {
        int *row = &d[static_cast<size_t>(s - 1) * N];
        std::fill(seen.begin(), seen.end(), 0);
        seen[static_cast<size_t>(s - 1)] = 1;
        size_t head = 0, tail = 0;
        queue[tail++] = s;
        while (head < tail) {
            const int a = queue[head++];
            const int da = row[a - 1];
            for (int b : curmol->at(a).nb) {
                if (b < 1 || b > n || seen[static_cast<size_t>(b - 1)]) continue;
                seen[static_cast<size_t>(b - 1)] = 1;
                row[b - 1] = da + 1;
                queue[tail++] = b;
            }
        }
    }
    return d;
}

std::vector<int> topdmax(int max)
{
    int n = curmol != nullptr ? curmol->nat : 0;
    if (n <= 1) return std::vector<int>(1, 0);
    if (max < 0) max = 0;
    size_t nn = static_cast<size_t>(n);
    std::vector<int> d(nn * nn, max + 1);
    // Breadth-first from every atom, no further than max bonds.
    std::vector<int> queue;
    queue.reserve(nn);
    for (int s = 1; s <= n; s++) {
        int *row = &d[static_cast<size_t>(s - 1) * nn];
        row[s - 1] = 0;
        queue.assign(1, s);
        for (size_t head = 0; head < queue.size(); head++) {
            int c = queue[head], dc = row[c - 1];
            if (dc >= max) break;  // breadth-first: every later atom is as far
            const atom &at = curmol->at(c);
            for (int k = 0; k < maxnb; k++) {
                int x = at.nb[k];
                if (x < 1 || x > n || row[x - 1] <= dc + 1) continue;
                row[x - 1] = dc + 1;
                queue.push_back(x);
            }
        }
    }
    return d;
}

}  // namespace hx::perception
