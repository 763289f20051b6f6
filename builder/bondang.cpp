/*
 * Gives every pair of neighbours of a centre a standard angle, averages symmetry-equivalent angles
 * and then shifts the angles of a centre until one spatial arrangement can satisfy them. initba
 * drives this: it lays out batab, fills it through defba, then runs symba and after that optang
 * for each atom. All steps work in place on the cur values of batab, in radians, and a row marked
 * fixed is an anchor for the others in optang. optang can also be run alone for one centre whose
 * rows were changed afterwards. atrad is separate and uses neither the table nor the angles.
 */
#include "builder/bondang.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "builder/bondlen.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/pathtools.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/stdval.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/parity.h"

namespace hx::builder {

namespace {

constexpr double twopi = 2.0 * pi;
constexpr double ang108 = 1.8849555921538763;
constexpr double ang179 = 3.1241393610698505;
constexpr double angtet = 1.910611932158192916;  // 109.4712206 degrees

// Gives -1 for an index outside the molecule, so that callers can compare elements and build keys
// without a range check.
int elemof(int a)
{
    return curmol != nullptr && a >= 1 && a <= curmol->nat ? curmol->at(a).sy : -1;
}

// Geometry type by label.
int geolab(int label)
{
    return geooflabel(label);
}

// Positions of the ends of a centre's angles in the local frame of one
// reference angle.
struct frame {
    struct pt {
        int atom;
        vec3 x;
        bool placed;
    };
    std::vector<pt> pts;

