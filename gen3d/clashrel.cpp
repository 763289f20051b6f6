// Crowded atom pairs, the rotatable bonds that can relieve them, and the
// conformational analysis of a group of such bonds over their preferred
// torsions.
#include "gen3d/clashrel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/pathtools.h"
#include "builder/quality.h"
#include "builder/torlib.h"
#include "builder/torpot.h"
#include "core/clock.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/topdist.h"

namespace hx::gen3d {

using namespace builder;  // the lower builder whose tables and routines this driver runs

namespace {

// Bond weights by how freely a bond turns.
constexpr int wfixed = 0;     // ring bond, bond to a linear atom, bond type below single
constexpr int wdouble = 1;    // double or conjugated with order above 1
constexpr int wconj = 100;    // conjugated single bond
constexpr int wsingle = 300;  // plain single bond
constexpr int wfree = 400;    // bond with a torsion potential, or untyped single bond

constexpr int ntab = 160;           // last entry of the sixth-power table
constexpr double repcut2 = 16.0;    // squared distance beyond which pairs do not repel
constexpr double epsh = 0.09;       // repulsion strength of hydrogen
constexpr double epsx = 0.3;        // of every other element
constexpr double hugeenergy = 1e7;  // above it contacts are counted instead
constexpr double contactcost = 1000.0;
constexpr double contactfac = 0.75;
// Squared distances of a clash: both hydrogen, one hydrogen, none.
constexpr double clashhh = 0.2, clashhx = 1.0, clashxx = 2.25;
constexpr int neardist = 3;  // bonds within which atoms neither clash nor repel
// Above so many atom pairs, the close ones are found through the contact grid.
constexpr size_t gridpairs = 4096;

const vec3 &pt(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

int ishyd(int a)
{
    return curmol->at(a).sy == 1;
}

// More than neardist bonds apart, or in different fragments.
bool far(perception::topdists &td, int i, int j)
{
    const int d = td.capped(i, j, neardist);
    return d > neardist || (d == 0 && i != j);
}

// Bond-list rows by their two atoms.
class rowindex {
public:
    rowindex()
    {
        for (int r = 0; r < nbond && static_cast<size_t>(r) < bonds.size(); ++r)
            keys.push_back({bonds[static_cast<size_t>(r)].a, bonds[static_cast<size_t>(r)].b, r});
        std::sort(keys.begin(), keys.end());
    }
    int of(int x, int y) const  // -1 when x and y are not bonded
    {
        const std::array<int, 3> k{std::min(x, y), std::max(x, y), -1};
        const auto it = std::lower_bound(keys.begin(), keys.end(), k);
        return it != keys.end() && (*it)[0] == k[0] && (*it)[1] == k[1] ? (*it)[2] : -1;
    }

private:
    std::vector<std::array<int, 3>> keys;
};

int rbweight(int r)
{
    const bondrow &b = bonds[static_cast<size_t>(r)];
    if (isrbond(b.a, b.b) || geoof(b.a) == 2 || geoof(b.b) == 2) return wfixed;
    const torrec *t = getpair(b.a, b.b);
    if (t != nullptr && !t->rigid) return wfree;
    const int ty = static_cast<size_t>(r) < bondtyp.size() ? bondtyp[static_cast<size_t>(r)] : 0;
    if (ty > 15) return wdouble;
    if (ty >= 11) return b.bo > 1 ? wdouble : wconj;
    if (ty == 10) return wsingle;
    if (ty >= 1) return wfixed;
    return b.bo > 1 ? wdouble : wfree;
}

struct crowdpair {
    int i, j;
    std::vector<int> path;  // atoms strictly between i and j
    std::vector<int> rows;  // bond-list rows along the path
    int group = 0;
    int best = -1;
    int hasbest = 0;
};

// The distance below which two atoms with the radii ri and rj are crowded.
double crowdlimit(double ri, double rj)
{
    return crowdshare * (ri + rj);
}

// Pairs of atoms more than neardist bonds apart that are closer than the
// share of their radii.
std::vector<std::array<int, 2>> crowded(perception::topdists &dist)
{
    const int n = curmol->nat;
    std::vector<double> rad(static_cast<size_t>(n) + 1);
    double rmax = 0.0;
    for (int a = 1; a <= n; ++a) rmax = std::max(rmax, rad[static_cast<size_t>(a)] = hradius(a));
    std::vector<std::array<int, 2>> close;
    closepairs(crowdshare * 2.0 * rmax, [&](int i, int j) {
        if (rad[static_cast<size_t>(i)] < 0.0 || rad[static_cast<size_t>(j)] < 0.0 || dist.capped(i, j, neardist) <= neardist) return;
        const double lim = crowdlimit(rad[static_cast<size_t>(i)], rad[static_cast<size_t>(j)]);
        if (sqdist3(pt(i), pt(j)) < lim * lim) close.push_back({i, j});
    });
    return close;
}

}  // namespace

int nheavycrowd(double *depth)
{
    if (depth != nullptr) *depth = 0.0;
    if (curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat)) return 0;
    perception::topdists dist;
    int count = 0;
    for (const auto &[i, j] : crowded(dist)) {
        if (ishyd(i) || ishyd(j)) continue;
        count += 1;
        if (depth != nullptr) *depth += crowdlimit(hradius(i), hradius(j)) - dist3(pt(i), pt(j));
    }
    return count;
}

double hradius(int a)
{
    static constexpr double hinc[4] = {0.0, 0.7, 1.1, 1.3};
    const atom &x = curmol->at(a);
    if (x.sy < 0 || x.sy >= nelem) return -1.0;
    return vdwrad[x.sy] + hinc[std::clamp(x.ha, 0, 3)];
}

double repeps(int a)
{
    return ishyd(a) ? epsh : epsx;
}

float p6(int k)
{
    static const std::array<float, ntab + 1> tab = [] {
        std::array<float, ntab + 1> t{};
        t[0] = 1e-9f;
        for (int i = 1; i <= ntab; ++i) {
            // i^6 / 10^6, rounded once to three significant digits in
            // integers (rounding digit by digit would carry a 5 upwards).
            int64_t v = 1, scale = 1;
            for (int e = 0; e < 6; ++e) v *= i;
            while (v / scale >= 1000) scale *= 10;
            v = (v + scale / 2) / scale;
            t[static_cast<size_t>(i)] = static_cast<float>(static_cast<double>(v) * static_cast<double>(scale) / 1e6);
        }
        return t;
    }();
    return tab[static_cast<size_t>(std::clamp(k, 0, ntab))];
}

std::vector<int> movside(int a, int b)
{
    const int n = curmol->nat;
    auto flood = [n](int from, int stop) {
        for (int x = 1; x <= n; ++x) curmol->at(x).mark = 0;
        curmol->at(from).mark = 1;
        curmol->at(stop).mark = 1;
        std::vector<int> side, todo{from};
        while (!todo.empty()) {
            const int x = todo.back();
            todo.pop_back();
            for (int y : curmol->at(x).nb) {
                if (!isatom(y) || curmol->at(y).mark) continue;
                curmol->at(y).mark = 1;
                side.push_back(y);
                todo.push_back(y);
            }
        }
        std::sort(side.begin(), side.end());
        return side;
    };
    std::vector<int> side = flood(a, b);
    if (static_cast<int>(side.size()) > n / 2) side = flood(b, a);
    return side;
}

std::optional<std::vector<int>> rotbonds(int flag)
{
    if (curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat)) return std::nullopt;
    const int n = curmol->nat;
    const size_t nb = static_cast<size_t>(std::min(nbond, static_cast<int>(bonds.size())));
    perception::topdists dist;
    auto td = [&dist](int i, int j) { return dist.of(i, j); };

