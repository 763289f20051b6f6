#include "perception/ringperception.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/ringquery.h"
#include "perception/cyclespace.h"

namespace hx::perception {

namespace {

int popcount(uint32_t x)
{
    return __builtin_popcount(x);
}

uint64_t hashbonds(const std::vector<int> &b)
{
    uint64_t h = 1469598103934665603ull;
    for (int k : b) h = (h ^ static_cast<uint64_t>(k)) * 1099511628211ull;
    return h;
}

}  // namespace

int ringindep(int w, int v, int W, const int *chosen, const unsigned *pool)
{
    const unsigned *c = pool + static_cast<size_t>(w) * static_cast<size_t>(W);
    for (int r = 0; r < v; ++r) {
        const unsigned *k = pool + static_cast<size_t>(chosen[r]) * static_cast<size_t>(W);
        int s = 0, d = 0;
        for (int j = 0; j < W; ++j) {
            s += popcount(k[j] & c[j]);
            d += popcount(k[j] & ~c[j]);
        }
        if (s >= d) return 0;
    }
    return 1;
}

namespace {

// The graph of the main search: 0-based ends of every triple, the degrees
// and alive triples left by peeling, and the adjacency of the alive triples.
struct ringgraph {
    int nat = 0, n = 0;
    std::vector<int> ea, eb;  // ends of triple k
    std::vector<int> deg;
    std::vector<char> alive;
    int nalive = 0;
    // Alive triples at each atom in triple order: afirst[a] to afirst[a + 1]
    // index the neighbours anb and the triples aedge.
    std::vector<int> afirst, anb, aedge;

    int E(const std::vector<int> &v, int k) const { return v[static_cast<size_t>(k)]; }
};

// The candidate pool: bond sets of W words, with their sizes in atoms.
struct ringpool {
    int W = 0;
    std::vector<int> psize;
    std::vector<uint32_t> pool;

