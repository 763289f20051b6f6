// Stereo set-up for the 3D build: descriptor normalisation, axis order of
// higher centres, the stereo tables, perception from coordinates, warnings
// about centres without descriptor and the cis rule for small rings.
#include "perception/stereosetup.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <span>

#include "core/atomclass.h"
#include "core/combinat.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/bflag.h"
#include "perception/parity.h"
#include "perception/stereo2d.h"
#include "perception/stereo3d.h"

namespace hx::perception {

using core::nconn;

namespace {

// An atom without a positive label maps to row 0, so the result can index the work tables without
// a sign check.
size_t label(int a)
{
    const int l = curmol->at(a).la;
    return static_cast<size_t>(l > 0 ? l : 0);
}

// Returns a reference into geotyp, which grows on demand with type 0 for new rows. Growth can move
// the table, so a reference kept by a caller holds only while no larger label is looked up.
int &geo(int a)
{
    const size_t l = label(a);
    if (l >= geotyp.size()) geotyp.resize(l + 1, 0);
    return geotyp[l];
}

// Work tables large enough for every label of curmol.
void sizetabs()
{
    // Labels can exceed the number of atoms, so the need is the larger of nat + 1 and the highest
    // label + 1. Row 0 is there for atoms without a label.
    size_t need = static_cast<size_t>(curmol->nat) + 1;
    for (int i = 1; i <= curmol->nat; ++i) need = std::max(need, label(i) + 1);
    if (stertab.size() < need) stertab.resize(need, {});
    if (stertri.size() < need) stertri.resize(need, {});
    if (geotyp.size() < need) geotyp.resize(need, 0);
}

// Size of a descriptor; computed wide, so that the most negative int read
// from a record has a size too.
long stsize(int st)
{
    return std::labs(static_cast<long>(st));
}

// A descriptor on an atom that cannot hold one is dropped. The centre of an
// allene (two double bonds) is the case a SMILES @AL mark gives: its axial
// configuration is not built, and the user is told that it is lost.
void dropped(int a)
{
    int doubles = 0;
    for (int k = 0; k < maxnb; ++k)
        if (curmol->at(a).nb[k] != 0 && curmol->at(a).bo[k] == 2) ++doubles;
    if (nconn(a) == 2 && doubles == 2) tprintf("WARNING initster(): Allene stereo descriptor at atom %d ignored\n", a);
}

}  // namespace

// Works in a fixed order: sizes the tables, normalises descriptor and ligands on the atoms, copies
// them to stertab, and only then lets the coordinates speak, since that step compares against the
// descriptors in stertab.
void initster(int warn)
{
    if (curmol == nullptr) return;
    sizetabs();
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &x = curmol->at(i);
        const int g = geo(i);
        // A descriptor of size 5 or more is enough to treat the atom as a higher centre, even when
        // its geometry type is still 4 or less.
        if (g > 4 || stsize(x.st) >= 5) {
            hstereo(i);
        } else if (g < 3) {
            if (x.st != 0) dropped(i);
            x.st = 0;
            std::fill(std::begin(x.lig), std::end(x.lig), 0);
        } else {
            int n = 0;
            for (int b : x.nb)
                if (b != 0) x.lig[n++] = b;
            // Ligands of a trigonal or tetrahedral centre stand in ascending atom number with the
            // zeros behind them; sorting the whole array would bring the zeros to the front.
            std::fill(x.lig + n, x.lig + maxnb, 0);
            std::sort(x.lig, x.lig + n);
        }
    }
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &x = curmol->at(i);
        auto &row = stertab[label(i)];
        row[0] = x.st;
        for (int k = 0; k < maxnb; ++k) row[static_cast<size_t>(k) + 1] = x.lig[k];
        stertri[label(i)].fill(1);
    }
    // The drawing takes precedence: 3D coordinates are read only when there is no xy.
    if (!xy.empty()) clcster2();
    else if (!xyz.empty()) clcster3();
    // Comes after the perception, so that a centre whose descriptor was just found from
    // coordinates is not reported.
    if (warn) chkdesc();
    ringcis();
}

