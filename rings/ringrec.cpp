// Ring records of a small ring system: members, bond classes, search order,
// fusion records and the partner torsions of fused bonds.
#include "rings/ringrec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "builder/intcoord.h"
#include "builder/pathtools.h"
#include "core/combinat.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "core/rounding.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "rings/bigsys.h"

namespace hx::ringconf {

namespace {

int label(int a)
{
    return curmol->at(a).la;
}

bool sharenbr(int b, int c)
{
    // A slot of b holding 0 is empty. With c itself skipped, a hit means b, c and x form a
    // three-membered ring.
    for (int x : curmol->at(b).nb)
        if (x != 0 && x != c && isnbr(c, x)) return true;
    return false;
}

// One rotation of the first n members and classes: the last moves to the front.
void rotone(ringrec &r)
{
    // Members and classes turn together, so planarb[k] stays the class of the bond
    // members[k]-members[k+1]. The closing copy in members[n] is not touched; fillring renews it
    // after ringrot.
    const int n = r.size;
    std::rotate(r.members, r.members + n - 1, r.members + n);
    std::rotate(r.planarb, r.planarb + n - 1, r.planarb + n);
}

bool holds(const int *list, int n, int a)
{
    return std::find(list, list + n, a) != list + n;
}

bool shareatom(const ringrec &p, const ringrec &q)
{
    // One common atom is enough here, so spiro rings count as joined although fuselists makes no
    // fusion record for them.
    for (int k = 0; k < p.size; ++k)
        if (holds(q.members, q.size, p.members[k])) return true;
    return false;
}

// Turns the shared atoms into a bonded path: at most count + 1 rotations.
void addfuse(ringrec &r, std::vector<int> shared, ringrec &partner)
{
    const int n = static_cast<int>(shared.size());
    auto ispath = [&] {
        for (int i = 0; i + 1 < n; ++i)
            if (!isnbr(shared[static_cast<size_t>(i)], shared[static_cast<size_t>(i + 1)])) return false;
        return true;
    };
    // The atoms arrive in member order, which can split the path where the ring list wraps. In a
    // six-ring m0..m5 sharing m0, m4 and m5, the bond m0-m4 is missing; two rotations give m4, m5,
    // m0, which is bonded throughout.
    for (int k = 0; k <= n && !ispath(); ++k) std::rotate(shared.begin(), shared.end() - 1, shared.end());
    fusrec f;
    f.count = std::min(n, maxrsize);
    std::copy(shared.begin(), shared.begin() + f.count, f.atoms);
    f.partner = &partner;
    r.fusion.push_back(f);
    r.nfused += 1;
    r.fused = 1;
    // The earlier ring gets no record of its own, only the flag, so code that needs to know
    // whether a ring is fused at all must test fused and not nfused.
    partner.fused = 1;
}

}  // namespace

void newrings()
{
    ringrecs.clear();
    // In the ring list the sizes stand at 1..nring and the members of all rings follow from nring
    // + 1. Tracking pos past each ring's members stops the loop when the list is shorter than its
    // sizes claim.
    size_t pos = static_cast<size_t>(std::max(nring, 0)) + 1;
    for (int i = 1; i <= nring && pos <= rings.size(); ++i) {
        auto r = std::make_unique<ringrec>();
        r->size = rings[static_cast<size_t>(i)];
        pos += static_cast<size_t>(std::max(r->size, 0));
        ringrecs.push_back(std::move(r));
    }
}

int fillring()
{
    newrings();
    size_t pos = static_cast<size_t>(std::max(nring, 0)) + 1;
    for (auto &rp : ringrecs) {
        ringrec &r = *rp;
        const int n = r.size;
        // Besides rings above nine atoms, sizes below three and member lists running past the end
        // of the ring list also return 0. The records made so far stay in ringrecs.
        if (n > maxrsize || n < 3 || pos + static_cast<size_t>(n) > rings.size()) return 0;
        for (int k = 0; k < n; ++k) r.members[k] = rings[pos + static_cast<size_t>(k)];
        pos += static_cast<size_t>(n);
        r.members[n] = r.members[0];
        const int dioxine = dioxrule(r), quinone = quinrule(r);
        for (int k = 0; k < n; ++k) {
            int b = r.members[k], c = r.members[k + 1];
            int a = r.members[(k + n - 1) % n], d = r.members[(k + 2) % n];
            // The bond is put in order of ascending label before it is classified, and the outer
            // atoms are swapped with it so that a remains next to b and d next to c. The class
            // thus does not depend on the direction in which the ring is listed.
            if (label(c) < label(b)) {
                std::swap(b, c);
                std::swap(a, d);
            }
            r.planarb[k] = bondclass(a, b, c, d, dioxine, quinone, n);
        }
        // This has to wait until every bond has its class, because cisring counts the fixed ones.
        // Only free and undecided bonds are overwritten; a bond classed trans keeps its class.
        if (cisring(r))
            for (int k = 0; k < n; ++k)
                if (r.planarb[k] == rbfree || r.planarb[k] == rbeither) r.planarb[k] = rbcis;
        ringrot(r);
        // Labels are copied only after ringrot has settled the starting member, otherwise ids and
        // members would be out of step.
        for (int k = 0; k < n; ++k) r.ids[k] = label(r.members[k]);
        r.ids[n] = r.ids[0];
        r.members[n] = r.members[0];
    }
    return 1;
}

int bondclass(int a, int b, int c, int d, int dioxine, int quinone, int size)
{
    // In a three-membered ring the atom before b and the atom after c are the same one, so a == d
    // picks out the small ring itself. With bigmode 1 a bond that is an edge of such a ring is cis
    // in the larger rings containing it too.
    if (sharenbr(b, c) && (a == d || bigmode == 1)) return rbcis;
    const int gb = builder::geoof(b), gc = builder::geoof(c);
    const int row = builder::blrowof(label(b), label(c));
    const int bt = row >= 0 && static_cast<size_t>(row) < bondtyp.size()
                       ? bondtyp[static_cast<size_t>(row)]
                       : 0;
    const int oxy = curmol->at(b).sy == 8 || curmol->at(c).sy == 8;
    // Any one of these makes the bond fixed: a double bond between two centres of geometry code 3,
    // a bond type above 10, an aromatic or amide flag, type 10 at an oxygen under the dioxine
    // rule, or the quinone rule for the whole ring.
    const bool fixed = (core::bndord(b, c) == 2 && gb == 3 && gc == 3) || bt > 10 ||
                       (core::getbflg(b, c) & (barom | bamide)) != 0 || (bt == 10 && oxy && dioxine) ||
                       quinone;
    if (!fixed) return rbfree;
    // A negative sign gives cis and a positive one trans. Without a sign, ring size decides: a
    // seven-membered ring gets cis, while from eight atoms on both arrangements stay open.
    const int s = perception::dbsign(label(a), label(b), label(c), label(d));
    if (s < 0) return rbcis;
    if (s == 0) return size < 8 ? rbcis : rbeither;
    return gb == 3 && gc == 3 ? rbtrans : rbfree;
}

int cisring(const ringrec &r)
{
    // Every class except rbfree counts as fixed, trans and undecided included. A five-ring needs
    // three such bonds and a six-ring four before the remaining ones are treated as flat;
    // three-rings always qualify, and rings above six never do.
    int fixed = 0;
    for (int k = 0; k < r.size; ++k)
        if (r.planarb[k] != rbfree) fixed += 1;
    switch (r.size) {
    case 3: return 1;
    case 4: return fixed >= 1;
    case 5: return fixed >= 3;
    case 6: return fixed >= 4;
    default: return 0;
    }
}

int dioxrule(const ringrec &r)
{
    if (r.size != 6) return 0;
    int carom = 0, oxy = 0;
    for (int k = 0; k < 6; ++k) {
        const atom &x = curmol->at(r.members[k]);
        if (x.sy == 6 && (x.alabel & aarom)) carom += 1;
        if (x.sy == 8) oxy += 1;
    }
    // The test is on composition alone: four aromatic carbons and two oxygens, wherever they stand
    // in the ring. Its effect is limited to bonds of type 10 at an oxygen in bondclass.
    if (carom != 4 || oxy != 2) return 0;
    if (trace.r) tprintf("WARNING fillring(): Applying the dioxine rule\n");
    return 1;
}

int quinrule(const ringrec &r)
{
    if (r.size != 6) return 0;
    for (int k = 0; k < 6; ++k)
        if (curmol->at(r.members[k]).sy != 6 || builder::geoof(r.members[k]) != geosp2) return 0;
    int first = -1, count = 0, apart = 0;
    for (int k = 0; k < 6; ++k) {
        if (core::bndord(r.members[k], r.members[(k + 1) % 6]) != 2) continue;
        // apart is the distance in bonds from the first double bond to the latest. Double bonds at
        // k = 1 and k = 4 give 3, so they lie opposite each other and the rule applies; at 0 and 2
        // they give 2 and it does not.
        if (count == 0) first = k;
        else apart = k - first;
        count += 1;
    }
    if (count != 2 || apart != 3) return 0;
    if (trace.r) tprintf("WARNING fillring(): Applying the quinone rule\n");
    return 1;
}

void ringrot(ringrec &r)
{
    const int n = r.size;
    // Without this return the loop that looks for a fixed bond at position 0 would never end for a
    // ring of free bonds.
    if (std::all_of(r.planarb, r.planarb + n, [](int c) { return c == rbfree; })) return;
    while (r.planarb[0] == rbfree) rotone(r);
    // The fixed bond that ends the longest run of free bonds (the first on ties).
    int run = 0, longest = 0, at = 0;
    for (int k = 0; k < n; ++k) {
        if (r.planarb[k] == rbfree) {
            run += 1;
            continue;
        }
        if (run > longest) {
            longest = run;
            at = k;
        }
        run = 0;
    }
    // The run still open at the end of the list is closed by the fixed bond at position 0, so it
    // is compared here. It must be strictly longer to win, which keeps the earlier run on a tie.
    if (run > longest) at = 0;
    // Turning right n - at times brings the chosen fixed bond to position 0 and leaves the longest
    // free run at the end. Classes 1 0 0 1 0 1 give at = 3, and three turns make them 1 0 1 1 0 0.
    for (int k = 0; k < (n - at) % n; ++k) rotone(r);
}

void ringorder()
{
    // The weights must exist before sorting, and the numbers must follow it because they are
    // positions in the sorted list.
    ringwt();
    ringsort();
    ringnum();
}

void ringwt()
{
    const std::vector<float> v = core::extconn();
    for (auto &rp : ringrecs) {
        ringrec &r = *rp;
        float sum = 0.0f;
        int branched = 0;
        for (int k = 0; k < r.size; ++k) {
            sum += v[static_cast<size_t>(r.members[k])];
            if (core::nconn(r.members[k]) >= 3) branched += 1;
        }
        // The mean connectivity value is multiplied by one plus the number of branched members,
        // which favours rings at the centre of a fused system. A six-ring with sum 30 and two
        // branched atoms gets 30 / 6 * 3 = 15.
        r.cycd = sum / static_cast<float>(r.size) * static_cast<float>(1 + branched);
    }
}

void ringsort()
{
    std::vector<std::unique_ptr<ringrec>> left;
    left.swap(ringrecs);
    while (!left.empty()) {
        size_t best = left.size();
        for (size_t i = 0; i < left.size(); ++i) {
            // Each ring after the first must join the ordered ones; the ring
            // systems handed in are connected, so one always does.
            bool joins = ringrecs.empty();
            for (size_t j = 0; j < ringrecs.size() && !joins; ++j) joins = shareatom(*left[i], *ringrecs[j]);
            if (!joins) continue;
            // The heaviest joining ring is taken next, and on equal weights the one listed first,
            // so the order is greedy and not a plain sort by weight.
            if (best == left.size() || left[i]->cycd > left[best]->cycd) best = i;
        }
        // If no ring joins, the first one left is taken, so the loop always shortens the list and
        // ends.
        if (best == left.size()) best = 0;
        ringrecs.push_back(std::move(left[best]));
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
}

void ringnum()
{
    int k = 0;
    // Number 1 has a meaning beyond printing: skelring places the start atoms for that ring.
    for (auto &rp : ringrecs) rp->number = ++k;
}

void fuselists()
{
    for (size_t i = 0; i < ringrecs.size(); ++i) {
        ringrec &r = *ringrecs[i];
        // Earlier rings are visited from the nearest back to the first. The records keep that
        // order, and fuseoffs lets the first one that supplies a bond win.
        for (size_t j = i; j-- > 0;) {
            ringrec &e = *ringrecs[j];
            std::vector<int> shared;
            for (int k = 0; k < r.size; ++k)
                if (holds(e.members, e.size, r.members[k])) shared.push_back(r.members[k]);
            // A single shared atom is a spiro link without a common bond, so there is no torsion
            // to tie and no record is made.
            if (shared.size() >= 2) addfuse(r, std::move(shared), e);
        }
    }
}

void fuseoffs()
{
    // All slots are cleared before any is filled, since a non-null partta marks a bond as already
    // tied.
    for (auto &rp : ringrecs) {
        std::fill(rp->partta, rp->partta + maxrsize, nullptr);
        std::fill(rp->taoff, rp->taoff + maxrsize, 0);
    }
    for (auto &rp : ringrecs) {
        ringrec &r = *rp;
        for (const fusrec &f : r.fusion) {
            ringrec &p = *f.partner;
            for (int k = 0; k < r.size; ++k) {
                const int a = r.members[k], b = r.members[k + 1];
                // Both ends being shared atoms does not yet prove a shared bond. If the partner
                // has no such bond, the slot stays null and a later fusion record may still fill
                // it.
                if (r.partta[k] != nullptr || !holds(f.atoms, f.count, a) || !holds(f.atoms, f.count, b)) continue;
                for (int j = 0; j < p.size; ++j) {
                    const int x = p.members[j], y = p.members[j + 1];
                    if (!((x == a && y == b) || (x == b && y == a))) continue;
                    // The pointer goes into the partner's own array, so a torsion set there later
                    // is seen here. It stays valid when records are reordered, because ringrecs
                    // moves only the owning pointers, but not beyond freerings.
                    r.partta[k] = &p.ta[j];
                    r.taoff[k] = taoffset(r, a, b, p);
                    break;
                }
            }
        }
    }
}

int taoffset(const ringrec &cur, int a, int b, const ringrec &partner)
{
    // The offset at one end x of the bond (other end y): the angle between
    // the two rings' neighbours of x seen along y-x.
    auto endoff = [](int y, int x, int pn, int cn) {
        // An end contributes nothing when both rings continue to the same atom or one of them has
        // no further neighbour.
        if (pn == cn || pn == noringnbr || cn == noringnbr) return 0.0;
        // At a trigonal centre the two rings' neighbours lie on opposite sides of the bond, hence
        // half a turn. Other centres take the angle from ligtor.
        if (builder::geoof(x) == geosp2) return pi;
        return builder::ligtor(label(y), label(x), label(pn), label(cn));
    };
    double e = endoff(b, a, ringnbr(partner, a, b), ringnbr(cur, a, b));
    e += endoff(a, b, ringnbr(partner, b, a), ringnbr(cur, b, a));
    return builder::normdeg(static_cast<int>(core::rndhalf(e / builder::degrad)));
}

void freerings()
{
    // Partners and partner torsions are plain pointers from record to record, so the records have
    // to go together.
    ringrecs.clear();
}

int ringnbr(const ringrec &r, int a, int b)
{
    for (int k = 0; k < r.size; ++k) {
        const int m = r.members[k];
        // Bonding is tested and not adjacency in the list, so a member bonded across the ring to a
        // can be returned if it comes first in member order.
        if (m != b && isnbr(a, m)) return m;
    }
    return noringnbr;
}

int isnbr(int a, int b)
{
    // Refusing b below 1 keeps the zeros in empty neighbour slots from matching.
    if (curmol == nullptr || a < 1 || a > curmol->nat || b < 1) return 0;
    for (int x : curmol->at(a).nb)
        if (x == b) return 1;
    return 0;
}

int ispyrn(int a)
{
    if (curmol == nullptr || a < 1 || a > curmol->nat) return 0;
    const atom &x = curmol->at(a);
    if (builder::geoof(a) != geosp3 || x.st != 0 || core::nconn(a) < 3) return 0;
    if (!(x.alabel & aring)) return 1;
    int inring = 0, outring = 0;
    for (int k = 0; k < maxnb; ++k) {
        const int b = x.nb[k];
        if (b < 1 || b > curmol->nat || curmol->at(b).sy == 1) continue;
        if (x.blabel[k] & bring) inring += 1;
        else outring += 1;
    }
    // A ring centre qualifies only with two ring bonds and one heavy substituent. An N-H fails
    // because hydrogens are skipped, and a bridgehead fails with its three ring bonds. Outside
    // rings the earlier tests suffice.
    return inring == 2 && outring == 1 ? 1 : 0;
}

int smallrs()
{
    // An empty ring list passes.
    for (int i = 1; i <= nring && static_cast<size_t>(i) < rings.size(); ++i)
        if (rings[static_cast<size_t>(i)] > maxrsize) return 0;
    return 1;
}

int inbigr(int a)
{
    for (const ringref r : ringwalk())
        if (r.size > maxrsize && holds(r.atoms, r.size, a)) return 1;
    return 0;
}

void prringst()
{
    auto row = [](const char *title, const int *v, int n) {
        tprintf("%s", title);
        for (int k = 0; k < n; ++k) tprintf("%4d", v[k]);
        tprintf("\n");
    };
    for (const auto &rp : ringrecs) {
        const ringrec &r = *rp;
        const int n = r.size;
        tprintf("\nRING structure: **%d**\n", r.number);
        tprintf("   size: %d   CYCD %.0f gamma %d\n", n, static_cast<double>(r.cycd), r.gamma);
        row("   members ", r.ids, n);
        tprintf("   planarb ");
        for (int k = 0; k < n; ++k) {
            const int c = r.planarb[k];
            // A class outside the four known ones prints as #, so a corrupted record shows up in
            // the trace.
            tprintf("   %c", c == rbfree ? ' ' : c == rbcis ? 'Z' : c == rbeither ? '?' : c == rbtrans ? 'E' : '#');
        }
        tprintf("\n");
        row("   pitzer+ ", r.pitzp, n);
        row("   pitzer- ", r.pitzm, n);
        row("   pitzer+2", r.pitzp2, n);
        row("   pitzer-2", r.pitzm2, n);
        row("   pitzer0 ", r.pitz0, n);
        if (drvopt.rc || trace.r) {
            for (int side = 0; side < 2; ++side) {
                tprintf(side == 0 ? "     hash+ " : "     hash- ");
                for (int k = 0; k < n; ++k)
                    tprintf("%ld ", static_cast<long>(static_cast<int32_t>(side == 0 ? r.hashp[k] : r.hashm[k])));
                tprintf("\n");
            }
        }
        if (!r.fusion.empty()) row("   taoff   ", r.taoff, n);
        for (const fusrec &f : r.fusion) {
            tprintf("   precursor **%d** ", f.partner->number);
            for (int k = 0; k < f.count; ++k) tprintf("%2d ", label(f.atoms[k]));
            auto desc = [](int a) {
                // Labels beyond the descriptor table print as 0.
                const size_t l = static_cast<size_t>(label(a));
                return l < stertab.size() ? stertab[l][0] : 0;
            };
            tprintf(" stereo %2d %2d ", desc(f.atoms[0]), desc(f.atoms[f.count - 1]));
            tprintf("  ( ");
            for (int k = 0; k < f.partner->size; ++k) tprintf("%2d ", f.partner->ids[k]);
            tprintf(")\n");
        }
    }
}

}  // namespace hx::ringconf
