// CTX record writer: every block of the current record, in record order.
#include <cstdio>
#include <cstdlib>

#include "core/callstate.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "formats/ctxread.h"
#include "formats/ctxwrite.h"
#include "formats/fieldlimits.h"
#include "formats/formats.h"
#include "formats/provline.h"

namespace hx::formats {

namespace {

// Atoms and slots of the current molecule.
int natoms()
{
    return curmol != nullptr ? curmol->nat : 0;
}

int hsum()
{
    int s = 0;
    for (int i = 1; i <= natoms(); ++i) s += curmol->at(i).ha;
    return s;
}

// The record is read back with implicit hydrogens (IMPLICIH block).
bool implicitrec()
{
    return curmol->implicih == 1 && hsum() != 0;
}

// An explicit-hydrogen record is read back with the charges that the free
// electrons give every atom; true when that would be another charge for
// some atom (a metal ion whose free electrons were held at 0, an atom whose
// charge the free electrons do not give).
bool fechargeslost()
{
    for (int i = 1; i <= natoms(); ++i) {
        const atom &a = curmol->at(i);
        int c = 0;
        if (!core::fecharge(i, c)) c = 0;
        else c += a.ha;  // read back without hydrogen counts
        if (c != a.ch) return true;
    }
    return false;
}

// The reader of an explicit-hydrogen record without charge values takes the
// radicals from the free electrons too; true when that would give another
// number of unpaired electrons for some atom.
bool feradicalslost()
{
    for (int i = 1; i <= natoms(); ++i) {
        const atom &a = curmol->at(i);
        int c = 0;
        if (a.ra != (core::fecharge(i, c) ? a.fe % 2 : 0)) return true;
    }
    return false;
}

bool anyradical()
{
    for (int i = 1; i <= natoms(); ++i)
        if (curmol->at(i).ra != 0) return true;
    return false;
}

// Atom flags written in ALABEL. The reader makes the charges of every
// explicit-hydrogen record without charge values from the free electrons and
// marks the atoms for it; written, the mark would come back on a record whose
// charges are written as values and replace them.
constexpr int alabelout = alabelctxmask & ~achgfe;

int filledslots()
{
    int n = 0;
    for (int i = 1; i <= natoms(); ++i)
        for (int k = 0; k < maxnb; ++k)
            if (curmol->at(i).nb[k] != 0) ++n;
    return n;
}

int atomster(const atom &a)
{
    return a.st != 0 && std::abs(a.st) < 5;
}

bool higeomatom(const atom &a)
{
    return std::abs(a.st) > 4;
}

// Rows of the bond list that carry a cis or trans mark.
int ctbond(const bondrow &r)
{
    const int n = natoms();
    if (r.a < 1 || r.a > n || r.b < 1 || r.b > n) return 0;
    return (core::getbflg(r.a, r.b) & (bcis | btrans)) != 0;
}

int nbondrows()
{
    return nbond < static_cast<int>(bonds.size()) ? nbond : static_cast<int>(bonds.size());
}

// Rows of MOLECULS: the fragments with bounds, else the one line of all atoms.
int nfragrows()
{
    const mol &m = *curmol;
    int n = m.nfrag;
    if (n > static_cast<int>(m.ffirst.size())) n = static_cast<int>(m.ffirst.size());
    if (n > static_cast<int>(m.flast.size())) n = static_cast<int>(m.flast.size());
    return n;
}

// Entries of STEREO: stereo atoms and cis or trans bonds.
void stereocounts(int &ni, int &nk)
{
    ni = nk = 0;
    for (int i = 1; i <= natoms(); ++i) ni += atomster(curmol->at(i));
    for (int r = 0; r < nbondrows(); ++r) nk += ctbond(bonds[static_cast<size_t>(r)]);
}

// Refuses the record with the reason; false.
bool refused(const char *what)
{
    tprintf("ERROR wctx(): %s, record not written\n", what);
    wrrefused = 1;
    return false;
}

bool linesfit(const char *block, int n)
{
    if (n <= maxctxlines) return true;
    char what[96];
    std::snprintf(what, sizeof what, "%d lines of block %s do not fit into its header", n, block);
    return refused(what);
}

// The ATOMS lines ("%5d%5d%3d%5d%5d") are read as numbers apart: the element
// and the free electrons keep a blank before them. The rows of BONDS fit
// with their count.
bool atomsfit()
{
    char text[128];
    for (int i = 1; i <= natoms(); ++i) {
        const atom &a = curmol->at(i);
        if (!intfits(a.sy, 4))
            std::snprintf(text, sizeof text, "Element code %d of atom %d does not fit into the ATOMS block", a.sy, i);
        else if (!intfits(a.fe, 2))
            std::snprintf(text, sizeof text, "Free electron count %d of atom %d does not fit into the ATOMS block",
                          a.fe, i);
        else
            continue;
        return refused(text);
    }
    return true;
}

// The HIGEOM values ("%4d" each, nothing between them) keep a blank before
// them.
bool higeomfits()
{
    for (int i = 1; i <= natoms(); ++i) {
        const atom &a = curmol->at(i);
        if (!higeomatom(a)) continue;
        bool fit = intfits(a.st, 3);
        for (int k = 0; k < maxnb; ++k) fit = fit && intfits(a.lig[k], 3);
        if (fit) continue;
        char text[96];
        std::snprintf(text, sizeof text, "Descriptor of atom %d does not fit into the HIGEOM block", i);
        return refused(text);
    }
    return true;
}

// The coordinates ("%4d%15.6f%15.6f%15.6f") keep a blank before them.
bool coordsfit()
{
    const size_t n = static_cast<size_t>(natoms()) < xyz.size() ? static_cast<size_t>(natoms()) : xyz.size();
    for (size_t i = 0; i < n; ++i)
        for (double v : xyz[i])
            if (!realfits(v, 14, 6)) {
                char text[96];
                std::snprintf(text, sizeof text, "Coordinates of atom %d do not fit into the 3DCOORD block",
                              static_cast<int>(i) + 1);
                return refused(text);
            }
    return true;
}

// Every block that wctx(flag) writes holds its counts and values; else false
// after a message that refuses the record. Checked before the first line,
// so that no part of a refused record reaches the output. The reader's own
// limit of atoms lies far above the count a header holds.
bool ctxfits(int flag)
{
    const int n = natoms();
    if (flag != 0) {
        if (!linesfit("MOLECULS", nfragrows()) || !linesfit("ATOMS", n) || !linesfit("BONDS", filledslots()) ||
            !atomsfit())
            return false;
    }
    if (!xyz.empty()) return linesfit("3DCOORD", n) && coordsfit();
    if (flag != 0 || !ctxechoed("STEREO")) {
        int ni = 0, nk = 0;
        stereocounts(ni, nk);
        if (ni + nk != 0 && !linesfit("STEREO", ni + nk + 2)) return false;
    }
    if (flag != 0 || !ctxechoed("HIGEOM")) {
        int nh = 0;
        for (int i = 1; i <= n; ++i) nh += higeomatom(curmol->at(i));
        if (!linesfit("HIGEOM", nh) || !higeomfits()) return false;
    }
    return true;
}

// The stamp line, then the provenance line when there is one.
void history()
{
    if (provline[0] == '\0') {
        wctxhist();
        return;
    }
    char buf[histlinelen];
    histline(buf);
    wctxhdr("HISTORY", 2, 2);
    bprintf("%s\n", buf);
    bprintf("%s\n", provline);
}

void implicit()
{
    wctxprop();
    if (implicitrec()) wctxhdr("IMPLICIH", 0, 0);
}

}  // namespace

void wctxhdr(const char *block, int n1, int n2)
{
    bprintf(" /%-8s %5d%5d\n", block, n1, n2);
}

void wctxhist()
{
    char buf[histlinelen];
    histline(buf);
    wctxhdr("HISTORY", 1, 1);
    bprintf("%s\n", buf);
}

void wctxid()
{
    wctxhdr("IDENT", 1, 1);
    bprintf("%s\n", curmol->ident);
}

void wctxname()
{
    wctxhdr("NAME", 1, 1);
    bprintf("%s\n", curmol->name);
}

void wctxmol()
{
    const mol &m = *curmol;
    const int n = nfragrows();
    if (n <= 0) {
        wctxhdr("MOLECULS", 1, 1);
        bprintf("  %d  %d   %d\n", 1, 1, m.nat);
        return;
    }
    wctxhdr("MOLECULS", n, n);
    for (int f = 0; f < n; ++f)
        bprintf("  %d  %d   %d\n", f + 1, m.ffirst[static_cast<size_t>(f)], m.flast[static_cast<size_t>(f)]);
}

void wctxatom()
{
    const int n = natoms();
    wctxhdr("ATOMS", n, n);
    int row = 0;
    for (int i = 1; i <= n; ++i) {
        const atom &a = curmol->at(i);
        int first = row + 1;
        for (int k = 0; k < maxnb; ++k)
            if (a.nb[k] != 0) ++row;
        if (row < first) first = 0;
        bprintf("%5d%5d%3d%5d%5d\n", a.la, a.sy, a.fe, first, first != 0 ? row : 0);
    }
}

void wctxbond()
{
    const int n = filledslots();
    if (n == 0) return;
    wctxhdr("BONDS", n, n);
    int row = 0;
    for (int i = 1; i <= natoms(); ++i) {
        const atom &a = curmol->at(i);
        for (int k = 0; k < maxnb; ++k)
            if (a.nb[k] != 0) bprintf("%7d%6d%6d%6d\n", ++row, i, a.nb[k], a.bo[k]);
    }
}

void wctxalab()
{
    int n = 0;
    for (int i = 1; i <= natoms(); ++i)
        if ((curmol->at(i).alabel & alabelout) != 0) ++n;
    if (n == 0) return;
    wctxhdr("ALABEL", n, n);
    for (int i = 1; i <= natoms(); ++i) {
        const int v = curmol->at(i).alabel & alabelout;
        if (v != 0) bprintf("%3d %ld\n", i, static_cast<long>(v));
    }
}

void wctxanam()
{
    int n = 0;
    for (int i = 1; i <= natoms(); ++i)
        if (curmol->at(i).aname[0] != '\0') ++n;
    if (n == 0) return;
    wctxhdr("ANAME", n, n);
    for (int i = 1; i <= natoms(); ++i) {
        const atom &a = curmol->at(i);
        if (a.aname[0] != '\0') bprintf("%3d %.*s\n", i, static_cast<int>(sizeof a.aname), a.aname);
    }
}

void wctxblab()
{
    int n = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (n == 0) return;
            wctxhdr("BLABEL", n, n);
        }
        for (int i = 1; i <= natoms(); ++i) {
            const atom &a = curmol->at(i);
            for (int k = 0; k < maxnb; ++k) {
                const int v = a.blabel[k] & blabelctxmask;
                if (a.nb[k] <= i || v == 0) continue;
                if (pass == 0)
                    ++n;
                else
                    bprintf("%3d %3d %ld\n", i, a.nb[k], static_cast<long>(v));
            }
        }
    }
}

