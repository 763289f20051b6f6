// Torsion-space optimisation of the bonds that relieve crowded atoms.
#include "gen3d/toropt.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "gen3d/refine.h"
#include "gen3d/varmet.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/pathtools.h"
#include "builder/torlib.h"
#include "builder/torpot.h"
#include "core/exit.h"
#include "core/linbuf.h"
#include "core/optblocks.h"
#include "core/clock.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"

namespace hx::gen3d {

using namespace builder;  // the lower builder whose tables and routines this driver runs

namespace {

constexpr double seedturn = 5.0 * degrad;  // the random start
constexpr double optstep = 0.17453292519943298;  // 10 degrees: the first trial of a line search
constexpr int optits = 5;
constexpr double optftol = 0.01;
constexpr double repcut2 = 16.0;  // squared distance beyond which pairs do not repel
constexpr double minmove = 1e-9;  // smaller torsion changes move nothing

// Cosine terms by the sum of the geometry types of the bond's atoms.
constexpr double bsp2dbl = 44.0, bsp2 = 10.0, bsp2sp3 = 15.0, bsp3 = 2.7;

double pow6(double d2)
{
    const double d6 = d2 * d2 * d2;
    return d6 * d6;
}

// First neighbour slot of a holding an atom other than b; 0 when none.
int firstother(int a, int b)
{
    for (int y : curmol->at(a).nb)
        if (y != 0 && y != b) return y;
    return 0;
}

// The term of the bond a-b (1-based) of bond-list row r, measured on xyz.
// false when its torsion is undefined.
bool maketerm(int r, int a, int b, torterm &t)
{
    const auto p = [](int x) -> const vec3 & { return xyz[static_cast<size_t>(x - 1)]; };
    if (const torrec *rec = getpair(a, b)) {
        t.rec = rec;
        t.phi0 = torang(p(rec->refa), p(rec->a), p(rec->b), p(rec->refd));
        return t.phi0 != notorsion;
    }
    const int ty = static_cast<size_t>(r) < bondtyp.size() ? bondtyp[static_cast<size_t>(r)] : 0;
    switch (geoof(a) + geoof(b)) {
    case 6:
        t.sgn = -1;
        t.mult = 2;
        t.barrier = bonds[static_cast<size_t>(r)].bo == 2 || ty > 10 ? bsp2dbl : bsp2;
        break;
    case 7:
        t.sgn = -1;
        t.mult = 12;
        t.barrier = bsp2sp3;
        break;
    case 8:
        t.sgn = 1;
        t.mult = 3;
        t.barrier = bsp3;
        break;
    default:
        t.sgn = 1;
        t.mult = 3;
        t.barrier = 0.0;
    }
    const int pa = firstother(a, b), pb = firstother(b, a);
    if (pa == 0 || pb == 0) return false;
    t.phi0 = torang(p(pa), p(a), p(b), p(pb));
    return t.phi0 != notorsion;
}

}  // namespace

std::vector<tornode> torlist(const bondpairs &list)
{
    std::vector<std::pair<int, int>> wanted;
    for (const auto &[x, y] : list) wanted.emplace_back(std::min(x, y), std::max(x, y));
    std::sort(wanted.begin(), wanted.end());
    fseed(randseed);
    std::vector<tornode> chain;
    for (int r = 0; r < nbond; ++r) {
        const bondrow &bd = bonds[static_cast<size_t>(r)];
        tornode node{bd.a - 1, bd.b - 1, 0, {}};
        if (std::binary_search(wanted.begin(), wanted.end(), std::pair{bd.a, bd.b})) {
            rotbond(frand() - 0.5 < 0.0 ? -seedturn : seedturn, bd.a, bd.b);
            node.optflag = maketerm(r, bd.a, bd.b, node.term) ? 1 : 0;
        }
        chain.push_back(node);
    }
    return chain;
}

double torterm::val(double phi) const
{
    if (rec != nullptr) return splval(phi, rec);
    return barrier * (1.0 + sgn * std::cos(mult * phi));
}

double torterm::der(double phi) const
{
    if (rec != nullptr) return torene(phi, rec);
    return -sgn * mult * barrier * std::sin(mult * phi);
}

double reppair(int i, int j)
{
    const double r = hradius(i) + hradius(j);
    return repeps(i) * repeps(j) * pow6(r * r);
}

torspace::torspace(int natom, std::vector<vec3> &coords, const std::vector<tornode> &chain, size_t gridabove)
    : n(natom), crd(coords)
{
    // Neighbour lists of the chain's bonds.
    std::vector<std::array<int, maxnb>> nbl(static_cast<size_t>(n));
    std::vector<int> nnb(static_cast<size_t>(n), 0);
    auto addnb = [&](int x, int y) {
        if (nnb[static_cast<size_t>(x)] >= maxnb) {
            std::fprintf(stderr, "FATAL ERROR opttor(): Maximum number of neighbors exceeded\n");
            hxexit(-1);
        }
        nbl[static_cast<size_t>(x)][static_cast<size_t>(nnb[static_cast<size_t>(x)]++)] = y;
    };
    for (const tornode &t : chain) {
        if (t.a < 0 || t.b < 0 || t.a >= n || t.b >= n) continue;
        addnb(t.a, t.b);
        addnb(t.b, t.a);
    }
    std::vector<char> seen(static_cast<size_t>(n));
    auto side = [&](int from, int stop) {
        std::fill(seen.begin(), seen.end(), 0);
        seen[static_cast<size_t>(from)] = seen[static_cast<size_t>(stop)] = 1;
        std::vector<int> s, todo{from};
        while (!todo.empty()) {
            const int x = todo.back();
            todo.pop_back();
            for (int k = 0; k < nnb[static_cast<size_t>(x)]; ++k) {
                const int y = nbl[static_cast<size_t>(x)][static_cast<size_t>(k)];
                if (seen[static_cast<size_t>(y)]) continue;
                seen[static_cast<size_t>(y)] = 1;
                s.push_back(y);
                todo.push_back(y);
            }
        }
        return s;
    };
    size_t most = 0;
    for (const tornode &t : chain) {
        if (!t.optflag || t.a < 0 || t.b < 0 || t.a >= n || t.b >= n) continue;
        torvar v{t.a, t.b, side(t.a, t.b), &t.term};
        std::vector<int> bside = side(t.b, t.a);
        // A bond in a cycle has no two sides to turn against each other:
        // seen still marks b's side.
        if (std::any_of(v.aside.begin(), v.aside.end(), [&](int x) { return seen[static_cast<size_t>(x)]; })) continue;
        most += v.aside.size() * bside.size();
        vars.push_back(std::move(v));
        bsides.push_back(std::move(bside));
    }
    at.assign(vars.size(), 0.0);
    dedr.assign(static_cast<size_t>(n), vec3{0.0, 0.0, 0.0});
    grid = most > gridabove;
    if (!grid) {
        makepairs();
        return;
    }
    sideof.assign(vars.size() * static_cast<size_t>(n), 0);
    words = (vars.size() + 63) / 64;
    abits.assign(words * static_cast<size_t>(n), 0);
    bbits.assign(words * static_cast<size_t>(n), 0);
    for (size_t v = 0; v < vars.size(); ++v) {
        int *row = sideof.data() + v * static_cast<size_t>(n);
        const uint64_t bit = uint64_t{1} << (v & 63);
        for (size_t k = 0; k < vars[v].aside.size(); ++k) {
            row[vars[v].aside[k]] = static_cast<int>(k) + 1;
            abits[static_cast<size_t>(vars[v].aside[k]) * words + v / 64] |= bit;
        }
        for (size_t k = 0; k < bsides[v].size(); ++k) {
            row[bsides[v][k]] = -static_cast<int>(k) - 1;
            bbits[static_cast<size_t>(bsides[v][k]) * words + v / 64] |= bit;
        }
    }
}

// The list: the pairs across each bond in turn, each pair once.
void torspace::makepairs()
{
    pairs.clear();
    // Pairs already taken, a bit each at i * n + j.
    std::vector<bool> masked(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (size_t v = 0; v < vars.size(); ++v)
        for (int x : vars[v].aside)
            for (int y : bsides[v]) {
                const int i = std::min(x, y), j = std::max(x, y);
                const size_t m = static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j);
                if (masked[m]) continue;
                masked[m] = true;
                pairs.push_back({i, j, reppair(i + 1, j + 1), 0.0});
            }
    for (cpair &p : pairs) p.d2 = sqdist3(crd[static_cast<size_t>(p.i)], crd[static_cast<size_t>(p.j)]);
}

// The pairs of the list at most the cut-off apart, through a grid of cells
// of that size; false when the coordinates do not fit one.
bool torspace::findnear()
{
    constexpr double cellmax = 1 << 20;  // cells from the origin on each axis
    const double cell = std::sqrt(repcut2) * (1.0 + 1e-9);
    std::vector<std::pair<int64_t, int>> sorted;
    sorted.reserve(static_cast<size_t>(n));
    auto key = [](int64_t x, int64_t y, int64_t z) {
        const int64_t off = static_cast<int64_t>(cellmax);
        return (x + off) << 42 | (y + off) << 21 | (z + off);
    };
    std::vector<std::array<int64_t, 3>> cellof(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        for (size_t a = 0; a < 3; ++a) {
            const double c = std::floor(crd[static_cast<size_t>(i)][a] / cell);
            if (!(std::fabs(c) < cellmax - 2)) return false;
            cellof[static_cast<size_t>(i)][a] = static_cast<int64_t>(c);
        }
        const auto &c = cellof[static_cast<size_t>(i)];
        sorted.emplace_back(key(c[0], c[1], c[2]), i);
    }
    std::sort(sorted.begin(), sorted.end());
    std::vector<gridpair> found;
    const size_t sn = static_cast<size_t>(n);
    auto consider = [&](int i, int j) {
        // The first bond with i and j on its two sides.
        const uint64_t *ai = abits.data() + static_cast<size_t>(i) * words, *bi = bbits.data() + static_cast<size_t>(i) * words;
        const uint64_t *aj = abits.data() + static_cast<size_t>(j) * words, *bj = bbits.data() + static_cast<size_t>(j) * words;
        for (size_t w = 0; w < words; ++w) {
            const uint64_t across = (ai[w] & bj[w]) | (bi[w] & aj[w]);
            if (across == 0) continue;
            const double d2 = sqdist3(crd[static_cast<size_t>(i)], crd[static_cast<size_t>(j)]);
            if (!(d2 <= repcut2)) return;
            const size_t v = w * 64 + static_cast<size_t>(std::countr_zero(across));
            const int si = sideof[v * sn + static_cast<size_t>(i)], sj = sideof[v * sn + static_cast<size_t>(j)];
            if (si > 0)
                found.push_back({static_cast<int>(v), si, -sj, {i, j, reppair(i + 1, j + 1), d2}});
            else
                found.push_back({static_cast<int>(v), sj, -si, {i, j, reppair(i + 1, j + 1), d2}});
            return;
        }
    };
    using slot = std::vector<std::pair<int64_t, int>>::const_iterator;
    for (slot first = sorted.begin(); first != sorted.end();) {
        const int64_t k0 = first->first;
        slot last = first;
        while (last != sorted.end() && last->first == k0) ++last;
        const auto &c = cellof[static_cast<size_t>(first->second)];
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const int64_t lo = key(c[0] + dx, c[1] + dy, c[2] - 1), hi = key(c[0] + dx, c[1] + dy, c[2] + 1);
                const slot from = std::lower_bound(sorted.cbegin(), sorted.cend(), std::pair<int64_t, int>{lo, -1});
                const slot to = std::lower_bound(from, sorted.cend(), std::pair<int64_t, int>{hi + 1, -1});
                for (slot a = first; a != last; ++a)
                    for (slot b = from; b != to; ++b)
                        if (b->second > a->second) consider(a->second, b->second);
            }
        first = last;
    }
    std::sort(found.begin(), found.end(), [](const gridpair &p, const gridpair &q) {
        return p.v != q.v ? p.v < q.v : p.x != q.x ? p.x < q.x : p.y < q.y;
    });
    nearby.clear();
    for (const gridpair &g : found) nearby.push_back(g.p);
    return true;
}

