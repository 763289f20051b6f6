// Planarity corrections: amide, sulfonamide and aniline-type nitrogens made
// trigonal or tetrahedral by their surroundings, pyramidal phosphines and
// bridgehead nitrogens, amide bonds; geometry types from typed input.
#include "perception/planarity.h"

#include <cstddef>

#include "data/sybtab.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "core/workarrays.h"

namespace hx::perception {

using core::nconn;

namespace {

// Geometry type slot of atom a (by label); the array grows when a label
// lies beyond it.
int &geo(int a)
{
    const size_t l = static_cast<size_t>(curmol->at(a).la > 0 ? curmol->at(a).la : 0);
    if (l >= geotyp.size()) geotyp.resize(l + 1, 0);
    return geotyp[l];
}

// Atom a has a double bond to an atom of element e1 or e2; with count, the
// number of such bonds.
int doubles(int a, int e1, int e2)
{
    const atom &x = curmol->at(a);
    int n = 0;
    for (int j = 0; j < maxnb; ++j) {
        const int b = x.nb[j];
        if (!isatom(b) || x.bo[j] != 2) continue;
        const int e = curmol->at(b).sy;
        if (e == e1 || e == e2) ++n;
    }
    return n;
}

// N with more than one free electron bonded to an atom of element e and
// geometry type g that has a double bond to O (or to S when withs).
bool lonepairto(int a, int e, int g, bool withs)
{
    const atom &x = curmol->at(a);
    if (x.sy != 7 || x.fe <= 1) return false;
    for (int b : x.nb) {
        if (!isatom(b) || curmol->at(b).sy != e || geoof(b) != g) continue;
        if (doubles(b, 8, withs ? 16 : 8) > 0) return true;
    }
    return false;
}

bool amiden(int a)
{
    return lonepairto(a, 6, 3, true);
}

bool sulfonn(int a)
{
    return lonepairto(a, 16, 4, false);
}

// Aniline-type N: class 6 (planar), 7 (pyramidal) or 0.
int anilinen(int a)
{
    const atom &x = curmol->at(a);
    if (x.sy != 7 || x.fe != 2 || (x.alabel & aarom)) return 0;
    int na = 0, nh = x.ha, ns = 0;
    int ar = 0, s1 = 0, s2 = 0;
    for (int j = 0; j < maxnb; ++j) {
        const int b = x.nb[j];
        if (!isatom(b) || x.bo[j] != 1) continue;
        const atom &y = curmol->at(b);
        if (y.sy == 6 && (y.alabel & aarom)) {
            if (na++ == 0) ar = b;
        } else if (y.sy == 1) {
            ++nh;
        } else if (y.sy >= 0 && y.sy < nelem && (geoof(b) == geosp3 || geoof(b) == geoterm)) {
            if (ns == 0) s1 = b;
            if (ns == 1) s2 = b;
            ++ns;
        }
    }
    if (na != 1 || nh + ns == 0) return 0;
    // Ortho positions of the ring carbon that carry a heavy substituent.
    int m = 0;
    for (int c : curmol->at(ar).nb)
        if (isatom(c) && c != a && core::nheavy(c) == 3) ++m;
    if (nh == 2) return planilpl;
    if (nh == 1 && ns == 1) return m == 2 ? planilpy : planilpl;
    if (ns == 2) {
        if (m >= 1) return planilpy;
        const int r = core::inring(3, s1, a, s2);
        return r > 0 && r < 8 ? planilpy : planilpl;
    }
    return 0;
}

bool onlysingle(int a)
{
    const atom &x = curmol->at(a);
    for (int j = 0; j < maxnb; ++j)
        if (isatom(x.nb[j]) && x.bo[j] != 1) return false;
    return true;
}

}  // namespace

int nclass(int a)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    switch (x.sy) {
    case 7: {
        if (amiden(a)) return plamidn;
        if (sulfonn(a)) return sanpyr ? plsulfnpy : plsulfn;
        if (const int c = anilinen(a)) return c;
        if (geoof(a) == geosp2 && nconn(a) >= 3 && onlysingle(a) && core::isbridgh(a)) return plbridgn;
        return 0;
    }
    case 6: {
        if (geoof(a) != geosp2 || doubles(a, 8, 16) != 1) return 0;
        for (int b : x.nb)
            if (isatom(b) && amiden(b)) return plamidc;
        return 0;
    }
    case 15:
        if (x.fe == 2 && nconn(a) + x.ha == 3 && core::valsum(a) + x.ha == 3) return plphos;
        return 0;
    default:
        return 0;
    }
}

void corrplan()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &x = curmol->at(i);
        if (x.sy < 0 || x.sy >= nelem) continue;
        int &g = geo(i);
        if (g != 3 && g != 4) continue;
        const int c = nclass(i);
        const int n = nconn(i) + x.ha;
        if (g == 4 && n < 4 && (c == plamidn || c == plsulfn || c == planilpl)) {
            g = 3;
            if (trace.g) tprintf("WARNING corrplan(): Correcting planarity of atom %d\n", i);
        }
        if (g == 3 && n == 3 && c > 6 && c <= 10) {
            g = 4;
            if (trace.g) tprintf("WARNING corrplan(): Correcting geometry of atom %d to tetrahedral\n", i);
        }
    }
    for (size_t k = 0; k < bonds.size(); ++k) {
        const int a = bonds[k].a, b = bonds[k].b;
        const int ca = nclass(a), cb = nclass(b);
        if (!((ca == plamidn && cb == plamidc) || (ca == plamidc && cb == plamidn))) continue;
        core::setbflg(a, b, bamide);
        if (k >= bondtyp.size() || bondtyp[k] >= 15) continue;
        bondtyp[k] = 15;
        if (k < hmobo.size() && hmobo[k] < 0.5) hmobo[k] = 0.5;
        if (trace.x) tprintf("WARNING corrplan(): Correcting planarity of bond %d-%d\n", a, b);
    }
}

void cpgeomsyb()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &x = curmol->at(i);
        // Dummy atoms keep their own geometry.
        if (i <= 104 && x.intyp == 26) continue;
        for (const sybtype &t : sybtab) {
            if (t.code != x.intyp || t.geom == 0 || t.geom < nconn(i)) continue;
            int &g = geo(i);
            if (trace.g && t.geom != g)
                tprintf("WARNING cpgeom(): setting SYBYL type %s to atom %d\n", t.name ? t.name : "", i);
            g = t.geom;
        }
    }
}

void cpgeomt()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i)
        if (curmol->at(i).intyp != 0) geo(i) = curmol->at(i).intyp;
}

void cpgeom()
{
    if (curmol == nullptr) return;
    if (curmol->intypset == 1) cpgeomsyb();
    else if (curmol->intypset == 2) cpgeomt();
}

}  // namespace hx::perception
