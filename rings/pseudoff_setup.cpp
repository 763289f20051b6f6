// Set-up of the pseudo force field: bond kinds, distance, planarity,
// torsion-volume and repulsion terms, and the restraint table.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/pathtools.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/topdist.h"
#include "rings/bigmode.h"
#include "rings/pseudoff_state.h"

namespace hx::ringconf {

using builder::degrad;
using builder::iccur;
using builder::icstd;

namespace pff {

namespace {

// Weights and limits of the terms.
constexpr double kbond = 25.17;
constexpr double longbond = 2.8;  // longer bond targets weigh a tenth
constexpr double klongbond = 2.517;
constexpr double k13 = 2.79;
constexpr double k13dummy = 10.0;  // a dummy or pseudo atom at an end
constexpr double k13hyper = 0.558; // through a centre of more than four ligands
constexpr double ktrigonal = 5.0;
constexpr double kdouble = 4.54, kconj = 2.53, kweak = 0.67;
constexpr double hmodouble = 0.8, hmoconj = 0.575, hmoweak = 0.1;
constexpr int smallring = 7;       // ring torsions of smaller rings weigh ksmallring
constexpr double ksmallring = 0.4, kring = 40.0, kcumulene = 40.0;
constexpr int torsringmin = 4, torsringmax = 9;
constexpr int twistmin = 9, twistmax = 170;  // fixed torsion of a twisted single bond, degrees
constexpr int bigringsize = 9;
constexpr double jitterdist = 0.7, jitter = 0.1;
constexpr double hradius[4] = {0.0, 0.7, 1.1, 1.3};  // by implicit hydrogens, 3 and more alike
// The weights of the two atoms multiply: two heavy atoms without implicit hydrogens give 0.01, two
// explicit hydrogens 0.0025.
constexpr double wh = 0.05, wimplh = 0.02, wheavy = 0.1;
constexpr int farpair = 3;  // capped distances above this are repulsion candidates

const atom &at(int a)
{
    return curmol->at(a);
}

bool real(int a)
{
    return at(a).sy >= 1;
}

int lab(int a)
{
    return at(a).la;
}

// Geometry type by label; 1 for a pseudo atom.
int geo(int a)
{
    return lab(a) == 0 ? 1 : builder::geoof(a);
}

int bondtypof(int a, int b)
{
    // A pair without a row reads as type 0; hmoof likewise gives 0.0, so such a bond earns no
    // planarity weight from its HMO order.
    const int r = builder::blrowof(lab(a), lab(b));
    return r >= 0 && static_cast<size_t>(r) < bondtyp.size() ? bondtyp[static_cast<size_t>(r)] : 0;
}

double hmoof(int a, int b)
{
    const int r = builder::blrowof(lab(a), lab(b));
    return r >= 0 && static_cast<size_t>(r) < hmobo.size() ? hmobo[static_cast<size_t>(r)] : 0.0;
}

vec3 pos(int a)
{
    // Reads the work coordinates, not xyz, so rgeoset has to fill st.x before any term takes a
    // length or an angle from here.
    const double *p = &st.x[3 * static_cast<size_t>(a - 1)];
    return {p[0], p[1], p[2]};
}

double cdist(int a, int b)
{
    return dist3(pos(a), pos(b));
}

int &dm(int i, int j)
{
    // Stored row by row for atoms counted from 1. The callers keep i < j, so the sign that setvdw
    // sets through this reference stands in the upper triangle only.
    return st.dmat[static_cast<size_t>(i - 1) * static_cast<size_t>(st.n) + static_cast<size_t>(j - 1)];
}

bool bonded(int a, int b)
{
    for (int x : at(a).nb)
        if (x == b) return true;
    return false;
}

double blen(int a, int b)
{
    // With a dummy or pseudo atom the present distance becomes the target, so the term holds that
    // atom where it was placed at set-up; bang does the same for angles.
    return real(a) && real(b) ? builder::getbl(lab(a), lab(b), iccur) : cdist(a, b);
}

double bang(int a, int centre, int c)
{
    return real(a) && real(centre) && real(c) ? builder::getba(lab(a), lab(centre), lab(c), iccur)
                                             : angle3(pos(a), pos(centre), pos(c));
}

// Rings of the ring list in which a and b follow each other.
int fusbond(int a, int b)
{
    int count = 0;
    for (const ringref r : ringwalk()) {
        for (int k = 0; k < r.size; ++k) {
            const int u = r[k], v = r.next(k);
            if ((u == a && v == b) || (u == b && v == a)) {
                ++count;
                // One hit is enough, so a ring adds at most 1 to the count.
                break;
            }
        }
    }
    return count;
}

// A small ring bond that gets a ring torsion term.
bool torsring(int a, int b)
{
    if (bigmode == 1) return false;
    const int size = core::inring(2, a, b);
    // A bond that two rings of the list share fails the last test and gets no ring torsion term.
    return size >= torsringmin && size <= torsringmax && fusbond(a, b) <= 1;
}

// A single ring bond between conjugated atoms whose ring torsion the ring
// builder fixed well away from planar.
bool twistdb(int a, int b)
{
    if (!builder::isrbond(a, b)) return false;
    for (int pa : at(a).nb) {
        if (pa == 0 || pa == b || !builder::isrbond(a, pa)) continue;
        for (int pb : at(b).nb) {
            if (pb == 0 || pb == a || !builder::isrbond(b, pb)) continue;
            if (core::inring(4, pa, a, b, pb) >= bigringsize) continue;
            if (builder::gettaflag(lab(pa), lab(a), lab(b), lab(pb)) == 0) continue;
            const double t = builder::getta(lab(pa), lab(a), lab(b), lab(pb), icstd);
            // The cast drops the fraction: 9.9 degrees becomes 9 and fails, while 10 to 170 pass,
            // so torsions near 0 or 180 count as planar.
            const int deg = std::abs(builder::normdeg(static_cast<int>(t / degrad)));
            if (deg > twistmin && deg <= twistmax) return true;
        }
    }
    return false;
}

int kindof(const rgeobond &b)
{
    int kind = kplain;
    const int ca = core::nconn(b.a), cb = core::nconn(b.b);
    const int bt = bondtypof(b.a, b.b);
    if (geo(b.a) == 3 && geo(b.b) == 3 && ca > 1 && cb > 1 && (b.bo > 1 || bt != 0)) kind = kplanar;
    // Overrides kplanar. Both tests can hold only for a single bond of type 10 with a twisted ring
    // torsion, where a planarity term would pull against that torsion.
    if (ca >= 2 && cb >= 2 && b.bo == 1 && (bt == 0 || (bt == 10 && twistdb(b.a, b.b))) && torsring(b.a, b.b))
        kind = ktorsion;
    return kind;
}

// First neighbour of i in slot order that is also a neighbour of j.
int shrnbr(int i, int j)
{
    for (int m : at(i).nb)
        if (m != 0 && bonded(j, m)) return m;
    return 0;
}

// Squared 1-3 distance i-j through m from the tables.
double dist13(int i, int m, int j)
{
    // Law of cosines: two lengths of 1.54 and an angle of 109.5 degrees give 4.743 + 1.583 =
    // 6.326, a distance of about 2.52.
    const double r1 = blen(i, m), r2 = blen(j, m), theta = bang(i, m, j);
    return r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * std::cos(theta);
}

void setdist()
{
    const int n = st.n;
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            // In a three-membered ring each pair is bonded, at distance 1, so none of them gets a
            // 1-3 term as well.
            const int d = dm(i, j);
            if (d == 1) {
                const double d0 = blen(i, j);
                st.dist.push_back({i, j, d0 * d0, 0.0, d0 > longbond ? klongbond : kbond});
            } else if (d == 2) {
                // Opposite atoms of a four-membered ring share two neighbours; the first in slot
                // order alone supplies the angle.
                const int m = shrnbr(i, j);
                if (m == 0) continue;
                // The dummy test comes first, so a pseudo atom keeps its stiff weight of 10 even
                // through a centre of geometry type above 4.
                const double k = !real(i) || !real(j) ? k13dummy : geo(m) > 4 ? k13hyper : k13;
                st.dist.push_back({i, j, dist13(i, m, j), 0.0, k});
            }
        }
    // Whichever is smaller, nrstr or the table size, limits the rows read.
    const int nr = std::clamp(nrstr, 0, static_cast<int>(rstrtab.size()));
    for (int r = 0; r < nr; ++r) {
        const rstr &x = rstrtab[static_cast<size_t>(r)];
        if (x.a < 1 || x.a > n || x.b < 1 || x.b > n || x.a == x.b) continue;
        // Stands beside a bond or 1-3 term of the same pair and does not replace it, so both pull.
        st.dist.push_back({x.a, x.b, x.dist * x.dist, 0.0, x.k});
    }
}

// The first neighbour of a in slot order other than b.
int othernb(int a, int b)
{
    for (int x : at(a).nb)
        if (x != 0 && x != b) return x;
    return 0;
}

planterm fourterm(int base, int b, int c, int d, double k, double target)
{
    // The cached vectors, volume and derivatives start at 0; evaluation fills them later.
    planterm t{};
    t.atoms[0] = base, t.atoms[1] = b, t.atoms[2] = c, t.atoms[3] = d;
    t.k = k;
    t.target = target;
    return t;
}

void setplan()
{
    for (int q = 1; q <= st.n; ++q) {
        if (geo(q) != 3 || core::nconn(q) <= 2) continue;
        int l[3], nl = 0;
        // Takes the first three occupied slots; the centre is the base, so the volume vanishes
        // when it lies in one plane with them.
        for (int x : at(q).nb)
            if (x != 0 && nl < 3) l[nl++] = x;
        if (nl == 3) st.plan.push_back(fourterm(q, l[0], l[1], l[2], ktrigonal, 0.0));
    }
    for (size_t r = 0; r < st.bonds.size(); ++r) {
        if (st.kinds[r] != kplanar) continue;
        const rgeobond &b = st.bonds[r];
        const int pa = othernb(b.a, b.b), pb = othernb(b.b, b.a);
        if (pa == 0 || pb == 0) continue;
        const int bt = bondtypof(b.a, b.b);
        const double p = hmoof(b.a, b.b);
        double k = 0.0;
        // A double bond of type 0 gets 4.54 whatever its HMO order. Otherwise the order decides:
        // 0.85 gives 4.54, 0.6 gives 2.53, 0.3 gives 0.67, and 0.1 or less gives no term.
        if ((bt == 0 && b.bo == 2) || p > hmodouble)
            k = kdouble;
        else if (p > hmoconj)
            k = kconj;
        else if (p > hmoweak)
            k = kweak;
        // The volume is 0 with pa and pb on the same side or on opposite sides, so the term
        // flattens the bond without choosing between the two.
        if (k > 0.0) st.plan.push_back(fourterm(b.a, b.b, pa, pb, k, 0.0));
    }
}

// Target volume of the term {q, r, p, s}: the triple product of a model of
// p-q-r-s built from the tables with the torsion's standard value.
double torsvol(int p, int q, int r, int s)
{
    // In a cumulated chain q and r need not be bonded; their distance and the angles at them then
    // come from the work coordinates.
    const bool qr = bonded(q, r);
    const double dpq = blen(p, q), drs = blen(r, s), dqr = qr ? blen(q, r) : cdist(q, r);
    const double apqr = qr ? bang(p, q, r) : angle3(pos(p), pos(q), pos(r));
    const double aqrs = qr ? bang(q, r, s) : angle3(pos(q), pos(r), pos(s));
    const double tau = builder::getta(lab(p), lab(q), lab(r), lab(s), icstd);
    const vec3 pp = {0.0, 0.0, 0.0}, pq = {0.0, dpq, 0.0};
    // p is the origin, q lies on the y axis and r in the xy plane at angle apqr from p. With three
    // lengths of 1.5, right angles and a torsion of 90 degrees, the volume has size 1.5 cubed =
    // 3.375; at 0 or 180 degrees it is 0.
    const vec3 pr = {dqr * std::sin(apqr), dpq - dqr * std::cos(apqr), 0.0};
    vec3 ps;
    vec3 e1, e2, e3, c;
    if (!builder::plcatom3(pp, pq, pr, ps, drs, aqrs, tau)) {
        // A degenerate model gives no target: the term holds the current shape.
        vecdiff(pos(r), pos(q), e1);
        vecdiff(pos(p), pos(q), e2);
        vecdiff(pos(s), pos(q), e3);
    } else {
        // The order r, p, s seen from q must match the atom order given to fourterm in settors.
        // Swapping two of them changes the sign and makes the mirror image the target.
        vecdiff(pr, pq, e1);
        vecdiff(pp, pq, e2);
        vecdiff(ps, pq, e3);
    }
    cross(e1, e2, c);
    return vdot(c, e3);
}

void settors()
{
    for (size_t k = 0; k < st.bonds.size(); ++k) {
        if (st.kinds[k] != ktorsion) continue;
        const int q = st.bonds[k].a, r = st.bonds[k].b;
        int p = 0, s = 0;
        // p is settled before s is sought: when no neighbour of r shares a ring with p, q and r,
        // the bond gets no term and no other p is tried.
        for (int x : at(q).nb)
            if (x != 0 && x != r && core::inring(3, x, q, r)) {
                p = x;
                break;
            }
        if (p == 0) continue;
        for (int x : at(r).nb)
            if (x != 0 && x != q && core::inring(4, p, q, r, x)) {
                s = x;
                break;
            }
        if (s == 0) continue;
        // The test is strict: a six-membered ring gets 0.4, a seven-membered ring 40.
        const double w = core::inring(2, q, r) < smallring ? ksmallring : kring;
        st.tors.push_back(fourterm(q, r, p, s, w, torsvol(p, q, r, s)));
    }
    // Cumulated chains with an even number of double bonds: the first atom
    // of each label, as atbynum finds it.
    int maxlab = 0;
    for (int i = 1; i <= st.n; ++i) maxlab = std::max(maxlab, lab(i));
    std::vector<int> bylab(static_cast<size_t>(maxlab) + 1, 0);
    // Running downwards lets the lowest position overwrite the others, so a label carried by
    // several atoms resolves to the first.
    for (int i = st.n; i >= 1; --i)
        if (lab(i) > 0) bylab[static_cast<size_t>(lab(i))] = i;
    auto atof = [&](int l) { return l > 0 && l <= maxlab ? bylab[static_cast<size_t>(l)] : 0; };
    const int nt = std::clamp(nta, 0, static_cast<int>(tatab.size()));
    for (int t = 0; t < nt; ++t) {
        const tarow &row = tatab[static_cast<size_t>(t)];
        if (row.chain != 2) continue;
        const int p = atof(row.a), q = atof(row.b), r = atof(row.c), s = atof(row.d);
        // The rows hold labels; a chain with an atom absent from curmol is passed over.
        if (!p || !q || !r || !s) continue;
        st.tors.push_back(fourterm(q, r, p, s, kcumulene, torsvol(p, q, r, s)));
    }
}

double radius(int a)
{
    const atom &x = at(a);
    const double v = x.sy >= 0 && x.sy < nelem ? vdwrad[x.sy] : 0.0;
    // The table of additions ends at 3, so larger hydrogen counts are clamped to it; two implicit
    // hydrogens add 1.1.
    return v + hradius[std::clamp(x.ha, 0, 3)];
}

double vdwweight(int a)
{
    const atom &x = at(a);
    return x.sy == 1 ? wh : x.ha > 0 ? wimplh : wheavy;
}

}  // namespace

}  // namespace pff