    std::vector<int> weight(nb);
    for (size_t r = 0; r < nb; ++r) weight[r] = rbweight(static_cast<int>(r));

    // Crowded pairs with the bonds of their paths.
    std::vector<std::array<int, 2>> close = crowded(dist);
    if (close.empty()) return std::nullopt;
    // The pairs in atom order, as the scores and groups rely on.
    std::sort(close.begin(), close.end());
    const rowindex rows;
    std::vector<crowdpair> pairs;
    for (const auto &[i, j] : close) {
        crowdpair p{i, j, {}, {}};
        if (auto path = tdist.size() == static_cast<size_t>(n) * static_cast<size_t>(n) ? fndpath(i, j, tdist, n)
                                                                                       : fndpath(i, j, dist))
            p.path = std::move(*path);
        for (size_t k = 0; k + 1 < p.path.size(); ++k) p.rows.push_back(rows.of(p.path[k], p.path[k + 1]));
        pairs.push_back(std::move(p));
    }

    std::vector<long> score(nb, 0);
    for (const crowdpair &p : pairs)
        for (size_t k = 0; k < p.rows.size(); ++k) {
            if (p.rows[k] < 0) continue;
            const size_t r = static_cast<size_t>(p.rows[k]);
            score[r] += static_cast<long>(std::min(td(p.i, p.path[k]), td(p.j, p.path[k + 1]))) * weight[r];
        }
    if (trace.y) {
        tprintf("\nINFORMATION rotbonds(): Bond descriptors\n");
        for (size_t r = 0; r < nb; ++r)
            if (score[r] != 0) tprintf("   %3d-%-3d %ld\n", bonds[r].a, bonds[r].b, score[r]);
        tprintf("\nINFORMATION rotbonds(): Crowded atoms\n");
        for (const crowdpair &p : pairs) tprintf("   %3d--%-3d\n", p.i, p.j);
    }
    std::vector<int> result(nb, 0);
    if (flag == 1) {
        for (size_t r = 0; r < nb; ++r) result[r] = score[r] > 0 ? 1 : 0;
        return result;
    }

