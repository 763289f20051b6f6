// Structure checks and clean-up of a record before it is built: hydrogens and
// charges with the refusal of unusable atoms, neutralisation of common charged
// groups, removal of small fragments and the reset of aromaticity.
#include "perception/structcheck.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/ctedit.h"
#include "core/elements.h"
#include "core/exit.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/proplist.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "perception/ringperception.h"

namespace hx::perception {

using core::nconn;

namespace {

bool checked(int sy)
{
    return (sy >= 1 && sy <= 20) || (sy >= 31 && sy <= 38) || (sy >= 49 && sy <= 56) || (sy >= 81 && sy <= 88);
}

}  // namespace

int correct(int check)
{
    if (curmol == nullptr) return 0;
    if (curmol->implicih) {
        core::implhall();
        core::fefromchg();
    } else {
        core::chgfromfe();
    }
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &x = curmol->at(i);
        if (x.sy < 0 || x.sy >= nelem) {
            tprintf("ERROR correct(): Dummy atoms not allowed\n");
            return 0;
        }
        if (nconn(i) + x.ha > maxnb) {
            tprintf("ERROR correct(): Atom %d has too much neighbors (max. %d)\n", i, maxnb);
            return 0;
        }
        if (check && valcheck(i)) {
            tprintf("ERROR correct(): Valency problem at atom %d\n", i);
            return 0;
        }
    }
    return 1;
}

int valcheck(int a)
{
    const atom &x = curmol->at(a);
    if (!checked(x.sy)) return 0;
    const signed char *row = valtab[x.sy];
    int bad = 0;
    int s = x.ha;
    for (int j = 0; j < maxnb; ++j) {
        if (x.nb[j] == 0) continue;
        if (x.bo[j] > row[5]) {
            tprintf("ERROR correct(): Bond type %d not allowed for bond %d-%d\n", x.bo[j], a, x.nb[j]);
            bad = 1;
        }
        s += x.bo[j];
    }
    // A bond order too high is reported together with the valence state it gives.
    const bool bycharge = curmol->implicih != 0;
    for (int k = 0; k < 15; ++k)
        if (row[6 + k] == s && (bycharge ? row[36 + k] == x.ch : row[21 + k] == x.fe)) return bad;
    if (bycharge)
        tprintf("ERROR correct(): Unnormal valency at atom %d: bond order %d, charge %d\n", a, s, x.ch);
    else
        tprintf("ERROR correct(): Unnormal valency at atom %d: bond order %d, fe %d\n", a, s, x.fe);
    return 1;
}

int neutral()
{
    if (curmol == nullptr) return 0;
    int n = neutoxy();
    neutcn();
    n += neutnh();
    return n;
}

int neutoxy()
{
    int n = 0;
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &x = curmol->at(i);
        if (x.sy != 8 || x.ch != -1 || x.ha != 0 || nconn(i) != 1) continue;
        bool acid = false;
        for (int j = 0; j < maxnb; ++j) {
            if (!isatom(x.nb[j]) || x.bo[j] != 1) continue;
            const int sy = curmol->at(x.nb[j]).sy;
            if (sy == 6 || sy == 16 || sy == 15) acid = true;
        }
        if (!acid) continue;
        x.ch = 0;
        x.ha = 1;
        x.fe = 4;
        n += 1;
    }
    // The added hydrogens are implicit ones.
    if (n > 0) curmol->implicih = 1;
    return n;
}

void neutcn()
{
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &c = curmol->at(i);
        if (c.sy != 6 || c.ch != 1 || nconn(i) + c.ha != 3) continue;
        for (int j = 0; j < maxnb; ++j) {
            const int b = c.nb[j];
            if (!isatom(b) || c.bo[j] != 1) continue;
            atom &nx = curmol->at(b);
            if (nx.sy != 7 || nconn(b) + nx.ha != 3 || nx.ch != 0 || nx.fe != 2) continue;
            c.ch = 0;
            c.fe = 0;
            nx.ch = 1;
            nx.fe = 0;
            core::setbond(i, b, 2);
            break;
        }
    }
}

