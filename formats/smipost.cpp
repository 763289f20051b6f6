// Post-processing of a parsed SMILES: attachment points for open ring labels,
// atom stereo descriptors, double-bond configurations, implicit hydrogens,
// pentavalent nitrogen, Kekule orders for aromatic input and the last checks.
#include <cstdio>
#include <span>

#include "core/ctedit.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/sorting.h"
#include "formats/smiles.h"
#include "perception/bflag.h"
#include "perception/kekule.h"
#include "perception/ringperception.h"

namespace hx::formats {

namespace {

// Completes the connection table that the parser leaves behind. smipost runs the steps in a fixed
// order: leftover ring labels become attachment points, stereo marks and bond directions are
// turned into descriptors, and only then are atoms renumbered, hydrogens filled in and Kekule
// orders assigned. The steps work on curmol and on the column table in smi, which has to follow
// every renumbering so that messages still point at the right symbol. Flags that serve only the
// parse live until the last step.
int bosum(int a)
{
    const atom &at = curmol->at(a);
    int s = 0;
    for (int k = 0; k < maxnb; ++k)
        if (at.nb[k] != 0) s += at.bo[k];
    return s;
}

// Renumbers into fragment blocks and moves the column table along.
void smiblock()
{
    core::blockfrag();
    static std::vector<int> old;
    // A copy is needed because the loop overwrites entries it may read later. After the
    // renumbering, la is used as the atom's former number.
    old = smi.colt;
    const int n = curmol->nat;
    if (static_cast<int>(smi.colt.size()) < n + 1) return;
    for (int i = 1; i <= n; ++i) {
        const int la = curmol->at(i).la;
        smi.colt[static_cast<size_t>(i)] = la >= 1 && la <= n ? old[static_cast<size_t>(la)] : 0;
    }
}

// Returns column 0 for an atom number outside the table.
int colof(int a)
{
    return a >= 1 && a < static_cast<int>(smi.colt.size()) ? smi.colt[static_cast<size_t>(a)] : 0;
}

// Lowest-numbered neighbour of a other than b.
int lowestnb(int a, int b)
{
    // Empty slots hold 0 and are passed over; the result is 0 when b is the only neighbour.
    const atom &at = curmol->at(a);
    int low = 0;
    for (int k = 0; k < maxnb; ++k) {
        const int x = at.nb[k];
        if (x > 0 && x != b && (low == 0 || x < low)) low = x;
    }
    return low;
}

}  // namespace

// Returns 0 after an error message, with the molecule left half processed, and 1 otherwise.
int smipost(std::string_view text)
{
    // Comes first because open labels have left negative numbers in neighbour slots, which later
    // steps would take for atoms.
    smiapo();
    // Both stereo steps need the atom numbers of the parse, so they run before smiblock renumbers.
    if (!smistereo()) return 0;
    if (!smiez()) return 0;
    curmol->implicih = 1;
    smiblock();
    core::bondlist();
    perception::ringset(1);
    smiimph();
    core::fefromchg();
    perception::nitrofix();
    smin5();
    if (smi.arom) {
        if (!perception::covabo()) {
            smierr(text, static_cast<int>(text.size()), 8);
            return 0;
        }
        // The orders have changed, so the counts are taken again: a benzene carbon has order sum 2
        // and two hydrogens before, sum 3 and one hydrogen after.
        smiimph();
        core::fefromchg();
        // The Kekule structure changes bond orders only: the fragments are
        // blocks already, and renumbering, bond list and ring list would come
        // out as they are (the bond list is rebuilt at the end).
    }
    smiarchk();
    // Has to precede smiclean, which clears the ahcnt flag tested here. A bad valence is only a
    // warning.
    for (int i = 1; i <= curmol->nat; ++i)
        if (!core::chkvalen(i, (curmol->at(i).alabel & ahcnt) ? 1 : 0)) smiwarn(text, colof(i), 1);
    smiclean();
    return 1;
}

// An unpaired label is no error: its atom is named, "APO3" for label 3, and the reserved slot is
// freed.
void smiapo()
{
    for (const smiring_t &r : smi.open) {
        smiwarn(smi.whole, r.col, 2);
        atom &at = curmol->at(r.atom);
        std::snprintf(at.aname, sizeof at.aname, "APO%d", r.label);
        at.alabel &= ~aapo;
        // Labels 1 to 4 are also kept in the bits from 20 upwards; other labels appear in the name
        // alone.
        if (r.label >= 1 && r.label <= 4) at.alabel |= r.label << 20;
        // Clears every reserved slot of the atom at once, so a second open label on it finds
        // nothing left to do.
        for (int k = 0; k < maxnb; ++k)
            if (at.nb[k] < 0) {
                at.nb[k] = 0;
                at.bo[k] = 0;
                at.blabel[k] = 0;
            }
    }
    smi.open.clear();
}

// Turns the queued marks into st and lig. Going from newest to oldest lets the first mark written
// win when an atom has several, since each pass resets both fields.
int smistereo()
{
    for (auto it = smi.chir.rbegin(); it != smi.chir.rend(); ++it) {
        const int a = it->atom;
        atom &at = curmol->at(a);
        at.st = 0;
        for (int &l : at.lig) l = 0;
        int nb[maxnb] = {};
        int k = 0;
        // Slot order stands for the written order, with ring partners in the slots their labels
        // reserved.
        for (int s = 0; s < maxnb; ++s)
            if (at.nb[s] > 0) nb[k++] = at.nb[s];
        int sorted[maxnb];
        std::copy(nb, nb + maxnb, sorted);
        const int swaps = bubsort(std::span<int>(sorted, static_cast<size_t>(k)), k);
        int cls = it->cls;
        if ((cls == smclplain || cls == smclth) && !isallene(a)) {
            if (k + at.ha < 3) {
                smierr(smi.whole, colof(a), 17);
                return 0;
            }
            // Two plain hydrogens make the centre symmetric; the mark is dropped with a warning
            // and st stays 0.
            if (nhydro(a) + at.ha > 1) {
                smiwarn(smi.whole, colof(a), 7);
                continue;
            }
        }
        // A plain "@" takes its class from the number of neighbours: up to four, five, or more.
        if (cls == smclplain) cls = k < 5 ? smclth : k == 5 ? smcltb : smcloh;
        const int num = it->num;
        const int sign = num == 1 ? -1 : 1;
        auto ligs = [&](std::initializer_list<int> order) {
            int p = 0;
            for (int o : order) at.lig[p++] = o > 0 ? nb[o - 1] : 0;
        };
        switch (cls) {
        case smclth:
        case smclal:
            // st refers to neighbours sorted by number, so an odd number of swaps reverses the
            // sense. In "C[C@H]1CO1" the order 1, 3, 5, 4 needs one swap, and "@" with sign -1
            // becomes 1.
            at.st = swaps % 2 ? -sign : sign;
            break;
        case smcltb:
            if (num != 1 && num != 2) {
                smierr(smi.whole, colof(a), 22);
                return 0;
            }
            // The first and last neighbours form the axis: 1 to 5 are stored as 1, 5, 2, 3, 4. As
            // lig keeps the order itself, no swap parity enters the sign here.
            at.lig[0] = nb[0];
            at.lig[1] = k > 0 ? nb[k - 1] : 0;
            for (int p = 1; p + 1 < k; ++p) at.lig[p + 1] = nb[p];
            at.st = sign * 5;
            break;
        case smcloh:
            if (num != 1 && num != 2) {
                smierr(smi.whole, colof(a), 22);
                return 0;
            }
            // Opposite ligands are stored in pairs: 1 and 6, 2 and 4, 3 and 5.
            ligs({1, 6, 2, 4, 3, 5});
            at.st = sign * 6;
            break;
        case smclsp:
            // The number says which neighbours face each other, and lig lists them in pairs: for 1
            // these are 1 with 3 and 2 with 4.
            if (num == 1)
                ligs({1, 3, 2, 4});
            else if (num == 2)
                ligs({1, 2, 3, 4});
            else if (num == 3)
                ligs({1, 4, 2, 3});
            at.st = 7;
            at.alabel |= aaltgeo;
            break;
        case smclqp:
            if (num != 1 && num != 2) {
                smierr(smi.whole, colof(a), 22);
                return 0;
            }
            ligs({1, 0, 2, 4, 3, 5});
            at.st = sign * 8;
            at.alabel |= aaltgeo;
            break;
        default:
            smierr(smi.whole, colof(a), 13);
            return 0;
        }
    }
    return 1;
}

// Derives cis or trans from the "/" and "\" bonds beside each double bond. In "F/C=C/F" the mark
// at atom 2 reads 6 after turning and leaves b at 1, the one at atom 3 reads 1 and makes b -1,
// which gives trans.
int smiez()
{
    const int n = curmol->nat;
    for (int i = 1; i <= n; ++i) {
        for (int s = 0; s < maxnb; ++s) {
            const int j = curmol->at(i).nb[s];
            // Visits each double bond once, from its lower-numbered end; this also passes over
            // empty slots.
            if (j <= i || curmol->at(i).bo[s] != 2) continue;
            if (core::nconn(i) <= 1 || core::nconn(j) <= 1) continue;
            int b = 1;
            int conflict = -1;
            int marked[2] = {0, 0};
            const int ends[2] = {i, j};
            for (int e = 0; e < 2; ++e) {
                const int x = ends[e], other = ends[1 - e];
                const atom &ax = curmol->at(x);
                int first = 0;
                for (int t = 0; t < maxnb; ++t) {
                    const int y = ax.nb[t];
                    if (y <= 0 || y == other) continue;
                    int d = ax.blabel[t] & bdir;
                    if (d != 1 && d != 6) continue;
                    if (x > y) d = 7 - d;  // as seen from x
                    if (marked[e] == 0) {
                        marked[e] = y;
                        first = d;
                        if (d == 1) b = -b;
                    } else if (d == first && conflict < 0) {
                        conflict = colof(x);
                    }
                }
            }
            if ((marked[0] == 0) != (marked[1] == 0)) {
                smiwarn(smi.whole, colof(marked[0] ? i : j), 8);
                smi.ezwarned = 1;
            }
            // Once warning 8 has been given, for this or an earlier bond, a contradiction no
            // longer fails the SMILES.
            if (conflict >= 0 && !smi.ezwarned) {
                smierr(smi.whole, conflict, 20);
                return 0;
            }
            if (marked[0] && marked[1]) {
                // The flag refers to the lowest-numbered neighbour at each end. If the marked one
                // is the other substituent, it lies on the opposite side, so the sign turns.
                if (marked[0] != lowestnb(i, j)) b = -b;
                perception::clrbflag(i, j, bcis | btrans);
                const int r = marked[1] == lowestnb(j, i) ? b : -b;
                core::setbflg(i, j, r == 1 ? bcis : btrans);
            }
        }
    }
    return 1;
}

// Gives atoms without a stated count the hydrogens that fill the smallest fitting valence.
// Starting from 0 each time allows a second run after the bond orders change.
void smiimph()
{
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &at = curmol->at(i);
        if (at.alabel & ahcnt) continue;
        at.ha = 0;
        const smiorganic_t *o = nullptr;
        for (const smiorganic_t &v : smiorganic)
            if (v.code == at.sy) o = &v;
        if (o == nullptr) continue;
        const int s = bosum(i);
        if ((at.sy == 5 || at.sy == 6) && at.ch != 0) {
            // Boron and carbon: a charge makes them isoelectronic with their
            // neighbours in the row (C+ like B, B- like C), whose valence is
            // the electron count up to four and eight less it above.
            const int e = valel[at.sy] - at.ch;
            const int v = e <= 4 ? e : 8 - e;
            // For example, a carbon with charge -1 and one single bond has e 5 and v 3, hence two
            // hydrogens.
            at.ha = v > s ? v - s : 0;
            continue;
        }
        // The charge shifts the valence. A neutral sulfur with order sum 3 skips 2, takes 4 and
        // gets one hydrogen; if no valence is large enough, the count stays 0.
        for (int k = 0; k < o->nval; ++k)
            if (o->vals[k] >= s - at.ch) {
                at.ha = o->vals[k] + at.ch - s;
                break;
            }
    }
}

