#include "perception/topdist.h"

#include <algorithm>

#include "engine/elements.h"
#include "engine/mol.h"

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

}  // namespace hx::perception