using namespace pff;

void freerstr()
{
    rstrtab.clear();
    nrstr = 0;
}

// A negative entry of the distance matrix is the mark of a repulsion pair. Marks from earlier
// calls are counted first, new contacts are added, and the pair list is then rebuilt from all
// marks.
void setvdw()
{
    const int n = st.n;
    st.vdw.clear();
    std::vector<double> rad(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) rad[static_cast<size_t>(i)] = radius(i);
    int count = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (lab(i) != 0 && lab(j) != 0 && dm(i, j) < 0) ++count;
    for (int i = 1; i <= n; ++i) {
        if (lab(i) == 0) continue;
        for (int j = i + 1; j <= n; ++j) {
            // Skips near pairs and also those already marked, whose entries are negative; without
            // this a second call would flip the mark back.
            if (lab(j) == 0 || dm(i, j) <= farpair) continue;
            const double d = cdist(i, j);
            if (rad[static_cast<size_t>(i)] + rad[static_cast<size_t>(j)] <= d) continue;
            dm(i, j) = -dm(i, j);
            ++count;
            if (d < jitterdist) {
                // Atoms on top of each other would feel no direction.
                double *p = &st.x[3 * static_cast<size_t>(j - 1)];
                // Moves atom j in the work coordinates, by up to 0.05 a component for frand
                // between 0 and 1; later pairs of this pass see the moved atom.
                for (int c = 0; c < 3; ++c) p[c] += (builder::frand() - 0.5) * jitter;
            }
        }
    }
    if (count > 0)
        for (int i = 1; i <= n; ++i)
            for (int j = i + 1; j <= n; ++j) {
                if (lab(i) == 0 || lab(j) == 0 || dm(i, j) >= 0) continue;
                const double r = rad[static_cast<size_t>(i)] + rad[static_cast<size_t>(j)];
                // The coefficient is scaled so that at contact, d = r, the term equals the product
                // of the weights, 0.01 for two plain heavy atoms; at half that distance it is 4096
                // times larger.
                st.vdw.push_back({i, j, 0.0, 0.0, std::pow(r, 12) * vdwweight(i) * vdwweight(j)});
            }
    // Rebuilt even for an empty list, since the index refers to terms by number and the old
    // numbers are gone.
    st.vdwof.build(n, static_cast<int>(st.vdw.size()), [](int t) {
        const vdwpair &p = st.vdw[static_cast<size_t>(t)];
        return std::array<int, 2>{p.i, p.j};
    });
    st.en.nvdw = static_cast<int>(st.vdw.size());
}