    const uint32_t *bits(int c) const { return pool.data() + static_cast<size_t>(c) * static_cast<size_t>(W); }
};

// 0-based ends of every triple and the degrees; false for a triple that
// names no two distinct atoms.
bool readtriples(ringgraph &g, const std::vector<bondrow> &triples)
{
    const int n = g.n;
    g.ea.resize(static_cast<size_t>(n));
    g.eb.resize(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const bondrow &t = triples[static_cast<size_t>(k)];
        if (t.a < 1 || t.a > g.nat || t.b < 1 || t.b > g.nat || t.a == t.b) return false;
        g.ea[static_cast<size_t>(k)] = t.a - 1;
        g.eb[static_cast<size_t>(k)] = t.b - 1;
    }
    g.deg.assign(static_cast<size_t>(g.nat), 0);
    g.alive.assign(static_cast<size_t>(n), 1);
    for (int k = 0; k < n; ++k) {
        ++g.deg[static_cast<size_t>(g.E(g.ea, k))];
        ++g.deg[static_cast<size_t>(g.E(g.eb, k))];
    }
    return true;
}

// Peels every triple with an end of degree 1: what stays is the ring part of
// the graph with the paths between its ring systems.
void peel(ringgraph &g)
{
    const int nat = g.nat, n = g.n;
    auto &deg = g.deg;
    // Triples at each atom in triple order, in one array: ifirst[a] to
    // ifirst[a + 1].
    std::vector<int> ifirst(static_cast<size_t>(nat) + 1, 0);
    for (int a = 0; a < nat; ++a) ifirst[static_cast<size_t>(a) + 1] = ifirst[static_cast<size_t>(a)] + deg[static_cast<size_t>(a)];
    std::vector<int> inc(static_cast<size_t>(2 * n));
    {
        std::vector<int> fill(ifirst.begin(), ifirst.end() - 1);
        for (int k = 0; k < n; ++k) {
            inc[static_cast<size_t>(fill[static_cast<size_t>(g.E(g.ea, k))]++)] = k;
            inc[static_cast<size_t>(fill[static_cast<size_t>(g.E(g.eb, k))]++)] = k;
        }
    }
    std::vector<int> leaves;
    for (int a = 0; a < nat; ++a)
        if (deg[static_cast<size_t>(a)] == 1) leaves.push_back(a);
    while (!leaves.empty()) {
        const int a = leaves.back();
        leaves.pop_back();
        if (deg[static_cast<size_t>(a)] != 1) continue;
        for (int p = ifirst[static_cast<size_t>(a)]; p < ifirst[static_cast<size_t>(a) + 1]; ++p) {
            const int k = inc[static_cast<size_t>(p)];
            if (!g.alive[static_cast<size_t>(k)]) continue;
            g.alive[static_cast<size_t>(k)] = 0;
            const int o = g.E(g.ea, k) == a ? g.E(g.eb, k) : g.E(g.ea, k);
            --deg[static_cast<size_t>(a)];
            if (--deg[static_cast<size_t>(o)] == 1) leaves.push_back(o);
            break;
        }
    }
}

// Adjacency of the alive triples, appended in triple order.
void adjacency(ringgraph &g)
{
    const int nat = g.nat, n = g.n;
    g.afirst.assign(static_cast<size_t>(nat) + 1, 0);
    g.nalive = 0;
    for (int k = 0; k < n; ++k)
        if (g.alive[static_cast<size_t>(k)]) {
            ++g.afirst[static_cast<size_t>(g.E(g.ea, k)) + 1];
            ++g.afirst[static_cast<size_t>(g.E(g.eb, k)) + 1];
            ++g.nalive;
        }
    for (int a = 0; a < nat; ++a) g.afirst[static_cast<size_t>(a) + 1] += g.afirst[static_cast<size_t>(a)];
    g.anb.resize(static_cast<size_t>(2 * g.nalive));
    g.aedge.resize(static_cast<size_t>(2 * g.nalive));
    std::vector<int> fill(g.afirst.begin(), g.afirst.end() - 1);
    for (int k = 0; k < n; ++k) {
        if (!g.alive[static_cast<size_t>(k)]) continue;
        const int a = g.E(g.ea, k), b = g.E(g.eb, k);
        g.anb[static_cast<size_t>(fill[static_cast<size_t>(a)])] = b;
        g.aedge[static_cast<size_t>(fill[static_cast<size_t>(a)]++)] = k;
        g.anb[static_cast<size_t>(fill[static_cast<size_t>(b)])] = a;
        g.aedge[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = k;
    }
}

// The one ring of a graph with R = 1, read off from its lowest atom.
int onering(const ringgraph &g, std::vector<int> &out)
{
    const int nat = g.nat;
    int start = -1;
    for (int a = 0; a < nat && start < 0; ++a)
        if (g.deg[static_cast<size_t>(a)] > 0) start = a;
    if (start < 0) return -3;
    std::vector<char> taken(static_cast<size_t>(nat), 0);
    std::vector<int> ring{start};
    taken[static_cast<size_t>(start)] = 1;
    for (int cur = start;;) {
        int next = -1;
        for (int p = g.afirst[static_cast<size_t>(cur)]; p < g.afirst[static_cast<size_t>(cur) + 1] && next < 0; ++p)
            if (!taken[static_cast<size_t>(g.anb[static_cast<size_t>(p)])]) next = g.anb[static_cast<size_t>(p)];
        if (next < 0) break;
        taken[static_cast<size_t>(next)] = 1;
        ring.push_back(next);
        cur = next;
    }
    out.reserve(ring.size() + 2);
    out.push_back(1);
    out.push_back(static_cast<int>(ring.size()));
    for (int a : ring) out.push_back(a + 1);
    return 1;
}

// Ring candidates as bond lists: sizes, where each starts in the bond array,
// the bonds of each sorted, one candidate after the other.
struct candlist {
    std::vector<int> psize;
    std::vector<size_t> pfirst;
    std::vector<int> pbonds;
};

// Candidate search: a breadth-first search from every atom of degree 3 or
// more, reaching atoms at most maxdepth bonds from it; every closure gives a
// candidate, kept once per bond set.
void closures(const ringgraph &g, int maxdepth, candlist &cl)
{
    const int nat = g.nat;
    const auto &afirst = g.afirst, &anb = g.anb, &aedge = g.aedge;
    std::vector<int> &psize = cl.psize, &pbonds = cl.pbonds;
    std::vector<size_t> &pfirst = cl.pfirst;
    psize.clear();
    pfirst.clear();
    pbonds.clear();
    std::unordered_multimap<uint64_t, int> seen;
    std::vector<int> cand;

    std::vector<int> qpos(static_cast<size_t>(nat), -1), depth(static_cast<size_t>(nat), 0);
    std::vector<int> parent(static_cast<size_t>(nat), -1), pedge(static_cast<size_t>(nat), -1);
    std::vector<int> queue;
    queue.reserve(static_cast<size_t>(nat));

    for (int root = 0; root < nat; ++root) {
        if (g.deg[static_cast<size_t>(root)] < 3) continue;
        for (int a : queue) qpos[static_cast<size_t>(a)] = -1;
        queue.clear();
        queue.push_back(root);
        qpos[static_cast<size_t>(root)] = 0;
        depth[static_cast<size_t>(root)] = 0;
        parent[static_cast<size_t>(root)] = -1;
        for (size_t qi = 0; qi < queue.size(); ++qi) {
            const int x = queue[qi];
            const int dx = depth[static_cast<size_t>(x)];
            for (int p = afirst[static_cast<size_t>(x)]; p < afirst[static_cast<size_t>(x) + 1]; ++p) {
                const int L = anb[static_cast<size_t>(p)];
                const int k = aedge[static_cast<size_t>(p)];
                const int lp = qpos[static_cast<size_t>(L)];
                if (lp < 0) {
                    if (dx >= maxdepth) continue;
                    qpos[static_cast<size_t>(L)] = static_cast<int>(queue.size());
                    depth[static_cast<size_t>(L)] = dx + 1;
                    parent[static_cast<size_t>(L)] = x;
                    pedge[static_cast<size_t>(L)] = k;
                    queue.push_back(L);
                    continue;
                }
                if (lp <= static_cast<int>(qi)) continue;
                // A closure: climb both branches to the atom where they meet.
                cand.clear();
                const bool deeper = depth[static_cast<size_t>(L)] == dx + 1;
                int size = 1;  // x
                cand.push_back(k);
                int b = L;
                if (deeper) {
                    cand.push_back(pedge[static_cast<size_t>(L)]);
                    b = parent[static_cast<size_t>(L)];
                    ++size;
                }
                int a = x;
                ++size;  // b
                while (a != b) {
                    cand.push_back(pedge[static_cast<size_t>(a)]);
                    cand.push_back(pedge[static_cast<size_t>(b)]);
                    a = parent[static_cast<size_t>(a)];
                    b = parent[static_cast<size_t>(b)];
                    size += 2;
                }
                --size;  // the meeting atom was counted on both branches
                std::sort(cand.begin(), cand.end());
                const uint64_t h = hashbonds(cand);
                bool dup = false;
                for (auto [it, end] = seen.equal_range(h); it != end && !dup; ++it)
                    dup = psize[static_cast<size_t>(it->second)] == size &&
                          std::equal(cand.begin(), cand.end(),
                                     pbonds.begin() + static_cast<ptrdiff_t>(pfirst[static_cast<size_t>(it->second)]));
                if (dup) continue;
                seen.emplace(h, static_cast<int>(psize.size()));
                psize.push_back(size);
                pfirst.push_back(pbonds.size());
                pbonds.insert(pbonds.end(), cand.begin(), cand.end());
            }
        }
    }
}

// Every candidate of the whole graph (into cl), and as bit sets of its bonds.
ringpool findcands(const ringgraph &g, candlist &cl)
{
    ringpool rp;
    rp.W = (g.n + 31) / 32;
    const int W = rp.W;
    closures(g, std::numeric_limits<int>::max(), cl);
    const std::vector<int> &pbonds = cl.pbonds;
    const std::vector<size_t> &pfirst = cl.pfirst;
    std::vector<int> &psize = rp.psize;
    psize = cl.psize;
    rp.pool.assign(psize.size() * static_cast<size_t>(W), 0u);
    for (size_t c = 0; c < psize.size(); ++c)
        for (size_t j = pfirst[c]; j < pfirst[c] + static_cast<size_t>(psize[c]); ++j) {
            const int k = pbonds[static_cast<size_t>(j)];
            rp.pool[c * static_cast<size_t>(W) + static_cast<size_t>(k >> 5)] |= 1u << (k & 31);
        }
    return rp;
}

// Candidate positions by size, those of one size in the order they arose.
std::vector<int> bysize(const std::vector<int> &psize)
{
    std::vector<int> order(psize.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&psize](int x, int y) { return psize[static_cast<size_t>(x)] < psize[static_cast<size_t>(y)]; });
    return order;
}

// The smallest rings that span the ring space: candidates by size, each
// taken when independent of those taken before it. Among candidates that
// hold a minimum cycle basis this is one, whatever order the atoms and the
// candidates of one size come in. Fewer than R when the candidates do not
// span.
std::vector<int> leastrings(const candlist &cl, int R, int nbonds)
{
    ringspan span(nbonds);
    std::vector<int> chosen;
    for (int c : bysize(cl.psize)) {
        if (static_cast<int>(chosen.size()) == R) break;
        if (span.add(cl.pbonds.data() + cl.pfirst[static_cast<size_t>(c)], static_cast<size_t>(cl.psize[static_cast<size_t>(c)])))
            chosen.push_back(c);
    }
    return chosen;
}

// True when the rings chosen hold as many rings of each size as the least
// rings: then they are a smallest set as well.
bool smallest(const std::vector<int> &psize, std::vector<int> chosen, const std::vector<int> &least)
{
    if (chosen.size() != least.size()) return false;
    auto sizes = [&psize](std::vector<int> c) {
        for (int &x : c) x = psize[static_cast<size_t>(x)];
        std::sort(c.begin(), c.end());
        return c;
    };
    return sizes(std::move(chosen)) == sizes(least);
}

// Greedy choice of R candidates in pool order (by size, candidates of one
// size in the order they arose): prefer a ring that brings a new bond;
// otherwise one that passes the independence test. False when none is left.
bool chooserings(const ringgraph &g, const ringpool &rp, int R, std::vector<int> &chosen)
{
    const int W = rp.W;
    const std::vector<int> &psize = rp.psize;
    const int npool = static_cast<int>(psize.size());
    const std::vector<int> order = bysize(psize);
    if (npool < R) return false;
    auto bits = [&rp](int c) { return rp.bits(c); };

    chosen.assign(static_cast<size_t>(R), 0);
    std::vector<uint32_t> U(bits(order[0]), bits(order[0]) + W);
    chosen[0] = order[0];
    int ucount = 0;
    for (uint32_t x : U) ucount += popcount(x);
    bool tested = false;
    int u = 1;
    for (int v = 1; v < R; ++v) {
        int found = -1;
        if (ucount < g.nalive)
            for (int p = u; p < npool && found < 0; ++p) {
                const uint32_t *c = bits(order[static_cast<size_t>(p)]);
                for (int j = 0; j < W; ++j)
                    if (c[j] & ~U[static_cast<size_t>(j)]) {
                        found = p;
                        break;
                    }
            }
        if (found < 0) {
            for (int p = u; p < npool && found < 0; ++p)
                if (ringindep(order[static_cast<size_t>(p)], v, W, chosen.data(), rp.pool.data())) found = p;
            tested = true;
        }
        if (found < 0) return false;
        const int c = order[static_cast<size_t>(found)];
        chosen[static_cast<size_t>(v)] = c;
        ucount = 0;
        for (int j = 0; j < W; ++j) {
            U[static_cast<size_t>(j)] |= bits(c)[j];
            ucount += popcount(U[static_cast<size_t>(j)]);
        }
        u = found + 1;
    }

    // A ring that brings a new bond is independent of those before it; the
    // bond-count test is not proof, so a set that used it is checked exactly.
    if (tested) {
        gf2span span(g.n);
        for (int c : chosen)
            if (!span.add(std::vector<uint32_t>(bits(c), bits(c) + W))) return false;
    }
    return true;
}

// The chosen rings in the ring-list layout, each from its lowest atom, the
// atoms 1-based; sized from what it holds. -3 for a bond set that is no
// simple cycle.
int writerings(const ringgraph &g, const ringpool &rp, const std::vector<int> &chosen, std::vector<int> &out)
{
    const int nat = g.nat, n = g.n;
    const int R = static_cast<int>(chosen.size());
    size_t total = 1 + static_cast<size_t>(R);
    for (int c : chosen) total += static_cast<size_t>(rp.psize[static_cast<size_t>(c)]);
    out.assign(total, 0);
    out[0] = R;
    for (int v = 0; v < R; ++v) out[static_cast<size_t>(v) + 1] = rp.psize[static_cast<size_t>(chosen[static_cast<size_t>(v)])];
    std::vector<char> mark(static_cast<size_t>(nat), 0);
    size_t w = 1 + static_cast<size_t>(R);
    for (int v = 0; v < R; ++v) {
        const uint32_t *c = rp.bits(chosen[static_cast<size_t>(v)]);
        auto inring = [c](int k) { return (c[k >> 5] >> (k & 31)) & 1u; };
        int start = nat;
        for (int k = 0; k < n; ++k)
            if (inring(k)) {
                mark[static_cast<size_t>(g.E(g.ea, k))] = 1;
                mark[static_cast<size_t>(g.E(g.eb, k))] = 1;
                start = std::min({start, g.E(g.ea, k), g.E(g.eb, k)});
            }
        const int size = out[static_cast<size_t>(v) + 1];
        int written = 0;
        for (int cur = start; cur < nat;) {
            mark[static_cast<size_t>(cur)] = 0;
            if (written == size) return -3;
            out[w + static_cast<size_t>(written++)] = cur + 1;
            int next = nat;
            for (int p = g.afirst[static_cast<size_t>(cur)]; p < g.afirst[static_cast<size_t>(cur) + 1]; ++p)
                if (mark[static_cast<size_t>(g.anb[static_cast<size_t>(p)])] && inring(g.aedge[static_cast<size_t>(p)])) {
                    next = g.anb[static_cast<size_t>(p)];
                    break;
                }
            cur = next;
        }
        if (written != size) return -3;
        w += static_cast<size_t>(size);
    }
    return R;
}

// Ring parts with more independent rings than this take the search of
// large ring systems: below it the candidate search from every branch atom
// over the whole system is cheap; above it that search grows with the
// square of the system and the cube of its rings.
constexpr int largerings = 256;

// The search of large ring systems: candidates only from closures within a
// ball of each branch atom (small rings are what a ring list is made of),
// held as bond lists rather than bit sets, and the greedy choice of rings
// that bring a new bond, with an exact independence test over GF(2) only
// for candidates that bring none. The ball grows until R rings are found.
class largesearch {
public:
    explicit largesearch(const ringgraph &g) : g_(g) {}

