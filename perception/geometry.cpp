// Geometry types from steric numbers, pi electrons and the numbering of the
// conjugated pi systems of the current molecule.
#include "perception/geometry.h"

#include <cstdlib>
#include <vector>

#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/aromaticity.h"

namespace hx::perception {

namespace {

// A neighbour that is a real atom: pseudo atoms and dangling numbers are not.
bool realnb(int b)
{
    return isatom(b) && iselem(curmol->at(b).sy);
}

size_t ix(int a)
{
    return static_cast<size_t>(a);
}

// The per-atom arrays are made by the geometry set-up; callers that did not
// make them (or made them for a smaller molecule) get them here.
void workroom()
{
    const size_t n = ix(curmol->nat) + 1;
    if (geotyp.size() < n) geotyp.resize(n, 0);
    if (npi.size() < n) npi.resize(n, 0);
    if (pinum.size() < n) pinum.resize(n, 0);
    if (picontr.size() < n) picontr.resize(n, {0, 0, 0});
}

bool bridgeelem(int sy)
{
    return sy == 5 || sy == 13 || (sy >= 21 && sy <= 30) || (sy >= 39 && sy <= 48) || (sy >= 57 && sy <= 80) ||
           (sy >= 89 && sy <= 103);
}

bool alkearth(int sy)
{
    return sy == 4 || sy == 12 || sy == 20 || sy == 38 || sy == 56 || sy == 88;
}

int geomtyp1(int a, int plain, std::vector<char> *chain);

// The linear-radical rule: a radical beside a linear cation or beside a
// non-radical atom of low steric number. Atoms already on the chain of
// atoms being typed are not asked again, so pairs and rings of charged
// radicals cannot recurse without end.
bool linearnb(int a, std::vector<char> &chain)
{
    const atom &x = curmol->at(a);
    chain[ix(a)] = 1;
    bool found = false;
    for (int j = 0; j < maxnb && !found; ++j) {
        const int b = x.nb[j];
        if (b == 0 || !realnb(b) || chain[ix(b)]) continue;
        const atom &y = curmol->at(b);
        if (y.ch != 1 && y.ra != 0) continue;
        const int gb = geomtyp1(b, 0, &chain);
        if (y.ch == 1 && gb == 2) found = true;
        if (y.ra == 0 && gb < 4) found = true;
    }
    chain[ix(a)] = 0;
    return found;
}

int geomtyp1(int a, int plain, std::vector<char> *chain)
{
    const atom &x = curmol->at(a);
    const long d = std::labs(static_cast<long>(x.st));
    if (d > 6) return 6;
    if (d == 5 || d == 6) return static_cast<int>(d);
    if (!iselem(x.sy)) return 1;
    const int nc = core::nconn(a);
    if (nc == 1 && valence[x.sy] == 1) return 1;
    // Connections, hydrogens, radical electrons and half the free electrons.
    const double v = static_cast<double>(nc) + x.ha + (x.fe + 0.5) / 2.0 + x.ra;
    int g = v >= 1e9 ? 1000000000 : v <= -1e9 ? -1000000000 : static_cast<int>(v);
    if (bridgeelem(x.sy) && g < 4 && core::isbridgh(a)) g = 4;
    if (alkearth(x.sy) && g == 2 && (x.alabel & aring)) g = 4;
    if (g > 0 && g < 7 && g >= nc) {
        if (plain == 0 && g == 3 && x.ra > 0 && chain != nullptr && linearnb(a, *chain)) return 2;
        return g;
    }
    return nc;
}

}  // namespace

int geomtyp(int a, int plain)
{
    if (!isatom(a)) return 1;
    if (plain != 0) return geomtyp1(a, plain, nullptr);
    std::vector<char> chain(ix(curmol->nat) + 1, 0);
    return geomtyp1(a, plain, &chain);
}

int onepi(int a)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    int ndouble = 0;
    for (int j = 0; j < maxnb; ++j) {
        if (x.nb[j] == 0) continue;
        if (x.bo[j] == 3) return 1;
        if (x.bo[j] == 2) ++ndouble;
    }
    return ndouble == 1;
}

int pielem(int a)
{
    if (!isatom(a)) return 0;
    switch (curmol->at(a).sy) {
    case 5: case 6: case 7: case 8: case 9: case 14: case 15: case 16: case 17: case 35: case 53:
        return ix(a) < geotyp.size() && geotyp[ix(a)] <= geosp3;
    default:
        return 0;
    }
}

int valstate(int element, int bondsum, int fe)
{
    if (!iselem(element)) return 1;
    if (element == 6 && bondsum == 3 && fe == 2) return 0;
    // The table holds rows for codes 0..104; the others have no states.
    constexpr int nrows = static_cast<int>(sizeof valtab / sizeof valtab[0]);
    if (element >= nrows) return 0;
    const signed char *row = valtab[element];
    for (int k = 0; k < 15; ++k) {
        const int s = row[6 + k], f = row[21 + k], c = row[36 + k];
        if (s == 0 && f == 0 && c == 0) continue;  // unused entry
        if (s == bondsum && f == fe) return 1;
    }
    return 0;
}

