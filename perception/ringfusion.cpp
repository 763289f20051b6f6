// Fusion descriptors of ring pairs and the validity test of a configuration.
#include "perception/ringfusion.h"

#include <algorithm>
#include <utility>

#include "core/ctquery.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "perception/prepare.h"
#include "perception/sahash.h"

namespace hx::perception {

namespace {

std::vector<fusdesc> desclist;  // newest first

// Small-pair limits: a pair of rings both this large makes no descriptor;
// fused bonds of pairs up to this size sum are type 2.
constexpr int bigring = 10;
constexpr int midsum = 10;

struct ringref {
    const int *atoms;
    int size;
};

std::vector<ringref> ringrefs()
{
    std::vector<ringref> r;
    core::eachring([&](const int *ra, int rs) {
        r.push_back({ra, rs});
        return false;
    });
    return r;
}

bool holds(const ringref &r, int a)
{
    return std::find(r.atoms, r.atoms + r.size, a) != r.atoms + r.size;
}

bool bonded(int a, int b)
{
    return core::bndord(a, b) != 0;
}

int geom(int a)
{
    return geoof(a);
}

void fusdnode(std::vector<int> shared, int i, int j, int size1, int size2)
{
    const int count = static_cast<int>(shared.size());
    if (count > 2)
        for (int k = 0; k < count && bonded(shared.front(), shared.back()); ++k)
            std::rotate(shared.rbegin(), shared.rbegin() + 1, shared.rend());
    fusdesc d{};
    d.atom1 = shared.front();
    d.atom2 = shared.back();
    if (geom(d.atom1) != 4 || geom(d.atom2) != 4) return;
    if (count > 2)
        d.type = fusebridged;
    else if (size1 == 3 || size2 == 3 || multring(d.atom1) || multring(d.atom2))
        d.type = fusesmall;
    else if (size1 + size2 <= midsum || (size1 + size2 == midsum + 1 && std::min(size1, size2) <= 4))
        d.type = fusemid;
    else
        d.type = fuselarge;
    d.ring1 = i;
    d.ring2 = j;
    d.size1 = size1;
    d.size2 = size2;
    d.count = count;
    d.second = shared[1];
    d.penult = shared[static_cast<size_t>(count - 2)];
    const int s1 = fusesign(i, j, d.atom1, d.second, 1);
    const int s2 = fusesign(i, j, d.atom2, d.penult, 1);
    d.sign = s1 * s2 < 1 ? 1 : -1;
    d.use = d.type == fusesmall || d.type == fusebridged ? fusefree : fusenone;
    desclist.insert(desclist.begin(), d);
}

void mkfusdesc()
{
    perceive(curmol);
    const std::vector<ringref> r = ringrefs();
    const int nr = static_cast<int>(r.size());
    std::vector<int> shared;
    for (int i = 0; i < nr; ++i) {
        for (int j = i + 1; j < nr; ++j) {
            if (r[static_cast<size_t>(i)].size >= bigring && r[static_cast<size_t>(j)].size >= bigring) continue;
            shared.clear();
            const ringref &a = r[static_cast<size_t>(i)];
            for (int k = 0; k < a.size; ++k)
                if (holds(r[static_cast<size_t>(j)], a.atoms[k])) shared.push_back(a.atoms[k]);
            if (shared.size() >= 2) fusdnode(shared, i, j, a.size, r[static_cast<size_t>(j)].size);
        }
    }
}

bool constrains(const fusdesc &d)
{
    return d.use != fusenone;
}

// Parities of the centres relative to each other: a union-find in which
// every atom keeps its parity relative to its root; node 0 stands for the
// fixed descriptors of preserved centres.
class parityset {
public:
    explicit parityset(size_t n) : up_(n + 1), par_(n + 1, 0), size_(n + 1, 1)
    {
        for (size_t i = 0; i <= n; ++i) up_[i] = i;
    }

    // Root of a and the parity of a relative to it.
    std::pair<size_t, int> find(size_t a)
    {
        int p = 0;
        size_t r = a;
        while (up_[r] != r) {
            p ^= par_[r];
            r = up_[r];
        }
        return {r, p};
    }