// The pairs to sum, in list order: the list, or with the grid those within
// the cut-off.
const std::vector<torspace::cpair> &torspace::close()
{
    if (!grid) return pairs;
    if (!nearok) {
        if (!findnear()) {
            // Coordinates out of any grid: the list after all.
            grid = false;
            makepairs();
            return pairs;
        }
        nearok = true;
    }
    return nearby;
}

void torspace::torapply(const std::vector<double> &x)
{
    bool moved = false;
    for (size_t v = 0; v < vars.size(); ++v) {
        const double d = x[v] - at[v];
        if (std::fabs(d) <= minmove) continue;
        const torvar &t = vars[v];
        mat3 r;
        if (!rotaxis(d, crd[static_cast<size_t>(t.a)], crd[static_cast<size_t>(t.b)], r)) continue;
        const vec3 centre = crd[static_cast<size_t>(t.b)];
        for (int m : t.aside) rotpnt(crd[static_cast<size_t>(m)], centre, r);
        at[v] = x[v];
        moved = true;
    }
    if (!moved) return;
    nearok = false;
    for (cpair &p : pairs) p.d2 = sqdist3(crd[static_cast<size_t>(p.i)], crd[static_cast<size_t>(p.j)]);
}

double torspace::tortarget(const std::vector<double> &x)
{
    torapply(x);
    double e = 0.0;
    for (size_t v = 0; v < vars.size(); ++v) e += vars[v].term->val(vars[v].term->phi0 - x[v]);
    for (const cpair &p : close())
        if (p.d2 < repcut2) e += p.c / pow6(p.d2);
    return e;
}

