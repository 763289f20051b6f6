// Symbolic conformer store: symmetry refusals, energy and the symmetry key.
#include "rings/symconf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "builder/intcoord.h"
#include "builder/pathtools.h"
#include "data/elements.h"
#include "core/ctedit.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringlist.h"
#include "core/rounding.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "rings/templates.h"

namespace hx::ringconf {

namespace {

// Takes the ring combination standing in ringrecs (the chosen candidate and current torsions of
// the rings) and decides whether it joins symconfs. storeconf first asks dupring about starred
// templates, then may compare the 32-bit value from confkey with those already stored. What passes
// is scored by confener, copied and inserted by energy. Stored torsions are one flat list that
// conftors cuts up by the ring sizes, so ringrecs must keep its order and sizes while conformers
// are held. confkey needs the molecule's bond list, which it rebuilds and puts back.
constexpr int keyiterations = 15;
constexpr int maxspread = 14;  // doublings of a repeated value at most
constexpr int maxtwins = 64;   // guard on the twin chain

int label(int a)
{
    return curmol->at(a).la;
}

// The 32-bit step of a hash code: 2x for x > 0, 1 for 0, 2x + 2 for x < 0.
uint32_t step(uint32_t x)
{
    const int32_t s = static_cast<int32_t>(x);
    if (s == 0) return 1u;
    return s > 0 ? 2u * x : 2u * x + 2u;
}

// Entries equal to an earlier one are doubled until they differ, at most 14
// times, and then cleared.
void spreaddup(std::vector<uint32_t> &list)
{
    // The first of equal values stays as it is: {3, 3, 3} becomes {3, 6, 12}. Callers fold lists
    // with XOR, where two equal entries would cancel out. Zeros do not count as repeats, and the
    // callers skip them.
    for (size_t i = 1; i < list.size(); ++i) {
        auto repeats = [&] { return list[i] != 0 && std::find(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(i), list[i]) != list.begin() + static_cast<std::ptrdiff_t>(i); };
        for (int k = 0; k < maxspread && repeats(); ++k) list[i] *= 2u;
        if (repeats()) list[i] = 0;
    }
}

uint32_t keycode(int ta)
{
    // One index per 10 degrees, with -180..180 mapped to 0..36: 60 gives 24 and -60 gives 12, so
    // the sign of a torsion reaches the key.
    const int idx = 18 + static_cast<int>(core::rndhalf(ta / 10.0));
    return static_cast<uint32_t>(primes[std::clamp(idx, 0, 36)]);
}

// A neighbour bond of a key bond: the neighbour, the bond's row and value.
struct nbbond {
    int atom;
    int bond;
    uint32_t value;
};

bool less32(uint32_t x, uint32_t y)
{
    // Values compare as signed numbers, so one with the top bit set sorts before 0.
    return static_cast<int32_t>(x) < static_cast<int32_t>(y);
}

// The order of the neighbour bonds of end s seen from the other end u:
// ascending value, and at a tetrahedral centre by the hand of the ligands.
void ordsubst(int u, int s, std::vector<nbbond> &l)
{
    // sortsubst: adjacent exchanges, equal values keep their order.
    for (size_t n = l.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i)
            if (less32(l[i + 1].value, l[i].value)) std::swap(l[i], l[i + 1]);
    if (builder::geoof(s) != geosp3) return;
    // chirsubst.
    auto par = [&](int x, int y) { return perception::stparity(label(s), label(x), label(y), label(u)); };
    if (l.size() == 2) {
        if (l[0].value == l[1].value) return;
        // The higher value goes first, then the parity seen from u decides whether the pair is
        // turned back; equal values have no hand to tell apart.
        std::swap(l[0], l[1]);
        if (par(l[0].atom, l[1].atom) < 0) std::swap(l[0], l[1]);
    } else if (l.size() == 3) {
        auto rot = [&] { std::rotate(l.begin(), l.end() - 1, l.end()); };
        // The score wraps at 32 bits and is read as signed, so the sorted order need not have the
        // lowest one; hence all three rotations are tried.
        auto score = [&] { return static_cast<int32_t>(100u * l[0].value + 10u * l[1].value + l[2].value); };
        int best = 0;
        int32_t bestscore = score();
        for (int k = 1; k < 3; ++k) {
            rot();
            if (score() < bestscore) {
                bestscore = score();
                best = k;
            }
        }
        // Two rotations were made in the loop and a third closes the circle of three.
        rot();  // back to the sorted order
        for (int k = 0; k < best; ++k) rot();
        // The leading ligand stays in place and only the other two change, which turns the hand
        // without losing the chosen start.
        if (par(l[0].atom, l[1].atom) < 0) std::swap(l[1], l[2]);
        // Brings two equal values together at the front: [a, b, a] becomes [a, a, b].
        if (l[0].value == l[2].value) rot();
    }
}

// Invariant of the bond p-q: the atoms' hashes and the sizes of the rings
// that hold both.
uint32_t bondinv(int p, int q)
{
    uint32_t x = static_cast<uint32_t>(curmol->at(p).hash);
    const uint32_t hq = static_cast<uint32_t>(curmol->at(q).hash);
    // Equal hashes would XOR to 0, so the common hash is kept instead. Either way the result does
    // not depend on the order of p and q.
    if (hq != x) x ^= hq;
    uint32_t r = 1;
    for (const ringref ring : ringwalk()) {
        const int *first = ring.begin(), *last = ring.end();
        if (std::find(first, last, p) != last && std::find(first, last, q) != last)
            r *= static_cast<uint32_t>(primes[std::clamp(ring.size, 0, 999)]);
    }
    return r == 1 ? x : x ^ r;
}

int hashcpof(int a)
{
    const size_t l = static_cast<size_t>(label(a));
    return l < hashcp.size() ? hashcp[l] : 0;
}

}  // namespace

void emptyconfs()
{
    symconfs.clear();
}

const int *conftors(const symconf &c, size_t ring)
{
    // Sums the sizes of the rings before this one: with rings of 6 and 5, ring 1 starts at entry
    // 6. The pointer goes into the conformer's own vector and ends with it.
    size_t off = 0;
    for (size_t i = 0; i < ring && i < ringrecs.size(); ++i) off += static_cast<size_t>(ringrecs[i]->size);
    return c.ta.data() + off;
}

int samesigns(int n, const int *stored, const int *current, const int *classes)
{
    // The test is not symmetric. A current torsion of 0 matches any stored value on a free bond,
    // but on another class only a stored 0; a current nonzero torsion needs a stored one of the
    // same sign.
    for (int k = 0; k < n; ++k) {
        const int s = stored[k], t = current[k];
        if (t == 0 && classes[k] != rbfree && s != 0) return 0;
        if (t != 0 && (s == 0 || (s < 0) != (t < 0))) return 0;
    }
    return 1;
}

int twinused(size_t ring, const tmpl *t, const int *ta, const symconf *except)
{
    const ringrec &r = *ringrecs[ring];
    int guard = 0;
    // Starts at the twin, so t itself is not looked for, and t must not be null. The guard ends
    // the walk should the chain lead back into itself.
    for (const tmpl *w = t->twin; w != nullptr && guard < maxtwins; w = w->twin, ++guard)
        for (const auto &c : symconfs)
            if (c.get() != except && ring < c->tmpls.size() && c->tmpls[ring] == w &&
                samesigns(r.size, conftors(*c, ring), ta, r.planarb))
                return 1;
    return 0;
}

int dupring()
{
    for (size_t i = 0; i < ringrecs.size(); ++i) {
        const ringrec &r = *ringrecs[i];
        // Only fused rings with a chosen candidate count; one such ring with a used twin refuses
        // the whole combination.
        if (!r.fused || r.cursor >= r.cands.size()) continue;
        const tmpl *t = r.cands[r.cursor].t;
        if (t->stars > 0 && twinused(i, t, r.ta, nullptr)) return 1;
    }
    return 0;
}

int bondpitz(int t, int size, int pm, int pp, int pm2, int pp2, int p0)
{
    const double P0 = p0, Pp = pp + pp2, Pm = pm + pm2;
    double v;
    // Flat at p0, pp + pp2 and pm + pm2 around the staggered and eclipsed angles, with linear
    // ramps of 35 degrees between. With p0 = 100 and a pp sum of 0, t = 24 gives 100 - 100 * 14 /
    // 35 = 60. Beyond 140 degrees either way the result is 0.
    if ((t >= -10 && t <= 10) || (t >= 110 && t <= 140) || (t >= -140 && t <= -110)) v = P0;
    else if (t >= 45 && t <= 75) v = Pp;
    else if (t >= -75 && t <= -45) v = Pm;
    else if (t >= 11 && t <= 44) v = P0 + (Pp - P0) * (t - 10) / 35.0;
    else if (t >= 76 && t <= 109) v = Pp + (P0 - Pp) * (t - 75) / 35.0;
    else if (t >= -44 && t <= -11) v = Pm + (P0 - Pm) * (t + 45) / 35.0;
    else if (t >= -109 && t <= -76) v = P0 + (Pm - P0) * (t + 110) / 35.0;
    else return 0;
    v = core::rndhalf(v);
    if (size >= maxrsize) v /= 10.0;
    return static_cast<int>(v);
}

int confener(int &deltata, int &pitzer)
{
    int s = 0;
    double d = 0.0, q = 0.0;
    for (const auto &rp : ringrecs) {
        const ringrec &r = *rp;
        if (r.cursor < r.cands.size()) s += r.cands[r.cursor].score;
        for (int k = 0; k < r.size; ++k) {
            if (r.partta[k] != nullptr) {
                // Deviation from the partner ring's present torsion, after the bond's offset. Up
                // to 7 degrees is free; above that half the whole deviation counts, so 8 costs 4
                // and 20 costs 10.
                const int x = std::abs(builder::normdeg(r.ta[k] - *r.partta[k] - r.taoff[k]));
                if (x > 7) d += 0.5 * x;
            }
            q += bondpitz(r.ta[k], r.size, r.pitzm[k], r.pitzp[k], r.pitzm2[k], r.pitzp2[k], r.pitz0[k]);
        }
    }
    deltata = static_cast<int>(core::rndhalf(d));
    pitzer = static_cast<int>(core::rndhalf(q / 10.0));
    return s + deltata + pitzer;
}

int32_t confkey()
{
    // The bond list is shared state that bondlist() builds anew, so the caller's copy is kept and
    // restored before returning.
    const std::vector<bondrow> savedbonds = bonds;
    const int savednbond = nbond;
    core::bondlist();
    const size_t nb = bonds.size();

    // Bonds of every atom: (neighbour, bond row) in slot order. The bond
    // list holds each atom's bonds to higher atoms together.
    const int nat = curmol->nat;
    std::vector<int> firstrow(static_cast<size_t>(nat) + 2, static_cast<int>(nb));
    // Running backwards leaves the lowest row of each atom. Atoms without a row keep nb, which
    // ends the search in rowof at once.
    for (size_t r = nb; r-- > 0;) firstrow[static_cast<size_t>(bonds[r].a)] = static_cast<int>(r);
    auto rowof = [&](int a, int b) {
        const int lo = std::min(a, b), hi = std::max(a, b);
        for (size_t r = static_cast<size_t>(firstrow[static_cast<size_t>(lo)]); r < nb && bonds[r].a == lo; ++r)
            if (bonds[r].b == hi) return static_cast<int>(r);
        return -1;
    };
    std::vector<std::vector<std::pair<int, int>>> adj(static_cast<size_t>(nat) + 1);
    for (int a = 1; a <= nat; ++a)
        for (int x : curmol->at(a).nb) {
            const int row = x >= 1 && x <= nat ? rowof(a, x) : -1;
            if (row >= 0) adj[static_cast<size_t>(a)].push_back({x, row});
        }

    // Each round reads v and writes nv, so a bond never sees a neighbour's value from the same
    // round.
    std::vector<uint32_t> v(nb), nv(nb);
    uint32_t total = 0;
    for (size_t b = 0; b < nb; ++b) {
        const int p = bonds[b].a, q = bonds[b].b;
        std::vector<uint32_t> l{bondinv(p, q)};
        for (const auto &rp : ringrecs) {
            const ringrec &r = *rp;
            for (int k = 0; k < r.size; ++k) {
                const int x = r.members[k], y = r.members[k + 1];
                if (!((x == p && y == q) || (x == q && y == p))) continue;
                const int t = r.ta[k];
                l.push_back(keycode(t));
                // A bond shared by two rings is counted once for each. Only magnitudes are added,
                // so the sign enters through keycode and the choice of hashm or hashp.
                total += static_cast<uint32_t>(std::abs(t));
                const uint32_t h = t < 0 ? r.hashm[k] : t > 0 ? r.hashp[k] : 0u;
                if (h != 0) l.push_back(h);
            }
        }
        spreaddup(l);
        uint32_t prod = 1;
        for (uint32_t e : l)
            if (e != 0) prod *= e;
        v[b] = prod;
    }

    std::vector<nbbond> ls, lu;
    std::vector<uint32_t> l;
    // Each round brings in values from one bond further away.
    for (int it = 0; it < keyiterations; ++it) {
        for (size_t b = 0; b < nb; ++b) {
            int s = bonds[b].a, u = bonds[b].b;
            if (hashcpof(u) < hashcpof(s)) std::swap(s, u);
            auto collect = [&](int end, int other, std::vector<nbbond> &out) {
                out.clear();
                for (const auto &[x, row] : adj[static_cast<size_t>(end)])
                    if (x != other) out.push_back({x, row, v[static_cast<size_t>(row)]});
            };
            collect(s, u, ls);
            ordsubst(u, s, ls);
            collect(u, s, lu);
            ordsubst(s, u, lu);
            // When hashcp cannot rank the two ends, the half with the lower shifted XOR goes
            // first, so that atom numbering does not decide.
            if (ls.size() == lu.size() && hashcpof(s) == hashcpof(u)) {
                uint32_t A = v[b], B = v[b];
                for (size_t i = 0; i < ls.size(); ++i) {
                    A ^= ls[i].value << (i + 1);
                    B ^= lu[i].value << (i + 1);
                }
                if (less32(B, A)) ls.swap(lu);
            }
            l.clear();
            // The count runs on through both halves, so two and one neighbours are shifted by 1, 2
            // and 3 and their positions count.
            uint32_t i = 1;
            for (const auto *half : {&ls, &lu})
                for (const nbbond &e : *half) l.push_back(e.value << (i++ & 31u));
            spreaddup(l);
            uint32_t x = step(v[b]);
            for (uint32_t e : l)
                if (e != 0) x ^= e;
            nv[b] = x;
        }
        v.swap(nv);
    }
    spreaddup(v);
    uint32_t key = static_cast<uint32_t>(nat) * 6u * static_cast<uint32_t>(nring) ^ (total * static_cast<uint32_t>(-78));
    // Each value is shifted by its own low five bits, so 3 adds 3 << 3 = 24, and XOR makes the
    // order of the terms irrelevant.
    for (uint32_t e : v)
        if (e != 0) key ^= (e << (e & 31u)) + (static_cast<int32_t>(e) < 0 ? 17u : 0u);

    bonds = savedbonds;
    nbond = savednbond;
    return static_cast<int32_t>(key);
}

int storeconf(int number)
{
    if (dupring()) return 0;
    const bool usekey = drvopt.rc && !drvopt.symoff;
    int32_t key = 0;
    // With tracing alone the key is computed and stored but refuses nothing.
    if (usekey || trace.r) key = confkey();
    if (usekey)
        for (const auto &c : symconfs)
            if (c->key == key) return 0;
    auto c = std::make_unique<symconf>();
    c->energy = confener(c->deltata, c->pitzer);
    c->key = key;
    c->number = number;
    for (const auto &rp : ringrecs) {
        const ringrec &r = *rp;
        // This order and layout are what conftors relies on.
        c->ta.insert(c->ta.end(), r.ta, r.ta + r.size);
        const tmpl *t = r.cursor < r.cands.size() ? r.cands[r.cursor].t : nullptr;
        c->tmpls.push_back(t);
        c->idents.emplace_back(t != nullptr ? t->ident : "");
    }
    const auto at = std::find_if(symconfs.begin(), symconfs.end(),
                                 [&](const std::unique_ptr<symconf> &x) { return x->energy >= c->energy; });
    symconfs.insert(at, std::move(c));
    // The entry cut may be the new one itself, and the result is still 1. genconf takes an
    // unchanged size as the sign that something was dropped.
    if (static_cast<int>(symconfs.size()) > symcap) symconfs.pop_back();
    return 1;
}

void freesym()
{
    symconfs.clear();
}

}  // namespace hx::ringconf