    int run(int R, std::vector<int> &out)
    {
        const int nat = g_.nat;
        for (int depth = 4;; depth *= 2) {
            collect(depth);
            const std::vector<int> least = leastrings(cl_, R, g_.n);
            if (static_cast<int>(least.size()) == R) {
                // The quick choice stands where it is a smallest set.
                if (!choose(R) || !smallest(psize, chosen, least)) chosen = least;
                return write(out);
            }
            // The whole graph lay within the ball: a larger one finds nothing new.
            if (depth > nat) return -3;
        }
    }

private:
    const ringgraph &g_;
    candlist cl_;
    std::vector<int> &psize = cl_.psize;
    std::vector<size_t> &pfirst = cl_.pfirst;
    std::vector<int> &pbonds = cl_.pbonds;
    std::vector<int> chosen;

    void collect(int maxdepth) { closures(g_, maxdepth, cl_); }

    // Candidates by size (those of one size in the order they arose); a
    // candidate with a bond outside the union of those chosen is independent
    // of them; one without is taken only when GF(2) elimination shows it is.
    bool choose(int R)
    {
        const int npool = static_cast<int>(psize.size());
        if (npool < R) return false;
        const std::vector<int> order = bysize(psize);
        std::vector<char> inU(static_cast<size_t>(g_.n), 0);
        chosen.clear();
        std::vector<int> skipped;
        for (int c : order) {
            if (static_cast<int>(chosen.size()) == R) break;
            bool fresh = false;
            for (size_t j = pfirst[static_cast<size_t>(c)]; j < pfirst[static_cast<size_t>(c)] + static_cast<size_t>(psize[static_cast<size_t>(c)]); ++j)
                fresh = fresh || !inU[static_cast<size_t>(pbonds[j])];
            if (!fresh) {
                skipped.push_back(c);
                continue;
            }
            chosen.push_back(c);
            for (size_t j = pfirst[static_cast<size_t>(c)]; j < pfirst[static_cast<size_t>(c)] + static_cast<size_t>(psize[static_cast<size_t>(c)]); ++j)
                inU[static_cast<size_t>(pbonds[j])] = 1;
        }
        if (static_cast<int>(chosen.size()) < R && !skipped.empty()) {
            // Rare: rings that close a cage. The exact test over the rings
            // chosen so far.
            gf2span span(g_.n);
            for (int c : chosen)
                if (!span.add(bitset(c))) return false;
            for (int c : skipped) {
                if (static_cast<int>(chosen.size()) == R) break;
                if (span.add(bitset(c))) chosen.push_back(c);
            }
            std::stable_sort(chosen.begin(), chosen.end(),
                             [this](int x, int y) { return psize[static_cast<size_t>(x)] < psize[static_cast<size_t>(y)]; });
        }
        return static_cast<int>(chosen.size()) == R;
    }