void hstereo(int a)
{
    if (!isatom(a)) return;
    atom &x = curmol->at(a);
    int &g = geo(a);
    const long d = stsize(x.st);
    // The descriptor changes the geometry type only if it has room for all neighbours. With six
    // neighbours and type 6, a descriptor of -5 leaves the type alone and becomes -6 below; with
    // five neighbours and type 4 it makes the type 5.
    if (d >= nconn(a) && d != g) {
        g = static_cast<int>(std::min(d, 6L));
        if (trace.g)
            tprintf("\nNew Geometry type for atom %d: %d%s\n", a, g, (x.alabel & aaltgeo) ? " (alt. geometry)" : "");
    }
    // Only the sign of the old descriptor survives, its size becomes the geometry type. Zero
    // counts as positive.
    x.st = x.st < 0 ? -g : g;
    if (g == 5 || g == 6) ordster(a, g);
    if (trace.g) {
        tprintf("\nHigher stereo descriptor for atom %2d:\n   ", a);
        prdesc(a);
    }
}

// Neighbours already in lig keep their places as given axes; the remaining ones are arranged
// behind them so that no axis closes a ring through the centre.
void ordster(int a, int n)
{
    if (!isatom(a)) return;
    atom &x = curmol->at(a);
    int d = 0, e = 0;
    std::array<int, maxnb + 1> others{};  // others[1..e]
    for (int b : x.nb) {
        if (b == 0) continue;
        if (std::find(x.lig, x.lig + std::min(n, maxnb), b) != x.lig + std::min(n, maxnb)) {
            ++d;
        } else if (e < maxnb) {
            others[static_cast<size_t>(++e)] = b;
        }
    }
    // An odd count leaves one axis half filled. Rounding up keeps its second place free: with
    // three given and two other ligands, d becomes 4 and the others go to places 4 and 5.
    d += d % 2;
    if (d + e > 6) {
        tprintf("ERROR initster(): More axes than expected at atom %d\n", a);
        return;
    }
    if (n == 6 || d == 0) {
        // Starting from ascending numbers makes the outcome independent of the neighbour slots.
        // With no other ligands axischk accepts at once.
        std::sort(others.begin() + 1, others.begin() + 1 + e);
        bool ok = false;
        do {
            if (axischk(a, e, others.data() + 1)) {
                ok = true;
                break;
            }
        } while (nextperm(e, others));
        if (!ok) {
            tprintf("ERROR initster(): No suitable configuration for atom %d\n", a);
            return;
        }
        for (int k = 0; k < e; ++k) x.lig[d + k] = others[static_cast<size_t>(k) + 1];
    }
    for (int p = 0; p < maxnb; p += 2)
        if (x.lig[p + 1] != 0 && x.lig[p] > x.lig[p + 1]) std::swap(x.lig[p], x.lig[p + 1]);
    if (n != 6) return;
    // Two passes are enough to order three pairs by their first atom: 9, 5, 2 becomes 5, 2, 9 and
    // then 2, 5, 9. Partners move along, so the axes stay intact.
    for (int pass = 0; pass < 2; ++pass)
        for (int p = 0; p + 2 < maxnb; p += 2)
            if (x.lig[p] != 0 && x.lig[p + 2] != 0 && x.lig[p + 2] < x.lig[p]) {
                std::swap(x.lig[p], x.lig[p + 2]);
                std::swap(x.lig[p + 1], x.lig[p + 3]);
            }
}

// Takes the list two by two as axes and returns 0 if one pair shares a ring with the centre. An
// odd last ligand is ignored, and for type 5 only the first pair is an axis.
int axischk(int a, int count, const int *list)
{
    count -= count % 2;
    if (count < 2 || !isatom(a)) return 1;
    const int pairs = geo(a) == 5 ? 1 : count / 2;
    for (int k = 0; k < pairs; ++k) {
        const int p = list[2 * k], q = list[2 * k + 1];
        if (!isatom(p) || !isatom(q)) continue;
        // Both atoms and both bonds to the centre must be in rings before a common ring is
        // possible, which spares the ring search for the other pairs.
        if (!(curmol->at(p).alabel & aring) || !(curmol->at(q).alabel & aring)) continue;
        if (!(core::getbflg(a, p) & bring) || !(core::getbflg(a, q) & bring)) continue;
        if (core::inring(3, p, a, q) != 0) return 0;
    }
    return 1;
}

