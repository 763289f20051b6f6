// Hydrogens for given 3D structures: every new hydrogen is put from its
// parent's placed neighbours with the standard length and the angles of the
// angle table, whose values at the given atoms are first taken from the
// coordinates.
#include "builder/addh3d.h"

#include <cmath>
#include <cstddef>

#include "builder/bondang.h"
#include "builder/bondlen.h"
#include "builder/fragments.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/prepgeom.h"
#include "builder/torsetup.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "perception/prepare.h"
#include "perception/structcheck.h"

namespace hx::builder {

namespace {

constexpr int hsingle = 10;  // bond type of a single bond
// The placed atoms turn by one degree about this axis while the hydrogens
// are put, so that no bond lies exactly along a coordinate axis.
constexpr vec3 rotfrom{0.5, 0.5, 0.5};
constexpr vec3 rotto{2.1, 3.3, 4.5};
constexpr vec3 hsecondoff{-0.6, 0.3, -0.3};  // auxiliary point of hsecond, from the parent

bool placed(int a)
{
    return isatom(a) && curmol->at(a).mark == 1;
}

vec3 &at(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

// The first placed neighbour of a other than the atoms given; 0 when none.
int placednb(int a, int not1, int not2 = 0, int not3 = 0)
{
    for (int b : curmol->at(a).nb)
        if (b != 0 && b != not1 && b != not2 && b != not3 && placed(b)) return b;
    return 0;
}

int countplaced(int a, int except)
{
    int n = 0;
    for (int b : curmol->at(a).nb)
        if (b != 0 && b != except && placed(b)) ++n;
    return n;
}

double hlen(int h, int p)
{
    return bondlen(h, p, 1, hsingle, 0.0);
}

}  // namespace

int hfirst(int h, int p)
{
    if (countplaced(p, h) != 0) return 0;
    const vec3 &o = at(p);
    at(h) = {o[0] + hlen(h, p), o[1], o[2]};
    return 1;
}

namespace {

// h at the angle c-p-h in the plane of c, p and a fixed auxiliary point
// next to p: for a parent whose placed neighbour gives no torsion reference.
int hplane(int h, int p, int c)
{
    const vec3 &o = at(p);
    const vec3 aux{o[0] + hsecondoff[0], o[1] + hsecondoff[1], o[2] + hsecondoff[2]};
    const double a = getba(c, p, h, iccur);
    vec3 out;
    if (!plcatom2(o, at(c), aux, out, hlen(h, p), a, 2.0 * pi - a - angle3(at(c), o, aux), 1)) return 0;
    at(h) = out;
    return 1;
}

}  // namespace

int hsecond(int h, int p)
{
    if (countplaced(p, h) != 1) return 0;
    const int c = placednb(p, h);
    if (countplaced(c, p) != 0) return 0;
    return hplane(h, p, c);
}

int htriple(int h, int p, int &q, int &r, int &first)
{
    first = q = placednb(p, h);
    r = 0;
    for (int b : curmol->at(p).nb)
        if (b != 0 && b != h && b != q && placed(b) && !islinear(q, b, p)) {
            r = b;
            return 1;
        }
    if (q == 0) return 0;
    int any = 0;
    for (int b : curmol->at(q).nb) {
        if (b == 0 || b == p || !placed(b)) continue;
        if (any == 0) any = b;
        if (!islinear(p, b, q)) {
            r = b;
            break;
        }
    }
    if (r == 0) r = any;
    if (r != 0) {
        int axis = p, centre = q;
        lintrip(axis, centre, r);
    }
    return 0;
}

int hiso(int p, int q, int r, int h, double len)
{
    const vec3 &o = at(p);
    if (const int s = placednb(p, q, r, h)) {
        vec3 sum{0.0, 0.0, 0.0};
        for (int x : {q, r, s}) {
            vec3 d;
            vecdiff(at(x), o, d);
            if (!vnorm(d, d)) return 0;
            for (size_t k = 0; k < 3; ++k) sum[k] += d[k];
        }
        if (!vnorm(sum, sum)) return 0;
        at(h) = {o[0] - len * sum[0], o[1] - len * sum[1], o[2] - len * sum[2]};
        return 1;
    }
    const double a1 = getba(q, p, h, iccur), a2 = getba(r, p, h, iccur);
    vec3 out;
    if (!plcatom2(o, at(q), at(r), out, len, a1, a2, perception::stparity(p, q, r, h))) return 0;
    at(h) = out;
    return 1;
}

double htors(int p, int q)
{
    if (core::bndord(p, q) >= 2 || geoof(p) == 3 || geoof(q) == 3) return 0.0;
    return pi;
}

void putprot3(int h)
{
    const int p = curmol->at(h).nb[0] != 0 ? curmol->at(h).nb[0] : core::firstnb(h);
    if (!isatom(p) || !placed(p)) return;
    if (hfirst(h, p) || hsecond(h, p)) {
        curmol->at(h).mark = 1;
        return;
    }
    int q = 0, r = 0, first = 0;
    const bool iso = htriple(h, p, q, r, first) != 0;
    const double len = hlen(h, p);
    const double a = getba(first, p, h, iccur);
    double a2 = 0.0;
    int sign = 0;
    bool ok = false;
    if (iso) {
        if (placednb(p, q, r, h) == 0) {
            a2 = getba(r, p, h, iccur);
            sign = perception::stparity(p, q, r, h);
        }
        ok = hiso(p, q, r, h, len) != 0;
    } else if (q != 0 && r != 0) {
        a2 = htors(p, q);
        vec3 out;
        ok = plcatom3(at(r), at(q), at(p), out, len, a, a2) != 0;
        if (ok) at(h) = out;
    }
    // A neighbour at the end of a straight chain (the C of a cyanamide NH2)
    // gives no torsion reference: such a hydrogen is put as the second atom
    // of a chain is, rather than left at the origin.
    if (!ok && !iso && q != 0) ok = hplane(h, p, q) != 0;
    if (ok) {
        curmol->at(h).mark = 1;
        return;
    }
    if (!trace.err) return;
    tprintf("\nERROR (putprot3()): Can't add H-Atom %d to atom %d (%d,%d)\n", h, p, q, r);
    tprintf("   %s %.3f %.1f %.1f", iso ? "iso-" : "n-", len, a / degrad, a2 / degrad);
    if (iso)
        tprintf(" stereo %d\n", sign);
    else
        tprintf("\n");
}

void hreopt(int a)
{
    auto [f, e] = barange(a);
    bool open = false, fixed = false;
    for (int k = f; k < e; ++k) {
        barow &row = batab[static_cast<size_t>(k)];
        if (placed(row.a) && placed(row.c)) {
            const float v = static_cast<float>(angle3(at(row.a), at(a), at(row.c)));
            row.std = row.cur = v;
            row.fixed = row.fixed0 = 1;
            fixed = true;
        } else {
            open = true;
        }
    }
    if (open && fixed) optang(a);
}

void hrotall(int sign)
{
    mat3 r;
    if (!rotaxis(sign * degrad, rotfrom, rotto, r)) return;
    for (int i = 1; i <= curmol->nat && static_cast<size_t>(i) <= xyz.size(); ++i)
        if (placed(i)) rotpnt(at(i), rotfrom, r);
}

int addh3d()
{
    if (curmol == nullptr || xyz.empty()) return 0;
    core::implhall();
    int n = 0;
    for (int i = 1; i <= curmol->nat; ++i) n += curmol->at(i).ha;
    if (n == 0) {
        freework();
        return 0;
    }
    const int old = curmol->nat;
    xyz.resize(static_cast<size_t>(old + n), vec3{0.0, 0.0, 0.0});
    n = core::addexplh();
    xyz.resize(static_cast<size_t>(curmol->nat), vec3{0.0, 0.0, 0.0});
    perception::perceive(curmol);
    freework();
    prepgeom();
    for (int i = 1; i <= curmol->nat; ++i) curmol->at(i).mark = i <= old ? 1 : 0;
    for (int i = 1; i <= old; ++i)
        if (core::nconn(i) > 1) hreopt(i);
    for (int i = old + 1; i <= curmol->nat; ++i) at(i) = {0.0, 0.0, 0.0};
    hrotall(1);
    for (int i = old + 1; i <= curmol->nat; ++i) {
        putprot3(i);
        curmol->at(i).alabel |= ahadd;
    }
    hrotall(-1);
    freework();
    perception::freexl();
    typeaddh(old + 1);
    xy.clear();
    core::reordcoo();
    perception::perceive(curmol);
    return n;
}

}  // namespace hx::builder