    // Records parity(a) xor parity(b) = p: 1 when this tied two sets, 0 when
    // it was implied already, -1 when it contradicts what is recorded.
    int join(size_t a, size_t b, int p)
    {
        const auto [ra, pa] = find(a);
        const auto [rb, pb] = find(b);
        if (ra == rb) return (pa ^ pb) == p ? 0 : -1;
        // The smaller set goes below the larger, so that paths stay short.
        const auto [lo, hi] = size_[ra] < size_[rb] ? std::pair(ra, rb) : std::pair(rb, ra);
        up_[lo] = hi;
        par_[lo] = pa ^ pb ^ p;
        size_[hi] += size_[lo];
        return 1;
    }

private:
    std::vector<size_t> up_;
    std::vector<int> par_;
    std::vector<size_t> size_;
};

}  // namespace

const std::vector<fusdesc> &fusdescs()
{
    return desclist;
}

int chkfuse(int rebuild)
{
    if (rebuild) {
        desclist.clear();
        if (curmol != nullptr) mkfusdesc();
        return 0;
    }
    if (curmol == nullptr) return 1;
    for (const fusdesc &d : desclist) {
        if (!constrains(d) || d.atom1 < 1 || d.atom2 < 1 || d.atom1 > curmol->nat || d.atom2 > curmol->nat) continue;
        const int p = curmol->at(d.atom1).st * curmol->at(d.atom2).st;
        if ((p < 0) != (d.sign < 0)) return 0;
    }
    return 1;
}

void fusefit(std::span<const int> flags, std::span<const int> units)
{
    if (curmol == nullptr) return;
    const size_t n = static_cast<size_t>(curmol->nat);
    std::vector<char> unit(n + 1, 0);
    for (int a : units)
        if (a >= 1 && static_cast<size_t>(a) <= n) unit[static_cast<size_t>(a)] = 1;
    auto kept = [&](int a) {
        return a >= 1 && static_cast<size_t>(a) <= n && static_cast<size_t>(a) < flags.size() &&
               (flags[static_cast<size_t>(a)] & ufkeep) && curmol->at(a).st != 0;
    };
    parityset tie(n);
    // A descriptor demands equal signs (parity 0) or opposite signs (1); a
    // preserved centre is tied to node 0 by its fixed sign.
    auto node = [&](int a) -> std::pair<size_t, int> {
        if (unit[static_cast<size_t>(a)]) return {static_cast<size_t>(a), 0};
        return {0, curmol->at(a).st < 0 ? 1 : 0};
    };
    auto certain = [](const fusdesc &d) { return d.type == fusebridged || d.size1 == 3 || d.size2 == 3; };
    // A bond at a bridgehead of more than two rings that two ring pairs
    // want with different relations has none forced on it.
    auto disputed = [&](const fusdesc &d) {
        return std::any_of(desclist.begin(), desclist.end(), [&](const fusdesc &e) {
            return e.type == fusesmall && !certain(e) && e.sign != d.sign &&
                   std::minmax(e.atom1, e.atom2) == std::minmax(d.atom1, d.atom2);
        });
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (fusdesc &d : desclist) {
            if (d.type != fusesmall && d.type != fusebridged) continue;
            if (certain(d) != (pass == 0)) continue;
            d.use = fusenone;
            if (d.atom1 < 1 || d.atom2 < 1 || static_cast<size_t>(d.atom1) > n || static_cast<size_t>(d.atom2) > n)
                continue;
            if (pass == 1 && disputed(d)) continue;
            const bool u1 = unit[static_cast<size_t>(d.atom1)], u2 = unit[static_cast<size_t>(d.atom2)];
            if (!(u1 && u2) && !(u1 && kept(d.atom2)) && !(u2 && kept(d.atom1))) continue;
            const auto [x, px] = node(d.atom1);
            const auto [y, py] = node(d.atom2);
            const int r = tie.join(x, y, px ^ py ^ (d.sign < 0 ? 1 : 0));
            if (r >= 0) d.use = r == 1 ? fusefree : fusetest;
        }
    }
}

int ciscount(std::span<const int> flags)
{
    int n = 0;
    auto F = [&](int a) { return a >= 0 && static_cast<size_t>(a) < flags.size() ? flags[static_cast<size_t>(a)] : 0; };
    for (const fusdesc &d : desclist) {
        if (d.use != fusefree) continue;
        if ((F(d.atom1) & ufpring) || (F(d.atom2) & ufpring)) continue;
        if ((F(d.atom1) & ufkeep) && (F(d.atom2) & ufkeep)) continue;
        ++n;
    }
    return n;
}

int multring(int a)
{
    int n = 0;
    core::eachring([&](const int *ra, int rs) {
        if (std::find(ra, ra + rs, a) != ra + rs) ++n;
        return n > 2;
    });
    return n > 2 ? 1 : 0;
}

int fusenbr(int r, int a, int b)
{
    int found = -999;
    int k = 0;
    core::eachring([&](const int *ra, int rs) {
        if (k++ != r) return false;
        for (int i = 0; i < rs; ++i)
            if (ra[i] != b && bonded(a, ra[i])) {
                found = ra[i];
                break;
            }
        return true;
    });
    return found;
}

int fusesign(int ring1, int ring2, int a, int b, int flag)
{
    return nbparity(a, fusenbr(ring1, a, b), fusenbr(ring2, a, b), b, flag);
}

}  // namespace hx::perception
