#include "builder/matcon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "core/ctedit.h"
#include "core/exit.h"
#include "core/linbuf.h"
#include "core/sorting.h"
#include "core/superpose.h"
#include "core/vecmath.h"
#include "perception/ringperception.h"
#include "perception/symmetry.h"
#include "perception/topdist.h"

namespace hx::builder {

namespace {

constexpr double fitlimit = 0.0174532925199433;  // rotation sweeps stop below one degree

// One heavy-atom pair: atoms j and k with their classes cj <= ck, their
// topological distance and their distance in space.
struct matpair {
    int j, k;
    int cj, ck;
    int td;
    float dist;
};

struct matconf {
    int serial;
    std::vector<vec3> xyz;
    double score;
    std::vector<matpair> pairs;
};

// Reference molecule with its classes (hash) and topological distances.
mol *matref = nullptr;
std::vector<int> refdist;
int refn = 0;
std::vector<int> heavy;  // heavy atoms in ascending order
size_t npairs = 0;       // h (h - 1) / 2

// Stored conformations, oldest first (searched from the back).
std::vector<matconf> store;

// Clock of the current call.
long clk = 0;
long elapsedms = 0;
bool timedout = false;

bool isheavy(int a)
{
    return matref->at(a).sy != 1;
}

int cls(int a)
{
    return matref->at(a).hash;
}

bool bonded(int a, int b)
{
    const atom &x = matref->at(a);
    for (int k = 0; k < maxnb; ++k)
        if (x.nb[k] == b) return x.bo[k] != 0;
    return false;
}

void matinit(const mol *m)
{
    if (matref != nullptr) core::freemol(matref);
    store.clear();
    matref = core::dupmol(m);
    // Ring perception and symmetry classes of the reference, with the
    // current molecule and its lists put back afterwards.
    mol *savedmol = curmol;
    std::vector<bondrow> savedbonds = std::move(bonds);
    const int savednbond = nbond;
    std::vector<int> savedrings = std::move(rings);
    const int savednring = nring;
    const int savedcls = perception::nsymcls;
    curmol = matref;
    core::bondlist();
    perception::ringset(1);
    perception::symclass(1);
    refdist = perception::topdist();
    curmol = savedmol;
    bonds = std::move(savedbonds);
    nbond = savednbond;
    rings = std::move(savedrings);
    nring = savednring;
    perception::nsymcls = savedcls;

    refn = matref->nat;
    heavy.clear();
    for (int i = 1; i <= refn; ++i)
        if (isheavy(i)) heavy.push_back(i);
    npairs = heavy.size() * (heavy.size() - (heavy.empty() ? 0 : 1)) / 2;
}

std::vector<matpair> pairlist(const std::vector<vec3> &pts)
{
    std::vector<matpair> list;
    list.reserve(npairs);
    for (size_t a = 0; a < heavy.size(); ++a) {
        const int j = heavy[a];
        if (static_cast<size_t>(j) > pts.size()) break;
        for (size_t b = a + 1; b < heavy.size(); ++b) {
            const int k = heavy[b];
            if (static_cast<size_t>(k) > pts.size()) break;
            matpair p{j, k, cls(j), cls(k), 0, 0.0f};
            if (p.cj > p.ck) {
                std::swap(p.j, p.k);
                std::swap(p.cj, p.ck);
            }
            p.td = refdist.size() > 1 ? refdist[static_cast<size_t>(j - 1) * static_cast<size_t>(refn) +
                                                 static_cast<size_t>(k - 1)]
                                      : 0;
            p.dist = static_cast<float>(dist3(pts[static_cast<size_t>(j - 1)], pts[static_cast<size_t>(k - 1)]));
            list.push_back(p);
        }
    }
    quicksrt(list, [](const matpair &x, const matpair &y) {
        if (x.cj != y.cj) return x.cj < y.cj ? -1 : 1;
        if (x.ck != y.ck) return x.ck < y.ck ? -1 : 1;
        if (x.td != y.td) return x.td < y.td ? -1 : 1;
        if (x.dist != y.dist) return x.dist < y.dist ? -1 : 1;
        return 0;
    });
    if (list.size() != npairs || (!heavy.empty() && static_cast<size_t>(heavy.back()) > pts.size())) {
        tprintf("FATAL ERROR matcon(): Ambiguous list size\n");
        hxexit(-1);
    }
    return list;
}

// Mean pair distance of every atom (by atom number) over a pair list.
std::vector<double> pairmeans(const std::vector<matpair> &pairs)
{
    std::vector<double> sum(static_cast<size_t>(refn) + 1, 0.0);
    std::vector<int> cnt(sum.size(), 0);
    for (const matpair &p : pairs) {
        sum[static_cast<size_t>(p.j)] += p.dist;
        sum[static_cast<size_t>(p.k)] += p.dist;
        cnt[static_cast<size_t>(p.j)] += 1;
        cnt[static_cast<size_t>(p.k)] += 1;
    }
    for (size_t i = 0; i < sum.size(); ++i)
        if (cnt[i] > 0) sum[i] /= cnt[i];
    return sum;
}

// Depth-first search for mappings of the stored conformation's heavy atoms
// (the nodes) onto the new one's (their candidates), one mapping per call
// of mapnext.
class mapsearch {
public:
    // Node order and candidate lists; false when there is no mapping at all.
    bool mapnodes(const std::vector<double> &smean, const std::vector<double> &nmean, double window)
    {
        std::vector<char> mark(static_cast<size_t>(refn) + 1, 0);
        nodes_.clear();
        if (!heavy.empty()) {
            nodes_.push_back(heavy.front());
            mark[static_cast<size_t>(heavy.front())] = 1;
        }
        for (bool added = !nodes_.empty(); added;) {
            added = false;
            for (int i = 1; i <= refn; ++i) {
                if (!mark[static_cast<size_t>(i)]) continue;
                for (int y : matref->at(i).nb) {
                    if (y < 1 || y > refn || mark[static_cast<size_t>(y)] || !isheavy(y)) continue;
                    mark[static_cast<size_t>(y)] = 1;
                    nodes_.push_back(y);
                    added = true;
                }
            }
        }
        if (nodes_.size() != heavy.size()) {
            tprintf("ERROR matcon(): nNode != nAtom (%d, %d)\n", static_cast<int>(nodes_.size()),
                    static_cast<int>(heavy.size()));
            return false;
        }
        cand_.assign(nodes_.size(), {});
        for (size_t n = 0; n < nodes_.size(); ++n) {
            const int x = nodes_[n];
            std::vector<std::pair<double, int>> &c = cand_[n];
            for (int y : heavy) {
                if (cls(y) != cls(x)) continue;
                const double d = std::fabs(smean[static_cast<size_t>(x)] - nmean[static_cast<size_t>(y)]);
                if (d < window) candins(c, d, y);
            }
            if (c.empty()) return false;
        }
        cur_.assign(nodes_.size(), 0);
        fresh_ = true;
        return true;
    }

