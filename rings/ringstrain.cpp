// Strain weights and substituent hashes of ring bonds.
#include "rings/ringstrain.h"

#include <algorithm>
#include <vector>

#include "builder/intcoord.h"
#include "builder/splitmol.h"
#include "core/ctquery.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "rings/ringrec.h"

namespace hx::ringconf {

namespace {

// Weighs and hashes the substituents of each ring bond by the side of the ring they stand on.
// eachbond makes the full copy current, hands bondstrain or subhash one bond at a time and
// restores curmol. The ring records hold labels, so bondatoms first turns them into positions in
// that copy. Both workers sort substituents by parity sign and write their sums or hashes back
// into the record. ringof also reads curmol, so it expects positions in the molecule that is
// current.
int label(int a)
{
    return curmol->at(a).la;
}

// Position of the atom with this label in curmol; 1 when none.
int atpos(int l)
{
    const int a = core::atbynum(l);
    return a != 0 ? a : 1;
}

int incr(int a)
{
    const size_t l = static_cast<size_t>(label(a));
    return l < builder::incrtab.size() ? builder::incrtab[l] : 0;
}

int invn(int a)
{
    return curmol->at(a).sy == 7 && ispyrn(a);
}

int parity(int centre, int x, int p, int q)
{
    return perception::stparity(label(centre), label(x), label(p), label(q));
}

std::vector<int> others(int a, int u, int v)
{
    std::vector<int> list;
    for (int x : curmol->at(a).nb)
        if (x != 0 && x != u && x != v) list.push_back(x);
    return list;
}

// The atoms of ring bond k in the full copy: b and c its ends, a before b
// and d after c.
struct bondatoms {
    int a, b, c, d;
    bondatoms(const ringrec &r, int k)
    {
        // The entry k + 1 is read without wrapping, so ids must repeat its first atom at index
        // size. With n = 6 and k = 5 the entries used are 4, 5, 6 and 1.
        const int n = r.size;
        a = atpos(r.ids[(k + n - 1) % n]);
        b = atpos(r.ids[k]);
        c = atpos(r.ids[k + 1]);
        d = atpos(r.ids[(k + 2) % n]);
    }
    void swapends()
    {
        std::swap(b, c);
        std::swap(a, d);
    }
};

void bondstrain(ringrec &r, int k)
{
    // Cleared before the test below, so a bond that is not free keeps five zeros.
    r.pitzp[k] = r.pitzm[k] = r.pitzp2[k] = r.pitzm2[k] = r.pitz0[k] = 0;
    if (r.planarb[k] != rbfree) return;
    bondatoms t(r, k);
    // Brings a tetrahedral, non-inverting end to b where there is one; the branch for a planar
    // neighbour below looks only at substituents of b.
    if (builder::geoof(t.b) != geosp3 || invn(t.b)) t.swapends();
    const int gb = builder::geoof(t.b), gc = builder::geoof(t.c);
    const std::vector<int> A = others(t.b, t.a, t.c);
    const std::vector<int> B = invn(t.c) ? std::vector<int>{} : others(t.c, t.d, t.b);
    std::vector<int> sa, sb;
    for (int x : A) sa.push_back(gb == 4 ? parity(t.b, x, t.a, t.c) : 0);
    for (int y : B) sb.push_back(gc == 4 ? parity(t.c, y, t.d, t.b) : 0);

    double pp = 0.0, pm = 0.0, pp2 = 0.0, pm2 = 0.0, p0 = 0.0;
    // Divisor of a substituent x of centre z whose ring path goes on to w:
    // halved when x shares a small ring with z, more when w is an oxygen or
    // trigonal.
    auto divisor = [](int x, int z, int w) {
        // The factors multiply: a substituent sharing a five-membered ring with z, opposite a
        // trigonal carbon w, gets 2 * 3 = 6, so an increment of 12 counts 2.
        const int s = ringof({x, z});
        double q = s >= 3 && s <= 6 ? 2.0 : 1.0;
        if (curmol->at(w).sy == 8) q *= 2.0;
        if (builder::geoof(w) == geosp2) q *= 3.0;
        return q;
    };
    if (gb == 4)
        for (size_t i = 0; i < A.size(); ++i) {
            const double ix = incr(A[i]), q = divisor(A[i], t.b, t.d);
            // With a single substituent on a planar c, the undivided sum goes to the second weight
            // of the opposite sign: negative parity feeds pm but pp2.
            const bool beside = gc < 4 && B.size() == 1;
            if (sa[i] < 0) {
                pm += ix / q;
                if (beside) pp2 += ix + incr(B[0]);
            } else if (sa[i] > 0) {
                pp += ix / q;
                if (beside) pm2 += ix + incr(B[0]);
            }
            p0 += ix / 8.0;
        }
    if (gc == 4)
        for (size_t i = 0; i < B.size(); ++i) {
            const double iy = incr(B[i]), q = divisor(B[i], t.c, t.a);
            if (sb[i] < 0) pm += iy / q;
            else if (sb[i] > 0) pp += iy / q;
            p0 += iy / 8.0;
        }
    if (gb == 4 && gc == 4)
        for (size_t i = 0; i < A.size(); ++i)
            for (size_t j = 0; j < B.size(); ++j) {
                // Pairs on the same side add to the weight opposite to their single terms: two
                // negative parities with increments 4 and 2 add 3 to pp. Pairs closing a ring over
                // this bond are left out.
                if (sa[i] != sb[j] || sa[i] == 0 || ringof({A[i], t.b, t.c, B[j]}) != 0) continue;
                const int ix = incr(A[i]), iy = incr(B[j]);
                if (ix == 0 || iy == 0) continue;
                if (sa[i] < 0) pp += (ix + iy) / 2.0;
                else pm += (ix + iy) / 2.0;
            }
    if (r.size > 6 && !A.empty() && !B.empty() && gb == 3 && gc == 3 && ringof({A[0], t.b, t.c, B[0]}) == 0)
        p0 += (incr(A[0]) + incr(B[0])) / 0.25;
    // Truncation happens twice, before and in the division: in a five-membered ring pp = 7.8
    // becomes 7, then 3.
    const int factor = r.size <= 4 ? 4 : r.size == 5 ? 2 : 1;
    r.pitzp[k] = static_cast<int>(pp) / factor;
    r.pitzm[k] = static_cast<int>(pm) / factor;
    r.pitzp2[k] = static_cast<int>(pp2) / factor;
    r.pitzm2[k] = static_cast<int>(pm2) / factor;
    r.pitz0[k] = static_cast<int>(p0) / factor;
}

void subhash(ringrec &r, int k)
{
    r.hashp[k] = r.hashm[k] = 0;
    bondatoms t(r, k);
    auto usable = [](int x) { return builder::geoof(x) == geosp3 && !invn(x); };
    if (!usable(t.b)) {
        if (!usable(t.c)) return;
        t.swapends();
        // After the swap c is the end that failed the test, and it must be trigonal or an
        // inverting nitrogen; otherwise both hashes stay 0.
        if (!(builder::geoof(t.c) == geosp2 || invn(t.c))) return;
    }
    std::vector<uint32_t> plus, minus;
    auto add = [&](int x, int s) {
        (s > 0 ? plus : minus).push_back(static_cast<uint32_t>(curmol->at(x).hash));
    };
    if (builder::geoof(t.b) == geosp3)
        for (int x : others(t.b, t.a, t.c)) add(x, parity(t.b, x, t.a, t.c));
    if (builder::geoof(t.c) == geosp3 && !invn(t.c))
        for (int y : others(t.c, t.d, t.b)) add(y, parity(t.c, y, t.d, t.b));
    r.hashp[k] = xorspread(plus.data(), static_cast<int>(plus.size()));
    r.hashm[k] = xorspread(minus.data(), static_cast<int>(minus.size()));
}

template <class F>
void eachbond(mol *full, F fn)
{
    mol *kept = curmol;
    curmol = full;
    for (auto &rp : ringrecs)
        for (int k = 0; k < rp->size; ++k) fn(*rp, k);
    curmol = kept;
}

}  // namespace

void ringstrain(mol *full)
{
    eachbond(full, bondstrain);
}

void ringhash(mol *full)
{
    eachbond(full, subhash);
}

int ringof(std::initializer_list<int> x)
{
    const int *v = x.begin();
    const int n = static_cast<int>(x.size());
    if (n < 1 || !(curmol->at(v[0]).alabel & aring)) return 0;
    for (int i = 0; i + 1 < n; ++i)
        if (!(core::getbflg(v[i], v[i + 1]) & bring)) return 0;
    for (const auto &rp : ringrecs) {
        bool all = true;
        // Tests membership alone, by label. Atoms spread over two fused rings give 0 even when
        // ring bonds join them all.
        for (int i = 0; i < n && all; ++i)
            all = std::find(rp->ids, rp->ids + rp->size, label(v[i])) != rp->ids + rp->size;
        if (all) return rp->size;
    }
    return 0;
}

uint32_t xorspread(uint32_t *list, int n)
{
    constexpr int maxdoubling = 16;
    uint32_t h = 0;
    for (int i = 0; i < n; ++i) {
        // Equal entries would cancel in the XOR. The list is changed in place: 5, 5, 5 becomes 5,
        // 10, 20 and gives 27. Zeros are left alone, since doubling cannot change them.
        for (int k = 0; k < maxdoubling && list[i] != 0 && i > 0 &&
                        std::find(list, list + i, list[i]) != list + i;
             ++k)
            list[i] *= 2u;
        h ^= list[i];
    }
    return h;
}

}  // namespace hx::ringconf
