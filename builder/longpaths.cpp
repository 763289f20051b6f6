#include "builder/longpaths.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <set>
#include <tuple>

#include "core/mol.h"
#include "core/workarrays.h"

namespace hx::builder {

namespace {

constexpr int excluded = -99;  // a used pair in the in-place form of the matrix
// Window entries hold both atom numbers in 32 bits.
constexpr int maxpathatoms = 65535;
constexpr size_t maxbuckets = size_t{1} << 20;  // distance x key-rank buckets of one window
constexpr size_t maxclstable = 1024;            // classes up to which ranks come from a table

double radof(int a)
{
    return static_cast<size_t>(a) < crad.size() ? crad[static_cast<size_t>(a)] : 0.0;
}

int syof(int a)
{
    return curmol != nullptr && a >= 1 && a <= curmol->nat ? curmol->at(a).sy : 0;
}

// Radius sum before element sum, both descending, as one number: element
// sums lie far inside -2048..2047.
int64_t pairkey(double ra, double rb, int sa, int sb)
{
    return static_cast<int64_t>(static_cast<int>(1000.0 * (ra + rb))) * 4096 + (sa + sb);
}

// Values in lo..hi, tested as one unsigned comparison.
struct span2 {
    unsigned base, width;
    span2(int lo, int hi) : base(static_cast<unsigned>(lo)), width(static_cast<unsigned>(hi) - base) {}
    bool has(int v) const { return static_cast<unsigned>(v) - base <= width; }
};

// Calls visit(k) for each k in from..to whose entry row[k - 1] lies in s, in
// order, while visit returns true; false when it stopped. Most entries of a
// row lie outside the distances asked for: a block of them is passed over
// in one test that the compiler makes on several entries at once.
template <class Visit>
inline bool forin(const int *row, int from, int to, span2 s, Visit &&visit)
{
    constexpr int block = 32;
    for (int k = from; k <= to; k += block) {
        const int *p = row + (k - 1);
        uint32_t mask = 0;
        if (to - k + 1 >= block) {
            unsigned any = 0;
            for (int i = 0; i < block; ++i) any |= s.has(p[i]) ? 1u : 0u;
            if (any == 0) continue;
            for (int i = 0; i < block; ++i) mask |= static_cast<uint32_t>(s.has(p[i])) << i;
        } else {
            for (int i = 0; i <= to - k; ++i) mask |= static_cast<uint32_t>(s.has(p[i])) << i;
        }
        for (; mask != 0; mask &= mask - 1)
            if (!visit(k + std::countr_zero(mask))) return false;
    }
    return true;
}

}  // namespace

pairmarks::pairmarks(int n)
    : stride_((static_cast<size_t>(std::max(n, 0)) + 63) / 64), bits_(stride_ * static_cast<size_t>(std::max(n, 0)), 0)
{
}

dpairs::dpairs(int n, std::span<const int> d, int minimum, const pairmarks &used, size_t window)
    : n_(n), d_(d), minimum_(minimum), used_(used), window_(std::max(window, size_t{1}))
{
    if (n < 1 || n > maxpathatoms || d.size() < static_cast<size_t>(n) * static_cast<size_t>(n)) {
        n_ = 0;
        return;
    }
    const size_t sn = static_cast<size_t>(n);

    // Atoms of equal radius and element code key every pair alike, so the
    // order of the pairs of one distance is a table over their classes.
    struct atomkey {
        double rad;
        int sy, atom;
    };
    std::vector<atomkey> keys;
    keys.reserve(sn);
    for (int a = 1; a <= n; ++a) keys.push_back({radof(a), syof(a), a});
    std::sort(keys.begin(), keys.end(), [](const atomkey &x, const atomkey &y) {
        return x.rad != y.rad ? x.rad < y.rad : x.sy < y.sy;
    });
    cls_.assign(sn + 1, 0);
    std::vector<atomkey> clsof;  // one atom of each class
    for (const atomkey &x : keys) {
        if (clsof.empty() || clsof.back().rad != x.rad || clsof.back().sy != x.sy) clsof.push_back(x);
        cls_[static_cast<size_t>(x.atom)] = static_cast<int>(clsof.size()) - 1;
    }
    ncls_ = clsof.size();
    auto ckey = [&](size_t a, size_t b) { return pairkey(clsof[a].rad, clsof[b].rad, clsof[a].sy, clsof[b].sy); };
    std::vector<int64_t> distinct;
    for (size_t a = 0; a < ncls_; ++a) {
        for (size_t b = a; b < ncls_; ++b) distinct.push_back(ckey(a, b));
        if (distinct.size() > maxbuckets) {
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        }
    }
    std::sort(distinct.begin(), distinct.end(), std::greater<>());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    nrank_ = static_cast<int>(distinct.size());
    if (ncls_ <= maxclstable) {
        clsrank_.assign(ncls_ * ncls_, 0);
        for (size_t a = 0; a < ncls_; ++a)
            for (size_t b = 0; b < ncls_; ++b)
                clsrank_[a * ncls_ + b] = static_cast<int>(
                    std::lower_bound(distinct.begin(), distinct.end(), ckey(a, b), std::greater<>()) - distinct.begin());
    } else {
        // So many classes are not met in molecules; the pairs then look
        // their rank up one by one.
        keyrank_ = std::move(distinct);
    }

    rowmax_.assign(sn + 1, 0);
    count_.assign(sn + 1, 0);
    for (int j = 1; j < n; ++j) {
        const int *row = d.data() + static_cast<size_t>(j - 1) * sn;
        int top = 0;
        for (int k = j + 1; k <= n; ++k) {
            const int v = row[k - 1];
            if (v < minimum) continue;
            if (static_cast<size_t>(v) >= count_.size()) count_.resize(static_cast<size_t>(v) + 1, 0);
            ++count_[static_cast<size_t>(v)];
            top = std::max(top, v);
        }
        rowmax_[static_cast<size_t>(j)] = top;
    }
    top_ = static_cast<int>(count_.size()) - 1;
}

int dpairs::keyrankof(int j, int k) const
{
    const int64_t key = pairkey(radof(j), radof(k), syof(j), syof(k));
    return static_cast<int>(std::lower_bound(keyrank_.begin(), keyrank_.end(), key, std::greater<>()) -
                            keyrank_.begin());
}

// Windows from the largest distance not yet planned: whole distances while
// they fit; a distance with more pairs than a window holds is split by key
// rank, and a key rank with more into runs of matrix positions.
void dpairs::plan()
{
    const size_t nr = static_cast<size_t>(nrank_);
    while (plans_.empty() && top_ >= minimum_ && top_ >= 0) {
        const size_t c = count_[static_cast<size_t>(top_)];
        if (c == 0) {
            --top_;
            continue;
        }
        if (c <= window_ && nr <= maxbuckets) {
            int lo = top_;
            size_t sum = c;
            while (lo - 1 >= minimum_ && sum + count_[static_cast<size_t>(lo - 1)] <= window_ &&
                   static_cast<size_t>(top_ - lo + 2) * nr <= maxbuckets)
                sum += count_[static_cast<size_t>(--lo)];
            plans_.push_back({lo, top_, 0, nrank_ - 1, false, -1, sum});
            top_ = lo - 1;
            continue;
        }
        const int dist = top_--;
        std::vector<size_t> byrank(nr, 0);
        for (int j = 1; j < n_; ++j) {
            if (rowmax_[static_cast<size_t>(j)] < dist) continue;
            const uint64_t *u = used_.row(j);
            forin(d_.data() + static_cast<size_t>(j - 1) * static_cast<size_t>(n_), j + 1, n_, {dist, dist}, [&](int k) {
                if (!pairmarks::marked(u, k)) ++byrank[static_cast<size_t>(rank(j, k))];
                return true;
            });
        }
        for (size_t r = 0; r < nr;) {
            if (byrank[r] == 0) {
                ++r;
                continue;
            }
            if (byrank[r] > window_) {
                plans_.push_back({dist, dist, static_cast<int>(r), static_cast<int>(r), true, -1, window_});
                ++r;
                continue;
            }
            size_t r2 = r, sum = byrank[r];
            while (r2 + 1 < nr && sum + byrank[r2 + 1] <= window_ && r2 + 2 - r <= maxbuckets)
                sum += byrank[++r2];
            plans_.push_back({dist, dist, static_cast<int>(r), static_cast<int>(r2), false, -1, sum});
            r = r2 + 1;
        }
    }
}

// Collects the pairs of the next window in matrix order and sorts them by
// distance and key rank; a stable counting sort keeps matrix order, which is
// the order of the atom numbers, within each.
bool dpairs::fill()
{
    if (plans_.empty()) plan();
    if (plans_.empty()) return false;
    const window w = plans_.front();
    plans_.pop_front();
    const size_t sn = static_cast<size_t>(n_);
    const uint32_t nrw = static_cast<uint32_t>(w.rhi - w.rlo + 1);
    const span2 levels(w.lo, w.hi), ranks(w.rlo, w.rhi);
    uint64_t *const found = found_.atleast(w.most);
    size_t nfound = 0;
    // A run goes on after the pair where the one before it stopped.
    const size_t start = static_cast<size_t>(w.after + 1);
    const int startrow = static_cast<int>(start / sn) + 1;
    bool more = true;
    for (int j = startrow; j < n_ && more; ++j) {
        if (rowmax_[static_cast<size_t>(j)] < w.lo) continue;
        const size_t base = static_cast<size_t>(j - 1) * sn;
        const int *row = d_.data() + base;
        const uint64_t *u = used_.row(j);
        const int *rankrow = clsrank_.empty() ? nullptr : clsrank_.data() + static_cast<size_t>(cls_[static_cast<size_t>(j)]) * ncls_;
        const int from = j == startrow ? std::max(j + 1, static_cast<int>(start % sn) + 1) : j + 1;
        const uint64_t jbits = static_cast<uint64_t>(j) << 16;
        more = forin(row, from, n_, levels, [&](int k) {
            if (pairmarks::marked(u, k)) return true;
            const int r = rankrow != nullptr ? rankrow[cls_[static_cast<size_t>(k)]] : keyrankof(j, k);
            if (!ranks.has(r)) return true;
            const uint64_t bucket = static_cast<uint32_t>(w.hi - row[k - 1]) * nrw + static_cast<uint32_t>(r - w.rlo);
            found[nfound++] = bucket << 32 | jbits | static_cast<uint32_t>(k);
            if (nfound < w.most) return true;
            // Only a run can fill its window: the rest of its key rank
            // follows in a window of its own.
            if (w.runs)
                plans_.push_front({w.lo, w.hi, w.rlo, w.rhi, true, static_cast<int64_t>(base + static_cast<size_t>(k - 1)), window_});
            return false;
        });
    }
    const size_t nb = static_cast<size_t>(w.hi - w.lo + 1) * nrw;
    first_.assign(nb + 1, 0);
    for (size_t i = 0; i < nfound; ++i) ++first_[(found[i] >> 32) + 1];
    for (size_t b = 0; b < nb; ++b) first_[b + 1] += first_[b];
    uint32_t *const sorted = sorted_.atleast(nfound);
    nsorted_ = nfound;
    at_.assign(first_.begin(), first_.end() - 1);
    for (size_t i = 0; i < nfound; ++i) sorted[at_[found[i] >> 32]++] = static_cast<uint32_t>(found[i]);
    cur_ = w;
    level_ = 0;
    return true;
}

bool dpairs::next(run &r)
{
    if (n_ == 0) return false;
    for (;;) {
        const int nlevels = cur_.hi - cur_.lo + 1;
        const size_t nrw = static_cast<size_t>(cur_.rhi - cur_.rlo + 1);
        while (level_ < nlevels && nsorted_ > 0) {
            const size_t b = static_cast<size_t>(level_) * nrw, e = b + nrw;
            const int dist = cur_.hi - level_++;
            if (first_[e] > first_[b]) {
                r.pairs = std::span<const uint32_t>(sorted_.data.get() + first_[b], first_[e] - first_[b]);
                r.dist = dist;
                return true;
            }
        }
        if (!fill()) return false;
    }
}

namespace {

// The bonds of the matrix (the entries 1), each atom's neighbours ascending.
struct bondlists {
    std::vector<uint32_t> first;  // by atom: its first neighbour in nbrs
    std::vector<int> nbrs;

