#include "builder/longpaths.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

#include "core/mol.h"
#include "core/workarrays.h"

namespace hx::builder {

namespace {

constexpr int excluded = -99;  // a used pair in the in-place form of the matrix
// Pairs hold both atom numbers in 32 bits.
constexpr int maxpathatoms = 65535;
constexpr size_t maxclstable = 1024;  // classes up to which ranks come from a table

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

dpairs::dpairs(int n, int lo, int hi, const rowfn &row) : n_(n)
{
    make(lo, hi, row);
}

dpairs::dpairs(int n, std::span<const int> d) : n_(n)
{
    const size_t sn = static_cast<size_t>(std::max(n, 0));
    if (n < 2 || d.size() < sn * sn) {
        n_ = 0;
        return;
    }
    int lo = 0, hi = 0;
    for (int j = 1; j < n; ++j)
        for (int k = j + 1; k <= n; ++k) {
            const int v = d[static_cast<size_t>(j - 1) * sn + static_cast<size_t>(k - 1)];
            if (j == 1 && k == 2) lo = hi = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    make(lo, hi, [&](int j) { return d.data() + static_cast<size_t>(j - 1) * sn; });
}

void dpairs::make(int lo, int hi, const rowfn &row)
{
    if (n_ < 2 || n_ > maxpathatoms || hi < lo) {
        n_ = 0;
        return;
    }
    const int n = n_;
    const size_t sn = static_cast<size_t>(n);
    hi_ = hi;

    // Atoms of equal radius and element code key every pair alike, so the
    // rank of a pair's sums is a table over their classes.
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
        if (distinct.size() > (size_t{1} << 20)) {
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        }
    }
    std::sort(distinct.begin(), distinct.end(), std::greater<>());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    nrank_ = distinct.size();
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

    const uint64_t span = static_cast<uint64_t>(int64_t{hi} - lo) + 1;
    const bool packed = span * nrank_ <= uint64_t{1} << 32;
    const size_t npairs = sn * (sn - 1) / 2;
    if (packed)
        packed_.reserve(npairs);
    else
        wide_.reserve(npairs);
    for (int j = 1; j < n; ++j) {
        const int *r = row(j);
        const uint32_t jbits = static_cast<uint32_t>(j) << 16;
        const int *rankrow = clsrank_.empty() ? nullptr : clsrank_.data() + static_cast<size_t>(cls_[static_cast<size_t>(j)]) * ncls_;
        for (int k = j + 1; k <= n; ++k) {
            const int v = std::clamp(r[k - 1], lo, hi);
            const int rk = rankrow != nullptr ? rankrow[cls_[static_cast<size_t>(k)]] : rank(j, k);
            const uint64_t key = static_cast<uint64_t>(int64_t{hi} - v) * nrank_ + static_cast<uint64_t>(rk);
            if (packed)
                packed_.push_back(key << 32 | jbits | static_cast<uint32_t>(k));
            else
                wide_.push_back({key, jbits | static_cast<uint32_t>(k)});
        }
    }
    if (packed)
        packedorder_.emplace(std::span<uint64_t>(packed_), packedkey{});
    else
        wideorder_.emplace(std::span<wide>(wide_), widekey{});
}

int dpairs::rank(int j, int k) const
{
    if (!clsrank_.empty())
        return clsrank_[static_cast<size_t>(cls_[static_cast<size_t>(j)]) * ncls_ + static_cast<size_t>(cls_[static_cast<size_t>(k)])];
    const int64_t key = pairkey(radof(j), radof(k), syof(j), syof(k));
    return static_cast<int>(std::lower_bound(keyrank_.begin(), keyrank_.end(), key, std::greater<>()) -
                            keyrank_.begin());
}

bool dpairs::next(int &j, int &k, int &dist)
{
    uint64_t key = 0;
    uint32_t pair = 0;
    if (packedorder_) {
        const uint64_t *e = packedorder_->next();
        if (e == nullptr) return false;
        key = *e >> 32;
        pair = static_cast<uint32_t>(*e);
    } else if (wideorder_) {
        const wide *e = wideorder_->next();
        if (e == nullptr) return false;
        key = e->key;
        pair = e->pair;
    } else {
        return false;
    }
    j = static_cast<int>(pair >> 16);
    k = static_cast<int>(pair & 0xffff);
    dist = static_cast<int>(int64_t{hi_} - static_cast<int64_t>(key / nrank_));
    return true;
}

namespace {

// The bonds of the matrix (the entries 1) or of curmol, each atom's
// neighbours ascending.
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
    // The filled neighbour slots of curmol's atoms.
    explicit bondlists(int n) : first(static_cast<size_t>(n) + 2, 0)
    {
        for (int a = 1; a <= n; ++a) {
            const size_t from = nbrs.size();
            for (int b : curmol->at(a).nb)
                if (b >= 1 && b <= n && b != a) nbrs.push_back(b);
            std::sort(nbrs.begin() + static_cast<std::ptrdiff_t>(from), nbrs.end());
            nbrs.erase(std::unique(nbrs.begin() + static_cast<std::ptrdiff_t>(from), nbrs.end()), nbrs.end());
            first[static_cast<size_t>(a) + 1] = static_cast<uint32_t>(nbrs.size());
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

// The search proper over the pairs in their order. With tree (the molecule
// has no rings) each walk steps along the tree index; otherwise it reads the
// distances from d.
int search(int n, int minimum, dpairs &pairs, const bondlists &bonds, const treeindex *tree, std::span<const int> d,
           std::vector<int> &out, pairmarks &used)
{
    const size_t sn = static_cast<size_t>(n);
    std::vector<int> lens, atoms;
    std::vector<int> walk(sn + 1);
    int j = 0, k = 0, dist = 0;
    while (pairs.next(j, k, dist)) {
        // Longest first: no pair after this one is minimum apart either.
        if (dist < minimum) break;
        if (used.test(j, k)) continue;
        used.set(j, k);
        // The next atom: a neighbour of x one bond nearer to k whose bond
        // with x and pair with k are unused, the first in atom order.
        const size_t kcol = static_cast<size_t>(k - 1);
        auto step = [&](int x, int rem) {
            const uint64_t *ux = used.row(x);
            if (tree != nullptr) {
                const int z = tree->toward(x, k, bonds);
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
        for (int x = j, rem = dist; x != k; --rem) {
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
        // The rest of the pairs need not be visited (nor sorted) when none
        // can be walked any more: in a long chain that is so after its first
        // path.
        if (tree != nullptr && !spansleft(n, minimum, bonds, used)) break;
    }
    out.assign(1, static_cast<int>(lens.size()));
    out.insert(out.end(), lens.begin(), lens.end());
    out.insert(out.end(), atoms.begin(), atoms.end());
    return out[0];
}

bool fits(int n, std::span<const int> d)
{
    return n >= 1 && n <= maxpathatoms && d.size() >= static_cast<size_t>(n) * static_cast<size_t>(n);
}

}  // namespace

int lpaths(int n, int minimum, std::span<const int> d, std::vector<int> &out)
{
    out.assign(1, 0);
    if (!fits(n, d)) return 0;
    const bondlists bonds(n, d);
    treeindex index;
    const bool tree = index.make(n, bonds);
    pairmarks used(n);
    dpairs pairs(n, d);
    return search(n, minimum, pairs, bonds, tree ? &index : nullptr, d, out, used);
}

int lpaths(int n, int minimum, std::vector<int> &d, std::vector<int> &out)
{
    out.assign(1, 0);
    if (!fits(n, d)) return 0;
    const bondlists bonds(n, d);
    pairmarks used(n);
    dpairs pairs(n, d);
    const int np = search(n, minimum, pairs, bonds, nullptr, d, out, used);
    const size_t sn = static_cast<size_t>(n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            if (used.test(i, j)) d[static_cast<size_t>(i - 1) * sn + static_cast<size_t>(j - 1)] = excluded;
    return np;
}

int lpathsforest(int minimum, std::vector<int> &out)
{
    if (minimum < 1) return -1;
    const int n = curmol != nullptr ? curmol->nat : 0;
    if (n < 1 || n > maxpathatoms) {
        out.assign(1, 0);
        return 0;
    }
    const bondlists bonds(n);
    treeindex index;
    if (!index.make(n, bonds)) return -1;
    // The row of one atom at a time, by a breadth-first search over the
    // bonds; atoms of other trees stay 0 as in the matrix.
    const size_t sn = static_cast<size_t>(n);
    std::vector<int> row(sn), queue(sn);
    auto rowof = [&](int s) -> const int * {
        std::fill(row.begin(), row.end(), 0);
        row[static_cast<size_t>(s - 1)] = -1;
        queue[0] = s;
        for (size_t head = 0, tail = 1; head < tail; ++head) {
            const int a = queue[head];
            const int da = a == s ? 0 : row[static_cast<size_t>(a - 1)];
            for (int b : bonds.of(a)) {
                int &slot = row[static_cast<size_t>(b - 1)];
                if (slot != 0) continue;
                slot = da + 1;
                queue[tail++] = b;
            }
        }
        row[static_cast<size_t>(s - 1)] = 0;
        return row.data();
    };
    pairmarks used(n);
    dpairs pairs(n, 0, std::max(n - 1, 0), rowof);
    return search(n, minimum, pairs, bonds, &index, {}, out, used);
}

}  // namespace hx::builder