void torspace::torgrad(const std::vector<double> &x, std::vector<double> &g)
{
    torapply(x);
    // Derivatives of the repulsion by atom position; a pair inside one side
    // of a bond adds no torque about it, so the sides' sums give the
    // derivative by each torsion.
    std::fill(dedr.begin(), dedr.end(), vec3{0.0, 0.0, 0.0});
    for (const cpair &p : close()) {
        if (p.d2 > repcut2) continue;
        const double pairdx = -12.0 * p.c / (pow6(p.d2) * p.d2);
        const vec3 &a = crd[static_cast<size_t>(p.i)], &b = crd[static_cast<size_t>(p.j)];
        vec3 &fi = dedr[static_cast<size_t>(p.i)], &fj = dedr[static_cast<size_t>(p.j)];
        for (int k = 0; k < 3; ++k) {
            const double d = pairdx * (a[static_cast<size_t>(k)] - b[static_cast<size_t>(k)]);
            fi[static_cast<size_t>(k)] += d;
            fj[static_cast<size_t>(k)] -= d;
        }
    }
    g.assign(vars.size(), 0.0);
    for (size_t v = 0; v < vars.size(); ++v) {
        const torvar &t = vars[v];
        g[v] = -t.term->der(t.term->phi0 - x[v]);
        const vec3 &pa = crd[static_cast<size_t>(t.a)];
        vec3 u, w, r;
        vecdiff(pa, crd[static_cast<size_t>(t.b)], u);
        if (!vnorm(u, u)) continue;
        // Turning a's side by dx about a -> b moves m by -(u x (m - a)) dx.
        for (int m : t.aside) {
            vecdiff(crd[static_cast<size_t>(m)], pa, r);
            vcross(u, r, w);
            g[v] -= vdot(w, dedr[static_cast<size_t>(m)]);
        }
    }
}

double opttor(int n, std::vector<vec3> &coords, const std::vector<tornode> &chain, double target)
{
    torspace ts(n, coords, chain);
    std::vector<double> x(static_cast<size_t>(ts.nvar()), 0.0);
    if (trace.y) tprintf("Begin opttor(): %f\n", ts.tortarget(x));
    varmet(
        x, optftol, target, optits, [&](const std::vector<double> &v) { return ts.tortarget(v); },
        [&](const std::vector<double> &v, std::vector<double> &g) { ts.torgrad(v, g); }, optstep);
    // The coordinates go to the minimum found, not to the last trial point
    // of the line search, so the trace switch never changes the model.
    const double e = ts.tortarget(x);
    if (trace.y) tprintf("End %f\n", e);
    return e;
}

void toropt(const bondpairs &list)
{
    if (curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat)) return;
    const std::vector<tornode> chain = torlist(list);
    // Within what is left of the user time limit of the record.
    settimelimit(core::timeleft(optlimit));
    opttor(curmol->nat, xyz, chain, opttarget);
}

}  // namespace hx::gen3d