    // The best bond of every pair; the first wins ties.
    for (crowdpair &p : pairs) {
        long top = -1;
        for (int r : p.rows)
            if (r >= 0 && score[static_cast<size_t>(r)] > top) {
                top = score[static_cast<size_t>(r)];
                p.best = r;
            }
        p.hasbest = top > 0 ? 1 : 0;
    }
    // Groups: pairs whose useful bonds overlap, transitively.
    std::vector<char> marked(nb);
    auto markpath = [&](const crowdpair &p) {
        for (int r : p.rows)
            if (r >= 0 && score[static_cast<size_t>(r)] > 0) marked[static_cast<size_t>(r)] = 1;
    };
    int ngroup = 0;
    for (;;) {
        auto seed = std::find_if(pairs.begin(), pairs.end(), [](const crowdpair &p) { return p.hasbest && p.group == 0; });
        if (seed == pairs.end()) break;
        ngroup += 1;
        std::fill(marked.begin(), marked.end(), 0);
        seed->group = ngroup;
        markpath(*seed);
        for (bool changed = true; changed;) {
            changed = false;
            for (crowdpair &p : pairs) {
                if (!p.hasbest || p.group != 0) continue;
                if (std::none_of(p.rows.begin(), p.rows.end(), [&](int r) { return r >= 0 && marked[static_cast<size_t>(r)]; }))
                    continue;
                p.group = ngroup;
                markpath(p);
                changed = true;
            }
        }
    }
    for (const crowdpair &p : pairs)
        if (p.hasbest) result[static_cast<size_t>(p.best)] = p.group;
    // At most maxgroup bonds per group: the lowest scores go first.
    for (int g = 1; g <= ngroup; ++g)
        for (;;) {
            int count = 0, low = -1;
            for (size_t r = 0; r < nb; ++r) {
                if (result[r] != g) continue;
                count += 1;
                if (low < 0 || score[r] < score[static_cast<size_t>(low)]) low = static_cast<int>(r);
            }
            if (count <= maxgroup) break;
            result[static_cast<size_t>(low)] = 0;
        }
    return result;
}