void locdbl()
{
    for (int r = 0; r < nbond && r < static_cast<int>(bonds.size()); ++r) {
        const bondrow &row = bonds[ix(r)];
        if (!realnb(row.a) || !realnb(row.b) || row.bo != 1) continue;
        const atom &xa = curmol->at(row.a);
        const atom &xb = curmol->at(row.b);
        if (xa.ch * xb.ch != -1 || npi[ix(row.a)] + npi[ix(row.b)] != 4) continue;
        const int n = xa.ch < 0 ? row.a : row.b;
        const int p = xa.ch < 0 ? row.b : row.a;
        const atom &xn = curmol->at(n);
        const atom &xp = curmol->at(p);
        if (!valstate(xn.sy, core::valsum(n) + 1, xn.fe - 2)) continue;
        if (!valstate(xp.sy, core::valsum(p) + 1, xp.fe)) continue;
        if (trace.g) tprintf("INFORMATION initgeom(): Localizing double bond %d=%d\n", n, p);
        npi[ix(n)] = 1;
        npi[ix(p)] = 1;
    }
}

void pielec()
{
    const int n = curmol->nat;
    for (int i = 1; i <= n; ++i) npi[ix(i)] = 0;
    for (int i = 1; i <= n; ++i) {
        const atom &x = curmol->at(i);
        if (!pielem(i) || core::nconn(i) + x.ha >= 4) continue;
        npi[ix(i)] = onepi(i) ? 1 : x.fe < 0 ? 0 : x.fe > 2 ? 2 : x.fe;
    }
    locdbl();
    // A lone pair counts only next to an unsaturated pi atom or an empty
    // trigonal centre; all are judged before any is dropped.
    for (int i = 1; i <= n; ++i) curmol->at(i).mark = 0;
    for (int i = 1; i <= n; ++i) {
        if (npi[ix(i)] != 2) continue;
        const atom &x = curmol->at(i);
        bool keep = false;
        for (int j = 0; j < maxnb && !keep; ++j) {
            const int b = x.nb[j];
            if (b == 0 || !realnb(b)) continue;
            const bool unsat = core::nconn(b) + curmol->at(b).ha < 4 && npi[ix(b)] == 1;
            const bool empty = geotyp[ix(b)] == geosp2 && npi[ix(b)] == 0;
            keep = unsat || empty;
        }
        if (!keep) curmol->at(i).mark = 1;
    }
    for (int i = 1; i <= n; ++i)
        if (curmol->at(i).mark) npi[ix(i)] = 0;
    for (int i = 1; i <= n; ++i)
        if (curmol->at(i).sy > 9 && npi[ix(i)] == 1 && geotyp[ix(i)] > geosp2) npi[ix(i)] = 0;
}

void pisys()
{
    const int n = curmol->nat;
    npisys = 0;
    for (int i = 1; i <= n; ++i) {
        pinum[ix(i)] = 0;
        curmol->at(i).mark = 0;
    }
    // Atoms below the start atom never become starts again: their npi only
    // drops and their pinum is only set, so one ascending pass finds every
    // start in order.
    std::vector<int> sys;
    for (int s = 1; s <= n; ++s) {
        const atom &xs = curmol->at(s);
        if (npi[ix(s)] == 0 || pinum[ix(s)] != 0 || (xs.alabel & aanti)) continue;
        sys.assign(1, s);
        curmol->at(s).mark = 1;
        for (size_t q = 0; q < sys.size(); ++q) {
            const atom &x = curmol->at(sys[q]);
            for (int j = 0; j < maxnb; ++j) {
                const int b = x.nb[j];
                if (!isatom(b)) continue;
                const atom &y = curmol->at(b);
                if (y.mark || !pielem(b) || (npi[ix(b)] == 0 && geotyp[ix(b)] != geosp2)) continue;
                if ((y.alabel & aanti) || (x.blabel[j] & banti)) continue;
                curmol->at(b).mark = 1;
                sys.push_back(b);
            }
        }
        if (sys.size() == 1) {
            npi[ix(s)] = 0;
        } else {
            ++npisys;
            for (int a : sys) pinum[ix(a)] = npisys;
        }
        for (int a : sys) curmol->at(a).mark = 0;
    }
    for (int i = 1; i <= n; ++i)
        if (pinum[ix(i)] == 0) npi[ix(i)] = 0;
}

void pitrig()
{
    for (int i = 1; i <= curmol->nat; ++i)
        if (pinum[ix(i)] != 0 && geotyp[ix(i)] == geosp3 && core::nconn(i) < 4) geotyp[ix(i)] = geosp2;
}

void initgeom()
{
    if (curmol == nullptr) return;
    workroom();
    const int n = curmol->nat;
    for (int i = 1; i <= n; ++i) geotyp[ix(i)] = geomtyp(i, 1);
    pielec();
    initaro();
    pisys();
    pitrig();
    if (trace.g) {
        tprintf("\nGeometry types, pi-electrons and pi-systems\n");
        tprintf("   No.   Geom  PiEl  PiSys\n");
        for (int i = 1; i <= n; ++i)
            tprintf("   %2d     %d      %d      %d\n", i, geotyp[ix(i)], npi[ix(i)], pinum[ix(i)]);
    }
}

}  // namespace hx::perception