// Rewrites nitrogen with order sum 5 as a charge-separated pair: N=O becomes N+ and O- joined by a
// single bond, and a terminal N#N becomes N+=N-. Oxygen is tried first, and only one bond is
// changed.
void smin5()
{
    for (int i = 1; i <= curmol->nat; ++i) {
        if (curmol->at(i).sy != 7 || bosum(i) != 5) continue;
        int o = 0, t = 0;
        const atom &an = curmol->at(i);
        for (int k = 0; k < maxnb && o == 0; ++k) {
            const int x = an.nb[k];
            if (x > 0 && curmol->at(x).sy == 8 && an.bo[k] == 2 && core::nconn(x) == 1) o = x;
        }
        for (int k = 0; k < maxnb && o == 0 && t == 0; ++k) {
            const int x = an.nb[k];
            if (x > 0 && curmol->at(x).sy == 7 && an.bo[k] == 3 && core::nconn(x) == 1) t = x;
        }
        if (o == 0 && t == 0) continue;
        atom &n = curmol->at(i);
        n.ch = 1;
        // The fe values are set by hand because fefromchg has already run and is repeated for
        // aromatic input only.
        n.fe = 0;
        n.ha = 0;
        if (o != 0) {
            core::setbond(i, o, 1);
            atom &ao = curmol->at(o);
            ao.ch = -1;
            ao.fe = 6;
            ao.ha = 0;
        } else {
            core::setbond(i, t, 2);
            atom &at = curmol->at(t);
            at.ch = -1;
            at.fe = 4;
            at.ha = 0;
        }
    }
}

