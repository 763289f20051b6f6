// Queries on the ring list of the current molecule: ring sizes, shared rings
// and ring systems, bridgeheads and all-aromatic rings.
#include "core/ringquery.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/ctquery.h"
#include "core/ringlist.h"

namespace hx::core {

namespace {

bool ringholds(const int *ra, int size, int a)
{
    return std::find(ra, ra + size, a) != ra + size;
}

}  // namespace

// Size of the first listed ring that holds the first n of a, b, c and d, or 0 if there is none. n
// is clamped to 1..4 and the arguments beyond it are ignored.
int inring(int n, int a, int b, int c, int d)
{
    if (nring <= 0 || !isatom(a) || !(curmol->at(a).alabel & aring)) return 0;
    const int want[4] = {a, b, c, d};
    n = std::clamp(n, 1, 4);
    // Consecutive atoms must be joined by ring bonds: n = 3 tests a-b and b-c, but not c-a.
    for (int i = 0; i + 1 < n; ++i)
        if (!(getbflg(want[i], want[i + 1]) & bring)) return 0;
    int size = 0;
    eachring([&](const int *ra, int rs) {
        for (int i = 0; i < n; ++i)
            if (!ringholds(ra, rs, want[i])) return false;
        size = rs;
        return true;
    });
    return size;
}

// An atom of several rings gets the size of the ring listed first; without the aring flag the
// answer is 0.
int ringsize(int a)
{
    if (!isatom(a) || !(curmol->at(a).alabel & aring)) return 0;
    int size = 0;
    eachring([&](const int *ra, int rs) {
        if (!ringholds(ra, rs, a)) return false;
        size = rs;
        return true;
    });
    return size;
}

// Gives every atom the value ringsize would return, in a single walk of the list. The table is
// indexed by atom number, and entry 0 stays 0.
std::vector<int> ringsizes()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    std::vector<int> size(static_cast<size_t>(n) + 1, 0);
    if (n == 0) return size;
    eachring([&](const int *ra, int rs) {
        // Only a zero entry is filled, so the first listed ring wins: an atom shared by a 5-ring
        // and a later 6-ring keeps 5.
        for (int k = 0; k < rs; ++k)
            if (isatom(ra[k]) && size[static_cast<size_t>(ra[k])] == 0) size[static_cast<size_t>(ra[k])] = rs;
        return false;
    });
    for (int a = 1; a <= n; ++a)
        if (!(curmol->at(a).alabel & aring)) size[static_cast<size_t>(a)] = 0;
    return size;
}

int insamring(int a, int b)
{
    return eachring([&](const int *ra, int rs) { return ringholds(ra, rs, a) && ringholds(ra, rs, b); }) ? 1 : 0;
}

// Numbers ring systems one at a time, growing each from a seed ring, and stops as soon as both
// atoms have a number. Atoms that share a ring are answered before any table is built.
int insamers(int a, int b)
{
    if (!isatom(a) || !isatom(b)) return 0;
    if (!(curmol->at(a).alabel & aring) || !(curmol->at(b).alabel & aring)) return 0;
    if (insamring(a, b)) return 1;
    const int n = curmol->nat;
    // An ordinary table: a record of any size may ask, and a limit here
    // would end the whole run inside a writer, after part of the record
    // was written.
    std::vector<int> sys(static_cast<size_t>(n) + 1, 0);
    // Entry 0 is not an atom; a ring entry out of range lands there.
    auto num = [&](int x) -> int & { return sys[x >= 1 && x <= n ? static_cast<size_t>(x) : 0]; };
    for (int s = 1;; ++s) {
        // Seed: the first ring none of whose atoms has a system number yet.
        const bool seeded = eachring([&](const int *ra, int rs) {
            for (int i = 0; i < rs; ++i)
                if (num(ra[i]) != 0) return false;
            for (int i = 0; i < rs; ++i) num(ra[i]) = s;
            return true;
        });
        if (!seeded) return 0;
        // One pass is not enough, since a ring early in the list may touch the system only through
        // a ring listed later.
        for (bool grown = true; grown;) {
            grown = false;
            eachring([&](const int *ra, int rs) {
                int k = 0;
                for (int i = 0; i < rs; ++i) k += num(ra[i]) == s;
                // Two or more atoms already in the system pull in the whole ring; a single shared
                // atom, as at a spiro centre, does not. In naphthalene the second ring has k = 2
                // and joins; on the next pass k = 6 equals rs, nothing grows and the loop ends.
                if (k > 1 && k < rs) {
                    for (int i = 0; i < rs; ++i) num(ra[i]) = s;
                    grown = true;
                }
                return false;
            });
        }
        const int sa = sys[static_cast<size_t>(a)], sb = sys[static_cast<size_t>(b)];
        if (sa != 0 && sb != 0) return sa == sb ? 1 : 0;
    }
}