void prdesc(int a)
{
    const atom &x = curmol->at(a);
    tprintf("%2d ", x.st);
    for (int l : x.lig) tprintf("%2d ", l);
    tprintf("\n");
}

int isstereo(int a)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    if (core::nhexpl(a) + x.ha > 1) return 0;
    const int nc = nconn(a);
    if (nc != 3 && nc != 4) return 0;
    if (geo(a) == 3 || core::isinvn(a)) return 0;
    // Two neighbours with the same sym value rule the centre out, in a ring as well, unlike in
    // isstcen.
    for (int j = 0; j < maxnb; ++j) {
        if (!isatom(x.nb[j])) continue;
        for (int k = j + 1; k < maxnb; ++k)
            if (isatom(x.nb[k]) && curmol->at(x.nb[j]).sym == curmol->at(x.nb[k]).sym) return 0;
    }
    return 1;
}

void chkdesc()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i) {
        if (!isstereo(i) || label(i) >= stertab.size() || stertab[label(i)][0] != 0 || core::isbridgh(i)) continue;
        tprintf("WARNING initster(): Stereo atom %d without stereo descriptor\n", i);
    }
}

void ringcis()
{
    if (curmol == nullptr) return;
    for (const ringref r : ringwalk())
        if (r.size < 9) ringcis1(r.size, r.atoms);
}

// Walks the ring bond by bond and judges each by its two ring neighbours. In a six-ring the last
// bond has i = 5, so a, b, c, d are ring[5], ring[0], ring[4] and ring[1].
void ringcis1(int size, const int *ring)
{
    for (int i = 0; i < size; ++i) {
        const int a = ring[i], b = ring[(i + 1) % size];
        if (!isatom(a) || !isatom(b) || geo(a) != 3 || geo(b) != 3) continue;
        if (core::isbridgh(a) || core::isbridgh(b)) continue;
        const int f = core::getbflg(a, b);
        // In an eight-membered ring a configuration that is already set stays, trans included.
        if (size == 8 && (f & (bcis | btrans))) continue;
        const int c = ring[(i + size - 1) % size], d = ring[(i + 2) % size];
        const int s = dbsign(curmol->at(c).la, curmol->at(a).la, curmol->at(b).la, curmol->at(d).la);
        if (s != 1 || !(f & (bcis | btrans))) continue;
        tprintf("ERROR initster(): Resetting a trans double bond in a small ring to cis: %d-%d\n", a, b);
        // The flag that gave the sense turns into the other one.
        const int now = (f & bcis) ? btrans : bcis;
        clrbflag(a, b, bcis | btrans);
        core::setbflg(a, b, now | bctring);
    }
}

// Gate for the tetrahedral perception, which clears the descriptor of a rejected centre unless
// allster is set.
int isstcen(int a)
{
    if (curmol == nullptr || a < 1 || a > curmol->nat) return 0;
    const atom &at = curmol->at(a);
    if (core::nhexpl(a) + at.ha >= 2) return 0;
    int nc = core::nconn(a);
    if (nc <= 2 || nc >= 5) return 0;
    int g = geooflabel(at.la);
    if (g == 3 && (at.fe <= 1 || at.sy == 7)) return 0;
    // A ring atom is accepted before the neighbours are compared, because two ring neighbours of
    // equal sym do not exclude a configuration relative to other ring centres.
    if (core::ringsize(a) != 0) return 1;
    for (int i = 0; i < maxnb; i++) {
        if (at.nb[i] == 0) continue;
        for (int j = i + 1; j < maxnb; j++)
            if (at.nb[j] != 0 && curmol->at(at.nb[i]).sym == curmol->at(at.nb[j]).sym) return 0;
    }
    return 1;
}

}  // namespace hx::perception