namespace {

// One bond of the analysis.
struct cfbond {
    int a, b;
    const torrec *rec;
    double tcur;  // torsion refa-a-b-refd now
    int k = 0;    // current preferred angle
    std::vector<int> moving, settled;
    int dir;      // +1 when refa turns with the moving atoms
};

// Atoms sorted by the cell of a grid of cells of the repulsion cut-off
// that they lie in.
class cellgrid {
public:
    using cell = std::array<int64_t, 3>;
    // False when an atom lies out of any grid (coordinates not finite, or
    // too far out).
    bool make(const std::vector<int> &atoms)
    {
        sorted.clear();
        for (int a : atoms) {
            cell c;
            if (!cellof(a, c)) return false;
            sorted.emplace_back(key(c[0], c[1], c[2]), a);
        }
        std::sort(sorted.begin(), sorted.end());
        return true;
    }
    static bool cellof(int a, cell &c)
    {
        for (size_t k = 0; k < 3; ++k) {
            const double v = std::floor(pt(a)[k] / size);
            if (!(std::fabs(v) < cellmax - 2)) return false;
            c[k] = static_cast<int64_t>(v);
        }
        return true;
    }
    // Calls visit(atom) for the atoms of the cell c and the cells around it.
    template <class Visit>
    void around(const cell &c, Visit &&visit) const
    {
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                // Three cells along z, whose keys follow each other.
                const int64_t lo = key(c[0] + dx, c[1] + dy, c[2] - 1), hi = key(c[0] + dx, c[1] + dy, c[2] + 1);
                auto at = std::lower_bound(sorted.begin(), sorted.end(), std::pair<int64_t, int>{lo, 0});
                for (; at != sorted.end() && at->first <= hi; ++at) visit(at->second);
            }
    }

private:
    static constexpr double cellmax = 1 << 20;  // cells from the origin on each axis
    static constexpr double size = 4.0 * (1.0 + 1e-9);
    static int64_t key(int64_t x, int64_t y, int64_t z)
    {
        const int64_t off = static_cast<int64_t>(cellmax);
        return (x + off) << 42 | (y + off) << 21 | (z + off);
    }
    std::vector<std::pair<int64_t, int>> sorted;
};

// A pair closer than the repulsion cut-off.
struct nearpair {
    int i, j;
    double d2;
    bool operator<(const nearpair &o) const { return i != o.i ? i < o.i : j < o.j; }
};

// A model with atoms on top of each other is scored by its contacts.
double capped(double e)
{
    return e > hugeenergy ? hugeenergy + contactcost * ncontact(contactfac) : e;
}

class analysis {
public:
    analysis(int mode, const bondpairs &list);
    bool next();
    void eval();
    bool timeup();
    std::vector<vec3> best;  // coordinates of the lowest energy so far
    double beste = 0.0;
    long combinations = 1;

private:
    void settor(cfbond &b);
    bool clash(size_t k) const;
    double repulsion() const;
    double term(int i, int j, double d2) const
    {
        const float r6 = p6(static_cast<int>(std::floor(10.0 * (rad[static_cast<size_t>(i)] + rad[static_cast<size_t>(j)]))));
        const float coef = static_cast<float>(repeps(i) * repeps(j)) * r6 * r6;
        return coef / p6(static_cast<int>(std::floor(10.0 * d2)));
    }
    int mode;
    std::vector<cfbond> node;
    // By atom: radius (negative: no repulsion), whether a bond of the
    // analysis moves it, and the bond whose setting fixes its place.
    std::vector<double> rad;
    std::vector<char> moves;
    std::vector<int> settledat;
    mutable std::vector<nearpair> near;
    mutable perception::topdists td;
    // The repulsion's pairs come from a grid of the fixed atoms, made once,
    // and one of the moving atoms, made at each evaluation; within three
    // bonds of a moving atom stand the atoms nearfirst/nearatoms list.
    std::vector<int> movers;
    cellgrid fixedgrid;
    bool fixedok = false;
    std::vector<size_t> nearfirst;
    std::vector<int> nearatoms;
    mutable cellgrid movegrid;
    mutable std::vector<unsigned> mark;
    mutable unsigned stamp = 0;
    double allpairs() const;
    long elapsed = 0, clock = 0;
    size_t cur = 0;
    int test = 1;
    bool ended = false;
};

