#include "perception/topdist.h"

#include <algorithm>

#include "engine/core/elements.h"
#include "engine/core/mol.h"

namespace hx::perception {

namespace {

// Breadth-first search from every atom of curmol (n of them) over the filled
// neighbour slots, no further than cap bonds: row(s, dist) is called for
// each start atom s with dist[j-1] the bond count of a shortest path to atom
// j, 0 for s itself and for atoms not reached (other fragments, or farther
// than cap). The neighbours are gathered in one array first, so that the
// searches do not read the atom records, and each row is made in a buffer
// that stays in the cache.
template <class F>
void bfsrows(int n, int cap, F row)
{
    const size_t N = static_cast<size_t>(n);
    std::vector<size_t> first(N + 2, 0);
    std::vector<int> nbrs;
    for (int a = 1; a <= n; ++a) {
        for (int b : curmol->at(a).nb)
            if (b >= 1 && b <= n) nbrs.push_back(b);
        first[static_cast<size_t>(a) + 1] = nbrs.size();
    }
    std::vector<int> rowbuf(N), queuebuf(N);
    int *const dist = rowbuf.data();
    int *const queue = queuebuf.data();
    const int *const adj = nbrs.data();
    for (int s = 1; s <= n; ++s) {
        std::fill(rowbuf.begin(), rowbuf.end(), 0);
        // The start atom is marked reached while its row is made; a non-zero
        // entry marks an atom already reached.
        dist[s - 1] = -1;
        queue[0] = s;
        size_t head = 0, tail = 1;
        for (int d = 1; head < tail && d <= cap; ++d)
            for (const size_t last = tail; head < last; ++head) {
                const size_t a = static_cast<size_t>(queue[head]);
                for (size_t e = first[a], end = first[a + 1]; e != end; ++e) {
                    const int b = adj[e];
                    int &slot = dist[b - 1];
                    if (slot != 0) continue;
                    slot = d;
                    queue[tail++] = b;
                }
            }
        dist[s - 1] = 0;
        row(s, static_cast<const int *>(dist));
    }
}

}  // namespace

std::vector<int> topdist()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    if (n <= 1) return std::vector<int>(1, 0);
    const size_t N = static_cast<size_t>(n);

    bool connected = false;
    for (int i = 1; i <= n && !connected; ++i) connected = engine::nconn(i) > 0;
    if (!connected) return std::vector<int>(N * N, 0);

    // Pairs never reached (other fragments) keep 0; the table is written
    // once, row by row.
    std::vector<int> d;
    d.reserve(N * N);
    bfsrows(n, n, [&](int, const int *row) { d.insert(d.end(), row, row + N); });
    return d;
}

std::vector<int> topdmax(int max)
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    if (n <= 1) return std::vector<int>(1, 0);
    if (max < 0) max = 0;
    const size_t N = static_cast<size_t>(n);
    std::vector<int> d;
    d.reserve(N * N);
    bfsrows(n, max, [&](int s, const int *row) {
        for (int j = 1; j <= n; ++j) {
            const int x = row[j - 1];
            d.push_back(j == s ? 0 : x != 0 ? x : max + 1);
        }
    });
    return d;
}

}  // namespace hx::perception