    std::vector<uint32_t> bitset(int c) const
    {
        std::vector<uint32_t> v(static_cast<size_t>((g_.n + 31) / 32), 0u);
        for (size_t j = pfirst[static_cast<size_t>(c)]; j < pfirst[static_cast<size_t>(c)] + static_cast<size_t>(psize[static_cast<size_t>(c)]); ++j)
            v[static_cast<size_t>(pbonds[j] >> 5)] |= 1u << (pbonds[j] & 31);
        return v;
    }

    // The chosen rings as writerings lays them out.
    int write(std::vector<int> &out) const
    {
        const int nat = g_.nat;
        const int R = static_cast<int>(chosen.size());
        size_t total = 1 + static_cast<size_t>(R);
        for (int c : chosen) total += static_cast<size_t>(psize[static_cast<size_t>(c)]);
        out.assign(total, 0);
        out[0] = R;
        std::vector<char> mark(static_cast<size_t>(nat), 0);
        std::vector<char> inring(static_cast<size_t>(g_.n), 0);
        size_t w = 1 + static_cast<size_t>(R);
        for (int v = 0; v < R; ++v) {
            const int c = chosen[static_cast<size_t>(v)];
            const int size = psize[static_cast<size_t>(c)];
            out[static_cast<size_t>(v) + 1] = size;
            const size_t b0 = pfirst[static_cast<size_t>(c)], b1 = b0 + static_cast<size_t>(size);
            int start = nat;
            for (size_t j = b0; j < b1; ++j) {
                const int k = pbonds[j];
                inring[static_cast<size_t>(k)] = 1;
                mark[static_cast<size_t>(g_.E(g_.ea, k))] = 1;
                mark[static_cast<size_t>(g_.E(g_.eb, k))] = 1;
                start = std::min({start, g_.E(g_.ea, k), g_.E(g_.eb, k)});
            }
            int written = 0;
            bool bad = false;
            for (int cur = start; cur < nat;) {
                mark[static_cast<size_t>(cur)] = 0;
                if (written == size) {
                    bad = true;
                    break;
                }
                out[w + static_cast<size_t>(written++)] = cur + 1;
                int next = nat;
                for (int p = g_.afirst[static_cast<size_t>(cur)]; p < g_.afirst[static_cast<size_t>(cur) + 1]; ++p)
                    if (mark[static_cast<size_t>(g_.anb[static_cast<size_t>(p)])] && inring[static_cast<size_t>(g_.aedge[static_cast<size_t>(p)])]) {
                        next = g_.anb[static_cast<size_t>(p)];
                        break;
                    }
                cur = next;
            }
            for (size_t j = b0; j < b1; ++j) {
                const int k = pbonds[j];
                inring[static_cast<size_t>(k)] = 0;
                mark[static_cast<size_t>(g_.E(g_.ea, k))] = 0;
                mark[static_cast<size_t>(g_.E(g_.eb, k))] = 0;
            }
            if (bad || written != size) return -3;
            w += static_cast<size_t>(size);
        }
        return R;
    }
};

}  // namespace

int fastring(int nat, int n, const std::vector<bondrow> &triples, std::vector<int> &out)
{
    out.clear();
    const int R = n - nat + 1;
    if (R < 0) return -1;
    if (R == 0) return 0;
    if (nat < 1 || n > static_cast<int>(triples.size())) return -3;

    ringgraph g;
    g.nat = nat;
    g.n = n;
    if (!readtriples(g, triples)) return -3;
    peel(g);
    adjacency(g);
    if (R == 1) return onering(g, out);
    if (R > largerings) return largesearch(g).run(R, out);

    candlist cl;
    const ringpool rp = findcands(g, cl);
    std::vector<int> chosen;
    if (!chooserings(g, rp, R, chosen)) return -3;
    // The greedy choice can take a large ring with a new bond before a
    // small one without, as the atom order falls; it stands only where it
    // is a smallest set.
    const std::vector<int> least = leastrings(cl, R, n);
    if (!smallest(rp.psize, chosen, least)) chosen = least;
    return writerings(g, rp, chosen, out);
}

int ringchk()
{
    const mol *m = curmol;
    if (m == nullptr) return nring == 0;
    if (nring <= 0) return 1;
    if (rings.size() < static_cast<size_t>(nring) + 1) return 0;
    std::vector<int> stamp(static_cast<size_t>(m->nat) + 1, 0);
    size_t p = static_cast<size_t>(nring) + 1;
    for (int r = 1; r <= nring; ++r) {
        const int k = rings[static_cast<size_t>(r)];
        if (k < 1 || rings.size() < p + static_cast<size_t>(k)) return 0;
        for (int j = 0; j < k; ++j) {
            const int a = rings[p + static_cast<size_t>(j)];
            if (a < 1 || a > m->nat || stamp[static_cast<size_t>(a)] == r) return 0;
            stamp[static_cast<size_t>(a)] = r;
        }
        for (int j = 0; j < k; ++j) {
            const int a = rings[p + static_cast<size_t>(j)];
            const atom &x = m->at(a);
            int mates = 0;
            for (int s = 0; s < maxnb; ++s) {
                const int b = x.nb[s];
                if (b < 1 || b > m->nat || stamp[static_cast<size_t>(b)] != r) continue;
                bool again = false;
                for (int t = 0; t < s; ++t) again = again || x.nb[t] == b;
                if (!again && core::bndord(a, b) != 0) ++mates;
            }
            if (mates != 2) return 0;
        }
        p += static_cast<size_t>(k);
    }
    return 1;
}

void ringset(int full)
{
    rings.clear();
    nring = 0;
    mol *m = curmol;
    if (m == nullptr) return;
    const int nat = m->nat;

    std::vector<bondrow> triples;
    for (int a = 1; a <= nat; ++a) {
        const atom &x = m->at(a);
        for (int s = 0; s < maxnb; ++s)
            if (x.nb[s] > a && x.nb[s] <= nat) triples.push_back({a, x.nb[s], x.bo[s]});
    }
    if (triples.empty()) return;
    // Links between the fragments make one connected graph.
    const int nf = std::min({m->nfrag, static_cast<int>(m->ffirst.size()), static_cast<int>(m->flast.size())});
    for (int l = 0; l + 1 < nf; ++l) {
        const int a = m->flast[static_cast<size_t>(l)], b = m->ffirst[static_cast<size_t>(l) + 1];
        if (a >= 1 && a <= nat && b >= 1 && b <= nat && a != b) triples.push_back({a, b, 1});
    }

    std::vector<int> out;
    int r = fastring(nat, static_cast<int>(triples.size()), triples, out);
    triples.clear();
    if (r > 0) {
        rings = std::move(out);
        nring = r;
        // The list must be a basis of the ring space: as many independent
        // rings as the cyclomatic number.
        if (!ringchk() || !ringbasis(rings, nring)) {
            rings.clear();
            nring = 0;
            r = -1;
        }
    } else if (r == 0 && cyclomatic() > 0) {
        r = -1;  // fragment bounds that do not match the connected parts
    }
    if (r < 0) {
        nring = 0;
        sssr(full);
    }

    size_t p = static_cast<size_t>(nring) + 1;
    for (int k = 1; k <= nring; ++k) {
        const int size = rings[static_cast<size_t>(k)];
        for (int j = 0; j < size; ++j) {
            const int i = rings[p + static_cast<size_t>(j)];
            const int nx = rings[p + static_cast<size_t>((j + 1) % size)];
            m->at(i).alabel |= aring;
            core::setbflg(i, nx, bring);
        }
        p += static_cast<size_t>(size);
    }
}

}  // namespace hx::perception
