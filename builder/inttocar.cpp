/*
 * Turns internal coordinates into Cartesian ones by placing atoms one after another, and measures
 * them back from a finished model. inttocar starts from given piece coordinates or from a start
 * triple, then sweeps over the placed atoms; for an unplaced neighbour torref picks the references
 * and placeatom the construction that fits them. The mark field holds the placement number, 0
 * meaning not yet placed, and xyz receives the points. Internal-coordinate lookups take labels
 * while xyz and neighbour slots go by position, so lab stands between the two. cartoint goes the
 * other way, measuring lengths, angles and torsions in that order.
 */
#include "builder/inttocar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "builder/bondang.h"
#include "builder/intcoord.h"
#include "builder/torsetup.h"
#include "core/combinat.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/sorting.h"
#include "core/textcopy.h"
#include "core/vecmath.h"
#include "formats/ctxwrite.h"
#include "formats/formats.h"
#include "perception/parity.h"

namespace hx::builder {

namespace {

// Placement number of the next atom placed.
int counter = 1;

// Start frame: one degree about this axis through this centre.
constexpr vec3 startcentre = {0.5, 0.5, 0.5};
constexpr vec3 startaxis = {2.1, 3.3, 4.5};
constexpr double startturn = 0.017453292519943295;

int lab(int a)
{
    return curmol->at(a).la;
}

// The range test lets callers pass a neighbour slot as it is: 0 for an empty slot or a number
// beyond the molecule counts as not placed.
bool placed(int a)
{
    return a >= 1 && a <= curmol->nat && curmol->at(a).mark != 0;
}

vec3 &pt(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

// Angle p-centre-q linear, atoms by position.
bool linear(int p, int q, int centre)
{
    return islinear(lab(p), lab(q), lab(centre)) != 0;
}

// Point and mark are written together, so a nonzero mark vouches for the coordinates. counter must
// start at 1 or higher, or the first atom would still look unplaced.
void place(int a, const vec3 &p)
{
    pt(a) = p;
    curmol->at(a).mark = counter++;
}

// Placed neighbours of b other than a, in slot order.
int placednb(int a, int b, int (&out)[maxnb])
{
    int n = 0;
    for (int x : curmol->at(b).nb)
        if (x != 0 && x != a && placed(x)) out[n++] = x;
    return n;
}

// Solves n.u = c1, n.w = c2 with |n| = 1 for the unit vectors u and w by
// eliminating the components i and j (t is the third): -1 when that system
// is singular, 0 without a real solution, else 1 with the two solutions,
// the first with the sign s before the root.
int solve2(const vec3 &u, const vec3 &w, double c1, double c2, int s, int i, int j, int t, vec3 &n1, vec3 &n2)
{
    // This determinant is, up to its sign, the component t of the cross product of u and w. It
    // vanishes for parallel directions, but also when their common plane contains the axis t,
    // where another choice of i and j still works.
    const double d = u[i] * w[j] - u[j] * w[i];
    if (std::fabs(d) < 1e-10) return -1;
    // n_i = a0 + a1 t, n_j = b0 + b1 t.
    const double a0 = (c1 * w[j] - u[j] * c2) / d, a1 = (u[j] * w[t] - u[t] * w[j]) / d;
    const double b0 = (u[i] * c2 - w[i] * c1) / d, b1 = (w[i] * u[t] - u[i] * w[t]) / d;
    // Putting both linear expressions into |n| = 1 leaves a quadratic in t. For u = (1,0,0), w =
    // (0,1,0), c1 = c2 = 0 and s = 1 it is t * t = 1, giving n1 = (0,0,1) and n2 = (0,0,-1).
    const double qa = a1 * a1 + b1 * b1 + 1.0;
    const double bq = 2.0 * (a0 * a1 + b0 * b1) / qa, cq = (a0 * a0 + b0 * b0 - 1.0) / qa;
    double disc = bq * bq / 4.0 - cq;
    // A flat arrangement has a double root, and rounding can push its discriminant slightly below
    // zero; without this tolerance such an atom would count as unsolvable.
    if (disc < 0.0 && disc >= -0.0001) disc = 0.0;
    if (disc < 0.0) return 0;
    const double root = std::sqrt(disc);
    const double t1 = s * root - bq / 2.0, t2 = -s * root - bq / 2.0;
    n1[i] = a0 + a1 * t1, n1[j] = b0 + b1 * t1, n1[t] = t1;
    n2[i] = a0 + a1 * t2, n2[j] = b0 + b1 * t2, n2[t] = t2;
    return 1;
}

}  // namespace

// Places out at distance len from b, with the angle ang to p and the torsion tor for out-b-p-q.
// With b at the origin, p = (1,0,0), q = (1,1,0), len 1 and ang 90 degrees, torsion 0 gives
// (0,1,0), on the side of q, and torsion 90 gives (0,0,-1). When the frame cannot be formed, 0 is
// returned and out stays as it was.
int plcatom3(const vec3 &q, const vec3 &p, const vec3 &b, vec3 &out, double len, double ang, double tor)
{
    // Local frame: u along b -> p, v the part of q - b across it (torsion 0),
    // w = v x u completing it so that positive torsions turn as torang counts.
    vec3 d, u;
    vecdiff(p, b, d);
    if (vnorm(d, u) == 0) return 0;
    vec3 r, v, w;
    vecdiff(q, b, r);
    const double along = vdot(r, u);
    vec3 perp = {r[0] - along * u[0], r[1] - along * u[1], r[2] - along * u[2]};
    // With q on the line through b and p the torsion has no zero direction. The limit grows with
    // the distance of q, so that rounding in a long vector is not taken for a direction.
    if (vlen(perp) <= 1e-10 * std::max(1.0, vlen(r)) || vnorm(perp, v) == 0) return 0;
    cross(v, u, w);
    const double ca = std::cos(ang), sa = std::sin(ang), ct = std::cos(tor), st = std::sin(tor);
    for (int k = 0; k < 3; ++k) out[k] = b[k] + len * (ca * u[k] + sa * (ct * v[k] + st * w[k]));
    return 1;
}

// Places out at distance len from b, with the angle a1 to p and a2 to q; s selects the side of the
// plane through b, p and q. It serves where two placed neighbours of b are known but no torsion
// is. Angles that cannot meet, such as a1 + a2 well below the angle p-b-q, give 0.
int plcatom2(const vec3 &b, const vec3 &p, const vec3 &q, vec3 &out, double len, double a1, double a2, int s)
{
    vec3 u, w, d;
    vecdiff(p, b, d);
    if (vnorm(d, u) == 0) return 0;
    vecdiff(q, b, d);
    if (vnorm(d, w) == 0) return 0;
    const double gamma = acosc(vdot(u, w));
    // Three angles around one centre cannot exceed 360 degrees in sum, so any excess is taken from
    // a1 and a2 in equal halves. With 125, 125 and gamma 120 the excess is 10, and both become
    // 120. The small constant keeps the sum just under the full turn, where a real solution
    // remains.
    const double excess = a1 + a2 + 0.00001 + gamma - 2.0 * pi;
    if (excess > 0.0) {
        a1 -= excess / 2.0;
        a2 -= excess / 2.0;
    }
    const double c1 = std::cos(a1), c2 = std::cos(a2);
    // Eliminate x and y; when u and w leave that system singular, x and z,
    // then y and z, so that any pair of distinct directions is solvable.
    vec3 n1, n2;
    int got = solve2(u, w, c1, c2, s, 0, 1, 2, n1, n2);
    if (got < 0) got = solve2(u, w, c1, c2, s, 2, 1, 0, n1, n2);
    if (got < 0) got = solve2(u, w, c1, c2, s, 0, 2, 1, n1, n2);
    if (got <= 0) return 0;
    vec3 uw;
    cross(u, w, uw);
    // The two solutions are mirror images in the plane of u and w, so their products with u x w
    // differ in sign. The one whose product is opposite in sign to s is taken, the same convention
    // measchir tests against.
    const double k = vdot(uw, n1);
    const vec3 &n = s * k < 0.0 ? n1 : n2;
    for (int i = 0; i < 3; ++i) out[i] = b[i] + len * n[i];
    return 1;
}

// Chooses the atoms to start from, second being the centre. With one or two atoms the missing ones
// stay 0, which tells starttrip where to stop. From three atoms on, a centre with at least two
// neighbours is required, and 0 is returned when there is none.
int findtrip(int &first, int &second, int &third)
{
    first = second = third = 0;
    const int n = curmol != nullptr ? curmol->nat : 0;
    if (n < 1) return 0;
    if (n == 1) {
        first = 1;
        return 1;
    }
    if (n == 2) {
        first = 1;
        second = 2;
        return 1;
    }
    int b = 0;
    // Centres are tried in three rounds: geometry type 3 or 4 first, then a type above 2, then,
    // from the last atom backwards, anything with two neighbours.
    for (int i = 1; i <= n && b == 0; ++i) {
        const int g = geoof(i);
        if ((g == 3 || g == 4) && core::nconn(i) > 1) b = i;
    }
    for (int i = 1; i <= n && b == 0; ++i)
        if (core::nconn(i) > 1 && geoof(i) > 2) b = i;
    for (int i = n; i >= 1 && b == 0; --i)
        if (core::nconn(i) > 1) b = i;
    if (b == 0) return 0;
    const atom &x = curmol->at(b);
    for (int y : x.nb)
        if (y != 0) {
            first = y;
            break;
        }
    int other = 0;
    for (int y : x.nb) {
        if (y == 0 || y == first) continue;
        if (other == 0) other = y;
        // A bent triple is preferred because a straight one gives plcatom3 no zero direction; a
        // linear neighbour is used as third only when no other exists.
        if (!linear(first, y, b)) {
            third = y;
            break;
        }
    }
    if (third == 0) third = other;
    second = b;
    return first != 0 && third != 0 ? 1 : 0;
}

int starttrip()
{
    int first, second, third;
    if (!findtrip(first, second, third)) return 0;
    place(first, {0, 0, 0});
    if (second == 0) return 1;
    const double l = getbl(lab(first), lab(second), iccur);
    place(second, {0, l, 0});
    if (third == 0) return 1;
    const double l2 = getbl(lab(second), lab(third), iccur);
    const double th = getba(lab(first), lab(second), lab(third), iccur);
    // The first atom sits at the origin and the second at height l on the y axis. With both
    // lengths 1.5 and 120 degrees the third lands at (1.299, 2.25, 0).
    place(third, {std::sin(th) * l2, l - std::cos(th) * l2, 0});
    mat3 r;
    rotaxis(startturn, startcentre, startaxis, r);
    for (int a : {first, second, third}) rotpnt(pt(a), startcentre, r);
    return 1;
}

// Picks placed references for a on b. The result is 0 for a torsion a-b-p-q, 1 for two angles at b
// to p and q, -1 for a straight continuation of p-b, and -2 when nothing placed so far suffices. r
// is the neighbour of b the bond angle refers to; it differs from p once a linear chain has been
// followed.
int torref(int a, int b, int &p, int &q, int &r)
{
    p = q = r = 0;
    int nb[maxnb];
    const int n = placednb(a, b, nb);
    if (n == 0) return -2;
    for (int i = 0; i < n; ++i) {
        const int x = nb[i];
        if (linear(a, x, b)) continue;
        for (int y : curmol->at(x).nb) {
            if (y == 0 || y == b || !placed(y)) continue;
            // A straight b-x-y fixes no torsion. With three or more neighbours on x another one
            // can serve, so y is passed over; otherwise the chain is followed to its far end.
            if (linear(b, y, x) && core::nconn(x) >= 3) continue;
            // Past linear atoms from x onwards: p becomes the far end.
            int axis = b, centre = x, ref = y;
            lintrip(axis, centre, ref);
            if (ref != 0 && placed(ref)) {
                p = centre;
                q = ref;
                r = x;
                return 0;
            }
        }
    }
    if (n >= 2) {
        // The combination sits in v[1] and v[2] and counts from 1, hence the - 1 on use; v[0] is
        // not a member of it.
        int v[3] = {0, 1, 2};
        do {
            const int x1 = nb[v[1] - 1], x2 = nb[v[2] - 1];
            if (!linear(x2, x1, b) && !linear(a, x1, b) && !linear(a, x2, b)) {
                p = r = x1;
                q = x2;
                return 1;
            }
        } while (nextcomb(2, n, v));
    }
    for (int i = 0; i < n; ++i)
        if (linear(a, nb[i], b)) {
            p = nb[i];
            return -1;
        }
    return -2;
}

int placelin(int a, int b, int p)
{
    if (!placed(b) || !placed(p)) return 0;
    // The atom is set exactly on the extension of p-b, so an angle clearly below 180 must not come
    // this way.
    if (getba(lab(p), lab(b), lab(a), iccur) < 179.0 * degrad) return 0;
    vec3 d, e;
    vecdiff(pt(b), pt(p), d);
    if (vnorm(d, e) == 0) return 0;
    const double l = getbl(lab(a), lab(b), iccur);
    const vec3 &c = pt(b);
    place(a, {c[0] + l * e[0], c[1] + l * e[1], c[2] + l * e[2]});
    return 1;
}

int placeatom(int a, int b)
{
    int p, q, r;
    const int kind = torref(a, b, p, q, r);
    // A 0 here can mean that the references are not placed yet; inttocar simply asks again in a
    // later sweep.
    if (kind == -2) return 0;
    if (kind == -1) return placelin(a, b, p);
    if (!placed(p) || !placed(q)) return 0;
    const double l = getbl(lab(a), lab(b), iccur);
    // The angle is looked up with r because p may lie at the far end of a chain, where p-b-a has
    // no angle row and would read as the 115 degree default.
    const double ang = getba(lab(r), lab(b), lab(a), iccur);
    vec3 out;
    int ok;
    if (kind == 1) {
        const double a2 = getba(lab(q), lab(b), lab(a), iccur);
        const int s = perception::stparity(lab(b), lab(p), lab(q), lab(a));
        ok = plcatom2(pt(b), pt(p), pt(q), out, l, ang, a2, s);
    } else {
        const double t = getta(lab(a), lab(b), lab(p), lab(q), iccur);
        ok = plcatom3(pt(q), pt(p), pt(b), out, l, ang, t);
    }
    if (!ok) return 0;
    place(a, out);
    return 1;
}

// Builds xyz for curmol. With a piece of more than two atoms, xyz must hold the piece's points in
// the piece's order on entry; they are moved to the atoms with the same labels and the rest is
// built onto them. Otherwise building starts from scratch. On 0 the marks and points set so far
// remain.
int inttocar(const mol *piece)
{
    mol *m = curmol;
    if (m == nullptr) return 0;
    const int n = m->nat;
    for (int i = 1; i <= n; ++i) m->at(i).mark = 0;
    if (piece != nullptr && piece->nat > 2 && xyz.size() >= static_cast<size_t>(piece->nat)) {
        std::vector<vec3> given = std::move(xyz);
        xyz.assign(static_cast<size_t>(n), vec3{0, 0, 0});
        // Labels are positions in the whole molecule; other numberings go
        // through one label index instead of a search per atom.
        std::vector<int> bylabel;
        bool positional = true;
        for (int i = 1; i <= n && positional; ++i) positional = m->at(i).la == i;
        if (!positional) {
            int top = 0;
            for (int i = 1; i <= n; ++i) top = std::max(top, m->at(i).la);
            bylabel.assign(static_cast<size_t>(top) + 1, 0);
            // Going down lets the lowest position win when a label occurs twice.
            for (int i = n; i >= 1; --i)
                if (m->at(i).la > 0) bylabel[static_cast<size_t>(m->at(i).la)] = i;
        }
        for (int i = 1; i <= piece->nat; ++i) {
            const int l = piece->at(i).la;
            int k = 0;
            if (positional)
                k = l >= 1 && l <= n ? l : 0;
            else if (l > 0 && static_cast<size_t>(l) < bylabel.size())
                k = bylabel[static_cast<size_t>(l)];
            if (k == 0) continue;
            pt(k) = given[static_cast<size_t>(i - 1)];
            m->at(k).mark = 1;
        }
        // The atoms taken from the piece share the mark 1, so numbering goes on at 2.
        counter = 2;
    } else {
        xyz.assign(static_cast<size_t>(n), vec3{0, 0, 0});
        counter = 1;
        if (n > 0 && !starttrip()) {
            tprintf("ERROR inttocar(): No appropriate start triple found\n");
            return 0;
        }
    }
    // Sweeps repeat until one places nothing. This ends because each further sweep needs at least
    // one new atom. A fragment without a placed atom is never reached and leads to the error
    // below.
    for (bool more = true; more;) {
        more = false;
        for (int i = 1; i <= n; ++i) {
            if (m->at(i).mark == 0) continue;
            for (int k = 0; k < maxnb; ++k) {
                const int a = m->at(i).nb[k];
                if (a == 0 || a > n || m->at(a).mark != 0) continue;
                if (placeatom(a, i)) more = true;
            }
        }
    }
    for (int i = 1; i <= n; ++i)
        if (m->at(i).mark == 0) {
            tprintf("ERROR inttocar(): Can't process atom %d\n", m->at(i).la);
            return 0;
        }
    return 1;
}

void measbl()
{
    const int n = curmol->nat;
    // Taking j > i measures each bond once. Writing the working value leaves the standard length
    // available for comparison.
    for (int i = 1; i <= n; ++i)
        for (int j : curmol->at(i).nb)
            if (j > i && j <= n) setbl(lab(i), lab(j), dist3(pt(i), pt(j)), iccur);
}

void measba()
{
    const int n = curmol->nat;
    for (int i = 1; i <= n; ++i) {
        const atom &x = curmol->at(i);
        for (int k = 0; k < maxnb; ++k) {
            const int p = x.nb[k];
            if (p == 0 || p > n) continue;
            for (int l = k + 1; l < maxnb; ++l) {
                const int q = x.nb[l];
                if (q == 0 || q > n) continue;
                // Storing a working angle also sets its fixed mark, so measured angles count as
                // fixed afterwards.
                setba(lab(p), lab(i), lab(q), angle3(pt(p), pt(i), pt(q)), iccur);
            }
        }
    }
}

namespace {

// Reference at centre for the axis towards other: the non-linear
// neighbour with the smallest working angle (first on ties), followed past
// linear atoms. centre may move along a linear chain; 0 when none.
int measref(int other, int &centre)
{
    int best = 0;
    double bestang = 0.0;
    for (int y : curmol->at(centre).nb) {
        if (y == 0 || y == other || y > curmol->nat || linear(y, other, centre)) continue;
        // The smallest working angle decides, so the choice depends on measba having run before.
        const double w = getba(lab(y), lab(centre), lab(other), iccur);
        if (best == 0 || w < bestang) best = y, bestang = w;
    }
    if (best == 0) return 0;
    int axis = other;
    lintrip(axis, centre, best);
    return best;
}

}  // namespace

void measta()
{
    const int n = curmol->nat;
    for (int i = 1; i <= n; ++i) {
        if (core::nconn(i) <= 1) continue;
        for (int j : curmol->at(i).nb) {
            if (j <= i || j > n || core::nconn(j) <= 1) continue;
            // measref may move its centre along a chain, so it works on copies and the loop
            // variables stay intact.
            int ci = i, cj = j;
            const int ri = measref(j, ci);
            if (ri == 0) continue;
            const int rj = measref(ci, cj);
            if (rj == 0) continue;
            // The measured references need not be those of the row; setta converts the value to
            // the row's own.
            setta(lab(ri), lab(ci), lab(cj), lab(rj), torang(pt(ri), pt(ci), pt(cj), pt(rj)), iccur);
        }
    }
}

// Torsions come last because measref and the offsets in setta read the working angles just
// measured; with flag set, optang handles each atom in between, before those angles are used.
void cartoint(int flag)
{
    if (curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat)) return;
    measbl();
    measba();
    if (flag)
        for (int i = 1; i <= curmol->nat; ++i) optang(lab(i));
    measta();
}

// Makes the stored stereo descriptors agree with the model. For each triple of neighbours the sign
// of the volume they span is compared with the parity, and the descriptor is inverted where they
// disagree. A flat triple has volume 0 and changes nothing.
void measchir()
{
    if (curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat)) return;
    const int n = curmol->nat;
    for (int x = 1; x <= n; ++x) {
        if (core::nconn(x) <= 2) continue;
        int lig[maxnb], k = 0;
        for (int y : curmol->at(x).nb)
            if (y != 0 && y <= n) lig[k++] = y;
        bubsort(std::span<int>(lig, static_cast<size_t>(k)), k);
        if (k < 3) continue;
        int v[4] = {0, 1, 2, 3};
        do {
            const int p = lig[v[1] - 1], q = lig[v[2] - 1], r = lig[v[3] - 1];
            // The parity is read anew for each triple, so after an inversion the remaining triples
            // of the same centre are tested against the changed descriptor.
            const int s = perception::stparity(lab(x), lab(q), lab(r), lab(p));
            vec3 a, b, c;
            vecdiff(pt(p), pt(x), a);
            vecdiff(pt(q), pt(x), b);
            vecdiff(pt(r), pt(x), c);
            if (s * tripprod(a, b, c) > 0.0) perception::invsdesc(lab(x), lab(q), lab(r), lab(p));
        } while (nextcomb(3, k, v));
    }
}

void trcsnap(const char *title)
{
    if (curmol == nullptr) return;
    mol *saved = curmol;
    mol *copy = core::dupmol(saved);
    core::strcpyn(copy->name, title != nullptr ? title : "", namelen - 4);
    copy->nfrag = 1;
    copy->ffirst = {1};
    copy->flast = {copy->nat};
    // implhall and wctx take no molecule, so the copy is made current for them and the hydrogen
    // update does not touch the molecule being built. The saved pointer must be back before the
    // copy is freed, or curmol would dangle.
    curmol = copy;
    core::implhall();
    copy->implicih = 1;
    {
        formats::trcout totrace;
        formats::wctx(1);
    }
    curmol = saved;
    core::freemol(copy);
}

}  // namespace hx::builder