int neutnh()
{
    mol *m = curmol;
    std::vector<char> del(static_cast<size_t>(m->nat) + 1, 0);
    int n = 0;
    bool any = false;
    for (int i = 1; i <= m->nat; ++i) {
        atom &x = m->at(i);
        if (x.sy != 7 || x.ch != 1 || x.fe != 0) continue;
        int h = 0;
        for (int b : x.nb) {
            if (isatom(b) && m->at(b).sy == 1 && !del[static_cast<size_t>(b)]) {
                h = b;
                break;
            }
        }
        if (x.ha <= 0 && h == 0) continue;
        x.ch = 0;
        x.fe = 2;
        if (x.ha > 0) {
            x.ha -= 1;
        } else {
            del[static_cast<size_t>(h)] = 1;
            any = true;
        }
        n += 1;
    }
    if (any) core::delmarked(del);
    return n;
}

int rmfrag()
{
    mol *m = curmol;
    if (m == nullptr || m->nfrag < 2) return 0;
    int keep = 0;
    long best = -1;
    for (int f = 0; f < m->nfrag; ++f) {
        const int first = std::max(1, m->ffirst[static_cast<size_t>(f)]);
        const int last = std::min(m->nat, m->flast[static_cast<size_t>(f)]);
        long size = m->flast[static_cast<size_t>(f)] - m->ffirst[static_cast<size_t>(f)] + 1;
        for (int i = first; i <= last; ++i) size += m->at(i).ha;
        if (size > best) {
            best = size;
            keep = f;
        }
    }
    // Every other fragment goes, as deleting them one by one would leave it.
    std::vector<char> del(static_cast<size_t>(m->nat) + 1, 0);
    for (int f = 0; f < m->nfrag; ++f) {
        if (f == keep) continue;
        const int first = std::max(1, m->ffirst[static_cast<size_t>(f)]);
        const int last = std::min(m->nat, m->flast[static_cast<size_t>(f)]);
        for (int i = first; i <= last; ++i) del[static_cast<size_t>(i)] = 1;
    }
    core::delmarked(del);
    const int removed = m->nfrag - 1;
    m->ffirst = {m->ffirst[static_cast<size_t>(keep)]};
    m->flast = {m->flast[static_cast<size_t>(keep)]};
    m->nfrag = 1;
    return removed;
}

void newtypes()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &x = curmol->at(i);
        x.alabel &= ~aarom;
        for (int j = 0; j < maxnb; ++j)
            if (x.nb[j] != 0) x.blabel[j] &= ~barom;
    }
}

namespace {

// A FlexX restriction the record violates ends the run, said on the
// standard error stream and kept in the trace file when there is one (the
// messages of a run may go to standard error too: said there, it would be
// said twice).
[[noreturn]] void violated(const char *reason)
{
    std::fprintf(stderr, "ERROR restrict(): %s restriction violated. %s.\n", "FlexX", reason);
    if (trace.fp != stderr) ftprintf("ERROR restrict(): %s restriction violated. %s.\n", "FlexX", reason);
    hxexit(1);
}

// The largest ring the FlexX interface takes.
constexpr int flexxring = 9;

}  // namespace

void restrict(int mode, int recno)
{
    if (mode != 1 || curmol == nullptr) return;
    if (recno > 1) violated("Only one input structure allowed");
    ringset(1);
    if (nring == 0) violated("At least one ring required");
    if (core::eachring([](const int *, int rs) { return rs > flexxring; })) {
        char reason[64];
        std::snprintf(reason, sizeof reason, "No rings > %d allowed", flexxring);
        violated(reason);
    }
    const int n = curmol->nat;
    const std::vector<int> rsize = core::ringsizes();
    for (int i = 1; i <= n; ++i) {
        const atom &x = curmol->at(i);
        if (rsize[static_cast<size_t>(i)] <= 3) continue;
        for (int j = 0; j < maxnb; ++j) {
            const int b = x.nb[j];
            if (!isatom(b) || (x.blabel[j] & bring) || !(curmol->at(b).alabel & aring)) continue;
            if (rsize[static_cast<size_t>(b)] > 3) violated("Only one ring system allowed");
        }
    }
    // Chains: an atom with more than one non-terminal neighbour over chain
    // bonds. Only atoms whose flag word is 0 are examined: that leaves out
    // ring atoms, and also every atom a reader flagged (the SYBYL readers
    // flag all), as the interface has always done.
    for (int i = 1; i <= n; ++i) {
        const atom &x = curmol->at(i);
        if (x.alabel != 0) continue;
        int inner = 0;
        for (int j = 0; j < maxnb; ++j)
            if (isatom(x.nb[j]) && !(x.blabel[j] & bring) && nconn(x.nb[j]) > 1) ++inner;
        if (inner > 1) violated("Only chains with less than three bonds allowed");
    }
}

void freexl()
{
    proplist.clear();
}

}  // namespace hx::perception
