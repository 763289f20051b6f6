// Stereo-aware hashing: atom invariants from the constitution, refined by
// the configurations of the stereogenic atoms, double bonds and para-ring
// units, and the marking of those units.
#include "perception/sahash.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "data/elements.h"
#include "core/ctquery.h"
#include "core/memory.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/sorting.h"
#include "perception/parastereo.h"
#include "perception/symmetry.h"

namespace hx::perception {

namespace {

// Counts non-zero slots wherever they sit, so gaps in nb do no harm. An entry that isatom would
// reject still counts as a connection.
int filledslots(const atom &x)
{
    return static_cast<int>(std::count_if(x.nb, x.nb + maxnb, [](int b) { return b != 0; }));
}

// Does no range check of its own: each caller must keep k inside the primes table, as the bounds
// tests in sainit do.
uint32_t prime(int k)
{
    return static_cast<uint32_t>(primes[k]);
}

// Drops just the two para-ring bits from every bond label slot; bcis and btrans must survive,
// because sahash reads them after the first call.
void clearmarks()
{
    for (int i = 1; i <= curmol->nat; ++i)
        for (int &f : curmol->at(i).blabel) f &= ~(bprs1 | bprs2);
}

}  // namespace

// The start value is a product of primes, one table slot range per property: 0-4 hydrogens, 5-11
// connections, 17 or 19 configuration, 20-29 ring size, 30 upwards element. Because the ranges do
// not overlap, equal numbers from different properties pick different factors. The product is
// unsigned so that it wraps on overflow. A value outside its range adds no factor.
void sainit(int useflags, std::span<const int> flags)
{
    if (curmol == nullptr) return;
    const int n = curmol->nat;
    const std::vector<int> rsize = core::ringsizes();
    for (int i = 1; i <= n; ++i) {
        atom &x = curmol->at(i);
        int a = core::nhexpl(i), b = filledslots(x);
        // Implicit hydrogens count both as hydrogens and as connections, so a methyl carbon gives
        // a = 3, b = 4 whether its hydrogens are drawn as atoms or held in ha.
        if (curmol->implicih) {
            a += x.ha;
            b += x.ha;
        }
        uint32_t h = 1;
        if (a >= 0 && a < 5) h *= prime(a);
        if (b >= 0 && b < 7) h *= prime(5 + b);
        const int e = 30 + elemslot(x.sy);
        if (e >= 0 && e < 1000) h *= prime(e);
        if (useflags && static_cast<size_t>(i) < flags.size()) {
            const int f = flags[static_cast<size_t>(i)];
            // Gives three distinct states: no factor without ufstereo, slot 17 with parity clear,
            // slot 19 with parity set.
            if ((f & ufatom) && (f & ufstereo)) h *= prime(f & ufparity ? 19 : 17);
            if ((f & ufbond) && (f & ufstereo)) h *= prime(f & ufparity ? 19 : 17);
        }
        const int r = rsize[static_cast<size_t>(i)];
        // Ring sizes 1 to 9 use slots 20 to 28, so a six-ring takes 25; all sizes from 10 up share
        // slot 29.
        if (r > 0) h *= prime(r < 10 ? 19 + r : 29);
        x.hash = static_cast<int32_t>(h);
    }
}

// Every round reads only old and writes only cur, so an atom's new value never depends on whether
// its neighbours were already updated. The hash fields change only after the last round.
void saiter()
{
    if (curmol == nullptr || curmol->nat <= 0) return;
    const int n = curmol->nat;
    std::vector<int32_t> old(static_cast<size_t>(n) + 1), cur(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) old[static_cast<size_t>(i)] = curmol->at(i).hash;
    for (int round = 0; round < sarounds; ++round) {
        for (int i = 1; i <= n; ++i) {
            const atom &x = curmol->at(i);
            std::array<int32_t, maxnb> term{};
            int nt = 0;
            for (int k = 0; k < maxnb; ++k) {
                const int j = x.nb[k];
                if (!isatom(j)) continue;
                const int32_t v = old[static_cast<size_t>(j)];
                // A zero would swallow the label factors below, so it enters as 1.
                uint32_t t = v == 0 ? 1u : static_cast<uint32_t>(v);
                if (x.blabel[k] & bprs1) t *= 2;
                if (x.blabel[k] & bprs2) t *= 3;
                // The label is also read from the neighbour's side, with other factors, so the two
                // ends of a marked bond can receive different terms.
                const int back = core::getbflg(j, i);
                if (back & bprs1) t *= 5;
                if (back & bprs2) t *= 7;
                // Equal terms would cancel in the exclusive or: a term that
                // meets an earlier one steps on until it is new. The step
                // leaves -2 where it is (its only cycle shorter than the
                // number of slots), so a term stuck there enters as it is.
                int32_t tv = static_cast<int32_t>(t);
                for (int e = 0; e < nt;) {
                    if (term[static_cast<size_t>(e)] != tv) {
                        ++e;
                        continue;
                    }
                    const int32_t next = hashstep(tv);
                    if (next == tv) break;
                    tv = next;
                    e = 0;
                }
                term[static_cast<size_t>(nt++)] = tv;
            }
            // The atom's own value is stepped first; otherwise a single neighbour with the same
            // value and no marks would cancel it to zero.
            int32_t v = hashstep(old[static_cast<size_t>(i)]);
            for (int e = 0; e < nt; ++e) v ^= term[static_cast<size_t>(e)];
            cur[static_cast<size_t>(i)] = v;
        }
        old.swap(cur);
    }
    for (int i = 1; i <= n; ++i) curmol->at(i).hash = old[static_cast<size_t>(i)];
}

void saranks()
{
    symrank();
}

// Works on the atoms flagged ufatom that no para-ring unit has claimed, and returns how many it
// marks in this call. Needs current hashes, since the ligands are told apart by them. flags is
// 1-based, hence the size minus one; an empty span gives no work.
int saatom(std::span<int> flags)
{
    if (curmol == nullptr) return 0;
    const int n = std::min(curmol->nat, static_cast<int>(flags.size()) - 1);
    int marked = 0;
    for (int i = 1; i <= n; ++i) {
        int &f = flags[static_cast<size_t>(i)];
        if (!(f & ufatom) || (f & ufunit)) continue;
        const atom &x = curmol->at(i);
        // Two hydrogens are identical ligands, so such an atom cannot be stereogenic.
        if (core::nhexpl(i) + x.ha > 1) continue;
        std::array<int, maxnb> nb{};
        int m = 0;
        for (int b : x.nb)
            if (b != 0) nb[static_cast<size_t>(m++)] = b;
        if (m + x.ha != 3 && m + x.ha != 4) continue;
        bubsort(nb, m);
        std::array<int, maxnb> code{};
        for (int k = 0; k < m; ++k) code[static_cast<size_t>(k)] = isatom(nb[static_cast<size_t>(k)]) ? curmol->at(nb[static_cast<size_t>(k)]).hash : 0;
        bool equal = false;
        for (int p = 0; p < m && !equal; ++p)
            for (int q = p + 1; q < m; ++q)
                if (code[static_cast<size_t>(p)] == code[static_cast<size_t>(q)]) equal = true;
        if (equal) continue;
        // Re-expresses the parity from atom-number order to hash order, where an odd permutation
        // inverts it. Codes 20, 10, 30 need one swap and flip it; 30, 10, 20 need two and leave
        // it.
        if (swapcnt(code.data(), m) % 2 != 0) f ^= ufparity;
        f |= ufstereo;
        ++marked;
    }
    return marked;
}

// Does for double bonds what saatom does for atoms. Both ends must carry ufbond and be free of
// para-ring units, and the configuration is held on both ends.
int sadbond(std::span<int> flags)
{
    if (curmol == nullptr) return 0;
    auto F = [&](int a) -> int & { return flags[static_cast<size_t>(a)]; };
    const int n = std::min(curmol->nat, static_cast<int>(flags.size()) - 1);
    int marked = 0;
    for (const bondrow &r : bonds) {
        if (r.bo != 2 || r.a < 1 || r.b < 1 || r.a > n || r.b > n) continue;
        if (!(F(r.a) & ufbond) || !(F(r.b) & ufbond) || (F(r.a) & ufunit) || (F(r.b) & ufunit)) continue;
        const int rs = core::inring(2, r.a, r.b);
        // Double bonds in rings of up to seven members are passed over; one in an eight-membered
        // ring is still considered.
        if (rs != 0 && rs <= 7) continue;
        // The ligands of each end in atom-number order: cis and trans refer to
        // the lowest-numbered ligand at each end.
        auto ligands = [&](int end, int other, std::array<int, maxnb> &l) {
            int m = 0;
            for (int b : curmol->at(end).nb)
                if (b != 0 && b != other) l[static_cast<size_t>(m++)] = b;
            bubsort(l, m);
            return m;
        };
        std::array<int, maxnb> left{}, right{};
        const int nl = ligands(r.a, r.b, left), nr = ligands(r.b, r.a, right);
        if (nl < 1 || nl > 3 || nr < 1 || nr > 3) continue;
        auto code = [&](int a) { return isatom(a) ? curmol->at(a).hash : 0; };
        if (nl == 2 && code(left[0]) == code(left[1])) continue;
        if (nr == 2 && code(right[0]) == code(right[1])) continue;
        // The reference ligand moves from the lowest number to the lowest hash. If that changes at
        // one end, cis and trans swap; if at both, the two flips cancel. Codes 9, 4 on the left
        // and 3, 8 on the right flip once. Both ends are flipped together to stay in agreement.
        if (nl == 2 && code(left[1]) < code(left[0])) {
            F(r.a) ^= ufparity;
            F(r.b) ^= ufparity;
        }
        if (nr == 2 && code(right[1]) < code(right[0])) {
            F(r.a) ^= ufparity;
            F(r.b) ^= ufparity;
        }
        F(r.a) |= ufstereo;
        F(r.b) |= ufstereo;
        ++marked;
    }
    return marked;
}

// Any mode other than 1 ranks by constitution alone. Mode 1 first collects the drawn
// configurations into flags, then alternates between marking stereo units and rehashing.
void sahash(int mode)
{
    if (curmol == nullptr) return;
    clearmarks();
    sainit(0, {});
    saiter();
    if (mode == 1) {
        const int n = curmol->nat;
        limints mem(static_cast<size_t>(n), "sahash", __LINE__);
        std::span<int> flags(mem.data(), mem.size());
        for (int i = 1; i <= n; ++i) {
            const int st = curmol->at(i).st;
            if (st == 1 || st == -1) flags[static_cast<size_t>(i)] = ufatom | (st == 1 ? ufparity : 0);
        }
        for (const bondrow &r : bonds) {
            if (!isatom(r.a) || !isatom(r.b)) continue;
            const int f = core::getbflg(r.a, r.b);
            if (!(f & (bcis | btrans))) continue;
            for (int e : {r.a, r.b}) {
                flags[static_cast<size_t>(e)] |= ufbond;
                if (f & btrans) flags[static_cast<size_t>(e)] |= ufparity;
            }
        }
        // Repetition lets units depend on each other: an atom whose two branches differ only in
        // configuration has equal ligand hashes in the first pass, and can be marked once the
        // branches' own units have entered the hashes. A pass that marks nothing ends the loop.
        for (int pass = 0; pass < sapasses; ++pass) {
            const int a = saatom(flags);
            const int b = sadbond(flags);
            const int c = prster(flags, pass == 0);
            if (a == 0 && b == 0 && c == 0) break;
            // Restarts from the constitution plus the flags, not from the previous hashes; the
            // bond marks come in through saiter.
            sainit(1, flags);
            saiter();
        }
        // Must wait until the last saiter, which reads these marks; the hashes keep their effect.
        clearmarks();
    }
    saranks();
}

}  // namespace hx::perception
