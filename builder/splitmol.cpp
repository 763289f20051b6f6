// Ring systems of the current molecule cut out as pieces, and the per-atom
// increments of the ring search.
#include "builder/splitmol.h"

#include <cmath>

#include "builder/fragments.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/optblocks.h"
#include "core/ringquery.h"
#include "core/workarrays.h"
#include "perception/ringperception.h"

namespace hx::builder {

namespace {

constexpr int smallring = 9;  // largest ring of a small ring system

bool ringbond(const atom &x, int slot)
{
    return (x.blabel[slot] & bring) != 0;
}

}  // namespace

// Rebuilds the piece table from the ring list, one piece per ring system. The old pieces are freed
// even when there is nothing to split, and curmol points to m during the work and is restored at
// the end.
void splitrs(mol *m)
{
    freepieces();
    if (m == nullptr || nring <= 0) return;
    mol *kept = curmol;
    curmol = m;
    const int n = m->nat;
    const size_t n1 = static_cast<size_t>(n) + 1;

    // Atoms of rings of more than nine atoms.
    std::vector<char> inbig(n1, 0);
    // Entries 1 to nring hold the ring sizes, and the atoms follow ring by ring. With two rings of
    // 6 and 10 atoms the first occupies entries 3 to 8 and the second 9 to 18.
    size_t pos = static_cast<size_t>(nring) + 1;
    for (int r = 1; r <= nring && pos <= rings.size(); ++r) {
        const int size = rings[static_cast<size_t>(r)];
        // A negative size or a ring running past the list ends the scan; rings marked before it
        // still count.
        if (size < 0 || pos + static_cast<size_t>(size) > rings.size()) break;
        if (size > smallring)
            for (int k = 0; k < size; ++k) {
                const int a = rings[pos + static_cast<size_t>(k)];
                if (a >= 1 && a <= n) inbig[static_cast<size_t>(a)] = 1;
            }
        pos += static_cast<size_t>(size);
    }

    // Ring systems over ring bonds, numbered by their lowest ring atom.
    std::vector<int> sys(n1, 0);
    std::vector<char> big(1, 0);
    int ns = 0;
    std::vector<int> stack;
    for (int s = 1; s <= n; ++s) {
        if (sys[static_cast<size_t>(s)] != 0 || core::ringsize(s) == 0) continue;
        ns += 1;
        big.push_back(0);
        sys[static_cast<size_t>(s)] = ns;
        stack.assign(1, s);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            if (inbig[static_cast<size_t>(i)]) big[static_cast<size_t>(ns)] = 1;
            const atom &x = m->at(i);
            for (int k = 0; k < maxnb; ++k) {
                const int b = x.nb[k];
                // Only ring bonds are followed, so two rings joined by a plain bond are separate
                // systems, while fused rings or rings sharing one atom are one. Numbering an atom
                // when it is pushed keeps it from being stacked twice.
                if (b < 1 || b > n || sys[static_cast<size_t>(b)] != 0 || !ringbond(x, k)) continue;
                sys[static_cast<size_t>(b)] = ns;
                stack.push_back(b);
            }
        }
    }

    std::vector<char> keep(n1, 0);
    for (int s = 1; s <= ns; ++s) {
        std::fill(keep.begin(), keep.end(), 0);
        for (int i = 1; i <= n; ++i) {
            if (sys[static_cast<size_t>(i)] != s) continue;
            // Direct neighbours are kept too, so each piece carries the first atom of every
            // substituent, even one that belongs to another ring system.
            keep[static_cast<size_t>(i)] = 1;
            for (int b : m->at(i).nb)
                if (b >= 1 && b <= n) keep[static_cast<size_t>(b)] = 1;
        }
        const int ra = drvopt.ringatom;
        if (ra >= 1 && ra <= n && sys[static_cast<size_t>(ra)] == s) drvopt.rso = s;
        rsys piece;
        piece.part = partcopy(keep);
        // Cut bonds become hydrogens of the piece.
        piece.part->implicih = 1;
        curmol = piece.part;
        core::implhall();
        curmol = m;
        piece.small = big[static_cast<size_t>(s)] ? 0 : 1;
        // The table holds the part pointer until freepieces releases it. Pieces are added in
        // system order, so system s is at index s - 1.
        rsystab.push_back(piece);
    }
    nrsys = static_cast<int>(rsystab.size());
    curmol = kept;
}

