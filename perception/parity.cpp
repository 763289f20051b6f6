// Parity of an ordered ligand triple of a stereo centre relative to its
// descriptor and ligand order, the per-triple signs of stertri, and the
// sense of a double bond relative to given neighbours.
#include "perception/parity.h"

#include <array>
#include <cstddef>

#include "core/combinat.h"
#include "core/ctquery.h"
#include "core/mol.h"
#include "core/sorting.h"
#include "core/workarrays.h"

namespace hx::perception {

namespace {

// A short list of ligand numbers.
struct ligset {
    std::array<int, 7> v{};
    int n = 0;
    void add(int x) { v[static_cast<size_t>(n++)] = x; }
    int pos(int x) const  // 1-based position, 0 when absent
    {
        for (int i = 0; i < n; ++i)
            if (v[static_cast<size_t>(i)] == x) return i + 1;
        return 0;
    }
    void sort() { bubsort(std::span<int>(v.data(), static_cast<size_t>(n)), n); }
};

bool hastab(int x)
{
    return x >= 0 && static_cast<size_t>(x) < stertab.size();
}

// Non-zero ligands of x in stertab, in table order.
ligset ligands(int x)
{
    ligset l;
    if (!hastab(x)) return l;
    for (int k = 1; k <= 6; ++k)
        if (const int y = stertab[static_cast<size_t>(x)][static_cast<size_t>(k)]) l.add(y);
    return l;
}

// An index outside the table reads as 0, the same as an empty slot, so callers need no range check
// of their own.
int word(int x, int k)
{
    return hastab(x) ? stertab[static_cast<size_t>(x)][static_cast<size_t>(k)] : 0;
}

// -1 when b directly follows a in l read cyclically (two entries: l = (a, b)).
int adj(int a, int b, const ligset &l)
{
    // A cyclic reading of two entries would make each follow the other, so only the listed order
    // counts: for l = (5, 9), (5, 9) gives -1 and (9, 5) gives 1.
    if (l.n == 2) return l.v[0] == a && l.v[1] == b ? -1 : 1;
    if (l.n < 2) return 1;
    for (int i = 0; i < l.n; ++i)
        if (l.v[static_cast<size_t>(i)] == a && l.v[static_cast<size_t>((i + 1) % l.n)] == b) return -1;
    return 1;
}

int odd(int k)
{
    return k % 2 != 0 ? -1 : 1;
}

// Parity of (a, b, c) as a permutation of its ascending order.
int permpar(int a, int b, int c)
{
    std::array<int, 3> t{a, b, c};
    return bubsort(t, 3) % 2 != 0 ? -1 : 1;
}

// The trigonal/tetrahedral rule over the ligand list all.
int tetrarule(const ligset &all, int a, int b, int c, int s)
{
    ligset l = all;
    l.sort();
    ligset m;
    // With three ligands a 0 stands in for the missing fourth, so the ring still has three places
    // and swapping a and b still flips the sign.
    for (int i = 0; i < all.n; ++i)
        if (all.v[static_cast<size_t>(i)] != c) m.add(all.v[static_cast<size_t>(i)]);
    while (m.n < 3) m.add(0);
    m.sort();
    return s * adj(a, b, m) * odd(l.pos(c));
}

// Slots 1 and 2 hold the axial pair and the later slots the equatorial ligands. A triple with both
// axial ligands in a and b, or with no axial one, falls back to its permutation parity and ignores
// s.
int tbprule(int x, int a, int b, int c, int s)
{
    const int ax = word(x, 1), ay = word(x, 2);
    auto axial = [&](int q) { return q != 0 && (q == ax || q == ay); };
    if ((a == ax && b == ay) || (a == ay && b == ax)) return permpar(a, b, c);
    ligset e;
    for (int k = 3; k <= 6; ++k)
        if (const int y = word(x, k)) e.add(y);
    e.sort();
    const int t = -s;
    // The equatorial ring runs the opposite way seen from the other axis end. With axial 4 and 8,
    // equatorial 1, 2, 6 and s = 1, (1, 2, 4) gives 1 and (1, 2, 8) gives -1.
    if (axial(c) && !axial(a) && !axial(b)) return adj(a, b, e) * t * (c == ax ? 1 : -1);
    if (e.pos(c) != 0 && (axial(a) || axial(b))) {
        ligset others;
        for (int i = 0; i < e.n; ++i)
            if (e.v[static_cast<size_t>(i)] != c) others.add(e.v[static_cast<size_t>(i)]);
        // The axial ligands must sit opposite each other, with the remaining equatorial ones
        // between them: for c = 2 in the example above the ring is 4, 1, 8, 6.
        ligset ring;
        ring.add(ax);
        ring.add(others.n > 0 ? others.v[0] : 0);
        ring.add(ay);
        ring.add(others.n > 1 ? others.v[1] : 0);
        return adj(a, b, ring) * t * odd(e.pos(c));
    }
    return permpar(a, b, c);
}

// Slots (1,2), (3,4) and (5,6) are trans pairs. If two members of the triple are trans to each
// other, only the permutation parity counts and s is ignored.
int octrule(int x, int a, int b, int c, int s)
{
    auto trans = [&](int p, int q) {
        for (int k = 1; k <= 5; k += 2) {
            const int u = word(x, k), v = word(x, k + 1);
            if (u != 0 && v != 0 && ((p == u && q == v) || (p == v && q == u))) return true;
        }
        return false;
    };
    if (trans(a, b) || trans(a, c) || trans(c, b)) return permpar(a, b, c);
    int j = 0, k = 0;
    for (int w = 1; w <= 6 && j == 0; ++w)
        if (c != 0 && word(x, w) == c) {
            // j is the trans pair holding c and k its place in that pair: slot 4 gives j = 2, k =
            // 2.
            j = (w + 1) / 2;
            k = w % 2 != 0 ? 1 : 2;
        }
    if (j == 0) return permpar(a, b, c);
    int p[2][2] = {}, np = 0;
    for (int q = 1; q <= 3; ++q)
        if (q != j) {
            p[np][0] = word(x, 2 * q - 1);
            p[np][1] = word(x, 2 * q);
            ++np;
        }
    // Interleaving the two other pairs keeps trans partners opposite in the ring. With ligands 1
    // to 6 in slots 1 to 6 and s = 1, (1, 3, 5) uses the ring 1, 3, 2, 4 and gives 1, while (1, 3,
    // 6) gives -1.
    ligset ring;
    ring.add(p[0][0]);
    ring.add(p[1][0]);
    ring.add(p[0][1]);
    ring.add(p[1][1]);
    return adj(a, b, ring) * -s * odd(j + k);
}

// The atom with label l; in the whole molecule labels are positions.
int bylabel(int l)
{
    if (curmol != nullptr && l >= 1 && l <= curmol->nat && curmol->at(l).la == l) return l;
    return core::atbynum(l);
}

// The stertri entry of the triple {a, b, c} of x, or nullptr.
signed char *trientry(int x, int a, int b, int c)
{
    ligset l = ligands(x);
    if (l.n < 3 || static_cast<size_t>(x) >= stertri.size()) return nullptr;
    std::array<int, 3> t{a, b, c};
    bubsort(t, 3);
    // Entries are addressed by rank among the combinations of the sorted ligands, so the order of
    // a, b, c does not matter, but a change in x's ligand set can shift which triple an entry
    // belongs to.
    l.sort();
    std::array<int, 4> v{0, 1, 2, 3};
    int index = 0;
    do {
        if (l.v[static_cast<size_t>(v[1] - 1)] == t[0] && l.v[static_cast<size_t>(v[2] - 1)] == t[1] &&
            l.v[static_cast<size_t>(v[3] - 1)] == t[2])
            return index < 20 ? &stertri[static_cast<size_t>(x)][static_cast<size_t>(index)] : nullptr;
        ++index;
    } while (nextcomb(3, l.n, v));
    return nullptr;
}

}  // namespace

int getsdesc(int x, int a, int b, int c)
{
    const signed char *e = trientry(x, a, b, c);
    // A triple without an entry yields 1, which leaves the product in stparity unchanged.
    return e != nullptr ? *e : 1;
}

void invsdesc(int x, int a, int b, int c)
{
    if (signed char *e = trientry(x, a, b, c)) *e = static_cast<signed char>(-*e);
}

int stparity(int x, int a, int b, int c)
{
    const int sign = getsdesc(x, a, b, c);
    const int g = geooflabel(x);
    const int s = word(x, 0) < 0 ? -1 : 1;
    switch (g) {
    case 3:
    case 4: return sign * tetrarule(ligands(x), a, b, c, s);
    case 5: return sign * tbprule(x, a, b, c, s);
    case 6: return sign * octrule(x, a, b, c, s);
    default: return sign;
    }
}

// Same rule as stparity for three or four ligands, but the ligands come from the molecule's
// neighbour slots, so neither stertab nor the stertri signs take part. A desc of 0 counts as
// positive.
int nbparity(int x, int a, int b, int c, int desc)
{
    ligset l;
    if (curmol != nullptr && x >= 1 && x <= curmol->nat)
        for (int y : curmol->at(x).nb)
            if (y != 0) l.add(y);
    return tetrarule(l, a, b, c, desc < 0 ? -1 : 1);
}

int minlig(int x, int y)
{
    int best = 0;
    for (int k = 1; k <= 6; ++k) {
        const int l = word(x, k);
        if (l != 0 && l != y && (best == 0 || l < best)) best = l;
    }
    return best;
}

int dbsign(int a, int b, int c, int d)
{
    const int f = core::getbflg(bylabel(b), bylabel(c));
    int s;
    if (f & bcis) s = -1;
    else if (f & btrans) s = 1;
    else return 0;
    // The bond flag is read relative to the lowest ligand at each end. Each given neighbour that
    // is not the lowest flips the sense, so two such flips cancel: a cis bond with one higher
    // neighbour gives 1, with two gives -1. An end without another ligand flips nothing.
    const int mb = minlig(b, c), mc = minlig(c, b);
    if (mb != 0 && mb != a) s = -s;
    if (mc != 0 && mc != d) s = -s;
    return s;
}

}  // namespace hx::perception