void smiarchk()
{
    // A bond keeps barom when some ring of the list holds it and has only
    // aromatic bonds. The rings are checked once each; clearing a bond
    // cannot change the verdict for another, since every ring through a
    // cleared bond already had a bond without the flag.
    const int n = curmol->nat;
    static std::vector<unsigned char> keep;
    // One entry per atom and neighbour slot, so a bond has two, one from each end.
    keep.assign(static_cast<size_t>(n + 1) * maxnb, 0);
    auto slotof = [](int x, int y) {
        for (int k = 0; k < maxnb; ++k)
            if (curmol->at(x).nb[k] == y) return k;
        return -1;
    };
    for (const ringref r : ringwalk()) {
        const int size = r.size;
        const int *ra = r.atoms;
        bool all = true;
        for (int t = 0; t < size && all; ++t) {
            const int x = ra[t], y = ra[(t + 1) % size];
            const int k = slotof(x, y);
            all = k >= 0 && (curmol->at(x).blabel[k] & barom);
        }
        if (all)
            for (int t = 0; t < size; ++t) {
                const int x = ra[t], y = ra[(t + 1) % size];
                keep[static_cast<size_t>(x) * maxnb + static_cast<size_t>(slotof(x, y))] = 1;
                keep[static_cast<size_t>(y) * maxnb + static_cast<size_t>(slotof(y, x))] = 1;
            }
    }
    // A bond linking two aromatic rings, as in biphenyl, lies in no ring and loses its flag here.
    for (int i = 1; i <= n; ++i)
        for (int k = 0; k < maxnb; ++k) {
            const int j = curmol->at(i).nb[k];
            if (j <= i || !(curmol->at(i).blabel[k] & barom)) continue;
            if (keep[static_cast<size_t>(i) * maxnb + static_cast<size_t>(k)]) continue;
            perception::clrbflag(i, j, barom);
        }
}

void smiclean()
{
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &at = curmol->at(i);
        // These flags and the direction bits have done their work in smiez, smiimph and the
        // valence check, so they are removed from the finished molecule.
        at.alabel &= ~(aslash | ahcnt);
        for (int &f : at.blabel) f &= ~bdir;
    }
    smiblock();
    core::bondlist();
}

int isallene(int a)
{
    // The middle atom of C=C=C has two neighbours and order sum 2 + 2 = 4.
    return core::nconn(a) == 2 && bosum(a) == 4;
}

int nhydro(int a)
{
    const atom &at = curmol->at(a);
    int n = 0;
    for (int k = 0; k < maxnb; ++k) {
        const int x = at.nb[k];
        // A hydrogen with an isotope is left out: deuterium differs from plain hydrogen, so it can
        // be one of four different ligands.
        if (x > 0 && curmol->at(x).sy == 1 && curmol->at(x).isotope == 0) ++n;
    }
    return n;
}

}  // namespace hx::formats
