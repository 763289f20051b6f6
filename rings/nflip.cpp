// Stereo check of built centres and the inversion of pyramidal ring
// nitrogens.
#include "rings/nflip.h"

#include <algorithm>
#include <array>
#include <vector>

#include "builder/intcoord.h"
#include "builder/pathtools.h"
#include "builder/splitmol.h"
#include "core/atomclass.h"
#include "core/combinat.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "rings/ringrec.h"

namespace hx::ringconf {

namespace {

constexpr int maxcentres = 3;              // inversion centres at most
// Radians, as rotaxis takes the angle in invertn.
constexpr double halfturn = 3.141592653589794;

int label(int a)
{
    return curmol->at(a).la;
}

const vec3 &pt(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

bool pyramidaln(int a)
{
    return curmol->at(a).sy == 7 && ispyrn(a);
}

// The exocyclic substituent of ring atom n: its first neighbour over a
// non-ring bond, no hydrogen when n has four or more connections; 0 when
// none.
int exonbr(int n)
{
    const atom &x = curmol->at(n);
    const bool fourplus = core::nconn(n) >= 4;
    for (int k = 0; k < maxnb; ++k) {
        const int b = x.nb[k];
        if (b == 0 || (x.blabel[k] & bring)) continue;
        // With four connections a hydrogen and a heavier group can both be exocyclic, and the
        // heavier one has to be found; with three, a hydrogen is accepted.
        if (fourplus && curmol->at(b).sy == 1) continue;
        return b;
    }
    return 0;
}

// Inversion state between the calls of FlapAllNitrogens.
struct invstate {
    int n = 0;
    std::array<int, maxcentres> atom{};
    std::array<double, maxcentres> energy{};
    std::array<int, maxcentres> counter{};
};
// The combination counter lives here from call to call, so one enumeration can run at a time.
invstate inv;

// Each ring nitrogen that can invert, in ring-record and ring order.
void invcent()
{
    inv = invstate{};
    for (const auto &rp : ringrecs) {
        for (int j = 0; j < rp->size && inv.n < maxcentres; ++j) {
            const int a = core::atbynum(rp->ids[j]);
            // A nitrogen shared by two rings turns up in both records; listed twice it could be
            // turned twice, which brings back the starting form.
            if (a == 0 || !pyramidaln(a) || std::find(inv.atom.begin(), inv.atom.begin() + inv.n, a) != inv.atom.begin() + inv.n) continue;
            const int x = exonbr(a);
            if (x == 0) continue;
            const size_t l = static_cast<size_t>(label(x));
            inv.atom[static_cast<size_t>(inv.n)] = a;
            // The surcharge goes with the substituent, so the label of x is looked up, not that of
            // a; a label beyond the table costs 0.
            inv.energy[static_cast<size_t>(inv.n)] = l < builder::incrtab.size() ? builder::incrtab[l] : 0;
            inv.n += 1;
        }
        if (inv.n >= maxcentres) break;
    }
}

// The pair of a's neighbours that holds all its ring bonds and whose far
// side (markside) is smallest but not empty; false when none.
bool invpair(int a, int &b1, int &b2)
{
    std::vector<int> nb;
    for (int b : curmol->at(a).nb)
        if (b != 0) nb.push_back(b);
    int best = -1;
    for (size_t i = 0; i < nb.size(); ++i)
        for (size_t j = i + 1; j < nb.size(); ++j) {
            bool ok = true;
            // A ring bond to a neighbour outside the pair rules the pair out, so a nitrogen with
            // three ring bonds has no pair and is not inverted.
            for (size_t k = 0; k < nb.size() && ok; ++k)
                if (k != i && k != j && builder::isrbond(a, nb[k])) ok = false;
            if (!ok) continue;
            markside(a, nb[i], nb[j]);
            int count = 0;
            for (int x = 1; x <= curmol->nat; ++x) count += curmol->at(x).mark == 1;
            if (count == 0 || (best >= 0 && count >= best)) continue;
            best = count;
            b1 = nb[i];
            b2 = nb[j];
        }
    return best > 0;
}

}  // namespace

int chkster(int a)
{
    if (builder::geoof(a) >= geodsp3) return 0;
    std::vector<int> m;
    for (int b : curmol->at(a).nb)
        if (b != 0) m.push_back(b);
    if (m.size() < 3 || m.size() > 4) return 0;
    if (core::isinvn(a) || pyramidaln(a)) return 0;
    std::sort(m.begin(), m.end());
    const vec3 &base = m.size() == 3 ? pt(a) : pt(m[3]);
    vec3 u[3];
    for (int k = 0; k < 3; ++k) vecdiff(pt(m[static_cast<size_t>(k)]), base, u[k]);
    // (m1, m2, m0) is a cyclic shift of (m0, m1, m2) and so keeps the handedness of the triple
    // product below; swapping two of them would reverse the verdict.
    const int p = perception::stparity(label(a), label(m[1]), label(m[2]), label(m[0]));
    // A parity of 0 or a flat arrangement makes the product 0 and counts as no contradiction.
    return p * tripprod(u[0], u[1], u[2]) > 0.0 ? 1 : 0;
}

int FlapNitrogen()
{
    int changed = 0;
    for (const auto &rp : ringrecs) {
        const ringrec &r = *rp;
        const int n = r.size;
        for (int j = 0; j < n; ++j) {
            const int a = core::atbynum(r.ids[j]);
            if (a == 0 || !pyramidaln(a)) continue;
            const int t1 = r.ta[(j + n - 1) % n], t2 = r.ta[j];
            // Two torsions of the same sign leave the descriptor alone; a zero torsion goes on to
            // the test below.
            if (t1 != 0 && t2 != 0 && (t1 < 0) == (t2 < 0)) continue;
            const int x = exonbr(a);
            if (x == 0) continue;
            const int f = perception::stparity(label(a), r.ids[(j + n - 1) % n], r.ids[j + 1], label(x));
            // Nonzero torsions have opposite signs here, so either gives the same answer; taking
            // the larger matters when the other is 0. With f = 1, t1 = -55 and t2 = 50 flip the
            // descriptor, t1 = 55 and t2 = -50 keep it, and two zeros keep it.
            const bool flip = std::abs(t1) >= std::abs(t2) ? f * t1 < 0 : f * t2 > 0;
            if (!flip) continue;
            const size_t l = static_cast<size_t>(label(a));
            if (l >= stertab.size()) continue;
            int &d = stertab[l][0];
            // An entry of 0 counts as positive and becomes -1.
            d = d >= 0 ? -1 : 1;
            changed = 1;
            if (trace.r) tprintf("INFORMATION FlapNitrogen(): Flapping %d\n", label(a));
        }
    }
    return changed;
}

void markside(int a, int b1, int b2)
{
    const int n = curmol->nat;
    // Every atom starts on the far side; the walk from b1 and b2 clears what it reaches without
    // stepping onto a. Clearing the mark on push keeps an atom from entering the stack twice.
    for (int i = 1; i <= n; ++i) curmol->at(i).mark = 1;
    std::vector<int> stack;
    for (int b : {b1, b2})
        if (b >= 1 && b <= n && curmol->at(b).mark == 1) {
            curmol->at(b).mark = 0;
            stack.push_back(b);
        }
    while (!stack.empty()) {
        const int x = stack.back();
        stack.pop_back();
        for (int y : curmol->at(x).nb)
            if (y >= 1 && y <= n && y != a && curmol->at(y).mark == 1) {
                curmol->at(y).mark = 0;
                stack.push_back(y);
            }
    }
    curmol->at(a).mark = 0;
}

int invertn(int a)
{
    const int c = core::nconn(a);
    if (c < 3 || c > 4) return 0;
    int b1 = 0, b2 = 0;
    if (!invpair(a, b1, b2)) return 0;
    // invpair leaves the marks of the last pair it tried, which need not be the one it chose, so
    // they are set again.
    markside(a, b1, b2);
    std::vector<int> rest;
    for (int b : curmol->at(a).nb)
        if (b != 0 && b != b1 && b != b2) rest.push_back(b);
    if (rest.empty()) return 0;
    vec3 nr, ns;
    double dist = 0.0;
    if (!planenrm(pt(b1), pt(a), pt(b2), nr, dist)) return 0;
    vec3 far = pt(rest.back());
    // With one substituent, the midpoint of b1 and b2 completes the second plane, and the axis
    // runs through a and that midpoint.
    if (rest.size() == 1)
        for (int i = 0; i < 3; ++i) far[i] = (pt(b1)[i] + pt(b2)[i]) / 2.0;
    if (!planenrm(pt(rest.front()), pt(a), far, ns, dist)) return 0;
    vec3 axis, tip;
    // Both planes contain a, so the cross product of their normals lies along the line they share.
    // A half turn about it moves the far side to the other face of the ring plane and keeps its
    // distances from a.
    cross(nr, ns, axis);
    for (int i = 0; i < 3; ++i) tip[i] = pt(a)[i] + axis[i];
    mat3 rot;
    if (!rotaxis(halfturn, pt(a), tip, rot)) return 0;
    const vec3 centre = pt(a);
    for (int i = 1; i <= curmol->nat; ++i)
        if (curmol->at(i).mark == 1) rotpnt(xyz[static_cast<size_t>(i - 1)], centre, rot);
    return 1;
}

int FlapAllNitrogens(int first, double &energy)
{
    if (first) {
        invcent();
        if (trace.r) tprintf("INFORMATION FlapAllNitrogens(): %d inversion centers\n", inv.n);
    }
    if (inv.n == 0) return 0;
    if (!nextodo(inv.n, 0, 1, inv.counter)) return 0;
    double sum = 0.0;
    for (int k = 0; k < inv.n; ++k) {
        const size_t i = static_cast<size_t>(k);
        // The turns act on xyz as it stands and the previous combination is not undone here, so
        // the caller must supply the uninverted coordinates each time. A centre that invertn
        // refuses adds no surcharge.
        if (inv.counter[i] != 1 || !invertn(inv.atom[i])) continue;
        if (trace.r) tprintf("INFORMATION FlapAllNitrogens(): Inverting %d\n", label(inv.atom[i]));
        sum += inv.energy[i];
    }
    // The table counts in tenths: entries of 12 and 5 give 1.7.
    energy = sum / 10.0;
    return 1;
}

}  // namespace hx::ringconf
