#include "builder/quality.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "builder/intcoord.h"
#include "engine/core/ctedit.h"
#include "engine/core/elements.h"
#include "engine/core/linbuf.h"
#include "engine/core/mol.h"
#include "engine/core/sorting.h"
#include "engine/core/vecmath.h"
#include "engine/core/workarrays.h"
#include "perception/stereosetup.h"
#include "perception/topdist.h"

namespace hx::builder {

namespace {

constexpr double maxblrel = 0.25;                 // relative bond-length deviation
constexpr double minangle = 0.6981317007977319;   // 40 degrees
constexpr double maxangdev = 0.8726646259971649888;  // 50 degrees
constexpr double maxangrel = 0.5;                 // relative angle deviation
constexpr double strainrel = 0.3;                 // a strained angle

int lab(int a)
{
    return curmol->at(a).la;
}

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
                const double dev = std::fabs(th - a3) > std::fabs(th - a0) ? std::fabs(th - a0) : std::fabs(th - a3);
                looked += 1;
                if (th < minangle || dev > maxangdev) return 1;
                const double r = dev / a3;
                if (r > maxangrel) return 1;
                if (r > strainrel) strained += 1;
            }
        }
    }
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
    if (engine::isinvn(a)) return 0;
    bubsort(std::span<int>(lig, static_cast<size_t>(k)), k);
    const vec3 &from = k == 4 ? pt(lig[3]) : pt(a);
    vec3 u, v, w;
    vecdiff(pt(lig[0]), from, u);
    vecdiff(pt(lig[1]), from, v);
    vecdiff(pt(lig[2]), from, w);
    if (x.st * tripprod(u, v, w) > 0.0) {
        tprintf("ERROR quality(): Violated stereo atom %d\n", x.la);
        return 1;
    }
    return 0;
}

int qualcist(int a, int b)
{
    if (engine::nconn(a) <= 1 || engine::nconn(b) <= 1) return 0;
    if (geoof(a) != 3 || geoof(b) != 3) return 0;
    const int rs = engine::inring(2, a, b);
    if (rs != 0 && rs < 8) return 0;
    const int f = engine::getbflg(a, b);
    if (!(f & (bcis | btrans)) || (f & bctring)) return 0;
    const int ra = cistref(a, b), rb = cistref(b, a);
    if (ra == 0 || rb == 0) return 0;
    const double tau = std::fabs(torang(pt(ra), pt(a), pt(b), pt(rb)) / degrad);
    if (tau < 80.0 && !(f & bcis)) return 1;
    if (tau > 100.0 && !(f & btrans)) return 1;
    return 0;
}

int badcont()
{
    if (!hascoords()) return 0;
    const int n = curmol->nat;
    const std::vector<int> d = perception::topdmax(3);
    ccratio = 1.0;
    for (int i = 1; i <= n; ++i) {
        const int ei = curmol->at(i).sy;
        if (ei < 0 || ei >= nelem) continue;
        for (int j = i + 1; j <= n; ++j) {
            if (d[static_cast<size_t>(i - 1) * static_cast<size_t>(n) + static_cast<size_t>(j - 1)] <= 3) continue;
            const int ej = curmol->at(j).sy;
            if (ej < 0 || ej >= nelem) continue;
            double r = 0.75 * (vdwrad[ei] + vdwrad[ej]);
            if (ei == 1 || ej == 1) r *= 0.8;
            if (ei == 1 && ej == 1) r *= 0.8;
            if (r <= 0.0) continue;
            const double ratio = dist3(pt(i), pt(j)) / r;
            if (ratio < ccratio) ccratio = ratio;
        }
    }
    return ccratio < 0.5 ? 1 : 0;
}

int ncontact(double f)
{
    if (!hascoords()) return 0;
    const int n = curmol->nat;
    const std::vector<int> d = perception::topdmax(3);
    auto radius = [](int l) {
        return l >= 0 && static_cast<size_t>(l) < crad.size() ? crad[static_cast<size_t>(l)] : 0.0;
    };
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        if (lab(i) == 0) continue;
        for (int j = i + 1; j <= n; ++j) {
            if (lab(j) == 0) continue;
            if (d[static_cast<size_t>(i - 1) * static_cast<size_t>(n) + static_cast<size_t>(j - 1)] <= 3) continue;
            if (dist3(pt(i), pt(j)) <= f * (radius(lab(i)) + radius(lab(j)))) count += 1;
        }
    }
    return count;
}

int quality(int nobad)
{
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
