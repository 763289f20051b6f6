// Stereoisomer enumeration: stereo units, the walk through their
// configurations, the ring-fusion test and the duplicate test by a
// stereo-aware whole-molecule code.
#include "perception/stergen.h"

#include <algorithm>
#include <bit>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/combinat.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/memory.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringquery.h"
#include "core/workarrays.h"
#include "perception/bflag.h"
#include "perception/parastereo.h"
#include "perception/prepare.h"
#include "perception/ringfusion.h"
#include "perception/sahash.h"

namespace hx::perception {

namespace {

// Double bonds in rings of up to this size keep their configuration.
constexpr int maxfixring = 10;
// Units whose configurations the counter can walk: 2^30 configurations
// already take longer than any record may.
constexpr int maxunits = 30;

// The enumeration of the current record.
struct enumstate {
    limints flags;     // unit flags by atom
    limints units;     // unit atoms, then the bond-list rows of unit bonds
    limints config;    // one digit per unit
    std::vector<std::pair<int, int>> unitbonds;  // their atoms
    int na = 0, nb = 0, n = 0;
    int more = 0;
    int nmade = 0;
};

enumstate es;
std::set<int32_t> seen;  // codes of the isomers made for this record

int geom(int a)
{
    return geoof(a);
}

// A double bond whose configuration the enumeration may change.
bool freebond(const bondrow &r)
{
    if (r.bo != 2 || !isatom(r.a) || !isatom(r.b) || geom(r.a) != 3 || geom(r.b) != 3) return false;
    const int rs = core::inring(2, r.a, r.b);
    if (rs != 0 && rs <= maxfixring) return false;
    return !(preserve && (core::getbflg(r.a, r.b) & (bcis | btrans)));
}

}  // namespace

int sterfits()
{
    if (curmol == nullptr) return 1;
    const size_t units = static_cast<size_t>(curmol->nat) + bonds.size();
    mol *kept = curmol;
    curmol = core::dupmol(kept);
    core::addexplh();
    const size_t withh = static_cast<size_t>(curmol->nat);
    core::freemol(curmol);
    curmol = kept;
    const size_t need = std::max(units, withh);
    if (need <= limtablecount) return 1;
    tprintf("ERROR stergen(): Structure too large for the stereo tables (%zu entries, max. %zu)\n", need,
            limtablecount);
    return 0;
}

int findster()
{
    es.nmade = 0;
    chkfuse(1);
    isodupl(1);
    es.flags = limints();
    es.units = limints();
    es.config = limints();
    es.unitbonds.clear();
    es.na = es.nb = es.n = 0;
    es.more = 1;
    nstunit = 0;
    if (curmol == nullptr || curmol->nat == 0) {
        es.more = 0;
        return 0;
    }
    const int nat = curmol->nat;
    es.flags = limints(static_cast<size_t>(nat), "stergen", __LINE__);
    es.units = limints(static_cast<size_t>(nat) + bonds.size(), "stergen", __LINE__);
    std::span<int> flags(es.flags.data(), es.flags.size());
    auto F = [&](int a) -> int & { return flags[static_cast<size_t>(a)]; };

    for (int i = 1; i <= nat; ++i) {
        const atom &x = curmol->at(i);
        if (geom(i) != 4 || (x.sy == 7 && core::nheavy(i) < 3)) continue;
        if (preserve && x.st != 0)
            F(i) = ufkeep;
        else
            F(i) = ufatom | (x.st == 1 ? ufparity : 0);
    }
    for (const bondrow &r : bonds) {
        if (!freebond(r)) continue;
        const int bits = ufbond | (core::getbflg(r.a, r.b) & btrans ? ufparity : 0);
        F(r.a) |= bits;
        F(r.b) |= bits;
    }

    sahash(0);
    saatom(flags);
    sadbond(flags);
    prster(flags, 1);
    paster(flags);
    pbster(flags);

    int npr = 0;
    for (int i = 1; i <= nat; ++i) {
        const int f = F(i);
        if (!(f & ufatom) || !(f & ufunit) || (f & ufkeep)) continue;
        es.units[static_cast<size_t>(es.na++)] = i;
        if (f & ufpring) ++npr;
    }
    for (size_t k = 0; k < bonds.size(); ++k) {
        const bondrow &r = bonds[k];
        if (!freebond(r)) continue;
        if (!(F(r.a) & ufbond) || !(F(r.b) & ufbond) || !(F(r.a) & ufunit) || !(F(r.b) & ufunit)) continue;
        es.units[static_cast<size_t>(es.na + es.nb++)] = static_cast<int>(k);
        es.unitbonds.emplace_back(r.a, r.b);
    }
    // The para-ring marks served the unit search; they must not travel
    // with the isomers.
    for (int i = 1; i <= nat; ++i)
        for (int &f : curmol->at(i).blabel) f &= ~(bprs1 | bprs2);

    es.n = es.na + es.nb;
    fusefit(flags, std::span<const int>(es.units.data(), static_cast<size_t>(es.na)));
    if (es.n == 0) {
        es.more = 0;
        return 0;
    }
    nstunit = std::max(0, es.n - (npr / 2 + ciscount(flags)));
    if (nstunit > msc || es.n > maxunits) {
        tprintf("ERROR stergen(): Number of max. %d stereo centers exceeded\n", msc);
        es.more = 0;
        return 0;
    }
    es.config = limints(static_cast<size_t>(es.n), "stergen", __LINE__);
    return 1;
}

int isoinput()
{
    for (int k = 0; k < es.na; ++k)
        if (curmol->at(es.units[static_cast<size_t>(k)]).st == 0) return 0;
    for (const auto &[a, b] : es.unitbonds)
        if (!(core::getbflg(a, b) & (bcis | btrans))) return 0;
    return 1;
}

void applyiso()
{
    for (int k = 0; k < es.na; ++k)
        curmol->at(es.units[static_cast<size_t>(k)]).st = es.config[static_cast<size_t>(k)] ? 1 : -1;
    for (int k = 0; k < es.nb; ++k) {
        const auto [a, b] = es.unitbonds[static_cast<size_t>(k)];
        clrbflag(a, b, bcis | btrans);
        core::setbflg(a, b, es.config[static_cast<size_t>(es.na + k)] ? btrans : bcis);
    }
}

int isovalid()
{
    return chkfuse(0);
}

int32_t molhash()
{
    if (curmol == nullptr || curmol->nat == 0) return 0;
    const int n = curmol->nat;
    if (n == 1) return curmol->at(1).hash;
    uint32_t elems = 0;
    for (int i = 1; i <= n; ++i) elems += static_cast<uint32_t>(curmol->at(i).sy);
    // An atom whose code meets an earlier entry is rotated left by one bit
    // and compared on with the entries after that one. The positions of
    // every entry value make each step one look-up.
    std::unordered_map<uint32_t, std::vector<int>> where;
    uint32_t code = static_cast<uint32_t>(n) * 6u ^ elems * static_cast<uint32_t>(-78);
    for (int i = 0; i < n; ++i) {
        uint32_t v = static_cast<uint32_t>(curmol->at(i + 1).hash);
        for (int from = 0;;) {
            const auto it = where.find(v);
            if (it == where.end()) break;
            const auto pos = std::lower_bound(it->second.begin(), it->second.end(), from);
            if (pos == it->second.end()) break;
            from = *pos + 1;
            v = std::rotl(v, 1);
        }
        where[v].push_back(i);
        const int32_t sv = static_cast<int32_t>(v);
        code ^= (v << (v & 31u)) + (sv < 0 ? 17u : 0u);
    }
    return static_cast<int32_t>(code);
}

int isodupl(int reset)
{
    if (reset) {
        seen.clear();
        return 0;
    }
    if (curmol == nullptr) return 0;
    mol *kept = curmol;
    mol *copy = core::dupmol(kept);
    curmol = copy;
    core::addexplh();
    perceive(copy);
    sahash(1);
    const int32_t code = molhash();
    curmol = kept;
    core::freemol(copy);
    perceive(curmol);
    return seen.insert(code).second ? 0 : 1;
}

int stergen(int start)
{
    if (start && !findster()) return 0;
    if (es.n == 0 || es.nmade >= msi) return 0;
    if (start && isoinput() && isovalid()) {
        isodupl(0);
        return 1;
    }
    std::span<int> digits(es.config.data(), static_cast<size_t>(es.n));
    while (es.more) {
        applyiso();
        es.more = nextodo(es.n, 0, 1, digits);
        if (isovalid() && !isodupl(0)) {
            es.nmade += 1;
            return 1;
        }
    }
    return 0;
}

}  // namespace hx::perception