void wctxiso()
{
    int n = 0;
    for (int i = 1; i <= natoms(); ++i)
        if (curmol->at(i).isotope != 0) ++n;
    if (n == 0) return;
    wctxhdr("ISOTOPE", n, n);
    for (int i = 1; i <= natoms(); ++i)
        if (curmol->at(i).isotope != 0) bprintf("%3d %d\n", i, curmol->at(i).isotope);
}

void wctxprop()
{
    const int n = natoms();
    bool charges = false;
    if (implicitrec()) {
        for (int i = 1; i <= n && !charges; ++i) charges = curmol->at(i).ch != 0;
    } else {
        // Given as values, the charges and radicals are both taken from them.
        charges = fechargeslost() || feradicalslost();
    }
    if (charges) {
        wctxhdr("ATOPROP", 1, 4);
        bprintf("ACHARGE\n[au]\nformal charge\nR\n");
        wctxhdr("ACHARGE", n, n);
        for (int i = 1; i <= n; ++i) bprintf("%d\n", curmol->at(i).ch);
    }
    // The hydrogens of an implicit-hydrogen record are counted anew when it
    // is read, and need its radicals for it.
    if ((charges || implicitrec()) && anyradical()) {
        wctxhdr("ATOPROP", 1, 4);
        bprintf("ARADICAL\n[e]\nunpaired electrons\nI\n");
        wctxhdr("ARADICAL", n, n);
        for (int i = 1; i <= n; ++i) bprintf("%d\n", curmol->at(i).ra);
    }
}