    pt *find(int atom)
    {
        for (pt &p : pts)
            if (p.atom == atom) return &p;
        return nullptr;
    }
};

// Places x from its working angles to the reference ends a and c (angle
// theta between them); false when it cannot be placed.
bool angpos(int centre, int a, int c, double theta, int x, vec3 &out)
{
    double alpha = getba(x, centre, c, iccur), beta = getba(x, centre, a, iccur);
    // Three angles around one point cannot add up to more than the full circle. The excess is
    // split evenly: theta 120, alpha 130 and beta 120 degrees are 10 too many and become 120, 125
    // and 115.
    const double over = theta + alpha + beta - twopi;
    if (over > 0.0) {
        alpha -= over / 2.0;
        beta -= over / 2.0;
    }
    // An end practically opposite c, and below one opposite a, has its direction settled by that
    // alone; the other angle is ignored.
    if (alpha > 179.0 * degrad) {
        out = {-std::sin(theta), 0.0, -std::cos(theta)};
        return true;
    }
    if (beta > 179.0 * degrad) {
        out = {0.0, 0.0, -1.0};
        return true;
    }
    // The general solution divides by sin(theta), so a reference angle near 0 or 180 degrees
    // cannot be used.
    const double st = std::sin(theta);
    if (std::fabs(st) < 0.00001) return false;
    // With a at (0,0,1), the z component of x is cos(beta). The product of x with c, sin(theta)*xx
    // + cos(theta)*xz, must be cos(alpha), which is solved for xx here.
    const double xx = (std::cos(alpha) - std::cos(theta) * std::cos(beta)) / st;
    const double xz = std::cos(beta);
    // What the unit length leaves for y squared. A slightly negative value is rounding and means
    // that x lies in the plane of a and c; a clearly negative one means that the three angles
    // cannot occur together.
    double q = 1.0 - xz * xz - xx * xx;
    if (q < 0.0) {
        if (q < -0.00001) return false;
        q = 0.0;
    }
    // The angles leave two mirror-image positions; the parity of the centre chooses the side of
    // the plane.
    out = {xx, perception::stparity(centre, a, c, x) * std::sqrt(q), xz};
    return true;
}

// Trial angles of the rows [f, e) of the centre with row k as reference;
// false when the reference angle is linear.
bool angtrial(int centre, int f, int e, int k, std::vector<double> &trial, std::vector<int> &flag)
{
    const barow &ref = batab[static_cast<size_t>(k)];
    if (islinear(ref.a, ref.c, centre)) return false;
    const double theta = ref.cur;
    frame fr;
    // The reference angle spans the local frame: a lies on the z axis and c in the xz plane, theta
    // away from it.
    fr.pts.push_back({ref.a, {0.0, 0.0, 1.0}, true});
    fr.pts.push_back({ref.c, {std::sin(theta), 0.0, std::cos(theta)}, true});
    for (int r = f; r < e; ++r) {
        const barow &x = batab[static_cast<size_t>(r)];
        for (int end : {x.a, x.c}) {
            // An end occurs in several rows of the centre but is placed once, so that all its
            // angles are measured from the same point.
            if (fr.find(end) != nullptr) continue;
            vec3 p{};
            const bool ok = angpos(centre, ref.a, ref.c, theta, end, p);
            fr.pts.push_back({end, p, ok});
        }
    }
    const vec3 origin{0.0, 0.0, 0.0};
    for (int r = f; r < e; ++r) {
        const barow &x = batab[static_cast<size_t>(r)];
        const size_t i = static_cast<size_t>(r - f);
        // The pointers stay valid because no point is added any more; a push_back could move the
        // vector's storage.
        const frame::pt *pa = fr.find(x.a), *pc = fr.find(x.c);
        // A fixed row returns its own value, so its correction in optang is zero and it keeps its
        // angle through all passes.
        if (x.fixed) {
            trial[i] = x.cur;
            flag[i] = 1;
        } else if (pa->placed && pc->placed) {
            trial[i] = angle3(pa->x, origin, pc->x);
            flag[i] = 0;
        } else {
            // Without positions for both ends there is nothing to measure, so the angle is
            // narrowed by 5 degrees, which changes the input of the next pass.
            trial[i] = x.cur - 0.08726646259971649;
            flag[i] = -1;
        }
    }
    return true;
}

// Three angles at a trigonal centre: the free ones share what the fixed ones
// leave of the full circle.
void angsp2(int f, int e)
{
    int i = 0;
    double s = 0.0;
    for (int r = f; r < e; ++r)
        if (batab[static_cast<size_t>(r)].fixed) ++i, s += batab[static_cast<size_t>(r)].cur;
    // With all three fixed there is nothing to share, and the division below would be by zero.
    // With one fixed angle of 110 degrees the other two get (360 - 110) / 2 = 125 each.
    if (i == 3) return;
    const float v = static_cast<float>((twopi - s) / (3 - i));
    for (int r = f; r < e; ++r) {
        barow &x = batab[static_cast<size_t>(r)];
        if (!x.fixed) x.opt = x.cur = v;
    }
}

// Symmetry-equivalent angles (equal classes of both ends and the centre, and
// equal ring size) get the mean of their working angles.
void symba()
{
    struct ent {
        int row, e1, cc, e2, ring;
        float ang;
    };
    std::vector<ent> v;
    for (int r = 0; r < nba; ++r) {
        const barow &x = batab[static_cast<size_t>(r)];
        // Beyond type 4, equivalent ends may stand at different angles, such as 90 and 180 degrees
        // in case 6 of defba, and a mean would fit neither.
        if (geolab(x.centre) > 4) continue;
        int h1 = curmol->at(x.a).hash, h2 = curmol->at(x.c).hash;
        // The ends are ordered by class, so that a-centre-c and its mirror image c-centre-a fall
        // into the same run.
        if (h1 > h2) std::swap(h1, h2);
        v.push_back({r, h1, curmol->at(x.centre).hash, h2, core::inring(3, x.a, x.centre, x.c), x.cur});
    }
    auto key = [](const ent &p) { return std::array<int, 5>{p.e1, p.cc, p.e2, p.ring, p.row}; };
    // Ties keep the row order, so that runs are reported in table order.
    std::sort(v.begin(), v.end(), [&](const ent &p, const ent &q) { return key(p) < key(q); });
    auto same = [](const ent &p, const ent &q) { return p.e1 == q.e1 && p.cc == q.cc && p.e2 == q.e2 && p.ring == q.ring; };
    for (size_t i = 0; i < v.size();) {
        size_t j = i + 1;
        while (j < v.size() && same(v[i], v[j])) ++j;
        if (j - i >= 2) {
            double sum = 0.0;
            for (size_t k = i; k < j; ++k) sum += v[k].ang;
            const double mean = sum / static_cast<double>(j - i);
            for (size_t k = i; k < j; ++k) {
                barow &x = batab[static_cast<size_t>(v[k].row)];
                if (trace.a && elemof(x.a) != 1 && elemof(x.c) != 1 && std::fabs(x.cur - mean) > 0.001)
                    tprintf("   Symmetric bond angle %2d-%2d-%2d %.1f --> %.1f\n", x.a, x.centre, x.c, x.cur / degrad,
                            mean / degrad);
                // std follows cur, so the mean also replaces the standard value; opt is not
                // touched here.
                x.cur = x.std = static_cast<float>(mean);
            }
        }
        i = j;
    }
}

}  // namespace

void bakey2(int centre, std::string &text)
{
    text.clear();
    catatkey(text, centre);
}

// The end with the lower element number comes first, then the one with the lower geometry type,
// then the one with the lower bond order. Both directions of an angle thus give one key: O=S-C is
// turned round and reads CSP3-SSP3=OSP2. Rows of the angle table must be written in this order to
// be found.
void bakey(int a, int centre, int c, std::string &text)
{
    const int sa = elemof(a), sc = elemof(c);
    const int ga = geoof(a), gc = geoof(c);
    if (sc < sa || (sc == sa && (gc < ga || (gc == ga && core::bndord(centre, c) < core::bndord(centre, a)))))
        std::swap(a, c);
    text.clear();
    catatkey(text, a);
    catbsym(text, core::bndord(a, centre));
    catatkey(text, centre);
    catbsym(text, core::bndord(centre, c));
    catatkey(text, c);
}

// The rules go from special to general: hydrogen as centre, ring rules, table row for the whole
// angle, table row for the centre alone, geometry type. Only the ring rules set fixed, so optang
// may move all other values.
double defba(int a, int centre, int c, int &fixed)
{
    fixed = 0;
    if (elemof(centre) == 1) return 180.0 * degrad;
    const int rel = toprel(a, centre, c);
    if (rel == 3 || rel == 4) {
        fixed = 1;
        return (rel == 3 ? 60.0 : 90.0) * degrad;
    }
    const int g = geoof(centre);
    if (g <= 4) {
        const int s = core::inring(3, a, centre, c);
        if (s == 5) {
            fixed = 1;
            return ang108;
        }
        if (g == 2 && s >= 6 && s <= 10) {
            fixed = 1;
            return ang179;
        }
    }
    std::string key;
    bakey(a, centre, c, key);
    double v = getpar(key.c_str(), bastd);
    // A table value of 0 counts as no entry, just like novalue. Table values are in degrees.
    if (v == novalue || v == 0.0) {
        bakey2(centre, key);
        v = getpar(key.c_str(), bastd);
    }
    if (v != novalue && v != 0.0) return v * degrad;
    const int *lig = curmol->at(centre).lig;
    switch (g) {
    case 2: return 180.0 * degrad;
    case 4: return angtet;
    case 5: {
        // The first two positions of lig are the axial ones: two axial ends are 180 degrees apart,
        // an axial and an equatorial one 90, two equatorial ones 120.
        const int axial = (a == lig[0] || a == lig[1]) + (c == lig[0] || c == lig[1]);
        return (axial == 2 ? 180.0 : axial == 1 ? 90.0 : 120.0) * degrad;
    }
    case 6: {
        // Positions 0 and 1, 2 and 3, 4 and 5 of lig are opposite each other, so equal halves k /
        // 2 mean 180 degrees. Positions 2 and 3 both give 1, while 1 and 2 give 0 and 1. An end
        // not found in lig leaves -1 and gets 90.
        int pa = -1, pc = -1;
        for (int k = 0; k < maxnb; ++k) {
            if (lig[k] == a) pa = k / 2;
            if (lig[k] == c) pc = k / 2;
        }
        return (pa >= 0 && pa == pc ? 180.0 : 90.0) * degrad;
    }
    default: return 120.0 * degrad;
    }
}

void initba()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    // Atoms with fewer than two neighbours have no angle and keep banone. For the others k
    // neighbours give k(k-1)/2 rows in one block, 6 for four neighbours; the filling loop below
    // must visit atoms and pairs in step with this count.
    bafirst.assign(static_cast<size_t>(n) + 1, banone);
    auto nnb = [](const atom &x) {
        int k = 0;
        for (int b : x.nb) k += b != 0;
        return k;
    };
    int rows = 0;
    for (int i = 1; i <= n; ++i) {
        const int k = nnb(curmol->at(i));
        if (k < 2) continue;
        bafirst[static_cast<size_t>(i)] = rows;
        rows += k * (k - 1) / 2;
    }
    nba = rows;
    batab.assign(static_cast<size_t>(rows), barow{});
    int r = 0;
    for (int i = 1; i <= n; ++i) {
        const atom &x = curmol->at(i);
        double sum = 0.0;
        int m = 0;
        for (int s1 = 0; s1 < maxnb; ++s1) {
            if (x.nb[s1] == 0) continue;
            for (int s2 = s1 + 1; s2 < maxnb; ++s2) {
                if (x.nb[s2] == 0) continue;
                // Rows hold the lower atom number in a, whatever the order of the neighbour list.
                const int a = std::min(x.nb[s1], x.nb[s2]), c = std::max(x.nb[s1], x.nb[s2]);
                int fixed = 0;
                const float v = static_cast<float>(defba(a, i, c, fixed));
                batab[static_cast<size_t>(r++)] = {a, i, c, v, v, v, fixed, fixed};
                if (core::inring(3, a, i, c) != 0) sum += v, ++m;
            }
        }
        // Narrow ring angles rule out a planar centre. The mean of its ring angles must be below
        // 80 degrees for two of them, or 102 if npi is above 1, and below 99.5 for more than two:
        // 60 and 90 give 75 and change the type. The rows just filled keep their values.
        if (geolab(i) != 3 || m < 2) continue;
        const double mu = sum / m;
        const int la = x.la;
        const int pe = la >= 0 && static_cast<size_t>(la) < npi.size() ? npi[static_cast<size_t>(la)] : 0;
        if ((m == 2 && mu < 1.3962634015954638) || (m > 2 && mu < 1.7366026057343582) ||
            (m == 2 && mu < 1.7802358370342164 && pe > 1)) {
            geotyp[static_cast<size_t>(la)] = 4;
            if (trace.a) {
                tprintf("\nWARNING initba(): Geometry type for atom %2d PLANAR --> TETRAEDER changed\n", i);
                tprintf("   Sum of %d angles: %.1f\n", m, sum / degrad);
            }
        }
    }
    // Averaging needs the complete table and can upset the balance of angles at one centre, so
    // optang has to come after it.
    symba();
    for (int i = 1; i <= n; ++i) optang(i);
    if (trace.a) {
        tprintf("\nBond angles\n");
        for (int k = 0; k < nba; ++k) {
            const barow &b = batab[static_cast<size_t>(k)];
            std::string k3, k1;
            bakey(b.a, b.centre, b.c, k3);
            bakey2(b.centre, k1);
            tprintf("   %2d-%2d-%2d   %6.1f %s (%s)\n", b.a, b.centre, b.c, b.cur / degrad, k3.c_str(), k1.c_str());
        }
    }
}

