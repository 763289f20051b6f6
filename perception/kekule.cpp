// Kekule structures for aromatic systems: which atoms must take a double
// bond, forced choices, and a backtracking search with a retry for every
// neutral ring nitrogen that may be the pyrrole-type one (in SYBYL input
// first for every ring oxygen or sulphur that may be the pyrylium-type
// one). Repeated sweeps in
// atom order are replayed through a queue keyed by (sweep, atom), so each
// step sees the atoms in exactly the order of the sweeps without rescanning
// unchanged atoms.
//
// The search can take exponential time on large fused systems numbered in a
// scattered order. It is given a budget of steps (atoms looked at), so that
// a result never depends on the machine; a system that runs out of it, or
// that the search cannot assign, is solved again from scratch by maximum
// matchings, which find a Kekule structure whenever one exists.
#include "perception/kekule.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "core/ctedit.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "perception/bflag.h"
#include "perception/matching.h"

namespace hx::perception {

long covlimit = 1000000;
long covpeak = 0;

namespace {

constexpr int carbon = 6, nitrogen = 7, oxygen = 8, phosphorus = 15, sulphur = 16, selenium = 34;

// Working data of one covabo call, indexed by atom number.
struct covwork {
    std::vector<int> sys;                  // system of each atom, 0 = none
    std::vector<std::vector<int>> member;  // atoms of each system, ascending ([0] unused)
    int nsys = 0;
    std::vector<int> need;                 // double bonds the atom still has to take
    std::vector<char> mark;                // flood marks of covcheck
    int nmarked = 0;
    std::vector<int> cand;                 // pyrrole-type candidates of the current system
    std::vector<int> oni;                  // pyrylium-type candidates of the current system
    std::vector<int> need0;                // need counts as covneed left them
    std::vector<int> vnum;                 // matching vertex of each atom, -1 = none
    long steps = 0;                        // search steps spent on the current system
    bool over = false;                     // the current system has used up covlimit
    const std::vector<char> *given = nullptr;  // atoms whose charge the input states
};

covwork cw;

atom &at(int i) { return curmol->at(i); }

bool insys(int x, int s) { return x > 0 && x < static_cast<int>(cw.sys.size()) && cw.sys[x] == s; }

// Clears a need count, keeping the count of marked atoms in step.
void clearneed(int i)
{
    if (cw.need[i] == 1) --cw.nmarked;
    cw.need[i] = 0;
}

using sweepkey = std::pair<int, int>;  // (sweep, atom)
using sweepqueue = std::priority_queue<sweepkey, std::vector<sweepkey>, std::greater<sweepkey>>;

// An atom marked or changed while atom j is visited in sweep p is seen again
// later in the same sweep when it stands after j, else in the next sweep.
sweepkey nextvisit(int p, int j, int x) { return {x > j ? p : p + 1, x}; }

bool valid(int s) { return curmol != nullptr && s >= 1 && s <= cw.nsys; }

bool isgiven(const std::vector<char> *given, int a)
{
    return given != nullptr && a >= 1 && static_cast<size_t>(a) < given->size() && (*given)[static_cast<size_t>(a)] != 0;
}

// The charge of typed SYBYL input comes from its types and their
// normalisation, unless the input states it for this atom.
bool typedchg(int a)
{
    return curmol->intypset == 1 && !isgiven(cw.given, a);
}

void tick()
{
    if (++cw.steps > covlimit) cw.over = true;
}

// Every double bond of system s placed since covneed, in member order.
covlist placed(int s)
{
    covlist list;
    for (int i : cw.member[static_cast<size_t>(s)]) {
        if (cw.need0[i] == 0) continue;
        const atom &a = at(i);
        for (int k = 0; k < maxnb; ++k) {
            const int x = a.nb[k];
            if (x > i && insys(x, s) && cw.need0[x] != 0 && a.bo[k] == 2 && (a.blabel[k] & barom))
                list.push_back({i, x});
        }
    }
    return list;
}

// Takes system s back to the state covneed left: only bonds between two
// atoms that needed a double bond can have been raised, and those were
// single before.
void resetsys(int s)
{
    for (const covent &e : placed(s)) core::setbond(e.a, e.b, 1);
    for (int i : cw.member[static_cast<size_t>(s)]) cw.need[i] = cw.need0[i];
}

// Graph of the atoms of s that need a double bond (by need0 when all is
// set, else by the current need counts), over the aromatic bonds between
// them; vertices in member order, edges in slot order.
void needgraph(int s, bool all, std::vector<int> &vert, adjlist &g)
{
    const std::vector<int> &mem = cw.member[static_cast<size_t>(s)];
    vert.clear();
    for (int i : mem)
        if ((all ? cw.need0[i] : cw.need[i]) != 0) {
            cw.vnum[i] = static_cast<int>(vert.size());
            vert.push_back(i);
        }
    g.assign(vert.size(), {});
    for (size_t v = 0; v < vert.size(); ++v) {
        const atom &a = at(vert[v]);
        for (int k = 0; k < maxnb; ++k) {
            const int x = a.nb[k];
            if (insys(x, s) && cw.vnum[x] >= 0 && (a.blabel[k] & barom)) g[v].push_back(cw.vnum[x]);
        }
    }
    for (int i : vert) cw.vnum[i] = -1;
}

// Matching found first along the atom order, then grown by augmenting
// paths from every vertex still unmatched; false at the first vertex that
// stays unmatched, since then the graph has no perfect matching.
bool perfect(const adjlist &g, std::vector<int> &mate)
{
    mate.assign(g.size(), -1);
    for (size_t v = 0; v < g.size(); ++v) {
        if (mate[v] >= 0) continue;
        for (int x : g[v])
            if (mate[static_cast<size_t>(x)] < 0) {
                mate[v] = x;
                mate[static_cast<size_t>(x)] = static_cast<int>(v);
                break;
            }
    }
    for (size_t v = 0; v < g.size(); ++v)
        if (mate[v] < 0 && !augment(g, mate, static_cast<int>(v))) return false;
    return true;
}

// Places the double bonds of a matching on the atoms vert.
void setmatch(const std::vector<int> &vert, const std::vector<int> &mate)
{
    covlist list;
    for (size_t v = 0; v < vert.size(); ++v)
        if (mate[v] > static_cast<int>(v)) covsetdb(vert[v], vert[static_cast<size_t>(mate[v])], list);
    covfree(list);
}

// The attempts of covsolve by perfect matchings: all marked atoms, then each
// candidate in turn left without a double bond. System s must be as covneed
// left it.
bool matchsolve(int s)
{
    std::vector<int> vert, mate;
    adjlist g;
    const int ncand = static_cast<int>(cw.cand.size());
    for (int r = 0; r <= ncand; ++r) {
        if (r > 0) cw.need[cw.cand[static_cast<size_t>(r - 1)]] = 0;
        needgraph(s, false, vert, g);
        if (r > 0) cw.need[cw.cand[static_cast<size_t>(r - 1)]] = 1;
        if (!perfect(g, mate)) continue;
        setmatch(vert, mate);
        return true;
    }
    return false;
}

// Like matchsolve, but any number of the marked neutral nitrogens may stay
// pyrrole-type, as in uracils, whose two NH lie between C=O groups; as few
// as possible do. The atoms of s that must take a double bond can all be
// matched exactly when the graph doubled by a copy, with each such nitrogen
// joined to its own copy, has a perfect matching.
bool matchsolvenh(int s)
{
    std::vector<int> vert, mate;
    adjlist g;
    needgraph(s, true, vert, g);
    const size_t n = vert.size();
    std::vector<char> opt(n, 0);
    bool any = false;
    for (size_t v = 0; v < n; ++v)
        if (at(vert[v]).sy == nitrogen && at(vert[v]).ch == 0) opt[v] = any = true;
    if (!any) return false;
    adjlist g2(2 * n);
    for (size_t v = 0; v < n; ++v) {
        for (int x : g[v]) {
            g2[v].push_back(x);
            g2[n + v].push_back(static_cast<int>(n) + x);
        }
        if (opt[v]) {
            g2[v].push_back(static_cast<int>(n + v));
            g2[n + v].push_back(static_cast<int>(v));
        }
    }
    std::vector<int> mate2;
    if (!perfect(g2, mate2)) return false;
    mate.assign(n, -1);
    for (size_t v = 0; v < n; ++v)
        if (mate2[v] < static_cast<int>(n)) mate[v] = mate2[v];
    // Augmenting paths never unmatch a vertex: the atoms that must take a
    // double bond keep theirs while pairs of nitrogens join in.
    for (size_t v = 0; v < n; ++v)
        if (opt[v] && mate[v] < 0) augment(g, mate, static_cast<int>(v));
    setmatch(vert, mate);
    return true;
}

}  // namespace

void covsyst()
{
    const int n = curmol->nat;
    cw.sys.assign(static_cast<size_t>(n) + 1, 0);
    cw.need.assign(static_cast<size_t>(n) + 1, 0);
    cw.mark.assign(static_cast<size_t>(n) + 1, 0);
    cw.need0.assign(static_cast<size_t>(n) + 1, 0);
    cw.vnum.assign(static_cast<size_t>(n) + 1, -1);
    cw.member.assign(1, {});
    cw.nsys = 0;
    cw.nmarked = 0;
    cw.cand.clear();
    std::vector<int> stack;
    for (int i = 1; i <= n; ++i) {
        if (!(at(i).alabel & aarom) || cw.sys[i] != 0) continue;
        const int s = ++cw.nsys;
        cw.member.emplace_back();
        std::vector<int> &mem = cw.member.back();
        cw.sys[i] = s;
        stack.assign(1, i);
        while (!stack.empty()) {
            const int j = stack.back();
            stack.pop_back();
            mem.push_back(j);
            const atom &a = at(j);
            for (int k = 0; k < maxnb; ++k) {
                const int x = a.nb[k];
                if (x <= 0 || x > n || cw.sys[x] != 0 || !(a.blabel[k] & barom)) continue;
                cw.sys[x] = s;
                stack.push_back(x);
            }
        }
        std::sort(mem.begin(), mem.end());
    }
}

void covnoxid(int n)
{
    atom &a = at(n);
    int oxy = 0, single = 0, carb = 0;
    for (int k = 0; k < maxnb; ++k) {
        const int x = a.nb[k];
        if (x <= 0) continue;
        const bool arom = (a.blabel[k] & barom) != 0;
        if (oxy == 0 && at(x).sy == oxygen && core::nconn(x) == 1 && (a.bo[k] == 2 || arom)) {
            oxy = x;  // the oxide's own bond is not one of the ring bonds counted below
            continue;
        }
        if (a.bo[k] == 1 && arom) ++single;
        if (carb == 0 && arom && at(x).sy == carbon && at(x).ch == -1) carb = x;
    }
    if (oxy == 0 || single != 2) return;
    // Charges of typed SYBYL input come from its types and their normalisation,
    // which set the N+ for this rewrite. Other input gives its charges, and the rewrite
    // may only supply the charge separation of a neutral N=O or N:O, or the
    // single bond of an N+ and O- written with an aromatic one; O=[n+] and a
    // ring carbanion stay as written, so that no given charge is altered.
    if (curmol->intypset != 1) {
        const int cn = a.ch, co = at(oxy).ch;
        if (carb != 0 || !((cn == 0 && co == 0) || (cn == 1 && co == -1))) return;
    } else if ((!typedchg(n) && a.ch != 1) || (!typedchg(oxy) && at(oxy).ch != -1) ||
               (carb != 0 && !typedchg(carb))) {
        // A charge that the input states is the molecule's own.
        return;
    }
    a.ch = 1;
    at(oxy).ch = -1;
    core::setbond(n, oxy, 1);
    clrbflag(n, oxy, barom);
    at(oxy).alabel &= ~aarom;
    clearneed(oxy);
    if (carb != 0) at(carb).ch = 0;
}

void covamide(int n)
{
    atom &a = at(n);
    // A charged nitrogen of typed SYBYL input got its charge from the
    // normalisation and is neutral in the amide; a charge that other input
    // gives is the molecule's own, and the nitrogen stays in the system.
    if (a.ch != 0 && !typedchg(n)) return;
    for (int k = 0; k < maxnb; ++k) {
        const int c = a.nb[k];
        if (c <= 0 || !(a.blabel[k] & barom)) continue;
        atom &ca = at(c);
        if (ca.sy != carbon || core::nconn(c) != 3 || !(ca.alabel & aarom)) continue;
        for (int j = 0; j < maxnb; ++j) {
            const int o = ca.nb[j];
            if (o <= 0 || at(o).sy != oxygen || core::nconn(o) != 1 || ca.bo[j] != 2) continue;
            a.ch = 0;
            a.fe = 2;
            clrbflag(n, c, barom);
            a.alabel &= ~aarom;
            ca.alabel &= ~aarom;
            clearneed(n);
            clearneed(c);
            tprintf("WARNING covabo(): Ambiguous amide bond N(%d)-C(%d)\n", n, c);
        }
    }
}

namespace {

// A neutral two-connected oxygen or sulphur of typed SYBYL input in a
// six-ring of aromatic bonds without an exocyclic double bond (that of a
// pyranone or coumarin leaves the ring oxygen its lone pair). SYBYL has no
// type for a charged ring oxygen or sulphur: such an atom may be the O+ of
// a pyrylium or the S+ of a thiopyrylium or of methylene blue, and then
// takes a ring double bond.
bool oniumcand(int a)
{
    if (!typedchg(a)) return false;
    return core::eachring([a](const int *r, int size) {
        return size == 6 && core::ringhas(r, size, a) && core::ringallarom(r, size) && !core::ringexodouble(r, size);
    });
}

}  // namespace

void covneed(int s)
{
    if (!valid(s)) return;
    const std::vector<int> &mem = cw.member[static_cast<size_t>(s)];
    for (int i : mem) cw.need[i] = 0;
    cw.nmarked = 0;
    cw.cand.clear();
    cw.oni.clear();
    for (int i : mem) {
        atom &a = at(i);
        if (!(a.alabel & aarom)) continue;
        const int el = a.sy;
        const int nc = core::nconn(i);
        const bool chalc = el == oxygen || el == sulphur || el == selenium;
        if (nc == 2 && a.ch == 0 && chalc) {
            cw.oni.push_back(i);
            continue;
        }
        if (nc == 3 && a.ch == 1 && chalc) continue;
        if (el == nitrogen && nc == 3) {
            covnoxid(i);
            if (a.sy == nitrogen && core::nconn(i) == 3) covamide(i);
        }
        if (el == nitrogen && a.ch != 1 && nc >= 3) continue;
        if (el == phosphorus && a.ch != 1 && nc == 3) continue;
        if (el == nitrogen && a.ch == -1 && nc == 2) continue;
        // A neutral nitrogen whose hydrogen was given in brackets is the
        // pyrrole-type one: a ring double bond would make it four-bonded.
        if (el == nitrogen && a.ch == 0 && nc == 2 && (a.alabel & ahcnt) && a.ha > 0) continue;
        bool dbl = false;
        for (int k = 0; k < maxnb; ++k)
            if (a.nb[k] > 0 && a.bo[k] >= 2) dbl = true;
        if (dbl) continue;
        if (el == carbon && a.ch != 0) continue;
        cw.need[i] = 1;
        ++cw.nmarked;
    }
    if (cw.nmarked % 2 == 1) {
        for (int i : mem)
            if (cw.need[i] == 1 && at(i).sy == nitrogen && at(i).ch == 0) cw.cand.push_back(i);
        cw.oni.erase(std::remove_if(cw.oni.begin(), cw.oni.end(), [](int i) { return !oniumcand(i); }),
                     cw.oni.end());
    } else {
        cw.oni.clear();  // an even count needs no onium atom
    }
}

void covsetdb(int a, int b, covlist &list)
{
    core::setbond(a, b, 2);
    --cw.need[a];
    --cw.need[b];
    list.push_back({a, b});
}

void covundo(covlist &list)
{
    for (auto e = list.rbegin(); e != list.rend(); ++e) {
        core::setbond(e->a, e->b, 1);
        ++cw.need[e->a];
        ++cw.need[e->b];
    }
}

void covfree(covlist &list) { list.clear(); }

void covforce(covlist &list, int s)
{
    if (!valid(s)) return;
    sweepqueue q;
    for (int i : cw.member[static_cast<size_t>(s)]) q.push({0, i});
    sweepkey last{-1, -1};
    while (!q.empty()) {
        const sweepkey key = q.top();
        q.pop();
        tick();
        if (key == last) continue;
        last = key;
        const int p = key.first, i = key.second;
        if (cw.need[i] == 0) continue;
        const atom &a = at(i);
        int count = 0, partner = 0;
        for (int k = 0; k < maxnb; ++k) {
            const int x = a.nb[k];
            if (insys(x, s) && cw.need[x] != 0 && (a.blabel[k] & barom)) {
                ++count;
                partner = x;
            }
        }
        if (count != 1) continue;
        covsetdb(i, partner, list);
        // Only the atoms next to the new double bond can now decide differently.
        for (int e : {i, partner}) {
            const atom &b = at(e);
            for (int k = 0; k < maxnb; ++k)
                if (insys(b.nb[k], s)) q.push(nextvisit(p, i, b.nb[k]));
        }
    }
}

int covcheck(int a, int s)
{
    if (!valid(s)) return 0;
    for (int i : cw.member[static_cast<size_t>(s)]) cw.mark[i] = 0;
    cw.mark[a] = 1;
    sweepqueue q;
    q.push({0, a});
    while (!q.empty()) {
        const int p = q.top().first, j = q.top().second;
        q.pop();
        tick();
        const atom &b = at(j);
        for (int k = 0; k < maxnb; ++k) {
            const int x = b.nb[k];
            if (!insys(x, s) || cw.mark[x] || !(b.blabel[k] & barom)) continue;
            if (cw.need[x] != 0) {
                const atom &c = at(x);
                for (int m = 0; m < maxnb; ++m)
                    if (insys(c.nb[m], s) && cw.need[c.nb[m]] != 0) return -1;
                return 0;
            }
            cw.mark[x] = 1;
            q.push(nextvisit(p, j, x));
        }
    }
    return 1;
}

int covmatch(int top, int s)
{
    if (!valid(s)) return 0;
    const std::vector<int> &mem = cw.member[static_cast<size_t>(s)];
    for (int i : mem) {
        // Out of steps: covsolve starts this system afresh, so nothing here is undone.
        if (cw.over) return 0;
        tick();
        if (cw.need[i] == 0) continue;
        const atom &a = at(i);
        if (top == 0) {
            bool touches = false;
            for (int k = 0; k < maxnb; ++k)
                if (insys(a.nb[k], s) && cw.need[a.nb[k]] == 0 && (a.blabel[k] & barom)) touches = true;
            if (!touches) continue;
        }
        bool led = false;
        for (int k = 0; k < maxnb && !led; ++k) {
            const int x = a.nb[k];
            if (!insys(x, s) || cw.need[x] == 0 || !(a.blabel[k] & barom)) continue;
            covlist list;
            covsetdb(i, x, list);
            covforce(list, s);
            int r = covcheck(i, s);
            if (r == -1) r = covmatch(0, s);
            if (cw.over) return 0;
            if (r == 0) {
                covundo(list);
                covfree(list);
                continue;
            }
            covfree(list);
            led = true;
        }
        if (!led) return 0;
    }
    return 1;
}

namespace {

// One attempt at system s from the need counts as they stand: the search,
// then matchings. A failed attempt leaves the system as it found it, with
// the double bonds the search placed when keep is set.
bool covtry(int s, bool keep)
{
    const std::vector<int> &mem = cw.member[static_cast<size_t>(s)];
    for (int i : mem) cw.need0[i] = cw.need[i];
    cw.steps = 0;
    cw.over = false;
    const int ncand = static_cast<int>(cw.cand.size());
    covlist forced;
    int prev = -1;  // index of the previous attempt's candidate
    int done = 0;
    for (int r = 0; r <= ncand && !done && !cw.over; ++r) {
        if (!forced.empty()) {
            covundo(forced);
            covfree(forced);
        }
        if (r > 0) {
            if (prev >= 0) cw.need[cw.cand[static_cast<size_t>(prev)]] = 1;
            prev = r - 1;
            cw.need[cw.cand[static_cast<size_t>(prev)]] = 0;
        }
        covforce(forced, s);
        if (covmatch(1, s) == 1 && !cw.over) {
            covfree(forced);
            done = 1;
        }
    }
    covpeak = std::max(covpeak, cw.steps);
    if (!done) {
        // The same attempts by matchings, which need no budget and also
        // succeed where the search gave up too early; then with several
        // pyrrole-type nitrogens. A system that has no assignment at all
        // keeps what the search left.
        const covlist left = placed(s);
        resetsys(s);
        done = matchsolve(s) || matchsolvenh(s);
        if (!done) {
            resetsys(s);
            if (keep)
                for (const covent &e : left) core::setbond(e.a, e.b, 2);
        }
    }
    return done != 0;
}

}  // namespace

int covsolve(int s)
{
    if (!valid(s)) return 0;
    covneed(s);
    const std::vector<int> &mem = cw.member[static_cast<size_t>(s)];
    bool done = false;
    // An odd count with a pyrylium-type candidate: that atom is the onium
    // one before any nitrogen is taken for a pyrrole-type one, which would
    // read a hydrogen into the record that it does not have.
    if (!cw.oni.empty()) {
        const std::vector<int> oni = cw.oni, cand = cw.cand;
        cw.cand.clear();
        for (int c : oni) {
            cw.need[c] = 1;
            done = covtry(s, false);
            if (done) {
                at(c).ch = 1;
                break;
            }
            cw.need[c] = 0;
        }
        if (!done) cw.cand = cand;
    }
    if (!done) done = covtry(s, true);
    if (!done) tprintf("ERROR covabo(): Unambigeous bond assignment failed for system %d\n", s);
    for (int i : mem) cw.need[i] = 0;
    return done ? 1 : 0;
}

int covabo(const std::vector<char> *given)
{
    covpeak = 0;
    if (curmol == nullptr) return 1;
    cw.given = given;
    covsyst();
    int failed = 0;
    for (int s = 1; s <= cw.nsys; ++s)
        if (!covsolve(s)) ++failed;
    cw.given = nullptr;
    if (failed > 0) {
        tprintf("ERROR covabo(): error(s) in %d separate system(s) (of %d)\n", failed, cw.nsys);
        return 0;
    }
    return 1;
}

void nitrofix(const std::vector<char> *given)
{
    if (curmol == nullptr) return;
    // SYBYL input lists its hydrogens as atoms: a count computed for it says
    // nothing about a hydrogen on the oxygen.
    const bool hcomputed = curmol->intypset != 1;
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &n = at(i);
        if (n.sy != nitrogen || core::nconn(i) != 3) continue;
        int kb = -1, ka = -1, kc = -1;
        for (int k = 0; k < maxnb && kc < 0; ++k) {
            const int x = n.nb[k];
            if (x <= 0) continue;
            const atom &o = at(x);
            if (o.sy != oxygen || core::nconn(x) != 1) continue;
            const bool arom = (n.blabel[k] & barom) != 0;
            if (n.bo[k] != 1 && n.bo[k] != 2 && !arom) continue;
            // Hydroxy and charged oxygens are no nitro oxygens. Over an
            // aromatic bond a computed hydrogen only reflects the order 1
            // that stands for the aromatic bond.
            if (o.ch != 0) continue;
            if ((o.alabel & ahcnt) ? o.ha > 0 : o.ha > 0 && hcomputed && !arom) continue;
            (kb < 0 ? kb : ka < 0 ? ka : kc) = k;
        }
        if (ka < 0) continue;
        // A nitrate given N(=O)(=O)O without charges: the two double bonds
        // are the nitro group, the singly bonded oxygen its third one.
        if (kc >= 0 && n.bo[kc] != 1) {
            if (n.bo[kb] == 1) {
                kb = ka;
                ka = kc;
            } else if (n.bo[ka] == 1) {
                ka = kc;
            }
        }
        bool rest = true;
        for (int k = 0; k < maxnb; ++k)
            if (k != kb && k != ka && n.nb[k] > 0 && n.bo[k] != 1) rest = false;
        if (!rest) continue;
        int b = n.nb[kb], a = n.nb[ka];
        // The anion is the oxygen whose charge the input does not state as 0.
        if (isgiven(given, a)) std::swap(a, b);
        if (isgiven(given, a) || (isgiven(given, i) && n.ch != 1)) continue;
        core::setbond(i, b, 2);
        at(b).ch = 0;
        at(b).fe = 4;
        core::setbond(i, a, 1);
        at(a).ch = -1;
        at(a).fe = 6;
        n.ch = 1;
        n.fe = 0;
        n.alabel &= ~aarom;
        at(b).alabel &= ~aarom;
        at(a).alabel &= ~aarom;
    }
}

}  // namespace hx::perception
