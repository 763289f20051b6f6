#include "perception/topdist.h"

#include <algorithm>

#include "core/elements.h"
#include "core/mol.h"
#include "core/workarrays.h"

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
    for (int i = 1; i <= n && !connected; ++i) connected = core::nconn(i) > 0;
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

void topdrow(int s, std::vector<int> &row)
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    row.assign(static_cast<size_t>(std::max(n, 0)), 0);
    if (s < 1 || s > n) return;
    // As a row of topdist: unreached atoms keep 0, the start is marked
    // reached while the row is made.
    std::vector<int> queue(static_cast<size_t>(n));
    row[static_cast<size_t>(s - 1)] = -1;
    queue[0] = s;
    size_t head = 0, tail = 1;
    for (int dist = 1; head < tail; ++dist)
        for (const size_t last = tail; head < last; ++head)
            for (int b : curmol->at(queue[head]).nb) {
                if (b < 1 || b > n) continue;
                int &slot = row[static_cast<size_t>(b - 1)];
                if (slot != 0) continue;
                slot = dist;
                queue[tail++] = b;
            }
    row[static_cast<size_t>(s - 1)] = 0;
}

topdists::topdists()
{
    n_ = curmol != nullptr ? curmol->nat : 0;
    const size_t nn = static_cast<size_t>(std::max(n_, 0));
    table_ = n_ > 0 && tdist.size() == nn * nn;
}

const std::vector<int> &topdists::rowof(int i)
{
    for (int k = 0; k < 2; ++k)
        if (src_[k] == i) {
            older_ = 1 - k;
            return rows_[k];
        }
    const int k = older_;
    topdrow(i, rows_[k]);
    src_[k] = i;
    older_ = 1 - k;
    return rows_[k];
}

int topdists::of(int i, int j)
{
    if (i < 1 || i > n_ || j < 1 || j > n_) return 0;
    if (table_) return tdist[static_cast<size_t>(i - 1) * static_cast<size_t>(n_) + static_cast<size_t>(j - 1)];
    return rowof(i)[static_cast<size_t>(j - 1)];
}

void topdists::searchnear(int i, int max)
{
    if (nearsrc_ == i && nearmax_ >= max) return;
    // Breadth-first from i, no further than max bonds.
    if (near_.size() != static_cast<size_t>(n_) + 1 || ++nearstamp_ == 0) {
        near_.assign(static_cast<size_t>(n_) + 1, 0);
        neard_.assign(static_cast<size_t>(n_) + 1, 0);
        nearstamp_ = 1;
    }
    nearsrc_ = i;
    nearmax_ = max;
    near_[static_cast<size_t>(i)] = nearstamp_;
    neard_[static_cast<size_t>(i)] = 0;
    queue_.assign(1, i);
    size_t head = 0;
    for (int dist = 1; dist <= max && head < queue_.size(); ++dist)
        for (const size_t last = queue_.size(); head < last; ++head)
            for (int b : curmol->at(queue_[head]).nb) {
                if (b < 1 || b > n_ || near_[static_cast<size_t>(b)] == nearstamp_) continue;
                near_[static_cast<size_t>(b)] = nearstamp_;
                neard_[static_cast<size_t>(b)] = dist;
                queue_.push_back(b);
            }
}

bool topdists::within(int i, int j, int max)
{
    const int d = capped(i, j, max);
    return d >= 1 && d <= max;
}

int topdists::capped(int i, int j, int max)
{
    if (i < 1 || i > n_ || j < 1 || j > n_ || i == j) return 0;
    if (max < 0) max = 0;
    if (table_ || src_[0] == i || src_[1] == i) return std::min(of(i, j), max + 1);
    searchnear(i, max);
    if (near_[static_cast<size_t>(j)] == nearstamp_ && neard_[static_cast<size_t>(j)] <= max)
        return neard_[static_cast<size_t>(j)];
    if (frag_.empty()) {
        frag_.assign(static_cast<size_t>(n_) + 1, 0);
        std::vector<int> todo;
        for (int r = 1, id = 0; r <= n_; ++r) {
            if (frag_[static_cast<size_t>(r)] != 0) continue;
            frag_[static_cast<size_t>(r)] = ++id;
            todo.assign(1, r);
            while (!todo.empty()) {
                const int a = todo.back();
                todo.pop_back();
                for (int b : curmol->at(a).nb)
                    if (b >= 1 && b <= n_ && frag_[static_cast<size_t>(b)] == 0) {
                        frag_[static_cast<size_t>(b)] = id;
                        todo.push_back(b);
                    }
            }
        }
    }
    return frag_[static_cast<size_t>(i)] == frag_[static_cast<size_t>(j)] ? max + 1 : 0;
}

}  // namespace hx::perception