void wctxster()
{
    if (!xyz.empty()) return;
    int ni = 0, nk = 0;
    stereocounts(ni, nk);
    if (ni + nk == 0) return;
    wctxhdr("STEREO", ni + nk + 2, ni + nk + 2);
    bprintf("  %2d\n", ni);
    for (int i = 1; i <= natoms(); ++i)
        if (atomster(curmol->at(i))) bprintf("  %2d  %2d\n", i, curmol->at(i).st);
    bprintf("  %2d\n", nk);
    for (int r = 0; r < nbondrows(); ++r) {
        const bondrow &b = bonds[static_cast<size_t>(r)];
        if (ctbond(b)) bprintf("  %2d  %2d  %2d\n", b.a, b.b, (core::getbflg(b.a, b.b) & bcis) ? -1 : 1);
    }
}

void wctxhgeo()
{
    if (!xyz.empty()) return;
    int n = 0;
    for (int i = 1; i <= natoms(); ++i) n += higeomatom(curmol->at(i));
    if (n == 0) return;
    wctxhdr("HIGEOM", n, n);
    for (int i = 1; i <= natoms(); ++i) {
        const atom &a = curmol->at(i);
        if (higeomatom(a))
            bprintf("   %2d   %4d%4d%4d%4d%4d%4d%4d\n", i, a.st, a.lig[0], a.lig[1], a.lig[2], a.lig[3], a.lig[4],
                    a.lig[5]);
    }
}

