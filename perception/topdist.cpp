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

    bool connected = false;
    for (int i = 1; i <= n && !connected; ++i) connected = engine::nconn(i) > 0;
    if (!connected) return std::vector<int>(N * N, 0);

    // Breadth-first search from every atom over the filled neighbour slots:
    // each pair gets the bond count of a shortest path; pairs that are never
    // reached (other fragments) keep 0, so that a non-zero entry marks an
    // atom already reached. The neighbours are gathered in one array first,
    // so that the searches do not read the atom records; each row is made in
    // a buffer that stays in the cache and then appended to the table, which
    // is so written once.
    std::vector<size_t> first(N + 2, 0);
    std::vector<int> nbrs;
    for (int a = 1; a <= n; ++a) {
        for (int b : curmol->at(a).nb)
            if (b >= 1 && b <= n) nbrs.push_back(b);
        first[static_cast<size_t>(a) + 1] = nbrs.size();
    }
    std::vector<int> d;
    d.reserve(N * N);
    std::vector<int> rowbuf(N), queuebuf(N);
    int *const row = rowbuf.data();
    int *const queue = queuebuf.data();
    const int *const adj = nbrs.data();
    for (int s = 1; s <= n; ++s) {
        std::fill(rowbuf.begin(), rowbuf.end(), 0);
        // The start atom is marked reached while its row is made.
        row[s - 1] = -1;
        queue[0] = s;
        size_t head = 0, tail = 1;
        for (int dist = 1; head < tail; ++dist)
            for (const size_t last = tail; head < last; ++head) {
                const size_t a = static_cast<size_t>(queue[head]);
                for (size_t e = first[a], end = first[a + 1]; e != end; ++e) {
                    const int b = adj[e];
                    int &slot = row[b - 1];
                    if (slot != 0) continue;
                    slot = dist;
                    queue[tail++] = b;
                }
            }
        row[s - 1] = 0;
        d.insert(d.end(), rowbuf.begin(), rowbuf.end());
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