analysis::analysis(int m, const bondpairs &list) : mode(m)
{
    core::clockmsr(&clock);
    const int n = curmol->nat;
    std::vector<int> lastmove(static_cast<size_t>(n) + 1, -1);
    for (const auto &[x, y] : list) {
        const torrec *t = getpair(x, y);
        if (t == nullptr || t->nmin <= 0) continue;
        cfbond b{t->a, t->b, t, torang(pt(t->refa), pt(t->a), pt(t->b), pt(t->refd)), 0, {}, {}, 1};
        if (b.tcur == notorsion) continue;
        b.moving = movside(b.a, b.b);
        b.dir = std::binary_search(b.moving.begin(), b.moving.end(), t->refa) ? 1 : -1;
        for (int a : b.moving) lastmove[static_cast<size_t>(a)] = static_cast<int>(node.size());
        node.push_back(std::move(b));
    }
    // An atom's place is final once the last bond that turns it is set.
    for (int a = 1; a <= n && !node.empty(); ++a)
        node[static_cast<size_t>(std::max(lastmove[static_cast<size_t>(a)], 0))].settled.push_back(a);
    rad.assign(static_cast<size_t>(n) + 1, -1.0);
    moves.assign(static_cast<size_t>(n) + 1, 0);
    settledat.assign(static_cast<size_t>(n) + 1, 0);
    for (int a = 1; a <= n; ++a) {
        rad[static_cast<size_t>(a)] = hradius(a);
        moves[static_cast<size_t>(a)] = lastmove[static_cast<size_t>(a)] >= 0 ? 1 : 0;
        settledat[static_cast<size_t>(a)] = std::max(lastmove[static_cast<size_t>(a)], 0);
    }
    std::vector<int> fixed;
    for (int a = 1; a <= n; ++a)
        if (rad[static_cast<size_t>(a)] >= 0.0) (moves[static_cast<size_t>(a)] ? movers : fixed).push_back(a);
    fixedok = fixedgrid.make(fixed);
    mark.assign(static_cast<size_t>(n) + 1, 0);
    nearfirst.assign(static_cast<size_t>(n) + 2, 0);
    std::vector<int> queue;
    for (int m : movers) {
        // Breadth-first from m, three bonds deep.
        ++stamp;
        mark[static_cast<size_t>(m)] = stamp;
        queue.assign(1, m);
        for (size_t head = 0, depth = 0, end = 1; depth < neardist && head < queue.size(); ++depth) {
            for (; head < end; ++head)
                for (int x : curmol->at(queue[head]).nb)
                    if (x >= 1 && x <= n && mark[static_cast<size_t>(x)] != stamp) {
                        mark[static_cast<size_t>(x)] = stamp;
                        queue.push_back(x);
                    }
            end = queue.size();
        }
        nearfirst[static_cast<size_t>(m)] = nearatoms.size();
        nearatoms.insert(nearatoms.end(), queue.begin() + 1, queue.end());
        nearfirst[static_cast<size_t>(m) + 1] = nearatoms.size();
    }
    // The given conformation is the one to beat, its torsions scored by the
    // potential rounded down as the values of the preferred angles are.
    best = xyz;
    double tors = 0.0;
    for (const cfbond &b : node) tors += std::floor(splval(b.tcur, b.rec));
    beste = capped(repulsion() + tors);
    for (cfbond &b : node) {
        settor(b);
        combinations = std::min(combinations * std::max(b.rec->nmin, 1), 1L << 40);
    }
}

bool analysis::timeup()
{
    elapsed += core::clockmsr(&clock);
    return elapsed > cflimit;
}

void analysis::settor(cfbond &b)
{
    const double target = b.rec->minang[b.k] * degrad;
    mat3 r;
    if (rotaxis(b.dir * (b.tcur - target), pt(b.a), pt(b.b), r)) {
        const vec3 centre = pt(b.b);
        for (int a : b.moving) rotpnt(xyz[static_cast<size_t>(a - 1)], centre, r);
    }
    b.tcur = target;
}

bool analysis::clash(size_t k) const
{
    auto clashes = [](int x, int y) {
        const int h = ishyd(x) + ishyd(y);
        return sqdist3(pt(x), pt(y)) < (h == 2 ? clashhh : h == 1 ? clashhx : clashxx);
    };
    size_t before = 0;
    for (size_t m = 0; m < k; ++m) before += node[m].settled.size();
    // Many pairs to test: the few close enough to clash come from the
    // contact grid.
    if (node[k].settled.size() * before > gridpairs) {
        bool found = false;
        closepairs(std::sqrt(clashxx), [&](int i, int j) {
            if (found) return;
            const size_t si = static_cast<size_t>(settledat[static_cast<size_t>(i)]),
                         sj = static_cast<size_t>(settledat[static_cast<size_t>(j)]);
            if (((si == k && sj < k) || (sj == k && si < k)) && clashes(i, j)) found = true;
        });
        return found;
    }
    for (int x : node[k].settled)
        for (size_t m = 0; m < k; ++m)
            for (int y : node[m].settled) {
                if (!far(td, x, y)) continue;
                if (clashes(x, y)) return true;
            }
    return false;
}