void wctxcoo()
{
    if (xyz.empty()) return;
    const int n = natoms();
    wctxhdr("3DCOORD", n, n);
    const vec3 none = {novalue, novalue, novalue};
    for (int i = 1; i <= n; ++i) {
        const vec3 &p = static_cast<size_t>(i) <= xyz.size() ? xyz[static_cast<size_t>(i - 1)] : none;
        bprintf("%4d%15.6f%15.6f%15.6f\n", i, p[0], p[1], p[2]);
    }
}

void wctxgrt(const char *line1, const char *line2)
{
    if (line1[0] == '\0' && line2[0] == '\0') return;
    wctxhdr("GRTEXT", 2, 2);
    bprintf("%s\n%s\n", line1, line2);
}

void wctx(int flag)
{
    if (curmol == nullptr || !ctxfits(flag)) return;
    if (flag != 0) {
        // CTX to CTX: the reader has renewed the record's own HISTORY.
        if (!origbuf) {
            if (ctxechoed("HISTORY"))
                ctxhistout();
            else
                history();
        }
        wctxid();
        wctxname();
        wctxmol();
        wctxatom();
        wctxbond();
        wctxalab();
        wctxanam();
        wctxblab();
        wctxiso();
        implicit();
    }
    // Under pass-through the reader has passed these on when the record had them.
    if (flag != 0 || !ctxechoed("STEREO")) wctxster();
    if (flag != 0 || !ctxechoed("HIGEOM")) wctxhgeo();
    wctxcoo();
    wctxgrt(grtext[0], grtext[1]);
    wctxhdr("END", 0, 0);
}

}  // namespace hx::formats
