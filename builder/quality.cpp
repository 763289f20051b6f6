/*
 * Judges a built model by comparing its coordinates in xyz with reference bond lengths and angles,
 * the stored stereo marks and, on request, contact distances. quality runs the tests in turn and
 * stops at the first failure; the geometry test has to come first, because it also establishes
 * that a molecule and finite coordinates exist for the later ones. Both contact tests share
 * closepairs, which proposes candidate pairs through a grid and leaves the exact distance check to
 * its visitor. badcont also leaves its smallest ratio in the shared ccratio.
 */
#include "builder/quality.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <vector>

#include "builder/intcoord.h"
#include "core/atomclass.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/sorting.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/stereosetup.h"
#include "perception/topdist.h"

namespace hx::builder {

namespace {

constexpr double maxblrel = 0.25;                 // relative bond-length deviation
constexpr double minangle = 0.6981317007977319;   // 40 degrees
constexpr double maxangdev = 0.8726646259971649888;  // 50 degrees
constexpr double maxangrel = 0.5;                 // relative angle deviation
// An angle past this limit is only counted; chkgeom rejects the model when such angles are the
// majority.
constexpr double strainrel = 0.3;                 // a strained angle

int lab(int a)
{
    return curmol->at(a).la;
}

// Atom numbers start at 1 and xyz at 0. There is no range check here, so the public tests on the
// whole model call hascoords before using it.
const vec3 &pt(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

bool hascoords()
{
    return curmol != nullptr && xyz.size() >= static_cast<size_t>(curmol->nat);
}

// Neighbour of a other than b that serves as the cis/trans reference: the
// smallest-numbered one without the added-hydrogen flag; 0 when there is
// none or two such neighbours are equivalent.
int cistref(int a, int b)
{
    const atom &x = curmol->at(a);
    int best = 0;
    for (int k = 0; k < maxnb; ++k) {
        const int y = x.nb[k];
        if (y == 0 || y == b || (curmol->at(y).alabel & ahadd)) continue;
        // Later slots are enough, because an earlier neighbour was already compared with this one.
        // One equivalent pair makes the reference ambiguous, and the 0 returned leaves the bond
        // unjudged in qualcist.
        for (int l = k + 1; l < maxnb; ++l) {
            const int z = x.nb[l];
            if (z == 0 || z == b || (curmol->at(z).alabel & ahadd)) continue;
            if (curmol->at(y).hash == curmol->at(z).hash) return 0;
        }
        if (best == 0 || y < best) best = y;
    }
    return best;
}

}  // namespace

int chkgeom()
{
    if (!hascoords()) return 1;
    const int n = curmol->nat;
    // Overflowed coordinates are as unusable as undefined ones.
    for (int i = 1; i <= n; ++i)
        for (double c : pt(i))
            if (!std::isfinite(c)) return 1;
    int looked = 0, strained = 0;
    for (int p = 1; p <= n; ++p) {
        const atom &x = curmol->at(p);
        // Atoms with sy 1 are skipped as centres, but their bonds to other atoms are still
        // measured from the other end.
        if (x.sy == 1) continue;
        for (int y : x.nb) {
            if (y == 0 || y > n) continue;
            const double s = getbl(lab(p), lab(y), icstd);
            if (std::fabs(dist3(pt(p), pt(y)) - s) / s > maxblrel) return 1;
        }
        for (int k = 0; k < maxnb; ++k) {
            const int a = x.nb[k];
            if (a == 0 || a > n) continue;
            for (int l = k + 1; l < maxnb; ++l) {
                const int c = x.nb[l];
                if (c == 0 || c > n) continue;
                const double a0 = getba(lab(a), lab(p), lab(c), icstd);
                const double a3 = getba(lab(a), lab(p), lab(c), icopt);
                const double th = angle3(pt(a), pt(p), pt(c));
                // The angle may match either reference value, so the smaller of the two deviations
                // counts.
                const double dev = std::fabs(th - a3) > std::fabs(th - a0) ? std::fabs(th - a0) : std::fabs(th - a3);
                looked += 1;
                if (th < minangle || dev > maxangdev) return 1;
                const double r = dev / a3;
                // This limit is stricter than the 50 degrees above only for a3 below 100 degrees:
                // at a3 = 90 it rejects deviations over 45. At a3 = 109.5 an angle of 70 deviates
                // by 39.5, a ratio of 0.36, and is only counted as strained.
                if (r > maxangrel) return 1;
                if (r > strainrel) strained += 1;
            }
        }
    }
    // Exactly half is still accepted: 3 strained of 6 pass, 3 of 5 fail. With no angle examined
    // the model passes.
    return looked > 0 && 2 * strained > looked ? 1 : 0;
}

int qualster(int a)
{
    const atom &x = curmol->at(a);
    if (geoof(a) != 4 || !perception::isstcen(a)) return 0;
    int lig[maxnb], k = 0;
    for (int y : x.nb)
        if (y != 0) lig[k++] = y;
    if (k != 3 && k != 4) return 0;
    if (core::isinvn(a)) return 0;
    // The sign of the triple product depends on the order of the neighbours, so they are put in
    // ascending order first.
    bubsort(std::span<int>(lig, static_cast<size_t>(k)), k);
    // With three neighbours the centre replaces the absent fourth. It lies on the same side of
    // their plane as that neighbour would, so the sign means the same in both cases.
    const vec3 &from = k == 4 ? pt(lig[3]) : pt(a);
    vec3 u, v, w;
    vecdiff(pt(lig[0]), from, u);
    vecdiff(pt(lig[1]), from, v);
    vecdiff(pt(lig[2]), from, w);
    // A product of 0, from an x.st of 0 or a flat arrangement, counts as no violation.
    if (x.st * tripprod(u, v, w) > 0.0) {
        tprintf("ERROR quality(): Violated stereo atom %d\n", x.la);
        return 1;
    }
    return 0;
}

int qualcist(int a, int b)
{
    if (core::nconn(a) <= 1 || core::nconn(b) <= 1) return 0;
    if (geoof(a) != 3 || geoof(b) != 3) return 0;
    const int rs = core::inring(2, a, b);
    if (rs != 0 && rs < 8) return 0;
    const int f = core::getbflg(a, b);
    // A bond with neither flag, or with bctring set, has no arrangement to be checked against.
    if (!(f & (bcis | btrans)) || (f & bctring)) return 0;
    const int ra = cistref(a, b), rb = cistref(b, a);
    if (ra == 0 || rb == 0) return 0;
    const double tau = std::fabs(torang(pt(ra), pt(a), pt(b), pt(rb)) / degrad);
    // Between 80 and 100 degrees the bond is too twisted to call and passes. A bond with only
    // btrans fails at 10 degrees, and one with both flags passes at any angle.
    if (tau < 80.0 && !(f & bcis)) return 1;
    if (tau > 100.0 && !(f & btrans)) return 1;
    return 0;
}

void closepairs(double cutoff, const std::function<void(int, int)> &visit)
{
    const int n = curmol->nat;
    const size_t sn = static_cast<size_t>(n);
    // near[x] == i: atom x lies at most three bonds from atom i.
    std::vector<int> near(sn + 1, 0), queue;
    // Breadth-first walk of three levels from atom i. Marking with i itself spares clearing the
    // array between atoms, as long as no atom is marked for twice with other atoms' marks in need.
    // In a chain 1-2-3-4-5, atom 1 marks 2, 3 and 4, so only the pair 1-5 is left to visit.
    auto marknear = [&](int i) {
        queue.assign(1, i);
        near[static_cast<size_t>(i)] = i;
        for (size_t head = 0, depth = 0, end = 1; depth < 3 && head < queue.size(); ++depth) {
            for (; head < end; ++head)
                for (int x : curmol->at(queue[head]).nb)
                    if (x >= 1 && x <= n && near[static_cast<size_t>(x)] != i) {
                        near[static_cast<size_t>(x)] = i;
                        queue.push_back(x);
                    }
            end = queue.size();
        }
    };

    constexpr double cellmax = 1 << 20;  // cells from the origin on each axis
    // A cell slightly wider than the cutoff keeps two atoms within the cutoff in the same or
    // adjacent cells despite rounding. The lower bound avoids dividing by zero when the cutoff is
    // 0.
    const double cell = std::max(cutoff, 1e-3) * (1.0 + 1e-9);
    std::vector<std::array<int64_t, 3>> cellof(sn + 1);
    bool grid = true;
    for (int i = 1; i <= n && grid; ++i)
        for (int a = 0; a < 3; ++a) {
            const double c = std::floor(pt(i)[static_cast<size_t>(a)] / cell);
            // The negated comparison also catches NaN. The margin of 2 leaves room for the
            // neighbouring cell and the hi + 1 bound below, so that no key field overflows into
            // the next.
            if (!(std::fabs(c) < cellmax - 2)) {
                grid = false;
                break;
            }
            cellof[static_cast<size_t>(i)][static_cast<size_t>(a)] = static_cast<int64_t>(c);
        }
    if (!grid) {
        for (int i = 1; i <= n; ++i) {
            marknear(i);
            for (int j = i + 1; j <= n; ++j)
                if (near[static_cast<size_t>(j)] != i) visit(i, j);
        }
        return;
    }
    auto key = [&](int64_t x, int64_t y, int64_t z) {
        const int64_t off = static_cast<int64_t>(cellmax);
        // The offset makes each index non-negative and below 2^21, so the three fields fill 63
        // bits and keys sort by x, then y, then z.
        return (x + off) << 42 | (y + off) << 21 | (z + off);
    };
    std::vector<std::pair<int64_t, int>> sorted;
    sorted.reserve(sn);
    for (int i = 1; i <= n; ++i) {
        const auto &c = cellof[static_cast<size_t>(i)];
        sorted.emplace_back(key(c[0], c[1], c[2]), i);
    }
    std::sort(sorted.begin(), sorted.end());
    // Cell by cell: the atoms of the cells around it are looked up once for
    // all its atoms, three cells along z at a time (their keys follow each
    // other).
    using slot = std::vector<std::pair<int64_t, int>>::const_iterator;
    std::array<std::pair<slot, slot>, 9> around;
    for (slot first = sorted.begin(); first != sorted.end();) {
        const int64_t k0 = first->first;
        slot last = first;
        while (last != sorted.end() && last->first == k0) ++last;
        const auto &c = cellof[static_cast<size_t>(first->second)];
        size_t na = 0;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const int64_t lo = key(c[0] + dx, c[1] + dy, c[2] - 1), hi = key(c[0] + dx, c[1] + dy, c[2] + 1);
                // Atom numbers start at 1, so a pair with atom 0 sorts before every atom of its
                // cell; the range therefore holds exactly the cells lo to hi.
                const slot from = std::lower_bound(sorted.cbegin(), sorted.cend(), std::pair<int64_t, int>{lo, 0});
                const slot to = std::lower_bound(from, sorted.cend(), std::pair<int64_t, int>{hi + 1, 0});
                if (from != to) around[na++] = {from, to};
            }
        for (slot a = first; a != last; ++a) {
            const int i = a->second;
            marknear(i);
            for (size_t r = 0; r < na; ++r)
                for (slot b = around[r].first; b != around[r].second; ++b)
                    if (b->second > i && near[static_cast<size_t>(b->second)] != i) visit(i, b->second);
        }
        first = last;
    }
}

namespace {

// Contact distance of two elements: the pairs closer than it lower ccratio.
double contactr(int ei, int ej)
{
    // The factor 0.8 applies once for one element 1 and twice for two: radii of 1.7 and 1.2 give
    // 0.75 * 2.9 * 0.8 = 1.74 when one is element 1.
    double r = 0.75 * (vdwrad[ei] + vdwrad[ej]);
    if (ei == 1 || ej == 1) r *= 0.8;
    if (ei == 1 && ej == 1) r *= 0.8;
    return r;
}

}  // namespace

int badcont()
{
    if (!hascoords()) return 0;
    // The ratio starts at 1 and can only fall, so 1 afterwards means that no pair came closer than
    // its contact distance. Without coordinates the old value stays.
    ccratio = 1.0;
    auto valid = [](int e) { return e >= 0 && e < nelem; };
    // Only pairs closer than their contact distance, which is at most 1.5
    // times the largest radius, can bring the ratio below 1.
    double cutoff = 0.0;
    for (int i = 1; i <= curmol->nat; ++i) {
        const int e = curmol->at(i).sy;
        if (valid(e)) cutoff = std::max(cutoff, 1.5 * vdwrad[e]);
    }
    closepairs(cutoff, [&](int i, int j) {
        const int ei = curmol->at(i).sy, ej = curmol->at(j).sy;
        if (!valid(ei) || !valid(ej)) return;
        const double r = contactr(ei, ej);
        if (r <= 0.0) return;
        const double ratio = dist3(pt(i), pt(j)) / r;
        if (ratio < ccratio) ccratio = ratio;
    });
    return ccratio < 0.5 ? 1 : 0;
}

int ncontact(double f)
{
    if (!hascoords()) return 0;
    auto radius = [](int l) {
        return l >= 0 && static_cast<size_t>(l) < crad.size() ? crad[static_cast<size_t>(l)] : 0.0;
    };
    double rmax = 0.0;
    for (int i = 1; i <= curmol->nat; ++i) rmax = std::max(rmax, std::fabs(radius(lab(i))));
    int count = 0;
    // Twice the largest radius bounds every sum of two radii, so the grid misses no pair that the
    // test inside would count.
    closepairs(std::fabs(f) * 2.0 * rmax, [&](int i, int j) {
        if (lab(i) == 0 || lab(j) == 0) return;
        if (dist3(pt(i), pt(j)) <= f * (radius(lab(i)) + radius(lab(j)))) count += 1;
    });
    return count;
}

int quality(int nobad)
{
    // A missing molecule also ends here, which is why curmol can be used below without a check.
    if (chkgeom()) {
        tprintf("ERROR quality(): Some internal coordinates are heavily distorted\n");
        return 0;
    }
    const int n = curmol->nat;
    for (int i = 1; i <= n; ++i)
        if (qualster(i)) return 0;
    for (int j = 1; j <= n; ++j) {
        const atom &x = curmol->at(j);
        for (int k = 0; k < maxnb; ++k) {
            const int y = x.nb[k];
            // The condition y > j takes each double bond once, from its lower-numbered atom.
            if (y > j && y <= n && x.bo[k] == 2 && qualcist(j, y)) {
                tprintf("ERROR quality: Violated cis/trans bond %d-%d\n", j, y);
                return 0;
            }
        }
    }
    if (nobad && badcont()) {
        tprintf("ERROR quality(): Bad contacts detected\n");
        return 0;
    }
    return 1;
}

}  // namespace hx::builder
