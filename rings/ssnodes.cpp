// The secondary structure of a fused big-ring fragment: the node search on
// a copy of the fragment (branch atoms, splits of ambiguous chains, at least
// three nodes per ring, gaps evened out, at most eight nodes per ring) and
// its reduction to the nodes joined by one pseudo bond per chain.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "builder/intcoord.h"
#include "core/ctedit.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "perception/ringperception.h"
#include "rings/secstruct.h"

namespace hx::ringconf {

using namespace builder;  // geometry types by label

namespace {

constexpr int minnodes = 3;     // nodes a ring gets at least
constexpr int spreadmax = 6;    // rings with more nodes are not evened out
constexpr int spreadto = 7;     // evening out stops at this many nodes
constexpr int crowded = 5;      // an atom of a ring with more nodes is no new node
constexpr int maxssring = 8;    // nodes a ring keeps at most
constexpr int nodemark = 1;     // branch, split or three-node rule
constexpr int evenmark = 2;     // added to even out a ring

bool isnode(int a)
{
    return curmol->at(a).mark != 0;
}

// Offsets of the rings in the ring list.
std::vector<size_t> ringstarts()
{
    std::vector<size_t> off;
    size_t pos = static_cast<size_t>(nring) + 1;
    for (int r = 1; r <= nring; ++r) {
        off.push_back(pos);
        pos += static_cast<size_t>(rings[static_cast<size_t>(r)]);
    }
    return off;
}

int ringlen(int r)
{
    return rings[static_cast<size_t>(r) + 1];
}

int *ringat(const std::vector<size_t> &off, int r)
{
    return &rings[off[static_cast<size_t>(r)]];
}

// The ring turned by one place, the last atom to the front.
void turnring(int *ra, int n)
{
    if (n < 2) return;
    const int last = ra[n - 1];
    std::memmove(ra + 1, ra, sizeof(int) * static_cast<size_t>(n - 1));
    ra[0] = last;
}

// Turned until it starts at a node; false when it has none.
bool startatnode(int *ra, int n)
{
    for (int k = 0; k < n; ++k) {
        if (isnode(ra[0])) return true;
        turnring(ra, n);
    }
    return false;
}

int countnodes(const int *ra, int n)
{
    int c = 0;
    for (int k = 0; k < n; ++k) c += isnode(ra[k]);
    return c;
}

std::vector<int> nodeindices(const int *ra, int n)
{
    std::vector<int> idx;
    for (int k = 0; k < n; ++k)
        if (isnode(ra[k])) idx.push_back(k);
    return idx;
}

// Chains between nodes recorded during the node search.
struct rchain {
    int start, end;
    std::vector<int> atoms;
};
std::vector<rchain> rlist;

// Records a chain unless one with the same ends and length is known; one
// with other atoms is split at a new node in its middle, and its halves are
// recorded in turn. Every half is shorter than its chain, and the work is
// bounded by the atom count besides.
void addrchain(int start, int end, std::vector<int> atoms)
{
    struct job {
        int s, e;
        std::vector<int> a;
    };
    std::vector<job> todo{{start, end, std::move(atoms)}};
    const int limit = 4 * curmol->nat + 16;
    for (int steps = 0; !todo.empty() && steps < limit; ++steps) {
        job j = std::move(todo.back());
        todo.pop_back();
        if (j.s > j.e) {
            std::swap(j.s, j.e);
            std::reverse(j.a.begin(), j.a.end());
        }
        bool equal = false, other = false;
        for (const rchain &c : rlist) {
            if (c.start != j.s || c.end != j.e || c.atoms.size() != j.a.size()) continue;
            if (c.atoms == j.a) {
                equal = true;
                continue;
            }
            other = true;
            break;
        }
        if (other) {
            bool nodefree = !j.a.empty();
            for (int a : j.a) nodefree = nodefree && !isnode(a);
            if (!nodefree) continue;
            const size_t mid = j.a.size() / 2;
            const int m = j.a[mid];
            curmol->at(m).mark = nodemark;
            todo.push_back({m, j.e, std::vector<int>(j.a.begin() + static_cast<long>(mid) + 1, j.a.end())});
            todo.push_back({j.s, m, std::vector<int>(j.a.begin(), j.a.begin() + static_cast<long>(mid))});
        } else if (!equal) {
            rlist.push_back({j.s, j.e, std::move(j.a)});
        }
    }
}

// The chains of a ring between its consecutive nodes, from the earlier node
// to the later, going once around from the first node.
void ringchains(const int *ra, int n)
{
    int first = -1;
    for (int k = 0; k < n && first < 0; ++k)
        if (isnode(ra[k])) first = k;
    if (first < 0) return;
    int from = ra[first];
    std::vector<int> chain;
    for (int step = 1; step <= n; ++step) {
        const int a = ra[(first + step) % n];
        if (!isnode(a)) {
            chain.push_back(a);
            continue;
        }
        addrchain(from, a, chain);
        chain.clear();
        from = a;
    }
}

void threenodes(int *ra, int n)
{
    if (countnodes(ra, n) >= minnodes) return;
    if (countnodes(ra, n) == 0) curmol->at(ra[0]).mark = nodemark;
    if (countnodes(ra, n) < 2) {
        startatnode(ra, n);
        curmol->at(ra[n / 3]).mark = nodemark;
    }
    // Start at the node whose next node lies at most half way round, then
    // split the longer gap.
    for (int t = 0; t < n; ++t) {
        if (isnode(ra[0])) {
            int k = 1;
            while (k < n && !isnode(ra[k])) ++k;
            if (k <= n / 2) {
                curmol->at(ra[k + (n - k) / 2]).mark = nodemark;
                return;
            }
        }
        turnring(ra, n);
    }
}

// Nodes of the rings holding atom a, at most; rs are the ring offsets.
int maxnodesat(const std::vector<size_t> &off, int a)
{
    int most = 0;
    for (int r = 0; r < nring; ++r) {
        const int *ra = ringat(off, r);
        const int n = ringlen(r);
        if (std::find(ra, ra + n, a) != ra + n) most = std::max(most, countnodes(ra, n));
    }
    return most;
}

// Gaps between consecutive nodes (node indices idx), the closing gap last.
int gapat(const std::vector<int> &idx, int n, size_t t)
{
    return t + 1 < idx.size() ? idx[t + 1] - idx[t] : n - idx[t] + idx[0];
}

void spread(const std::vector<size_t> &off, int *ra, int n)
{
    if (countnodes(ra, n) > spreadmax || !startatnode(ra, n)) return;
    std::vector<int> idx = nodeindices(ra, n);
    size_t tmin = 0;
    for (size_t t = 1; t < idx.size(); ++t)
        if (gapat(idx, n, t) < gapat(idx, n, tmin)) tmin = t;
    const int smallest = gapat(idx, n, tmin);
    for (int t = 0; t < (n - idx[tmin]) % n; ++t) turnring(ra, n);
    while (countnodes(ra, n) < spreadto) {
        idx = nodeindices(ra, n);
        size_t tmax = 0;
        for (size_t t = 1; t < idx.size(); ++t)
            if (gapat(idx, n, t) > gapat(idx, n, tmax)) tmax = t;
        const int gap = gapat(idx, n, tmax);
        const int a = ra[idx[tmax]], b = ra[(idx[tmax] + gap) % n];
        if (gap < 2 * smallest || gap <= 3 || curmol->at(a).mark == evenmark || curmol->at(b).mark == evenmark) return;
        const int mid = ra[(idx[tmax] + gap / 2) % n];
        if (maxnodesat(off, mid) > crowded) return;
        curmol->at(mid).mark = evenmark;
    }
}

void trim(int *ra, int n)
{
    int c = countnodes(ra, n);
    for (int k = 0; k < n && c > maxssring; ++k)
        if (curmol->at(ra[k]).mark == evenmark) {
            curmol->at(ra[k]).mark = 0;
            c -= 1;
        }
}

void ssnodes()
{
    const std::vector<size_t> off = ringstarts();
    rlist.clear();
    for (int r = 0; r < nring; ++r)
        if (countnodes(ringat(off, r), ringlen(r)) >= 2) ringchains(ringat(off, r), ringlen(r));
    rlist.clear();
    for (int r = 0; r < nring; ++r) {
        threenodes(ringat(off, r), ringlen(r));
        spread(off, ringat(off, r), ringlen(r));
    }
    for (int r = 0; r < nring; ++r) trim(ringat(off, r), ringlen(r));
}

// The chain of non-nodes that leaves node i through its neighbour b, up to
// the node it ends at (0 when it does not end at one).
int walkchain(int i, int b, std::vector<int> &path)
{
    path.clear();
    int prev = i, cur = b;
    for (int steps = 0; steps <= curmol->nat; ++steps) {
        if (isnode(cur)) return cur;
        path.push_back(cur);
        int next = 0;
        for (int x : curmol->at(cur).nb)
            if (x != 0 && x != prev) {
                next = x;
                break;
            }
        if (next == 0) return 0;
        prev = cur;
        cur = next;
    }
    return 0;
}

// The bond a-b taken out of the slots of both atoms.
void unbond(int a, int b)
{
    for (const auto &[x, y] : {std::pair{a, b}, std::pair{b, a}}) {
        atom &t = curmol->at(x);
        for (int k = 0; k < maxnb; ++k)
            if (t.nb[k] == y) t.nb[k] = t.bo[k] = t.blabel[k] = 0;
    }
}

// Every chain between two nodes becomes a pseudo bond (the shortest one of
// a pair, the first on ties); then the non-nodes are deleted.
void ssreduce()
{
    const int n = curmol->nat;
    struct found {
        int j;
        std::vector<int> path;
    };
    std::vector<std::vector<found>> from(static_cast<size_t>(n) + 1);
    std::vector<int> path;
    for (int i = 1; i <= n; ++i) {
        if (!isnode(i)) continue;
        for (int b : curmol->at(i).nb) {
            if (b == 0 || isnode(b)) continue;
            const int j = walkchain(i, b, path);
            if (j <= i) continue;
            auto &list = from[static_cast<size_t>(i)];
            auto it = std::find_if(list.begin(), list.end(), [&](const found &f) { return f.j == j; });
            if (it == list.end()) list.push_back({j, path});
            else if (path.size() < it->path.size()) it->path = path;
        }
    }
    auto lab = [](int a) { return curmol->at(a).la; };
    for (int i = 1; i <= n; ++i) {
        auto &list = from[static_cast<size_t>(i)];
        std::sort(list.begin(), list.end(), [](const found &x, const found &y) { return x.j < y.j; });
        for (const found &f : list) {
            const int j = f.j;
            fixsternbr(i, f.path.front(), j);
            fixsternbr(j, f.path.back(), i);
            sschain c{lab(i), lab(j), {}};
            for (int a : f.path) c.atoms.push_back(lab(a));
            sschains.push_back(std::move(c));
            unbond(i, f.path.front());
            unbond(j, f.path.back());
            core::setbond(i, j, 1);
        }
    }
    for (int a = n; a >= 1; --a)
        if (!isnode(a)) dropatom(a);
    sslabel.clear();
    for (int a = 1; a <= curmol->nat; ++a) {
        atom &x = curmol->at(a);
        sslabel.push_back(x.la);
        for (int k = 0; k < maxnb; ++k)
            if (x.nb[k] != 0) x.bo[k] = 1;
    }
}

}  // namespace

void fixsternbr(int a, int oldnb, int newnb)
{
    atom &x = curmol->at(a);
    if (x.st == 0) return;
    if (geoof(a) <= geosp2) {
        x.st = 0;
        return;
    }
    if (core::nconn(a) < 3) return;
    std::vector<int> l;
    for (int b : x.nb)
        if (b != 0) l.push_back(b);
    std::sort(l.begin(), l.end());
    const long p1 = std::find(l.begin(), l.end(), oldnb) - l.begin();
    std::replace(l.begin(), l.end(), oldnb, newnb);
    std::sort(l.begin(), l.end());
    const long p2 = std::find(l.begin(), l.end(), newnb) - l.begin();
    if ((p2 - p1) % 2 != 0) x.st = -x.st;
}

void dropatom(int a)
{
    mol *m = curmol;
    if (m == nullptr || a < 1 || a > m->nat) return;
    const int n = m->nat;
    for (int i = 1; i <= n; ++i) {
        if (i == a) continue;
        atom &x = m->at(i);
        for (int k = 0; k < maxnb; ++k) {
            if (x.nb[k] == a) {
                x.nb[k] = 0;
                x.bo[k] = 0;
                x.blabel[k] = 0;
            } else if (x.nb[k] > a) {
                x.nb[k] -= 1;
            }
        }
        if (x.st != 0)
            for (int &l : x.lig) {
                if (l == a) l = 0;
                else if (l > a) l -= 1;
            }
    }
    m->atoms.erase(m->atoms.begin() + (a - 1));
    m->atoms.emplace_back();
    std::memset(&m->atoms.back(), 0, sizeof(atom));
    m->nat = n - 1;
    const size_t nf = std::min({static_cast<size_t>(std::max(m->nfrag, 0)), m->ffirst.size(), m->flast.size()});
    for (size_t f = 0; f < nf; ++f) {
        if (m->ffirst[f] > a) m->ffirst[f] -= 1;
        if (m->flast[f] >= a) m->flast[f] -= 1;
    }
}

void buildss()
{
    freess();
    mol *frag = curmol;
    ssmol = core::dupmol(frag);
    ssmol->implicih = 1;
    curmol = ssmol;
    core::bondlist();
    perception::ringset(1);
    for (int a = 1; a <= ssmol->nat; ++a) ssmol->at(a).mark = core::nconn(a) > 2 ? nodemark : 0;
    ssnodes();
    ssreduce();
    core::bondlist();
    curmol = frag;
    core::bondlist();
    perception::ringset(1);
}

}  // namespace hx::ringconf