// Depth first over the preferred angles, the last bond fastest; true at
// every complete conformation without clashes.
bool analysis::next()
{
    if (node.empty() || ended) return false;
    while (!timeup()) {
        if (test == 0) {
            test = 1;
        } else if (!clash(cur)) {
            if (cur + 1 < node.size()) {
                cur += 1;
                continue;
            }
            test = 0;
            return true;
        }
        cfbond &b = node[cur];
        if (b.k + 1 < b.rec->nmin) {
            b.k += 1;
            settor(b);
            continue;
        }
        if (cur == 0) break;
        b.k = 0;
        settor(b);
        cur -= 1;
        test = 0;
    }
    ended = true;
    return false;
}

// Over the pairs more than neardist bonds apart with a moving atom, in atom
// order; only those within the cut-off add to it, and they come from the
// grids of the fixed and of the moving atoms.
double analysis::repulsion() const
{
    if (!fixedok || !movegrid.make(movers)) return allpairs();
    near.clear();
    for (int m : movers) {
        ++stamp;
        for (size_t k = nearfirst[static_cast<size_t>(m)]; k < nearfirst[static_cast<size_t>(m) + 1]; ++k)
            mark[static_cast<size_t>(nearatoms[k])] = stamp;
        cellgrid::cell c;
        cellgrid::cellof(m, c);
        auto add = [&](int o) {
            if (mark[static_cast<size_t>(o)] == stamp) return;
            const int i = std::min(m, o), j = std::max(m, o);
            const double d2 = sqdist3(pt(i), pt(j));
            if (d2 < repcut2) near.push_back({i, j, d2});
        };
        fixedgrid.around(c, add);
        // A pair of moving atoms once, from its lower atom.
        movegrid.around(c, [&](int o) {
            if (o > m) add(o);
        });
    }
    std::sort(near.begin(), near.end());
    double e = 0.0;
    for (const nearpair &p : near) e += term(p.i, p.j, p.d2);
    return e;
}

// The same over every pair, for coordinates out of any grid.
double analysis::allpairs() const
{
    const int n = curmol->nat;
    double e = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (rad[static_cast<size_t>(i)] < 0.0) continue;
        for (int j = i + 1; j <= n; ++j) {
            if (!moves[static_cast<size_t>(i)] && !moves[static_cast<size_t>(j)]) continue;
            if (rad[static_cast<size_t>(j)] < 0.0 || !far(td, i, j)) continue;
            const double d2 = sqdist3(pt(i), pt(j));
            if (d2 < repcut2) e += term(i, j, d2);
        }
    }
    return e;
}

void analysis::eval()
{
    double tors = 0.0;
    for (const cfbond &b : node) tors += b.rec->minval[b.k];
    const double e = capped(repulsion() + tors);
    if (e < beste) {
        beste = e;
        best = xyz;
    }
    if (mode == cfsnapshots) {
        char title[64];
        std::snprintf(title, sizeof title, "CONFORMER_energy_%f", e);
        trcsnap(title);
    }
}

}  // namespace

int confanal(int mode, const bondpairs &list)
{
    if (curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat)) return 0;
    int count = 0;
    double beste;
    {
        analysis an(mode, list);
        if (an.combinations > maxevals - 1 && trace.y)
            tprintf("\nWARNING confanal(): Too much conformations: %ld\n", an.combinations);
        while (an.next()) {
            count += 1;
            an.eval();
            if (an.timeup() || count >= maxevals) break;
        }
        xyz = an.best;
        beste = an.beste;
    }
    if (trace.y && trace.f) {
        char title[64];
        std::snprintf(title, sizeof title, "CONFORMER_taken: energy %.1f", beste);
        trcsnap(title);
    }
    return count;
}

}  // namespace hx::gen3d
