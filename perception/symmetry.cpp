/*
 * Gives symmetry-equivalent atoms of curmol the same class number by hashing. symclass drives the
 * work: prime products are computed from local properties, then mixed over the neighbour lists.
 * The stereo and cis/trans senses are then brought into a form that does not depend on atom
 * numbering and are fed back into the codes until no further atom can be fixed. At the end the
 * codes are ranked. The steps share hash and mark in the atom records, so their order matters:
 * symcistr compares the codes the last hashiter left, and primeinv reads the marks symcistr set.
 */
#include "perception/symmetry.h"

#include <cstdlib>

#include "core/ctquery.h"
#include "core/elements.h"
#include "core/exchange.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/sorting.h"

namespace hx::perception {

namespace {

bool isCorN(int sy)
{
    return sy == 6 || sy == 7;
}

// Spreads the bits of a neighbour code before the codes are added up, so
// that sums of different neighbour sets rarely meet by arithmetic accident.
// A bijection: distinct codes stay distinct.
uint32_t spread(uint32_t x)
{
    // Xor-shifts and multiplications by odd constants can each be undone modulo 2^32, which makes
    // the whole mapping one-to-one; an even multiplier would merge codes.
    x ^= x >> 16;
    x *= 0x85ebca6bu;
    x ^= x >> 13;
    x *= 0xc2b2ae35u;
    x ^= x >> 16;
    return x;
}

// A double-bond end whose sense is fixed by the bond.
bool cistrend(int a)
{
    const atom &x = curmol->at(a);
    return core::nconn(a) + x.ha < 4 && core::valsum(a) + x.ha <= 4;
}

}  // namespace

int32_t hashstep(int32_t x)
{
    // Shifting the unsigned copy lets the doubling wrap without signed overflow. For example 5
    // gives 10, -3 gives -4 and -1 gives 0.
    const uint32_t u = static_cast<uint32_t>(x);
    if (x > 0) return static_cast<int32_t>(u << 1);
    if (x == 0) return 1;
    return static_cast<int32_t>((u << 1) + 2u);
}

int elemslot(int element)
{
    switch (element) {
    case 1: return 0;
    case 7: return 1;
    case 6: return 2;
    case 8: return 3;
    case 9: return 4;
    case 15: return 5;
    case 16: return 6;
    case 17: return 7;
    case 35: return 8;
    case 53: return 9;
    // The offset keeps other elements clear of slots 0 to 9: code 2 gives 13.
    default: return element + 11;
    }
}

// Each property draws from its own index range of primes: hydrogens 0-4, neighbours 5-11, senses
// 15-21, ring sizes 22-29, elements from 30. A value outside its range adds no factor. A carbon
// with three implicit hydrogens and one neighbour, outside any ring, gets primes[3] * primes[9] *
// primes[32]. The product wraps at 32 bits.
void primeinv(int refine, const std::vector<int> &sense)
{
    if (curmol == nullptr) return;
    const int n = curmol->nat;
    const std::vector<int> rsize = core::ringsizes();
    for (int i = 1; i <= n; ++i) {
        atom &x = curmol->at(i);
        int h = 0, m = 0;
        for (int b : x.nb) {
            if (b == 0) continue;
            ++m;
            if (isatom(b) && curmol->at(b).sy == 1) ++h;
        }
        // Implicit hydrogens have no neighbour slot, so they are added to both counts here.
        if (curmol->implicih) {
            h += x.ha;
            m += x.ha;
        }
        uint32_t c = 1;
        if (h >= 0 && h < 5) c *= static_cast<uint32_t>(primes[h]);
        if (m >= 0 && m < 7) c *= static_cast<uint32_t>(primes[5 + m]);
        if (refine && x.mark && static_cast<size_t>(i) < sense.size()) {
            const int s = sense[static_cast<size_t>(i)];
            if (s != 0 && std::abs(s) <= 3) c *= static_cast<uint32_t>(primes[18 + s]);
        }
        const int e = 30 + elemslot(x.sy);
        if (e >= 0 && e < 1000) c *= static_cast<uint32_t>(primes[e]);
        const int r = rsize[static_cast<size_t>(i)];
        // Rings of ten or more atoms share index 29.
        if (r >= 3) c *= static_cast<uint32_t>(primes[r < 10 ? 19 + r : 29]);
        x.hash = static_cast<int32_t>(c);
    }
}

void hashiter(int rounds)
{
    if (curmol == nullptr || curmol->nat <= 0) return;
    const int n = curmol->nat;
    // Each round reads only old and writes only cur, so the result does not depend on the order in
    // which atoms are visited.
    std::vector<uint32_t> old(static_cast<size_t>(n) + 1), cur(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i) old[static_cast<size_t>(i)] = static_cast<uint32_t>(curmol->at(i).hash);
    for (int r = 0; r < rounds; ++r) {
        for (int i = 1; i <= n; ++i) {
            // The neighbours enter as a sum: every neighbour counts, equal
            // ones included, and their slot order does not matter.
            uint32_t sum = 0;
            for (int b : curmol->at(i).nb)
                if (isatom(b)) sum += spread(old[static_cast<size_t>(b)]);
            const uint32_t self = static_cast<uint32_t>(hashstep(static_cast<int32_t>(old[static_cast<size_t>(i)])));
            cur[static_cast<size_t>(i)] = self ^ sum;
        }
        old.swap(cur);
    }
    for (int i = 1; i <= n; ++i) curmol->at(i).hash = static_cast<int32_t>(old[static_cast<size_t>(i)]);
}

// Callers use the parity of the count: 3, 1, 2 takes two swaps, an even permutation. Equal entries
// are not swapped.
int swapcnt(int *list, int n)
{
    int swaps = 0;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n - i; ++j)
            if (list[j] > list[j + 1]) {
                core::swapint(list[j], list[j + 1]);
                ++swaps;
            }
    return swaps;
}