// The parts and conformers are released before the table is cleared, since clearing it would lose
// the pointers.
void freepieces()
{
    for (rsys &piece : rsystab) {
        core::freemol(piece.part);
        freepconf(piece.confs);
    }
    rsystab.clear();
    nrsys = 0;
}

// Picks a value from the atom's sy, its geometry type g and its neighbours: h counts those whose
// sy is not 1, and o those among them with sy 8. Cases that find no match break out to the general
// rules after the switch.
double atincval(int a)
{
    const atom &x = curmol->at(a);
    int h = 0, o = 0;
    for (int b : x.nb) {
        if (b == 0) continue;
        const int sy = curmol->at(b).sy;
        if (sy != 1) h += 1;
        if (sy == 8) o += 1;
    }
    const size_t l = static_cast<size_t>(x.la > 0 ? x.la : 0);
    const int g = l < geotyp.size() ? geotyp[l] : 0;
    if (g > 4) return 25.0;
    switch (x.sy) {
    case 1:
        return 0.0;
    case 6:
        if (g == 2) return 0.418;
        // The o tests come first: with h == 3 and o == 1 the result is 1.672, not 6.27.
        if (g == 3) return o == 2 ? 4.18 : o == 1 ? 1.672 : h == 3 ? 6.27 : 2.717;
        if (g == 4) return h == 4 ? 12.54 : h == 3 ? 4.389 : h == 2 ? 3.762 : 1.8;
        break;
    case 7:
        if (g == 3) return o == 2 ? 2.299 : 1.045;
        if (g == 2) return 0.418;
        if (g == 4) {
            if (x.ch == 1 && h == 4) return 12.54;
            if (x.ch == 1 && h == 1) return 4.18;
            return h == 3 ? 4.389 : h == 2 ? 2.717 : 1.5;
        }
        break;
    case 8:
        if (core::nconn(a) + x.ha < 2) return 0.8;
        return h == 1 ? 1.0 : 1.672;
    case 9:
        return 0.418;
    case 17:
        return 1.0;
    case 35:
        return 1.2;
    case 53:
        return 1.4;
    case 15:
        if (h == 3) return 3.344;
        break;
    case 16:
        if (g == 4) {
            // The h tests come first, so o decides only from three such neighbours on: h = 4 with
            // o = 2 gives 5.225, and h = 4 with o = 0 goes on to 11.0 below.
            if (h == 1) return 1.672;
            if (h == 2) return 5.0;
            if (o == 1) return 3.971;
            if (o == 2) return 5.225;
            if (o == 3) return 5.0;
        }
        break;
    default:
        break;
    }
    if (g == 4 && h == 4) return 11.0;
    if (g == 4 && h == 3) return 5.0;
    if (g == 3 && h == 3) return 8.0;
    if (g == 3 && h == 2) return 4.0;
    if (g == 1) return std::trunc(l < crad.size() ? crad[l] : 0.0) * 1.6;
    return (core::nconn(a) - core::nhexpl(a)) * 1.6;
}

void atincr()
{
    // Entry 0 stays unused so that atom numbers index the table directly; without a molecule it is
    // the only entry.
    incrtab.assign(curmol != nullptr ? static_cast<size_t>(curmol->nat) + 1 : 1, 0);
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i)
        incrtab[static_cast<size_t>(i)] = static_cast<int>(std::floor(10.0 * atincval(i)));
}

}  // namespace hx::builder