// Looks for two rings through a that share more than two atoms while exactly one neighbour of a
// lies in both. In norbornane the two 5-rings share C1, C7 and C4: C1 has only C7 as a common
// neighbour and gives 1, whereas C7 has both C1 and C4 and gives 0.
int isbridgh(int a)
{
    if (!isatom(a) || nring < 2) return 0;
    // The rings of at most 8 atoms that contain a.
    std::vector<std::pair<const int *, int>> mine;
    eachring([&](const int *ra, int rs) {
        if (rs <= 8 && ringholds(ra, rs, a)) mine.emplace_back(ra, rs);
        return false;
    });
    const atom &x = curmol->at(a);
    for (size_t p = 0; p < mine.size(); ++p) {
        for (size_t q = p + 1; q < mine.size(); ++q) {
            const auto [r1, s1] = mine[p];
            const auto [r2, s2] = mine[q];
            int shared = 0;
            for (int i = 0; i < s1; ++i) shared += ringholds(r2, s2, r1[i]);
            // Simply fused rings share just two atoms, so their fusion atoms do not count as
            // bridgeheads.
            if (shared <= 2) continue;
            int nbshared = 0;
            for (int nb : x.nb)
                if (nb != 0 && ringholds(r1, s1, nb) && ringholds(r2, s2, nb)) nbshared += 1;
            if (nbshared == 1) return 1;
        }
    }
    return 0;
}

bool ringhas(const int *ra, int size, int a)
{
    return ringholds(ra, size, a);
}

bool ringallarom(const int *ra, int size)
{
    // The modulo closes the ring: in a ring of 6, atom 5 is paired with atom 0.
    for (int i = 0; i < size; ++i)
        if (!(getbflg(ra[i], ra[(i + 1) % size]) & barom)) return false;
    return true;
}

// Tells whether a ring atom other than skip has a double bond to an atom outside the ring. The
// caller must pass valid atoms of curmol, as no check is made here.
bool ringexodouble(const int *ra, int size, int skip)
{
    for (int i = 0; i < size; ++i) {
        if (ra[i] == skip) continue;
        const atom &x = curmol->at(ra[i]);
        for (int s = 0; s < maxnb; ++s)
            if (x.nb[s] > 0 && x.bo[s] == 2 && !ringholds(ra, size, x.nb[s])) return true;
    }
    return false;
}

// Answers 1 when a and b are adjacent, in either direction, in a ring whose bonds all carry barom.
int inaroring(int a, int b)
{
    return eachring([&](const int *ra, int rs) {
        bool hit = false;
        for (int i = 0; i < rs; ++i) {
            const int p = ra[i], q = ra[(i + 1) % rs];
            // A later bond without the flag still rejects the ring, so a hit is reported only
            // after the full round.
            if (!(getbflg(p, q) & barom)) return false;
            if ((p == a && q == b) || (p == b && q == a)) hit = true;
        }
        return hit;
    }) ? 1 : 0;
}

}  // namespace hx::core