    bondlists(int n, std::span<const int> d) : first(static_cast<size_t>(n) + 2, 0)
    {
        const size_t sn = static_cast<size_t>(n);
        for (int j = 1; j <= n; ++j) {
            forin(d.data() + static_cast<size_t>(j - 1) * sn, 1, n, {1, 1}, [&](int k) {
                nbrs.push_back(k);
                return true;
            });
            first[static_cast<size_t>(j) + 1] = static_cast<uint32_t>(nbrs.size());
        }
    }
    std::span<const int> of(int a) const
    {
        return {nbrs.data() + first[static_cast<size_t>(a)], nbrs.data() + first[static_cast<size_t>(a) + 1]};
    }
};

// Entry and exit numbers of a depth-first walk of a molecule without rings,
// so that the next atom on the one path from x to k is found without the
// distance matrix: a tree has no other shortest path, and the walk of the
// search, which steps to a neighbour one bond nearer to k, takes that atom.
struct treeindex {
    std::vector<int> parent, in, out;

    // False when the bonds are not those of a forest (a ring, or a bond
    // listed by one of its atoms only).
    bool make(int n, const bondlists &b)
    {
        const size_t sn = static_cast<size_t>(n);
        size_t listed = 0;
        for (int a = 1; a <= n; ++a)
            for (int c : b.of(a)) {
                const std::span<const int> back = b.of(c);
                if (!std::binary_search(back.begin(), back.end(), a)) return false;
                ++listed;
            }
        parent.assign(sn + 1, -1);
        in.assign(sn + 1, 0);
        out.assign(sn + 1, 0);
        std::vector<std::pair<int, size_t>> stack;
        int clock = 0;
        size_t trees = 0;
        for (int r = 1; r <= n; ++r) {
            if (parent[static_cast<size_t>(r)] >= 0) continue;
            ++trees;
            parent[static_cast<size_t>(r)] = 0;
            in[static_cast<size_t>(r)] = ++clock;
            stack.assign(1, {r, 0});
            while (!stack.empty()) {
                auto &[a, next] = stack.back();
                const std::span<const int> nb = b.of(a);
                if (next == nb.size()) {
                    out[static_cast<size_t>(a)] = clock;
                    stack.pop_back();
                    continue;
                }
                const int c = nb[next++];
                if (c == parent[static_cast<size_t>(a)]) continue;
                if (parent[static_cast<size_t>(c)] >= 0) return false;  // a ring
                parent[static_cast<size_t>(c)] = a;
                in[static_cast<size_t>(c)] = ++clock;
                stack.push_back({c, 0});
            }
        }
        return listed / 2 + trees == sn;
    }
    bool below(int k, int a) const
    {
        return in[static_cast<size_t>(a)] <= in[static_cast<size_t>(k)] &&
               in[static_cast<size_t>(k)] <= out[static_cast<size_t>(a)];
    }
    // The neighbour of x on the path to k (k != x, in x's tree).
    int toward(int x, int k, const bondlists &b) const
    {
        if (!below(k, x)) return parent[static_cast<size_t>(x)];
        for (int c : b.of(x))
            if (c != parent[static_cast<size_t>(x)] && below(k, c)) return c;
        return 0;
    }
};

// In a molecule without rings a pair is walked only along bonds that no
// earlier path took (a used pair of bonded atoms ends a walk, and the pairs
// of bonded atoms a search marks are those of its paths). True while the
// unused bonds still join two atoms minimum or more bonds apart; once they
// do not, no pair left can be walked. Tree diameters by two searches each.
bool spansleft(int n, int minimum, const bondlists &b, const pairmarks &used)
{
    const size_t sn = static_cast<size_t>(n);
    std::vector<int> seen(sn + 1, 0), dist(sn + 1, 0), queue;
    queue.reserve(sn);
    // The atom farthest from r over unused bonds, and its distance; seen
    // takes mark for every atom reached.
    auto farthest = [&](int r, int mark) {
        queue.assign(1, r);
        seen[static_cast<size_t>(r)] = mark;
        dist[static_cast<size_t>(r)] = 0;
        int far = r;
        for (size_t h = 0; h < queue.size(); ++h) {
            const int a = queue[h];
            if (dist[static_cast<size_t>(a)] > dist[static_cast<size_t>(far)]) far = a;
            const uint64_t *ua = used.row(a);
            for (int c : b.of(a))
                if (seen[static_cast<size_t>(c)] != mark && !pairmarks::marked(ua, c)) {
                    seen[static_cast<size_t>(c)] = mark;
                    dist[static_cast<size_t>(c)] = dist[static_cast<size_t>(a)] + 1;
                    queue.push_back(c);
                }
        }
        return std::pair{far, dist[static_cast<size_t>(far)]};
    };
    for (int r = 1; r <= n; ++r) {
        if (seen[static_cast<size_t>(r)] != 0) continue;
        const auto [end, reach] = farthest(r, 1);
        if (reach >= minimum || farthest(end, 2).second >= minimum) return true;
        // The second search marked the tree 2; the first marks stand for it.
        for (int a : queue) seen[static_cast<size_t>(a)] = 1;
    }
    return false;
}

// The search proper; with tree set the molecule has no rings and its walks
// step along the tree index.
int search(int n, int minimum, std::span<const int> d, std::vector<int> &out, pairmarks &used, size_t window,
           bool tree)
{
    out.assign(1, 0);
    if (n < 1 || n > maxpathatoms || d.size() < static_cast<size_t>(n) * static_cast<size_t>(n)) return 0;
    const size_t sn = static_cast<size_t>(n);
    const bondlists bonds(n, d);
    treeindex index;
    tree = tree && index.make(n, bonds);

    std::vector<int> lens, atoms;
    std::vector<int> walk(sn + 1);
    dpairs pairs(n, d, minimum, used, window);
    bool done = false;
    for (dpairs::run run; !done && pairs.next(run);) {
        for (const uint32_t pair : run.pairs) {
            const int j = static_cast<int>(pair >> 16), k = static_cast<int>(pair & 0xffff);
            if (used.test(j, k)) continue;
            used.set(j, k);
            // The next atom: a neighbour of x one bond nearer to k whose bond
            // with x and pair with k are unused, the first in atom order.
            // Distances and marks to k are read from the rows of the atoms
            // near j, at k's column: the pairs of a run come by j, so these
            // reads fall on the same lines pair after pair.
            const size_t kcol = static_cast<size_t>(k - 1);
            auto step = [&](int x, int rem) {
                const uint64_t *ux = used.row(x);
                if (tree) {
                    const int z = index.toward(x, k, bonds);
                    return z != 0 && !used.test(z, k) && !pairmarks::marked(ux, z) ? z : 0;
                }
                for (int z : bonds.of(x))
                    if (d[static_cast<size_t>(z - 1) * sn + kcol] == rem - 1 && !used.test(z, k) &&
                        !pairmarks::marked(ux, z))
                        return z;
                return 0;
            };
            size_t len = 0;
            walk[len++] = j;
            bool reached = true;
            for (int x = j, rem = run.dist; x != k; --rem) {
                const int y = step(x, rem);
                if (y == 0) {
                    // The pair itself is marked already.
                    for (size_t c = 1; c < len; ++c) used.set(walk[c], k);
                    reached = false;
                    break;
                }
                walk[len++] = y;
                x = y;
            }
            if (!reached) continue;
            for (size_t u = 0; u < len; ++u)
                for (size_t w = u + 1; w < len; ++w) used.set(walk[u], walk[w]);
            lens.push_back(static_cast<int>(len));
            atoms.insert(atoms.end(), walk.begin(), walk.begin() + static_cast<std::ptrdiff_t>(len));
            // The rest of the pairs need not be visited when none can be
            // walked any more: in a long chain that is so after its first path.
            if (tree && !spansleft(n, minimum, bonds, used)) {
                done = true;
                break;
            }
        }
    }
    out[0] = static_cast<int>(lens.size());
    out.insert(out.end(), lens.begin(), lens.end());
    out.insert(out.end(), atoms.begin(), atoms.end());
    return out[0];
}

}  // namespace

int lpaths(int n, int minimum, std::span<const int> d, std::vector<int> &out, size_t window)
{
    pairmarks used(n);
    return search(n, minimum, d, out, used, window, true);
}

int lpaths(int n, int minimum, std::vector<int> &d, std::vector<int> &out)
{
    pairmarks used(n);
    const int np = search(n, minimum, d, out, used, dpairs::defaultwindow, false);
    const size_t sn = static_cast<size_t>(std::max(n, 0));
    if (d.size() < sn * sn) return np;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (used.test(i, j)) d[static_cast<size_t>(i - 1) * sn + static_cast<size_t>(j - 1)] = excluded;
    return np;
}

namespace {

// The bonds of curmol over its filled neighbour slots, each atom's
// neighbours ascending, with a mark for each bond a path took.
struct forestbonds {
    int n = 0;
    std::vector<uint32_t> first;
    std::vector<int> nbrs;
    std::vector<char> taken;  // by neighbour slot, set for both atoms

