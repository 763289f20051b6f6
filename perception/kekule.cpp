// Kekule structures for aromatic systems: which atoms must take a double
// bond, forced choices, and a backtracking search with a retry for every
// neutral ring nitrogen that may be the pyrrole-type one. Repeated sweeps in
// atom order are replayed through a queue keyed by (sweep, atom), so each
// step sees the atoms in exactly the order of the sweeps without rescanning
// unchanged atoms.
#include "perception/kekule.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <utility>

#include "engine/ctedit.h"
#include "engine/elements.h"
#include "engine/linbuf.h"
#include "engine/mol.h"
#include "perception/bflag.h"

namespace hx::perception {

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

}  // namespace

void covsyst()
{
    const int n = curmol->nat;
    cw.sys.assign(static_cast<size_t>(n) + 1, 0);
    cw.need.assign(static_cast<size_t>(n) + 1, 0);
    cw.mark.assign(static_cast<size_t>(n) + 1, 0);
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
        if (oxy == 0 && at(x).sy == oxygen && engine::nconn(x) == 1 && (a.bo[k] == 2 || arom)) {
            oxy = x;  // the oxide's own bond is not one of the ring bonds counted below
            continue;
        }
        if (a.bo[k] == 1 && arom) ++single;
        if (carb == 0 && arom && at(x).sy == carbon && at(x).ch == -1) carb = x;
    }
    if (oxy == 0 || single != 2) return;
    a.ch = 1;
    at(oxy).ch = -1;
    engine::setbond(n, oxy, 1);
    clrbflag(n, oxy, barom);
    at(oxy).alabel &= ~aarom;
    clearneed(oxy);
    if (carb != 0) at(carb).ch = 0;
}

void covamide(int n)
{
    atom &a = at(n);
    for (int k = 0; k < maxnb; ++k) {
        const int c = a.nb[k];
        if (c <= 0 || !(a.blabel[k] & barom)) continue;
        atom &ca = at(c);
        if (ca.sy != carbon || engine::nconn(c) != 3 || !(ca.alabel & aarom)) continue;
        for (int j = 0; j < maxnb; ++j) {
            const int o = ca.nb[j];
            if (o <= 0 || at(o).sy != oxygen || engine::nconn(o) != 1 || ca.bo[j] != 2) continue;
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

void covneed(int s)
{
    if (!valid(s)) return;
    const std::vector<int> &mem = cw.member[static_cast<size_t>(s)];
    for (int i : mem) cw.need[i] = 0;
    cw.nmarked = 0;
    cw.cand.clear();
    for (int i : mem) {
        atom &a = at(i);
        if (!(a.alabel & aarom)) continue;
        const int el = a.sy;
        const int nc = engine::nconn(i);
        const bool chalc = el == oxygen || el == sulphur || el == selenium;
        if (nc == 2 && a.ch == 0 && chalc) continue;
        if (nc == 3 && a.ch == 1 && chalc) continue;
        if (el == nitrogen && nc == 3) {
            covnoxid(i);
            if (a.sy == nitrogen && engine::nconn(i) == 3) covamide(i);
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
    if (cw.nmarked % 2 == 1)
        for (int i : mem)
            if (cw.need[i] == 1 && at(i).sy == nitrogen && at(i).ch == 0) cw.cand.push_back(i);
}

void covsetdb(int a, int b, covlist &list)
{
    engine::setbond(a, b, 2);
    --cw.need[a];
    --cw.need[b];
    list.push_back({a, b});
}

void covundo(covlist &list)
{
    for (auto e = list.rbegin(); e != list.rend(); ++e) {
        engine::setbond(e->a, e->b, 1);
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

int covsolve(int s)
{
    if (!valid(s)) return 0;
    covneed(s);
    const int ncand = static_cast<int>(cw.cand.size());
    covlist forced;
    int prev = -1;  // index of the previous attempt's candidate
    int done = 0;
    for (int r = 0; r <= ncand && !done; ++r) {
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
        if (covmatch(1, s) == 1) {
            covfree(forced);
            done = 1;
        }
    }
    if (!done) tprintf("ERROR covabo(): Unambigeous bond assignment failed for system %d\n", s);
    for (int i : cw.member[static_cast<size_t>(s)]) cw.need[i] = 0;
    return done;
}

int covabo()
{
    if (curmol == nullptr) return 1;
    covsyst();
    int failed = 0;
    for (int s = 1; s <= cw.nsys; ++s)
        if (!covsolve(s)) ++failed;
    if (failed > 0) {
        tprintf("ERROR covabo(): error(s) in %d separate system(s) (of %d)\n", failed, cw.nsys);
        return 0;
    }
    return 1;
}

void nitrofix()
{
    if (curmol == nullptr) return;
    // SYBYL input lists its hydrogens as atoms: a count computed for it says
    // nothing about a hydrogen on the oxygen.
    const bool hcomputed = curmol->intypset != 1;
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &n = at(i);
        if (n.sy != nitrogen || engine::nconn(i) != 3) continue;
        int kb = -1, ka = -1;
        for (int k = 0; k < maxnb && ka < 0; ++k) {
            const int x = n.nb[k];
            if (x <= 0) continue;
            const atom &o = at(x);
            if (o.sy != oxygen || engine::nconn(x) != 1) continue;
            const bool arom = (n.blabel[k] & barom) != 0;
            if (n.bo[k] != 1 && n.bo[k] != 2 && !arom) continue;
            // Hydroxy and charged oxygens are no nitro oxygens. Over an
            // aromatic bond a computed hydrogen only reflects the order 1
            // that stands for the aromatic bond.
            if (o.ch != 0) continue;
            if ((o.alabel & ahcnt) ? o.ha > 0 : o.ha > 0 && hcomputed && !arom) continue;
            if (kb < 0)
                kb = k;
            else
                ka = k;
        }
        if (ka < 0) continue;
        bool rest = true;
        for (int k = 0; k < maxnb; ++k)
            if (k != kb && k != ka && n.nb[k] > 0 && n.bo[k] != 1) rest = false;
        if (!rest) continue;
        const int b = n.nb[kb], a = n.nb[ka];
        engine::setbond(i, b, 2);
        at(b).ch = 0;
        at(b).fe = 4;
        engine::setbond(i, a, 1);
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
