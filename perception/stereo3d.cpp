// Stereo descriptors and cis/trans flags from 3D coordinates, and the axis
// search, the cis/trans rule and the amide test that the perception from 2D
// drawings uses as well.
#include "perception/stereo3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "core/combinat.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringquery.h"
#include "core/sorting.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/bflag.h"
#include "perception/parity.h"
#include "perception/stereosetup.h"

namespace hx::perception {

using core::nconn;

namespace {

constexpr double flatvol = 0.1;       // |triple product| of a flat centre
constexpr double axisangle3d = 120.0; // smallest angle of an axis, degrees
constexpr double transangle = 90.0;   // a torsion at least this wide is trans
constexpr double ampiorder = 0.6;     // HMO order above which -d amide reads a bond
constexpr int oxygen = 8, carbon = 6, nitrogen = 7;

// Work-array index of an atom: its label, the position in the whole molecule.
size_t lab(int a)
{
    const int l = curmol->at(a).la;
    return static_cast<size_t>(l > 0 ? l : 0);
}

bool isadded(int a)
{
    return isatom(a) && (curmol->at(a).alabel & ahadd) != 0;
}

const vec3 &point(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

bool haspoint(int a)
{
    return isatom(a) && static_cast<size_t>(a) <= xyz.size();
}

// Elements that make a centre of a coordination compound.
bool ismetal(int sy)
{
    return (sy >= 21 && sy <= 30) || (sy >= 39 && sy <= 48) || (sy >= 57 && sy <= 80) || (sy >= 89 && sy <= 103);
}

// Trigonal C with exactly one double bond to O.
bool amidcarb(int c)
{
    if (!isatom(c) || curmol->at(c).sy != carbon || geotypeof(c) != 3) return false;
    const atom &x = curmol->at(c);
    int n = 0;
    for (int k = 0; k < maxnb; ++k)
        if (isatom(x.nb[k]) && x.bo[k] == 2 && curmol->at(x.nb[k]).sy == oxygen) ++n;
    return n == 1;
}

// N with two free electrons and a neighbour amidcarb accepts.
bool amidnitro(int n)
{
    if (!isatom(n) || curmol->at(n).sy != nitrogen || curmol->at(n).fe != 2) return false;
    for (int b : curmol->at(n).nb)
        if (amidcarb(b)) return true;
    return false;
}

// An axis candidate: ligand indices i, j (the one of the smaller atom
// number first) and the angle between them in degrees.
struct axrec {
    int i, j;
    double angle;
};

}  // namespace

bool onaline(const vec3 &p, const vec3 &q, const vec3 &r)
{
    return angle3(p, q, r) >= straightangle;
}

int labelof(int a)
{
    return isatom(a) ? curmol->at(a).la : 0;
}

int geotypeof(int a)
{
    // Label 0 (an atom without one) has no geometry type here.
    return isatom(a) && lab(a) > 0 ? geoof(a) : 0;
}

int curdesc(int a)
{
    const size_t l = lab(a);
    return l < stertab.size() ? stertab[l][0] : curmol->at(a).st;
}

void setdesc(int a, int d)
{
    curmol->at(a).st = d;
    const size_t l = lab(a);
    if (l < stertab.size()) stertab[l][0] = d;
}

void setligs(int a, const int lig[maxnb])
{
    atom &x = curmol->at(a);
    const size_t l = lab(a);
    for (int k = 0; k < maxnb; ++k) {
        x.lig[k] = lig[k];
        if (l < stertab.size()) stertab[l][static_cast<size_t>(k) + 1] = lig[k];
    }
}

void addligs(int a, bool (*skip)(int))
{
    atom &x = curmol->at(a);
    int k = 0;
    while (k < maxnb && x.lig[k] != 0) ++k;
    const size_t l = lab(a);
    for (int b : x.nb) {
        if (k >= maxnb) break;
        if (!isatom(b) || !skip(b) || std::find(x.lig, x.lig + k, b) != x.lig + k) continue;
        x.lig[k] = b;
        if (l < stertab.size()) stertab[l][static_cast<size_t>(k) + 1] = b;
        ++k;
    }
}

void prhigher(const char *routine, int a)
{
    tprintf("\nINFORMATION %s(): Higher stereo descriptor for atom %2d:\n   ", routine, a);
    prdesc(a);
}

int isamidcn(int a, int b)
{
    return (amidnitro(a) && amidcarb(b)) || (amidnitro(b) && amidcarb(a)) ? 1 : 0;
}

bool ezbond(size_t row)
{
    const bondrow &r = bonds[row];
    if (r.bo == 2) return true;
    if (!amide) return false;
    if (row < hmobo.size() && hmobo[row] > ampiorder) return true;
    return isamidcn(r.a, r.b) != 0;
}

int ligaxes(int a, int n, const int *lig, const vec3 *pts, const vec3 &c, double minangle, bool sorted,
            const char *few, const char *none, int out[maxnb])
{
    std::fill(out, out + maxnb, 0);
    n = std::clamp(n, 0, maxnb);
    int want = geotypeof(a) == 5 ? 1 : n / 2;
    // Candidates sorted by angle, largest first; equal angles keep their order.
    std::vector<axrec> cand;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const int rs = core::inring(3, lig[i], a, lig[j]);
            if (rs != 0 && rs <= 8) continue;
            const double deg = angle3(pts[i], c, pts[j]) / pi * 180.0;
            if (deg < minangle) continue;
            axrec r = lig[i] < lig[j] ? axrec{i, j, deg} : axrec{j, i, deg};
            auto at = std::upper_bound(cand.begin(), cand.end(), deg,
                                       [](double d, const axrec &x) { return d > x.angle; });
            cand.insert(at, r);
        }
    const int ncand = static_cast<int>(cand.size());
    if (ncand < want) {
        tprintf(few, a);
        want = ncand;
    }
    // The combination of want candidates without a shared ligand and with
    // the largest sum of angles; the first one on ties.
    std::vector<int> best, pick(static_cast<size_t>(want) + 1);
    double bestsum = 0.0;
    for (int k = 1; k <= want; ++k) pick[static_cast<size_t>(k)] = k;
    if (want > 0) {
        do {
            unsigned used = 0;
            double sum = 0.0;
            bool ok = true;
            for (int k = 1; k <= want && ok; ++k) {
                const axrec &r = cand[static_cast<size_t>(pick[static_cast<size_t>(k)] - 1)];
                const unsigned m = (1u << r.i) | (1u << r.j);
                ok = (used & m) == 0;
                used |= m;
                sum += r.angle;
            }
            if (ok && sum > bestsum) {
                bestsum = sum;
                best.assign(pick.begin() + 1, pick.end());
            }
        } while (nextcomb(want, ncand, pick));
    }
    if (bestsum == 0.0) {
        tprintf(none, a);
        best.clear();
    }
    std::sort(best.begin(), best.end());
    int pos = 0;
    unsigned used = 0;
    for (int k : best) {
        const axrec &r = cand[static_cast<size_t>(k - 1)];
        out[pos++] = lig[r.i];
        out[pos++] = lig[r.j];
        used |= (1u << r.i) | (1u << r.j);
    }
    for (int i = 0; i < n && pos < maxnb; ++i)
        if (!(used & (1u << i))) out[pos++] = lig[i];
    if (sorted) {
        if (geotypeof(a) == 6) {
            for (bool moved = true; moved;) {
                moved = false;
                for (int p = 0; p + 2 < maxnb; p += 2)
                    if (out[p] != 0 && out[p + 2] != 0 && out[p + 2] < out[p]) {
                        std::swap(out[p], out[p + 2]);
                        std::swap(out[p + 1], out[p + 3]);
                        moved = true;
                    }
            }
        } else {
            for (bool moved = true; moved;) {
                moved = false;
                for (int p = 2; p + 1 < maxnb; ++p)
                    if (out[p] != 0 && out[p + 1] != 0 && out[p + 1] < out[p]) {
                        std::swap(out[p], out[p + 1]);
                        moved = true;
                    }
            }
        }
    }
    return static_cast<int>(best.size());
}

void ezflags(int a, int b, const std::vector<vec3> &pts, const std::vector<char> &has)
{
    clrbflag(a, b, bcis | btrans);
    if (!isatom(a) || !isatom(b) || static_cast<size_t>(std::max(a, b)) > pts.size()) return;
    if (nconn(a) < 2 || nconn(b) < 2) return;
    if (core::nhexpl(a) + curmol->at(a).ha > 1 || core::nhexpl(b) + curmol->at(b).ha > 1) return;
    auto usable = [&](int x) {
        return isatom(x) && static_cast<size_t>(x) <= has.size() && has[static_cast<size_t>(x - 1)] &&
               !(curmol->at(x).alabel & ahadd);
    };
    // The lowest usable neighbour of end e other than the partner p; 0 when
    // there is none or when two of them are alike.
    auto ref = [&](int e, int p) {
        int low = 0, other = 0;
        for (int x : curmol->at(e).nb) {
            if (x == p || !usable(x)) continue;
            if (low == 0 || x < low) {
                other = low;
                low = x;
            } else {
                other = x;
            }
        }
        if (other != 0 && curmol->at(other).hash == curmol->at(low).hash) return 0;
        return low;
    };
    const int c = ref(a, b), d = ref(b, a);
    if (c == 0 || d == 0) return;
    const vec3 &pc = pts[static_cast<size_t>(c - 1)], &pa = pts[static_cast<size_t>(a - 1)];
    const vec3 &pb = pts[static_cast<size_t>(b - 1)], &pd = pts[static_cast<size_t>(d - 1)];
    // Three atoms on a line give no torsion, and a reference nearly on the
    // line of the bond (the end of an azide, a diazo group or a cumulene)
    // only one that the coordinates' noise decides: no configuration.
    const double t = torang(pc, pa, pb, pd);
    if (t == notorsion || onaline(pc, pa, pb) || onaline(pa, pb, pd)) return;
    core::setbflg(a, b, std::fabs(t) / pi * 180.0 >= transangle ? btrans : bcis);
}

int c3tetra(int a, int n, const int *lig)
{
    if (!allster && !isstcen(a)) {
        setdesc(a, 0);
        return 1;
    }
    std::array<int, maxnb> l{};
    n = std::clamp(n, 3, maxnb);
    std::copy(lig, lig + n, l.begin());
    bubsort(l, n);
    const vec3 &o = n == 3 ? point(a) : point(l[3]);
    vec3 v[3];
    for (int k = 0; k < 3; ++k) vecdiff(point(l[static_cast<size_t>(k)]), o, v[k]);
    const double x = tripprod(v[0], v[1], v[2]);
    if (std::fabs(x) < flatvol) return 1;
    const int p = stparity(labelof(a), labelof(l[1]), labelof(l[2]), labelof(l[0]));
    const int s = curdesc(a) < 0 ? -1 : 1;
    const int d = p * x > 0 ? -s : s;
    if (curdesc(a) != 0 && curdesc(a) != d) {
        if (ster3d) setdesc(a, d);
        return 0;
    }
    setdesc(a, d);
    return 1;
}

// The hand of a higher centre from the centre's vectors to the first
// ligands of its three axes (for a bipyramid: an axial and two equatorial).
void handof(int a, const int out[maxnb], int third)
{
    vec3 v[3];
    const int at[3] = {out[0], out[2], third};
    for (int k = 0; k < 3; ++k) vecdiff(point(at[k]), point(a), v[k]);
    const double x = tripprod(v[0], v[1], v[2]);
    const int p = stparity(labelof(a), labelof(out[2]), labelof(third), labelof(out[0]));
    if (p * x > 0) setdesc(a, -curdesc(a));
}

int c3oct(int a, int n, const int *lig)
{
    int out[maxnb];
    c3axes(a, n, lig, out);
    setligs(a, out);
    if (n <= 4) return 1;
    handof(a, out, out[4]);
    return 1;
}

int c3tb(int a, int n, const int *lig)
{
    int out[maxnb];
    c3axes(a, n, lig, out);
    setligs(a, out);
    if (n <= 3) return 1;
    handof(a, out, out[4] != 0 ? out[4] : out[3]);
    return 1;
}

int c3geom(int a, int n, const int *lig)
{
    switch (geotypeof(a)) {
    case 5: return c3tb(a, n, lig);
    case 6: return c3oct(a, n, lig);
    default: return c3tetra(a, n, lig);
    }
}

int c3axes(int a, int n, const int *lig, int out[maxnb])
{
    vec3 pts[maxnb];
    n = std::clamp(n, 0, maxnb);
    for (int k = 0; k < n; ++k) pts[k] = point(lig[k]);
    return ligaxes(a, n, lig, pts, point(a), axisangle3d, true,
                   "WARNING clcster3(): Number of possible axes at atom %d insufficient\n",
                   "ERROR clcster3(): Insufficient number of axes at atom %d\n", out);
}

void c3ez(int a, int b)
{
    std::vector<char> has(xyz.size(), 1);
    ezflags(a, b, xyz, has);
}

void clcster3()
{
    if (curmol == nullptr || xyz.empty()) return;
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &x = curmol->at(i);
        const int g = geotypeof(i);
        if ((nconn(i) > 4 || ismetal(x.sy)) && g > 4) setdesc(i, g);
        int lig[maxnb], n = 0;
        for (int b : x.nb)
            if (haspoint(b) && !isadded(b)) lig[n++] = b;
        if (!haspoint(i) || !(g > 4 || n >= 3)) continue;
        const int r = c3geom(i, n, lig);
        if (r != 0 || g < 4) {
            if (g > 4) {
                addligs(i, isadded);
                if (trace.g) prhigher("clcster3", i);
            }
        } else if (g >= 4 && isstereo(i)) {
            tprintf("WARNING clcster3(): Collision of implicit stereo descriptor and 3D coordinates at atom %d\n", i);
            tprintf(ster3d ? "                    3D-configuration overrides atomic stereo descriptor\n"
                           : "                    atomic stereo descriptor overrides 3D-configuration\n");
        }
    }
    if (st2dignorect || hmobo.empty()) return;
    const std::vector<char> has(xyz.size(), 1);
    for (size_t r = 0; r < bonds.size() && r < static_cast<size_t>(nbond); ++r)
        if (ezbond(r)) ezflags(bonds[r].a, bonds[r].b, xyz, has);
}

}  // namespace hx::perception