// Each row in turn serves as reference, and every row moves by the mean of the corrections found.
// Fewer than three rows means a single angle, which cannot contradict another, and linear centres
// are left as they are.
void optang(int centre)
{
    auto [f, e] = barange(centre);
    const int m = e - f;
    const int g = geolab(centre);
    if (m < 3 || g <= 2) return;
    if (m == 3 && g == 3) {
        angsp2(f, e);
        return;
    }
    const bool talk = trace.a && g > 4;
    if (talk) tprintf("\nINFORMATION optang():\n");
    const int passes = 1 + (g > 4 ? 30 : 10);
    std::vector<double> corr(static_cast<size_t>(m)), trial(static_cast<size_t>(m));
    std::vector<int> flag(static_cast<size_t>(m)), tflag(static_cast<size_t>(m));
    for (int pass = 0; pass < passes; ++pass) {
        std::fill(corr.begin(), corr.end(), 0.0);
        int ok = 0;
        for (int k = f; k < e; ++k) {
            // The table does not change until all references are done, so the result of a pass
            // does not depend on the order of the rows. Linear references are skipped and not
            // counted in ok.
            if (!angtrial(centre, f, e, k, trial, tflag)) continue;
            ++ok;
            for (int i = 0; i < m; ++i) {
                corr[static_cast<size_t>(i)] += trial[static_cast<size_t>(i)] - batab[static_cast<size_t>(f + i)].cur;
                flag[static_cast<size_t>(i)] = tflag[static_cast<size_t>(i)];
            }
        }
        if (talk) tprintf("   STEP %d\n", pass);
        if (ok == 0) break;
        double total = 0.0;
        for (int i = 0; i < m; ++i) {
            barow &x = batab[static_cast<size_t>(f + i)];
            const double d = corr[static_cast<size_t>(i)] / ok;
            if (talk)
                tprintf("      %d-%d-%d: %.2f %.2f (%d)\n", x.a, x.centre, x.c, x.cur / degrad, d / degrad,
                        flag[static_cast<size_t>(i)]);
            x.cur = static_cast<float>(x.cur + d);
            total += std::fabs(d);
        }
        // Stops when the corrections of all rows together are at most 0.015 radians, a little
        // under one degree; otherwise the pass limit ends the loop.
        if (total <= 0.015) break;
    }
    for (int r = f; r < e; ++r) batab[static_cast<size_t>(r)].opt = batab[static_cast<size_t>(r)].cur;
}

// The radius is three quarters of the van der Waals radius plus 0.2 for each hydrogen: 1.7 with
// three hydrogens gives 1.275 + 0.6 = 1.875. It is stored by label, not by atom number, hence the
// search for the highest label.
void atrad()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    int top = n;
    for (int i = 1; i <= n; ++i) top = std::max(top, curmol->at(i).la);
    if (crad.size() < static_cast<size_t>(top) + 1) crad.resize(static_cast<size_t>(top) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        const atom &x = curmol->at(i);
        if (x.la < 0) continue;
        double r = x.sy >= 0 && x.sy < nelem ? 0.75 * vdwrad[x.sy] : 0.0;
        r += 0.2 * core::nhexpl(i);
        // Hydrogens held only as a count are added only while the molecule is flagged as having
        // them.
        if (curmol->implicih) r += 0.2 * x.ha;
        int heavy = 0;
        for (int b : x.nb)
            if (b >= 1 && b <= n && curmol->at(b).sy > 1) ++heavy;
        // Four heavy neighbours enlarge the radius by a tenth, after the hydrogen share has been
        // added.
        if (heavy == 4) r *= 1.1;
        crad[static_cast<size_t>(x.la)] = r;
    }
}

}  // namespace hx::builder
