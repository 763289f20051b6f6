// The XPLOR topology and parameter writers: one residue whose atoms each
// get a type of their own, with bonds, angles, fixed dihedrals and
// impropers taken from the 3D model with fixed force constants.
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/keytext.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "formats/ctxwrite.h"
#include "modelformats/atomnames.h"
#include "modelformats/fixedcolumns.h"
#include "modelformats/modelformats.h"
#include "modelformats/restraints.h"
#include "perception/prepare.h"

namespace hx::modelformats {

namespace {

constexpr int lastsymbol = 104, hydrogen = 1, maxelem = 130;
constexpr size_t maxtype = 4;   // characters of a type name of symbol, type characters and counter
constexpr size_t typecols = 6;  // the columns of the MASS and TYPE fields

// Type names of the atoms of the last record, by position.
std::vector<std::string> xtab;

bool halogen(int sy)
{
    return sy == 9 || sy == 17 || sy == 35 || sy == 53;
}

// The type characters followed by the number, the characters cut where the
// two would not fit the type columns together.
std::string numbered(long num)
{
    const std::string digits = std::to_string(num);
    const std::string chars(wtypchr);
    const size_t room = digits.size() < typecols ? typecols - digits.size() : 0;
    return chars.substr(0, room) + digits;
}

// Type names by element and counter, cut to four characters. A name that
// an earlier atom holds already (the 11th Si and the 11th I both cut to
// IX10) or that stays too long becomes the type characters with the atom's
// position. Atoms of no element and, with xplhalo, halogens share one name
// per element. The topology's fields hold six characters, and the parameter
// file must name the same types: every name fits them, one that would not
// with its type characters cut, and one that meets a name given already
// takes the next free number above the atom count.
void xtypes()
{
    const int n = curmol->nat;
    xtab.assign(static_cast<size_t>(n) + 1, std::string());
    int counter[lastsymbol + 1] = {};
    long spare = n;
    std::map<std::string, int> owner;  // name -> element that shares it, -1 for a name of one atom
    for (int i = 1; i <= n; ++i) {
        const int sy = curmol->at(i).sy;
        std::string &t = xtab[static_cast<size_t>(i)];
        const bool noelem = sy < 1 || sy > lastsymbol;
        if (noelem || (xplhalo && halogen(sy))) {
            t = noelem ? std::string(wtypchr).substr(0, typecols) : upsymbol(sy);
            const int key = noelem ? 0 : sy;
            const auto it = owner.find(t);
            if (it == owner.end()) owner[t] = key;
            if (it == owner.end() || it->second == key) continue;
        } else {
            const std::string sym = upsymbol(sy);
            t = sym + wtypchr + std::to_string(counter[sy]++);
            if (t.size() == maxtype + 1 && sym.size() == 2) t.erase(0, 1);
            if (t.size() <= maxtype && owner.emplace(t, -1).second) continue;
        }
        t = numbered(i);
        while (!owner.emplace(t, -1).second) t = numbered(++spare);
    }
}

const char *xtypeof(int a)
{
    return xtab[static_cast<size_t>(a)].c_str();
}

// Names in the topology are the atom names, in the parameters the types.
const char *xname(int a, bool param)
{
    return param ? xtypeof(a) : pdbname(a);
}

void xremark()
{
    char stamp[formats::histlinelen + 1];
    formats::histline(stamp);
    bprintf("Remarks %s\n", stamp);
    if (curmol->name[0] != '\0') bprintf("Remarks %s\n", curmol->name);
}

// MASS lines (mass mode, one per type) or ATOM lines (one per atom).
void xatoms(bool massmode)
{
    bprintf("\n");
    std::set<std::string> done;
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &x = curmol->at(i);
        if (massmode) {
            if (!done.insert(xtypeof(i)).second) continue;
            const double m = (x.sy >= 0 && x.sy <= maxelem ? amass[x.sy] : 0.0) + x.ha * amass[hydrogen];
            std::string sym;
            core::catelem(sym, i);
            bprintf("MASS %-6.6s %.4f ! %s + %d H's\n", xtypeof(i), m, sym.c_str(), x.ha);
        } else {
            bprintf("ATOM %-6.6s TYPE %-6.6s CHARGE 0.0 END ! %d H's\n", pdbname(i), xtypeof(i), x.ha);
        }
    }
}

void xbonds(bool param)
{
    bprintf("\n");
    for (const bondrow &b : bonds) {
        // pdbname's buffer holds one name at a time.
        std::string pair = xname(b.a, param);
        pair += " ";
        pair += xname(b.b, param);
        if (param)
            bprintf("BOND %s 1000.0 %.3f\n", pair.c_str(), bonddist(b.a, b.b));
        else
            bprintf("BOND %s\n", pair.c_str());
    }
}

void xangles()
{
    bprintf("\n");
    eachangle([](int i, int j, int k) {
        const std::string text = std::string("ANGLE ") + xtypeof(i) + " " + xtypeof(j) + " " + xtypeof(k);
        bprintf("%s 500.0 %.1f\n", text.c_str(), angdeg(i, j, k));
    });
}

void xdihed(bool param)
{
    bprintf("\n");
    eachtorsion([param](int row, int i, int a, int b, int l) {
        const char *cls = nullptr;
        double t = 0.0;
        if (!fixclass(row, cls) || !tordeg(i, a, b, l, t)) return;
        std::string text = "DIHEDRAL ";
        for (int x : {i, a, b}) (text += xname(x, param)) += ' ';
        text += xname(l, param);
        if (param)
            bprintf("%s 750.0 0 %.3f ! %s TA %.1f\n", text.c_str(), std::fabs(t) >= 90.0 ? 180.0 : 0.0, cls, t);
        else
            bprintf("%s ! %s TA %.1f\n", text.c_str(), cls, t);
    });
}

void ximpr(bool param)
{
    bprintf("\n");
    for (bool chiral : {false, true})
        for (int a = 1; a <= curmol->nat; ++a) {
            if (!(chiral ? chiralcentre(a) : flatcentre(a))) continue;
            const std::vector<int> q = impratoms(a, chiral);
            std::string text = "IMPROPER ";
            for (int x : q) (text += xname(x, param)) += ' ';
            double t = 0.0;
            if (!param)
                bprintf(chiral ? "%s ! chiral\n" : "%s ! flat\n", text.c_str());
            else if (!chiral)
                bprintf("%s 750.0 0 0.000 ! flat\n", text.c_str());
            else if (tordeg(q[0], q[1], q[2], q[3], t))
                bprintf("%s 750.0 0 %.3f ! chiral\n", text.c_str(), t);
        }
}

const char *nonbtext(int sy)
{
    switch (sy) {
    case 1: return "0.0100  2.5000    0.0100  2.5000 ! assuming Hydrogen";
    case 6: return "0.1200  3.7418    0.1000  3.3854 ! assuming Carbon";
    case 7: return "0.2384  2.8509    0.2384  2.8509 ! assuming Nitrogen";
    case 8: return "0.1591  2.8509    0.1591  2.8509 ! assuming Oxygen";
    case 9: return "0.0900  3.0000    0.0900  3.0000 ! assuming Fluorine";
    case 15: return "0.5849 3.3854 0.5849 3.3854 ! assuming Phosphorous";
    case 16: return "0.0430  3.3676    0.0430  3.3676 ! assuming Sulfur";
    case 17: return ".2600 3.671       .2600   3.671  ! assuming Chlorine";
    case 35: return "0.2000  3.8000    0.2000  3.8000 ! assuming Bromine";
    case 53: return "0.3000  4.0000    0.3000  4.0000 ! assuming Iodine";
    default: return "0.2000  3.0000    0.2000  3.0000 ! assuming any atom";
    }
}

// One NONBONDED line per type.
void xnonb()
{
    bprintf("\n");
    std::set<std::string> done;
    for (int i = 1; i <= curmol->nat; ++i)
        if (done.insert(xtypeof(i)).second) bprintf("NONBONDED %s %s\n", xtypeof(i), nonbtext(curmol->at(i).sy));
}

}  // namespace

void wxtop(int)
{
    if (!has3d("wxtop") || !measurable("wxtop")) return;
    perception::perceive(curmol);
    perception::odbtyp();
    namewarn("wxtop", 0);
    xtypes();
    xremark();
    bprintf("\nset echo=false end\n\n");
    xatoms(true);
    bprintf("\nautogenerate angles=true end\n\n");
    bprintf("\nRESIDUE %s\n\n", wresnam);
    bprintf("\nGROUP\n\n");
    xatoms(false);
    xbonds(false);
    xdihed(false);
    ximpr(false);
    bprintf("\nEND\n\n");
    freework();
}

void wxpar(int)
{
    if (!has3d("wxpar") || !measurable("wxpar")) return;
    perception::perceive(curmol);
    const int ran = perception::odbtyp();
    xtypes();
    xremark();
    bprintf("\nset echo=false end\n\n");
    xbonds(true);
    xangles();
    xdihed(true);
    ximpr(true);
    xnonb();
    bprintf("\nset echo=true end\n\n");
    if (ran) freework();
}

}  // namespace hx::modelformats