// A sense refers to ligands in atom-number order. Re-expressing it for ligands in code order
// removes the numbering: an odd number of swaps between the two orders reverses the sign, an even
// number keeps it.
int symcistr(std::vector<int> &sense)
{
    if (curmol == nullptr) return 0;
    const int n = curmol->nat;
    if (sense.size() < static_cast<size_t>(n) + 1) return 0;
    auto S = [&](int a) -> int & { return sense[static_cast<size_t>(a)]; };
    int fixed = 0;
    for (int a = 1; a <= n; ++a) {
        if (S(a) == 0) continue;
        atom &x = curmol->at(a);
        const bool cn = isCorN(x.sy);
        int lig[maxnb];
        int nl = 0;
        int partner = 0;  // first neighbour over a double bond with a sense
        for (int k = 0; k < maxnb; ++k) {
            const int b = x.nb[k];
            if (!isatom(b)) continue;
            // The other end of the double bond is not a ligand to be ordered; it is remembered
            // because both ends carry the sense of the same bond.
            if (cn && x.bo[k] == 2 && S(b) != 0) {
                if (partner == 0) partner = b;
                continue;
            }
            lig[nl++] = b;
        }
        // Ligands by atom number, then their codes.
        for (int i = 0; i + 1 < nl; ++i)
            for (int j = 0; j + 1 < nl - i; ++j)
                if (lig[j] > lig[j + 1]) core::swapint(lig[j], lig[j + 1]);
        for (int i = 0; i < nl; ++i) lig[i] = curmol->at(lig[i]).hash;
        bool equal = false;
        for (int i = 0; i < nl && !equal; ++i)
            for (int j = i + 1; j < nl; ++j)
                if (lig[i] == lig[j]) equal = true;
        // Equal codes give no defined order, so the atom waits for a later pass whose refined
        // codes may differ. A marked atom is already converted, and a second conversion could
        // reverse its sign again.
        if (equal || x.mark) continue;
        if (swapcnt(lig, nl) % 2 != 0) {
            S(a) = -S(a);
            // Both ends must change together, or they would contradict each other about one bond.
            if (cn && partner != 0) S(partner) = -S(partner);
        }
        x.mark = 1;
        fixed = 1;
    }
    return fixed;
}

void symrank()
{
    if (curmol == nullptr || curmol->nat <= 0) {
        nsymcls = 0;
        return;
    }
    const int n = curmol->nat;
    std::vector<int> codes(static_cast<size_t>(n)), ranks(static_cast<size_t>(n));
    // Atoms count from 1, the rank arrays from 0.
    for (int i = 1; i <= n; ++i) codes[static_cast<size_t>(i - 1)] = curmol->at(i).hash;
    nsymcls = core::rankvals(n, codes.data(), ranks.data()) - 1;
    for (int i = 1; i <= n; ++i) curmol->at(i).sym = ranks[static_cast<size_t>(i - 1)];
}

void symclass(int)
{
    if (curmol == nullptr) return;
    const int n = curmol->nat;
    std::vector<int> sense(static_cast<size_t>(n) + 1, 0);
    primeinv(0, sense);
    hashiter();

    for (int i = 1; i <= n; ++i) {
        atom &x = curmol->at(i);
        // Marks must start clear, since symcistr skips marked atoms and primeinv adds the sense of
        // marked ones.
        x.mark = 0;
        // Descriptors of five- and six-coordinate centres (+-5, +-6) are left out, as the parity
        // rule covers senses up to 3 only.
        sense[static_cast<size_t>(i)] = std::abs(x.st) <= 3 ? x.st : 0;
    }
    for (const bondrow &r : bonds) {
        if (r.bo != 2 || !isatom(r.a) || !isatom(r.b)) continue;
        if (!isCorN(curmol->at(r.a).sy) || !isCorN(curmol->at(r.b).sy)) continue;
        const int flags = core::getbflg(r.a, r.b);
        if (flags & bring) continue;
        if (!cistrend(r.a) || !cistrend(r.b)) continue;
        int s = 0;
        if (flags & bcis)
            s = 1;
        else if (flags & btrans)
            s = -1;
        // A bond sense replaces any atom descriptor stored for its two ends.
        if (s != 0) sense[static_cast<size_t>(r.a)] = sense[static_cast<size_t>(r.b)] = s;
    }
    // Every successful pass fixes at least one more atom for good, so the
    // atom count bounds the passes.
    for (int pass = 0; pass <= n && symcistr(sense); ++pass) {
        // The codes are rebuilt from the primes, not refined further, so that the newly fixed
        // senses enter at the start and spread through all rounds.
        primeinv(1, sense);
        hashiter();
    }
    symrank();
}

}  // namespace hx::perception