    // The next mapping into pairs (stored atom, new atom); false when they
    // are exhausted or the time is up.
    bool mapnext(std::vector<std::pair<int, int>> &pairs)
    {
        if (nodes_.empty()) {
            // No heavy atoms: the one empty mapping.
            if (!fresh_) return false;
            fresh_ = false;
            pairs.clear();
            return true;
        }
        if (fresh_) {
            fresh_ = false;
            depth_ = 0;
            cur_[0] = 0;
        } else {
            depth_ = nodes_.size() - 1;
            if (!mapback()) return false;
        }
        for (;;) {
            elapsedms += core::clockmsr(&clk);
            if (timedout || elapsedms > matpar.timelimit) {
                if (!timedout) tprintf("WARNING matcon(): Timeout\n");
                timedout = true;
                return false;
            }
            if (mapcheck()) {
                if (mapdeeper()) break;
            } else if (!mapback()) {
                return false;
            }
        }
        pairs.clear();
        for (size_t n = 0; n < nodes_.size(); ++n) pairs.emplace_back(nodes_[n], image(n));
        return true;
    }

private:
    // Keeps the candidates in ascending order of their difference; equal
    // differences keep their order of arrival.
    static void candins(std::vector<std::pair<double, int>> &c, double d, int y)
    {
        auto at = c.end();
        while (at != c.begin() && (at - 1)->first > d) --at;
        c.insert(at, {d, y});
    }