    // False when the bonds are not those of a forest (a ring, or a bond
    // listed by one of its atoms only).
    bool make()
    {
        n = curmol != nullptr ? curmol->nat : 0;
        const size_t sn = static_cast<size_t>(std::max(n, 0));
        first.assign(sn + 2, 0);
        for (int a = 1; a <= n; ++a) {
            const size_t from = nbrs.size();
            for (int b : curmol->at(a).nb)
                if (b >= 1 && b <= n && b != a) nbrs.push_back(b);
            std::sort(nbrs.begin() + static_cast<std::ptrdiff_t>(from), nbrs.end());
            nbrs.erase(std::unique(nbrs.begin() + static_cast<std::ptrdiff_t>(from), nbrs.end()), nbrs.end());
            first[static_cast<size_t>(a) + 1] = static_cast<uint32_t>(nbrs.size());
        }
        taken.assign(nbrs.size(), 0);
        for (int a = 1; a <= n; ++a)
            for (int c : of(a))
                if (slot(c, a) < 0) return false;
        // A symmetric graph is a forest when its bonds and its trees add up
        // to its atoms.
        std::vector<char> seen(sn + 1, 0);
        std::vector<int> todo;
        size_t trees = 0;
        for (int r = 1; r <= n; ++r) {
            if (seen[static_cast<size_t>(r)]) continue;
            ++trees;
            seen[static_cast<size_t>(r)] = 1;
            todo.assign(1, r);
            while (!todo.empty()) {
                const int a = todo.back();
                todo.pop_back();
                for (int c : of(a))
                    if (!seen[static_cast<size_t>(c)]) {
                        seen[static_cast<size_t>(c)] = 1;
                        todo.push_back(c);
                    }
            }
        }
        return nbrs.size() / 2 + trees == sn;
    }
    std::span<const int> of(int a) const
    {
        return {nbrs.data() + first[static_cast<size_t>(a)], nbrs.data() + first[static_cast<size_t>(a) + 1]};
    }
    std::ptrdiff_t slot(int a, int b) const
    {
        const std::span<const int> nb = of(a);
        const auto it = std::lower_bound(nb.begin(), nb.end(), b);
        return it != nb.end() && *it == b ? static_cast<std::ptrdiff_t>(first[static_cast<size_t>(a)]) + (it - nb.begin()) : -1;
    }
    void take(int a, int b)
    {
        taken[static_cast<size_t>(slot(a, b))] = 1;
        taken[static_cast<size_t>(slot(b, a))] = 1;
    }
};

// Breadth-first searches over the bonds no path took.
struct piecesearch {
    const forestbonds &f;
    std::vector<int> dist, parent, branch, queue;
    std::vector<unsigned> seen;
    unsigned stamp = 0;

