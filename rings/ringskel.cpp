// Ring skeletons from the torsions of a symbolic conformer.
#include "rings/ringskel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "builder/bondang.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "rings/nflip.h"
#include "rings/ringrec.h"
#include "rings/templates.h"

namespace hx::ringconf {

namespace {

using builder::degrad;
using builder::iccur;

constexpr int clospasses = 20;
constexpr double closed = 0.01;      // closure error that ends the passes
constexpr double closeenough = 1.5;  // closure error up to which the closed torsions are used
// The caps shrink as rings grow. For a six-ring they are 7 / 3 = 2.3 degrees for an angle and 15 /
// 3 = 5 degrees for a torsion; for a three-ring 4.7 and 10.
constexpr double angcap = 7.0 * degrad;   // largest angle step, over n/2
constexpr double torcap = 15.0 * degrad;  // largest torsion step, over n/2
constexpr double nochain = -999.999;      // closure error of a chain that cannot be built
constexpr int pseudo = -10;               // element code of a pseudo atom
constexpr double halfpi = 1.5707963267948966;

int label(int a)
{
    return curmol->at(a).la;
}

vec3 &pt(int a)
{
    // Atom positions count from 1, rows of xyz from 0.
    return xyz[static_cast<size_t>(a - 1)];
}

bool placed(int a)
{
    // The mark is the only sign that an atom has coordinates. rskelet clears it, skelstart and
    // addskel set it, and position 0 for an empty slot counts as not placed.
    return a >= 1 && a <= curmol->nat && curmol->at(a).mark == 1;
}

bool linear(int p, int q, int centre)
{
    return builder::islinear(label(p), label(q), label(centre)) != 0;
}

// Turns the points by one degree about the axis through p1 and p2.
void turn1(vec3 *pts, int n, const vec3 &p1, const vec3 &p2)
{
    mat3 r;
    rotaxis(degrad, p1, p2, r);
    for (int i = 0; i < n; ++i) rotpnt(pts[i], p1, r);
}

// The chain of 2n + 1 points built twice round the ring from its internal
// coordinates; the closure error, nochain when a point cannot be placed.
double closchain(int n, const double *bl, const double *ba, const double *ta, std::vector<vec3> &p)
{
    // Index 0 is unused. The chain needs point 2n + 1 because for even rings clostor compares the
    // points k + 1 and k + 1 + n up to k = n.
    p.assign(static_cast<size_t>(2 * n + 2), vec3{0.0, 0.0, 0.0});
    // p[k] is P(k), k from 1.
    p[2] = {0.0, bl[0], 0.0};
    // The first point is at the origin, the second along y, and the third makes the angle ba[1] at
    // the second. The one-degree turn that follows takes them off the coordinate plane without
    // changing lengths or angles.
    p[3] = {0.0, bl[0] - bl[1] * std::cos(ba[1]), bl[1] * std::sin(ba[1])};
    mat3 r;
    rotmat(degrad, vec3{0.2, 0.4, 0.7}, r);
    rotpnt(p[2], p[1], r);
    rotpnt(p[3], p[1], r);
    for (int g = 3; g <= 2 * n; ++g) {
        // Point g stands for ring position g - 1, and the indices wrap to repeat the ring. In a
        // six-ring g = 6 places point 7, the second copy of point 1, from bl[5], ba[5] and ta[4].
        const int l = (g - 1) % n;
        const double t = ta[(l + n - 1) % n];
        if (!builder::plcatom3(p[static_cast<size_t>(g - 2)], p[static_cast<size_t>(g - 1)], p[static_cast<size_t>(g)],
                               p[static_cast<size_t>(g + 1)], bl[l], ba[l], t))
            return nochain;
    }
    double s = 0.0;
    // In a closed ring point k + n falls on point k, so the error is the root mean square distance
    // between the two copies and goes to zero on closure.
    for (int k = 1; k <= n; ++k) {
        const double d = dist3(p[static_cast<size_t>(k)], p[static_cast<size_t>(k + n)]);
        s += d * d;
    }
    return std::sqrt(s / n);
}

double capped(double x, double cap)
{
    return std::clamp(x, -cap, cap);
}

vec3 unit(const vec3 &v)
{
    vec3 u{0.0, 0.0, 0.0};
    vnorm(v, u);
    return u;
}

void closang(int n, const std::vector<vec3> &p, double *ba, const int *freea, double fac)
{
    const double h = n / 2.0, cap = angcap / h;
    // The vertices are taken from the middle of the double chain, so that about half a ring lies
    // on either side of each and the correction has equal leverage both ways.
    const int m = n / 2;
    for (int e = m + 1; e <= m + n; ++e) {
        const int i = e % n;
        // An angle between three atoms placed by an earlier ring cannot change any more, so the
        // others must take up the closure error.
        if (!freea[i]) continue;
        vec3 a, b, c;
        vecdiff(p[static_cast<size_t>(e)], p[static_cast<size_t>(e + 1)], a);
        vecdiff(p[static_cast<size_t>(e + 2)], p[static_cast<size_t>(e + 1)], b);
        cross(a, b, c);
        // Opening or closing the angle is a turn about the normal of the plane through the vertex
        // and its two neighbours.
        const vec3 u = unit(c);
        const vec3 &v = p[static_cast<size_t>(e + 1)];
        // Points k and k + n are two images of the same atom on either side of the vertex. For n =
        // 6 and e = 4 the vertex is point 5 and the pair is 2 and 8, three steps away each.
        const int k = e + 1 - m;
        double delta = capped(sgntor(u, v, p[static_cast<size_t>(k)], p[static_cast<size_t>(k + n)]), cap);
        // An odd ring has no pair at equal distances from a vertex. For n = 5 and vertex 4, points
        // 2 and 7 are two and three steps away, points 1 and 6 three and two; averaging both pairs
        // removes the bias.
        if (n % 2 == 1)
            delta = (delta + capped(sgntor(u, v, p[static_cast<size_t>(k - 1)], p[static_cast<size_t>(k - 1 + n)]), cap)) / 2.0;
        ba[i] += fac * delta;
    }
}

void clostor(int n, const std::vector<vec3> &p, double *ta, const int *freet, double fac)
{
    const double h = n / 2.0, cap = torcap / h;
    // The loop starts one lower than in closang because the torsion axis runs from point e + 1 to
    // point e + 2, so the bond is centred in the chain and not an atom.
    const int m = n / 2;
    for (int e = m; e <= m + n - 1; ++e) {
        const int i = e % n;
        if (!freet[i]) continue;
        vec3 a;
        vecdiff(p[static_cast<size_t>(e + 2)], p[static_cast<size_t>(e + 1)], a);
        const vec3 u = unit(a);
        const vec3 &v = p[static_cast<size_t>(e + 1)];
        const int k = e + 1 - m;
        double delta = capped(sgntor(u, v, p[static_cast<size_t>(k)], p[static_cast<size_t>(k + n)]), cap);
        // Here even rings need the second pair. For n = 6 and the bond 4-5, points 1 and 7 are
        // three and two steps from its ends, points 2 and 8 two and three. In odd rings one pair
        // is already symmetric.
        if (n % 2 == 0)
            delta = (delta + capped(sgntor(u, v, p[static_cast<size_t>(k + 1)], p[static_cast<size_t>(k + 1 + n)]), cap)) / 2.0;
        ta[i] += fac * delta;
    }
}

// The first three members of the first ring at their start points.
void skelstart(const ringrec &r, double theta)
{
    const int a1 = r.members[0], a2 = r.members[1], a3 = r.members[2];
    const double d12 = builder::getbl(label(a1), label(a2), iccur);
    const double d23 = builder::getbl(label(a2), label(a3), iccur);
    vec3 p[3] = {{0.0, 0.0, 0.0}, {0.0, d12, 0.0}, {0.0, d12 - d23 * std::cos(theta), d23 * std::sin(theta)}};
    turn1(p, 3, vec3{0.5, 0.5, 0.5}, vec3{2.1, 3.3, 4.5});
    pt(a1) = p[0];
    pt(a2) = p[1];
    pt(a3) = p[2];
    // With these three marked, skelring skips them and docks the fourth member onto them.
    for (int a : {a1, a2, a3}) curmol->at(a).mark = 1;
}

// Placed neighbours of b other than x, in slot order.
std::vector<int> placednbrs(int b, int x)
{
    std::vector<int> l;
    for (int y : curmol->at(b).nb)
        if (y != 0 && y != x && placed(y)) l.push_back(y);
    return l;
}

// How a docked atom is placed: by two angles at its anchor towards q and
// r, or by the torsion over q to r.
enum class dock { none, twoangle, torsion };

dock dockpair(int a, int b, int &q, int &r)
{
    // Two placed neighbours at the anchor are preferred here, because the descriptor of b then
    // decides the side. The first neighbour is the reference, and one in line with it is passed
    // over since it defines no plane.
    const std::vector<int> l = placednbrs(b, a);
    if (l.empty()) return dock::none;
    q = l[0];
    for (size_t k = 1; k < l.size(); ++k)
        if (!linear(q, l[k], b)) {
            r = l[k];
            return dock::twoangle;
        }
    // With no usable pair at the anchor, the search moves one atom further to complete a torsion
    // a-b-q-r.
    for (int y : placednbrs(q, b))
        if (!linear(y, b, q)) {
            r = y;
            return dock::torsion;
        }
    return dock::none;
}

dock dockref(int a, int b, int s, int &q, int &r)
{
    std::vector<int> l;
    // A given s fixes the torsion path through the ring. The list l then stays empty, so the
    // two-angle way is open only when the caller passes no s.
    if (s != 0) {
        q = s;
    } else {
        l = placednbrs(b, a);
        if (l.empty()) return dock::none;
        q = l[0];
    }
    const std::vector<int> qn = placednbrs(q, b);
    for (int y : qn)
        if (!linear(y, b, q)) {
            r = y;
            return dock::torsion;
        }
    for (size_t k = 1; k < l.size(); ++k)
        if (!linear(q, l[k], b)) {
            r = l[k];
            return dock::twoangle;
        }
    // As a last resort a neighbour in line with the bond is accepted for the torsion, after both
    // better choices have failed.
    if (!qn.empty()) {
        r = qn[0];
        return dock::torsion;
    }
    // With the ring order of the records every ring after the first joins
    // the placed ones, so both references exist; without them the atom
    // cannot be docked.
    return dock::none;
}

int addskel(int a, int b, int s, int t, double angle, double torsion, int flag)
{
    const double d = builder::getbl(label(a), label(b), iccur);
    vec3 out{0.0, 0.0, 0.0};
    int ok = 0;
    // With t given, the atom is placed entirely from the closed ring's angle and torsion and no
    // neighbour search is needed. Otherwise the references come from dockpair or dockref and most
    // values from the tables.
    if (t != 0) {
        ok = builder::plcatom3(pt(t), pt(s), pt(b), out, d, angle, torsion);
    } else {
        int q = 0, r = 0;
        const dock how = flag ? dockpair(a, b, q, r) : dockref(a, b, s, q, r);
        if (how == dock::none) {
            tprintf("\nERROR rskelet(): Can't dock atom %d to atom %d\n", label(a), label(b));
            return 0;
        }
        // The closed angle was computed for the path through s only. If the search settled on
        // another neighbour, its own table angle is used.
        const double aq = q == s ? angle : builder::getba(label(q), label(b), label(a), iccur);
        if (how == dock::twoangle) {
            // Two angles leave two mirror positions for the atom; the parity of the anchor chooses
            // between them.
            const int hand = perception::stparity(label(b), label(q), label(r), label(a));
            ok = builder::plcatom2(pt(b), pt(q), pt(r), out, d, aq,
                                   builder::getba(label(r), label(b), label(a), iccur), hand);
        } else {
            ok = builder::plcatom3(pt(r), pt(q), pt(b), out, d, aq,
                                   builder::getta(label(a), label(b), label(q), label(r), iccur));
        }
    }
    if (!ok) {
        tprintf("\nERROR rskelet(): Can't add atom %d to atom %d\n", label(a), label(b));
        return 0;
    }
    pt(a) = out;
    curmol->at(a).mark = 1;
    return 1;
}

int skelring(const ringrec &r, int flag)
{
    const int n = r.size;
    int R[maxrsize];
    std::copy(r.members, r.members + n, R);
    // Rotate the longest run of placed atoms to the front.
    auto leading = [&](const int *x) {
        int c = 0;
        while (c < n && placed(x[c])) ++c;
        return c;
    };
    int best[maxrsize];
    std::copy(R, R + n, best);
    int bestcount = leading(R);
    for (int k = 1; k < n; ++k) {
        std::rotate(R, R + n - 1, R + n);
        const int c = leading(R);
        // The comparison is strict, so the first of equally good starts stays. In the first ring
        // nothing is placed, every count is zero, and the member order is kept; skelstart depends
        // on this, since ba[1] must be the angle at members[1].
        if (c > bestcount) {
            bestcount = c;
            std::copy(R, R + n, best);
        }
    }
    std::copy(best, best + n, R);
    // Wrapping covers negative indices too, as the angle at position 0 needs position -1.
    auto at = [&](int i) { return R[((i % n) + n) % n]; };

    double bl[maxrsize] = {}, ba[maxrsize] = {}, ta[maxrsize] = {};
    int freea[maxrsize] = {}, freet[maxrsize] = {};
    for (int i = 0; i < n; ++i) {
        bl[i] = builder::getbl(label(at(i)), label(at(i + 1)), iccur);
        // Angle i sits at atom i, while torsion i runs about the bond from atom i to atom i + 1.
        // closchain, closang and clostor index their arrays the same way.
        ba[i] = builder::getba(label(at(i - 1)), label(at(i)), label(at(i + 1)), iccur);
        ta[i] = builder::getta(label(at(i - 1)), label(at(i)), label(at(i + 1)), label(at(i + 2)), iccur);
        // An angle or torsion is held when every atom defining it already has coordinates from an
        // earlier ring.
        freea[i] = placed(at(i - 1)) && placed(at(i)) && placed(at(i + 1)) ? 0 : 1;
        freet[i] = placed(at(i - 1)) && placed(at(i)) && placed(at(i + 1)) && placed(at(i + 2)) ? 0 : 1;
    }
    const double err = ringclos(n, bl, ba, ta, freea, freet);
    const bool isclosed = err < closeenough;
    // The closed angles and torsions become the targets: the template's own
    // torsions with the table's angles close no ring, and the force field
    // would squeeze bonds to meet them.
    if (isclosed)
        for (int i = 0; i < n; ++i) {
            const int a = label(at(i - 1)), b = label(at(i)), c = label(at(i + 1));
            if (freet[i]) builder::setta(a, b, c, label(at(i + 2)), ta[i], builder::icboth);
            if (freea[i]) builder::setba(a, b, c, ba[i], iccur);
        }
    if (r.number == 1) skelstart(r, ba[1]);
    for (int i = 0; i < n; ++i) {
        if (placed(R[i])) continue;
        // The closed values are used only if the ring closed and enough atoms precede this one: s
        // from the third atom on, t from the fourth. Otherwise zeros make addskel look for
        // references itself.
        const int s = isclosed && i > 1 ? at(i - 2) : 0;
        const int t = i > 2 && s != 0 ? at(i - 3) : 0;
        const int k = t != 0 ? i - 2 : 0;
        // For i = 4 the path is atoms 1-2-3-4: anchor R[3], angle ba[3] at it and torsion ta[2]
        // about the bond 2-3. Without t the torsion argument is not read.
        if (!addskel(R[i], at(i - 1), s, t, ba[(i + n - 1) % n], ta[k], flag)) return 0;
    }
    return 1;
}

}  // namespace

double asinc(double x)
{
    // Rounding can push the quotient in sgntor slightly beyond 1, where asin would return NaN.
    if (x > 0.999999999999) return halfpi;
    if (x < -0.999999999999) return -halfpi;
    return std::asin(x);
}

double sgntor(const vec3 &u, const vec3 &v, const vec3 &a, const vec3 &b)
{
    vec3 ap, bp, c;
    vecdiff(a, v, ap);
    vecdiff(b, v, bp);
    // Removing the components along the axis leaves both points projected on the plane at right
    // angles to u, so only their turn about the axis is measured.
    const double da = vdot(ap, u), db = vdot(bp, u);
    for (int i = 0; i < 3; ++i) {
        ap[i] -= da * u[i];
        bp[i] -= db * u[i];
    }
    cross(ap, bp, c);
    const double la = vlen(ap), lb = vlen(bp);
    // A point on the axis has no direction around it; zero leaves the angle unchanged.
    if (la == 0.0 || lb == 0.0) return 0.0;
    const double m = asinc(vlen(c) / (la * lb));
    // The sign is opposite to the turn from a to b about u, so the value can be added as a
    // correction. The arcsine keeps it within 90 degrees: points 120 degrees apart give 60.
    return vdot(u, c) >= 0.0 ? -m : m;
}

double ringclos(int n, const double *bl, double *ba, double *ta, const int *freea, const int *freet)
{
    double fac = 1.0, best = 100000.0, result = best;
    double bestba[maxrsize], bestta[maxrsize], inba[maxrsize], inta[maxrsize];
    std::copy(ba, ba + n, bestba);
    std::copy(ta, ta + n, bestta);
    std::vector<vec3> p;
    for (int pass = 0; pass < clospasses; ++pass) {
        // The values that go into the chain are saved before the step, because the error belongs
        // to them and not to the corrected ones.
        std::copy(ba, ba + n, inba);
        std::copy(ta, ta + n, inta);
        const double err = closchain(n, bl, ba, ta, p);
        result = err;
        if (err > 0.0) {
            // Angles and torsions are corrected from the same chain, and before the tests below.
            // On return they are therefore one step past the chain that was measured, unless the
            // pass was rejected.
            closang(n, p, ba, freea, fac);
            clostor(n, p, ta, freet, fac);
        }
        if (err < closed) break;
        if (err > best) {
            // Start again from the best values with a smaller step.
            std::copy(bestba, bestba + n, ba);
            std::copy(bestta, bestta + n, ta);
            // After a rejected pass the next one rebuilds the best chain and leaves it with half
            // the former step, so repeated overshooting makes the steps ever finer.
            fac /= 2.0;
            result = best;
        } else {
            best = err;
            std::copy(inba, inba + n, bestba);
            std::copy(inta, inta + n, bestta);
        }
    }
    return result;
}

void putpseudo(double f, double s)
{
    int first = 0;
    for (int i = 1; i <= curmol->nat && first == 0; ++i)
        if (curmol->at(i).sy == pseudo) first = i;
    if (first == 0) return;
    std::vector<vec3> fresh(static_cast<size_t>(curmol->nat), vec3{0.0, 0.0, 0.0});
    // Only the rows before the first pseudo atom are carried over, so the pseudo atoms must stand
    // behind the real ones in curmol. xyz grows to one row per atom, the new ones zero until
    // placed.
    for (int i = 1; i < first && static_cast<size_t>(i) <= xyz.size(); ++i) fresh[static_cast<size_t>(i - 1)] = xyz[static_cast<size_t>(i - 1)];
    xyz.swap(fresh);
    for (int q = 1; q <= curmol->nat; ++q) {
        const atom &x = curmol->at(q);
        if (x.sy != pseudo) continue;
        int p = 0, count = 0;
        for (int b : x.nb)
            if (b != 0) {
                p = b;
                count += 1;
            }
        // A pseudo atom is positioned relative to its one neighbour; with none or several it is
        // left as it is.
        if (count != 1) continue;
        std::vector<int> l;
        for (int b : curmol->at(p).nb)
            if (b != 0 && curmol->at(b).sy > 0) l.push_back(b);
        vec3 nv{0.0, 0.0, 0.0};
        auto shift = [&](vec3 &v, double by) {
            for (int i = 0; i < 3; ++i) v[i] += by * nv[i];
        };
        if (l.size() >= 3) {
            vec3 e1, e2, c;
            vecdiff(pt(l[1]), pt(l[0]), e1);
            vecdiff(pt(l[2]), pt(l[0]), e2);
            cross(e1, e2, c);
            // The normal of the plane through the first three real neighbours gives the direction
            // in which the centre is pushed out.
            nv = unit(c);
            pt(q) = pt(p);
            shift(pt(q), -1.5 * f);
            shift(pt(p), -f * s);
            // The side was chosen without regard to the descriptor. When chkster reports the
            // centre, both atoms go to the opposite side of where the centre started.
            if (chkster(p)) {
                shift(pt(p), 2.0 * f * s);
                pt(q) = pt(p);
                shift(pt(q), 1.5 * f);
                shift(pt(p), f * s);
            }
        } else if (l.size() == 2) {
            vec3 m, d;
            for (int i = 0; i < 3; ++i) m[i] = (pt(l[0])[i] + pt(l[1])[i]) / 2.0;
            vecdiff(m, pt(p), d);
            nv = unit(d);
            // With two real neighbours there is no plane to push through. The pseudo atom goes on
            // the line through the centre and the midpoint of the neighbours, and the centre stays
            // put.
            pt(q) = pt(p);
            shift(pt(q), -1.5 * f);
        }
    }
}

int illtmpl(const symconf &k)
{
    // Templates are matched to rings by index, so the conformer must come from the present search
    // order. Only fused rings with a starred template are looked up, and one hit decides.
    for (size_t i = 0; i < ringrecs.size() && i < k.tmpls.size(); ++i) {
        const ringrec &r = *ringrecs[i];
        const tmpl *t = k.tmpls[i];
        if (r.fused && t != nullptr && t->stars > 0 && twinused(i, t, conftors(k, i), &k)) return 1;
    }
    return 0;
}

void ringtarg()
{
    // Labels present in curmol.
    int maxl = 0;
    for (int i = 1; i <= curmol->nat; ++i) maxl = std::max(maxl, label(i));
    std::vector<char> here(static_cast<size_t>(maxl) + 1, 0);
    for (int i = 1; i <= curmol->nat; ++i)
        if (label(i) > 0) here[static_cast<size_t>(label(i))] = 1;
    // Rows are matched by label, and labels of zero or below never match.
    auto in = [&](int l) { return l > 0 && l <= maxl && here[static_cast<size_t>(l)]; };
    for (int r = 0; r < nbl && static_cast<size_t>(r) < bltab.size(); ++r) {
        blrow &x = bltab[static_cast<size_t>(r)];
        if (!in(x.a) || !in(x.b)) continue;
        // Targets left by an earlier conformer return to their standard values here. This has to
        // run before ringtorcon and planrang, whose settings it would erase.
        x.cur = x.std;
        x.set = 0;
    }
    for (int r = 0; r < nba && static_cast<size_t>(r) < batab.size(); ++r) {
        barow &x = batab[static_cast<size_t>(r)];
        if (!in(x.a) || !in(x.centre) || !in(x.c)) continue;
        x.cur = x.opt;
        x.fixed = x.fixed0;
    }
    for (int r = 0; r < nta && static_cast<size_t>(r) < tatab.size(); ++r) {
        tarow &x = tatab[static_cast<size_t>(r)];
        // Only the central bond is tested, so torsions ending on atoms outside curmol are reset as
        // well.
        if (!in(x.b) || !in(x.c)) continue;
        x.cur = x.std;
        x.set = x.set0;
    }
}

void planrang()
{
    for (const auto &rp : ringrecs) {
        const ringrec &r = *rp;
        const int n = r.size;
        if (n <= 5) continue;
        int sum = 0;
        for (int k = 0; k < n; ++k) sum += std::abs(r.ta[k]);
        // The ring counts as flat when its absolute torsions sum to less than 10 degrees, so the
        // torsions of the conformer must already be in the records.
        if (sum >= 10) continue;
        // This is the inner angle of a regular polygon: 120 degrees for six atoms, about 128.6 for
        // seven.
        const double target = (180.0 - 360.0 / n) * degrad;
        for (int k = 0; k < n; ++k) {
            const int a = r.members[k];
            if (builder::geoof(a) >= geodsp3) continue;
            const int before = r.members[(k + n - 1) % n], after = r.members[k + 1];
            builder::setba(label(before), label(a), label(after), target, iccur);
        }
    }
    for (int i = 1; i <= curmol->nat; ++i)
        if (core::nconn(i) > 2 && builder::geoof(i) < geodsp3) builder::optang(label(i));
}

void ringtorcon()
{
    for (const auto &rp : ringrecs) {
        const ringrec &r = *rp;
        for (int k = 0; k < r.size; ++k) {
            // A tied bond gets its constraint through the partner ring; a second one from this
            // ring would describe the same bond twice.
            if (r.partta[k] != nullptr) continue;
            const int a = r.members[k], b = r.members[k + 1];
            const int a1 = ringnbr(r, a, b), b1 = ringnbr(r, b, a);
            if (a1 == noringnbr || b1 == noringnbr) continue;
            const int la1 = label(a1), la = label(a), lb = label(b), lb1 = label(b1);
            builder::setta(la1, la, lb, lb1, r.ta[k] * degrad, builder::icboth);
            builder::markta(la1, la, lb, lb1);
        }
    }
}

int rskelet(int flag)
{
    // Every call starts from nothing. Rings are then built in list order, each on the atoms of
    // those before it, so ringorder must have run and the torsion targets must be set. The first
    // ring that fails ends the build.
    xyz.assign(static_cast<size_t>(curmol->nat), vec3{0.0, 0.0, 0.0});
    for (int i = 1; i <= curmol->nat; ++i) curmol->at(i).mark = 0;
    for (const auto &rp : ringrecs)
        if (!skelring(*rp, flag)) return 0;
    return 1;
}

}  // namespace hx::ringconf