void rgeoset(int flag)
{
    // The old terms go first, so a return on an empty molecule leaves an empty state, not the
    // previous one.
    rgeofree();
    if (curmol == nullptr || curmol->nat < 1) return;
    const int n = curmol->nat;
    st.n = n;
    st.x.assign(3 * static_cast<size_t>(n), 0.0);
    // Atoms beyond the end of xyz keep zero coordinates.
    for (int i = 0; i < n && static_cast<size_t>(i) < xyz.size(); ++i)
        for (int c = 0; c < 3; ++c) st.x[3 * static_cast<size_t>(i) + static_cast<size_t>(c)] = xyz[static_cast<size_t>(i)][static_cast<size_t>(c)];
    st.dmat = perception::topdmax(3);
    // A matrix of the wrong size is replaced by zeros, which match neither a bond, a 1-3 pair nor
    // a repulsion candidate; planarity, torsion and restraint terms remain.
    if (st.dmat.size() != static_cast<size_t>(n) * static_cast<size_t>(n)) st.dmat.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 0);

    for (int a = 1; a <= n; ++a)
        for (int k = 0; k < maxnb; ++k) {
            const int b = at(a).nb[k];
            // Each bond is seen from both ends and kept once, with a < b; empty slots hold 0 and
            // drop out as well.
            if (b > a && b <= n) st.bonds.push_back({a, b, at(a).bo[k]});
        }
    st.kinds.resize(st.bonds.size());
    for (size_t k = 0; k < st.bonds.size(); ++k) st.kinds[k] = kindof(st.bonds[k]);

    // The three steps read the coordinates, distance matrix, bonds and kinds filled above, so they
    // cannot move up.
    setdist();
    setplan();
    settors();
    // Lists the terms by atom; the term lists must be complete by now, because a later addition
    // would be absent from the index.
    st.distof.build(n, static_cast<int>(st.dist.size()), [](int t) {
        const distterm &d = st.dist[static_cast<size_t>(t)];
        return std::array<int, 2>{d.a, d.b};
    });
    auto four = [](const std::vector<planterm> &list) {
        return [&list](int t) {
            const planterm &p = list[static_cast<size_t>(t)];
            return std::array<int, 4>{p.atoms[0], p.atoms[1], p.atoms[2], p.atoms[3]};
        };
    };
    st.planof.build(n, static_cast<int>(st.plan.size()), four(st.plan));
    st.torsof.build(n, static_cast<int>(st.tors.size()), four(st.tors));
    st.en.ndist = static_cast<int>(st.dist.size());
    st.en.nplan = static_cast<int>(st.plan.size());
    st.en.ntors = static_cast<int>(st.tors.size());
    // Comes last because it may shift atoms: targets taken from the coordinates are fixed before
    // that.
    if (flag) setvdw();
}

void rgeofree()
{
    // The distance matrix goes too, and with it the repulsion marks.
    st = state{};
}

std::span<double> rgeocoords()
{
    // A view of the live vector: writing through it moves the atoms for later evaluations, and
    // rgeoset or rgeofree ends its validity.
    return st.x;
}

const rgeoenergy &rgeoenergies()
{
    return st.en;
}

std::span<const distterm> rgeodists()
{
    return st.dist;
}

std::span<const planterm> rgeoplans()
{
    return st.plan;
}

std::span<const planterm> rgeotorsions()
{
    return st.tors;
}

std::span<const vdwpair> rgeovdws()
{
    // Besides rgeoset and rgeofree, setvdw also refills this list, so the span must be fetched
    // again after it.
    return st.vdw;
}

}  // namespace hx::ringconf