    explicit piecesearch(const forestbonds &fb)
        : f(fb), dist(static_cast<size_t>(fb.n) + 1), parent(static_cast<size_t>(fb.n) + 1),
          branch(static_cast<size_t>(fb.n) + 1), seen(static_cast<size_t>(fb.n) + 1, 0)
    {
    }
    // From r, not across the bond to block (0: none). Every atom reached
    // gets its distance, its parent and the neighbour of r it is reached
    // through; the atoms reached stand in queue, nearest first.
    void from(int r, int block = 0)
    {
        ++stamp;
        queue.assign(1, r);
        seen[static_cast<size_t>(r)] = stamp;
        dist[static_cast<size_t>(r)] = 0;
        parent[static_cast<size_t>(r)] = 0;
        branch[static_cast<size_t>(r)] = 0;
        for (size_t h = 0; h < queue.size(); ++h) {
            const int a = queue[h];
            const uint32_t base = f.first[static_cast<size_t>(a)];
            const std::span<const int> nb = f.of(a);
            for (size_t s = 0; s < nb.size(); ++s) {
                const int c = nb[s];
                if (f.taken[base + s] || seen[static_cast<size_t>(c)] == stamp || (a == r && c == block)) continue;
                seen[static_cast<size_t>(c)] = stamp;
                dist[static_cast<size_t>(c)] = dist[static_cast<size_t>(a)] + 1;
                parent[static_cast<size_t>(c)] = a;
                branch[static_cast<size_t>(c)] = a == r ? c : branch[static_cast<size_t>(a)];
                queue.push_back(c);
            }
        }
    }
};

// The first pair of a piece in the search's order: the largest distance,
// then the largest key (radius sum before element sum), then the lower atom
// numbers; as (-distance, -key, j, k).
using piecebest = std::tuple<int, int64_t, int, int>;

}  // namespace

int lpathsforest(int minimum, std::vector<int> &out)
{
    if (minimum < 1) return -1;
    const int n = curmol != nullptr ? curmol->nat : 0;
    if (n < 1 || n > maxpathatoms) {
        out.assign(1, 0);
        return 0;
    }
    forestbonds f;
    if (!f.make()) return -1;
    piecesearch s(f);
    std::set<piecebest> pieces;
    std::vector<std::pair<int, int>> ends;  // candidates: atom, branch
    std::vector<int> side;
    // The piece of atom r, entered with its first pair when two of its atoms
    // lie minimum or more bonds apart. All farthest pairs of a tree pass its
    // centre: an atom in the middle (even distance), their ends in different
    // branches of it, or a bond in the middle (odd), an end on either side.
    auto enter = [&](int r) {
        s.from(r);
        const int b = s.queue.back();
        s.from(b);
        const int c = s.queue.back();
        const int dmax = s.dist[static_cast<size_t>(c)];
        if (dmax < minimum) return;
        int m = c;
        for (int k = 0; k < dmax / 2; ++k) m = s.parent[static_cast<size_t>(m)];
        ends.clear();
        if (dmax % 2 == 0) {
            s.from(m);
            for (int a : s.queue)
                if (s.dist[static_cast<size_t>(a)] == dmax / 2) ends.push_back({a, s.branch[static_cast<size_t>(a)]});
        } else {
            // m is the end of the middle bond on c's side; its parent (on
            // b's side) the other.
            const int m2 = s.parent[static_cast<size_t>(m)];
            s.from(m, m2);
            side.clear();
            for (int a : s.queue)
                if (s.dist[static_cast<size_t>(a)] == dmax / 2) side.push_back(a);
            for (int a : side) ends.push_back({a, 1});
            s.from(m2, m);
            for (int a : s.queue)
                if (s.dist[static_cast<size_t>(a)] == dmax / 2) ends.push_back({a, 2});
        }
        piecebest best{1, 0, 0, 0};
        for (size_t x = 0; x < ends.size(); ++x)
            for (size_t y = x + 1; y < ends.size(); ++y) {
                if (ends[x].second == ends[y].second) continue;
                const int j = std::min(ends[x].first, ends[y].first), k = std::max(ends[x].first, ends[y].first);
                const piecebest p{-dmax, -pairkey(radof(j), radof(k), syof(j), syof(k)), j, k};
                if (std::get<0>(best) > 0 || p < best) best = p;
            }
        if (std::get<0>(best) <= 0) pieces.insert(best);
    };
    {
        std::vector<char> done(static_cast<size_t>(n) + 1, 0);
        for (int r = 1; r <= n; ++r) {
            if (done[static_cast<size_t>(r)]) continue;
            s.from(r);
            for (int a : s.queue) done[static_cast<size_t>(a)] = 1;
            enter(r);
        }
    }
    std::vector<int> lens, atoms, walk;
    while (!pieces.empty()) {
        const auto [negd, negkey, j, k] = *pieces.begin();
        pieces.erase(pieces.begin());
        s.from(k);
        walk.clear();
        for (int x = j; x != 0; x = s.parent[static_cast<size_t>(x)]) walk.push_back(x);
        for (size_t u = 0; u + 1 < walk.size(); ++u) f.take(walk[u], walk[u + 1]);
        lens.push_back(static_cast<int>(walk.size()));
        atoms.insert(atoms.end(), walk.begin(), walk.end());
        // The piece falls apart into one piece around each atom of the path.
        for (int a : walk) enter(a);
    }
    out.assign(1, static_cast<int>(lens.size()));
    out.insert(out.end(), lens.begin(), lens.end());
    out.insert(out.end(), atoms.begin(), atoms.end());
    return out[0];
}

}  // namespace hx::builder