    int image(size_t n) const { return cand_[n][cur_[n]].second; }

    // The newest node agrees with every earlier one: bonded exactly when
    // their images are.
    bool mapcheck() const
    {
        const int x = nodes_[depth_], ix = image(depth_);
        for (size_t e = 0; e < depth_; ++e)
            if (bonded(x, nodes_[e]) != bonded(ix, image(e))) return false;
        return true;
    }

    // Next node with its first candidate; true when every node is mapped.
    bool mapdeeper()
    {
        if (depth_ + 1 == nodes_.size()) return true;
        depth_ += 1;
        cur_[depth_] = 0;
        return false;
    }

    // Next candidate of the current node, going back while a node has none
    // left; false when the search is exhausted.
    bool mapback()
    {
        for (;;) {
            cur_[depth_] += 1;
            if (cur_[depth_] < cand_[depth_].size()) return true;
            if (depth_ == 0) return false;
            depth_ -= 1;
        }
    }

    std::vector<int> nodes_;
    std::vector<std::vector<std::pair<double, int>>> cand_;
    std::vector<size_t> cur_;
    size_t depth_ = 0;
    bool fresh_ = true;
};

// Every mapped atom within the deviation limit of its image.
bool matdev(const std::vector<std::pair<int, int>> &map, const std::vector<vec3> &spts,
            const std::vector<vec3> &npts)
{
    for (auto [i, j] : map)
        if (dist3(spts[static_cast<size_t>(i - 1)], npts[static_cast<size_t>(j - 1)]) > matpar.atdev) return false;
    return true;
}

bool matmap(const std::vector<matpair> &spairs, const std::vector<matpair> &newpairs, std::vector<vec3> &spts,
            std::vector<vec3> &npts)
{
    mapsearch search;
    if (!search.mapnodes(pairmeans(spairs), pairmeans(newpairs), matpar.mapwin)) return false;
    std::vector<std::pair<int, int>> map;
    while (search.mapnext(map)) {
        const double rms = map.empty() ? 0.0
                                       : rmsfit(static_cast<int>(spts.size()), spts, static_cast<int>(npts.size()),
                                                npts, fitlimit, &map);
        if (rms < matpar.fitrms && matdev(map, spts, npts)) {
            matrms = rms;
            return true;
        }
    }
    return false;
}

// Serial of a stored duplicate of the new conformation, 0 when none.
bool matcand(const std::vector<matpair> &pairs, std::vector<vec3> &pts, double score, int &serial)
{
    for (auto c = store.rbegin(); c != store.rend(); ++c) {
        if (std::fabs(score - c->score) > matpar.scorewin) continue;
        double sum = 0.0;
        bool differ = false;
        for (size_t i = 0; i < pairs.size() && !differ; ++i) {
            const double a = pairs[i].dist, b = c->pairs[i].dist;
            const double d = std::fabs(a - b);
            if (d > 0.0 && d / std::min(a, b) > matpar.reldiff) differ = true;
            sum += d * d;
        }
        if (differ) continue;
        if (!pairs.empty() && std::sqrt(sum / static_cast<double>(pairs.size())) >= matpar.pairrms) continue;
        if (matmap(c->pairs, pairs, c->xyz, pts)) {
            serial = c->serial;
            return true;
        }
    }
    return false;
}

}  // namespace

int matcon(const mol *m, std::vector<vec3> &pts, double score, int first, int serial, int &dup)
{
    core::clockmsr(&clk);
    elapsedms = 0;
    timedout = false;
    if (first || matref == nullptr) matinit(m);
    std::vector<matpair> pairs = pairlist(pts);
    int found = 0;
    if (matcand(pairs, pts, score, found)) {
        dup = found;
        return 0;
    }
    matconf c;
    c.serial = serial;
    c.xyz.assign(pts.begin(), pts.begin() + std::min(pts.size(), static_cast<size_t>(refn)));
    c.score = score;
    c.pairs = std::move(pairs);
    store.push_back(std::move(c));
    return 1;
}

}  // namespace hx::builder
