// Para-ring, spiro, para-atom and para-bond stereo units.
#include "perception/parastereo.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <set>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/exit.h"
#include "core/elements.h"
#include "core/memory.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/sorting.h"
#include "perception/parity.h"
#include "perception/sahash.h"

namespace hx::perception {

namespace {

// A ring atom with two of its ring neighbours in one ring system.
struct prsnode {
    int nb1, atom, nb2;
    int hnb1, hatom;  // their invariants when the node was made
    int paired, done;
};

// A node the heap refuses ends the run with the module's own report: the
// size of a node as the candidate list has always reported it, the module
// and the source line that asked.
[[noreturn]] void prsnomem(int line)
{
    std::fprintf(stderr, "ERROR MALLOC: Out of memory. Can't alloc %lu Bytes\nFile %s (line %d)\n", 32ul, "prster",
                 line);
    std::fprintf(stderr, "EXIT ON MEMORY ERROR 0001: Out of memory\n");
    hxexit(-1);
}

// The candidate list's memory, from prsnodemem.
template <class T>
struct prsalloc {
    using value_type = T;
    prsalloc() = default;
    template <class U>
    prsalloc(const prsalloc<U> &) noexcept
    {
    }
    T *allocate(size_t n)
    {
        void *p = prsnodemem(n * sizeof(T));
        if (p == nullptr) prsnomem(__LINE__);
        return static_cast<T *>(p);
    }
    void deallocate(T *p, size_t) noexcept { std::free(p); }
    template <class U>
    bool operator==(const prsalloc<U> &) const noexcept
    {
        return true;
    }
};

// Newest first.
std::deque<prsnode, prsalloc<prsnode>> prslist;

int code(int a)
{
    return isatom(a) ? curmol->at(a).hash : 0;
}

int filledslots(const atom &x)
{
    return static_cast<int>(std::count_if(x.nb, x.nb + maxnb, [](int b) { return b != 0; }));
}

// The smallest-numbered neighbour of a other than b; 0 when none.
int minnbr(int a, int b)
{
    int best = 0;
    for (int y : curmol->at(a).nb)
        if (y != 0 && y != b && (best == 0 || y < best)) best = y;
    return best;
}

// Code of a neighbour as the para-ring marks of the slot see it.
int markedcode(int a, int slot)
{
    const atom &x = curmol->at(a);
    uint32_t v = static_cast<uint32_t>(code(x.nb[slot]));
    if (x.blabel[slot] & bprs1) v *= 2;
    if (x.blabel[slot] & bprs2) v *= 3;
    return static_cast<int>(v);
}

// The marked codes of a's neighbours other than skip are pairwise different.
bool distinctmarked(int a, int skip)
{
    std::array<int, maxnb> v{};
    int n = 0;
    const atom &x = curmol->at(a);
    for (int k = 0; k < maxnb; ++k)
        if (x.nb[k] != 0 && x.nb[k] != skip) v[static_cast<size_t>(n++)] = markedcode(a, k);
    bubsort(v, n);
    for (int i = 0; i + 1 < n; ++i)
        if (v[static_cast<size_t>(i)] == v[static_cast<size_t>(i + 1)]) return false;
    return true;
}

// The first neighbour of a with ufbond that lies outside a's ring system
// (besides skip1 and skip2); 0 when none.
int exobond(int a, std::span<const int> flags, int skip1 = 0, int skip2 = 0)
{
    for (int y : curmol->at(a).nb)
        if (isatom(y) && y != skip1 && y != skip2 && (flags[static_cast<size_t>(y)] & ufbond) &&
            !core::insamers(a, y))
            return y;
    return 0;
}

bool prsdone(int a)
{
    return distinctmarked(a, 0);
}

bool prsdbdone(int a, std::span<const int> flags)
{
    const int p = exobond(a, flags);
    return p != 0 && distinctmarked(a, p) && distinctmarked(p, a);
}

// The two other neighbours of b (slot order) and the one of higher code;
// 0 when b has none or the two are equal.
int higherother(int b, int skip1, int skip2)
{
    int e = 0, d = 0;
    for (int y : curmol->at(b).nb) {
        if (y == 0 || y == skip1 || y == skip2) continue;
        if (e == 0)
            e = y;
        else if (d == 0)
            d = y;
    }
    if (e == 0) return 0;
    if (d != 0) {
        if (code(e) == code(d)) return 0;
        if (code(d) > code(e)) e = d;
    }
    return e;
}

void prsatom(int nb1, int b, int nb2, std::span<const int> flags)
{
    const int e = higherother(b, nb1, nb2);
    if (e == 0) return;
    const int desc = flags[static_cast<size_t>(b)] & ufparity ? 1 : -1;
    if (nbparity(b, nb1, nb2, e, desc) == 1) {
        core::setbflg1(b, nb1, bprs1);
        core::setbflg1(b, nb2, bprs2);
    } else {
        core::setbflg1(b, nb2, bprs1);
        core::setbflg1(b, nb1, bprs2);
    }
}

void prsbond(int nb1, int b, int nb2, std::span<int> flags)
{
    const int x = exobond(b, flags, nb1, nb2);
    if (x == 0) return;
    const int e = higherother(x, b, 0);
    if (e == 0) return;
    const int f = core::getbflg(x, b);
    int s = f & bcis ? -1 : f & btrans ? 1 : 0;
    if (e != minnbr(x, b)) s = -s;
    if (nb1 != minnbr(b, x)) s = -s;
    const int before1 = core::getbflg(b, nb1), before2 = core::getbflg(b, nb2);
    if (s == -1) {
        core::setbflg1(b, nb2, bprs1);
        core::setbflg1(b, nb1, bprs2);
    } else {
        core::setbflg1(b, nb1, bprs1);
        core::setbflg1(b, nb2, bprs2);
    }
    const bool fresh = core::getbflg(b, nb1) != before1 || core::getbflg(b, nb2) != before2;
    if (fresh && !(flags[static_cast<size_t>(x)] & ufunit)) flags[static_cast<size_t>(x)] |= ufpbond;
}

bool prscandidate(int i, std::span<const int> flags)
{
    const atom &x = curmol->at(i);
    const int f = flags[static_cast<size_t>(i)];
    if (!(x.alabel & aring) || !(f & (ufatom | ufbond)) || (f & ufunit & ~ufpring)) return false;
    if (core::nhexpl(i) + x.ha > 1) return false;
    const int c = core::nconn(i) + x.ha;
    if (c != 3 && c != 4) return false;
    return (f & ufatom) || exobond(i, flags) != 0;
}

// A node {j, i, k} can describe a configuration only when the ligands of i
// outside the ring pair tell its two faces apart: for a double-bond end,
// the ligands at the far end of its exocyclic double bond. A ring ketone or
// a gem-dimethyl ring atom makes no node, so it pairs with nothing.
bool prsfaces(int j, int i, int k, std::span<const int> flags)
{
    if (flags[static_cast<size_t>(i)] & ufatom) return higherother(i, j, k) != 0;
    const int x = exobond(i, flags, j, k);
    return x != 0 && higherother(x, i, 0) != 0;
}

// The search of the para-atom and para-bond units: from s, over atoms with
// more than one connection that are not yet visited, for an atom that is
// stereogenic or a para-ring unit. The caller has marked the centre, the
// two equal ligands and (for bonds) the partner as visited.
class unitsearch {
public:
    unitsearch(const char *module, int line) : module_(module), line_(line) {}

    void premark(int a) { mark(a); }

    bool find(int s, std::span<const int> flags)
    {
        stack_.assign(1, s);
        bool found = false;
        while (!stack_.empty() && !found) {
            const int u = stack_.back();
            stack_.pop_back();
            if (flags[static_cast<size_t>(u)] & (ufstereo | ufpring)) {
                found = true;
                break;
            }
            for (int t : curmol->at(u).nb) {
                if (!isatom(t) || vis_[static_cast<size_t>(t)] || core::nconn(t) <= 1) continue;
                mark(t);
                stack_.push_back(t);
            }
        }
        return found;
    }

    // Clears every mark, so that the next search starts afresh. The
    // visited table is taken with the first search.
    void reset()
    {
        if (vis_.size() == 0) vis_ = limints(static_cast<size_t>(curmol->nat), module_, line_);
        for (int a : touched_) vis_[static_cast<size_t>(a)] = 0;
        touched_.clear();
    }

private:
    void mark(int a)
    {
        if (!isatom(a) || vis_[static_cast<size_t>(a)]) return;
        vis_[static_cast<size_t>(a)] = 1;
        touched_.push_back(a);
    }

    const char *module_;
    int line_;
    limints vis_;
    std::vector<int> touched_;
    std::vector<int> stack_;
};

// Both searches, from x and from y, find a unit; centre, x, y and partner
// pre-marked for each.
bool bothfind(unitsearch &search, int centre, int x, int y, int partner, std::span<const int> flags)
{
    for (int s : {x, y}) {
        search.reset();
        for (int p : {centre, x, y, partner}) search.premark(p);
        if (!search.find(s, flags)) return false;
    }
    return true;
}

bool pbend(unitsearch &search, int end, int partner, std::span<const int> flags)
{
    const atom &x = curmol->at(end);
    int lig[2] = {0, 0};
    int n = 0;
    for (int k = 0; k < maxnb; ++k) {
        const int y = x.nb[k];
        if (y == 0 || y == partner) continue;
        if (x.bo[k] != 1) return false;
        if (n < 2) lig[n] = y;
        ++n;
    }
    if (n + x.ha != 2 || n != 2) return false;
    if (code(lig[0]) != code(lig[1])) return false;
    return bothfind(search, end, lig[0], lig[1], partner, flags);
}

}  // namespace

void prsfree()
{
    // clear() keeps a block of nodes; a fresh list holds none of the old ones.
    decltype(prslist)().swap(prslist);
}

int prster(std::span<int> flags, int rebuild)
{
    if (curmol == nullptr) return 0;
    if (rebuild) prslist.clear();
    const int n = std::min(curmol->nat, static_cast<int>(flags.size()) - 1);
    auto F = [&](int a) -> int & { return flags[static_cast<size_t>(a)]; };

    // Candidates.
    std::set<std::array<int, 3>> listed;
    for (const prsnode &p : prslist) listed.insert({p.atom, std::min(p.nb1, p.nb2), std::max(p.nb1, p.nb2)});
    for (int i = 1; i <= n; ++i) {
        if (!prscandidate(i, flags)) continue;
        const atom &x = curmol->at(i);
        for (int j = 0; j < maxnb; ++j) {
            if (!isatom(x.nb[j]) || !(x.blabel[j] & bring)) continue;
            for (int k = j + 1; k < maxnb; ++k) {
                if (!isatom(x.nb[k]) || !(x.blabel[k] & bring)) continue;
                if (!core::insamers(x.nb[j], x.nb[k]) || !prsfaces(x.nb[j], i, x.nb[k], flags)) continue;
                const std::array<int, 3> key{i, std::min(x.nb[j], x.nb[k]), std::max(x.nb[j], x.nb[k])};
                if (!listed.insert(key).second) continue;
                prslist.push_front({x.nb[j], i, x.nb[k], code(x.nb[j]), x.hash, 0, 0});
            }
        }
    }

    // Pairing: atoms of one ring system (an atom with itself too).
    const auto other = [&](int a) { return F(a) & ufunit & ~ufpring; };
    for (auto p = prslist.begin(); p != prslist.end(); ++p) {
        for (auto q = std::next(p); q != prslist.end(); ++q) {
            if (!core::insamers(p->atom, q->atom)) continue;
            if (!(other(p->atom) && other(q->atom))) {
                F(p->atom) |= ufpring;
                F(q->atom) |= ufpring;
                p->paired = q->paired = 1;
            }
            break;
        }
    }

    int count = 0;
    // Spiro centres: two nodes of one atom in different ring systems.
    for (auto p = prslist.begin(); p != prslist.end(); ++p) {
        for (auto q = std::next(p); q != prslist.end(); ++q) {
            if (p->done || q->done || q->atom != p->atom) continue;
            if (core::insamers(p->nb1, q->nb1)) continue;
            if (code(p->nb1) == code(p->nb2) || code(q->nb1) == code(q->nb2)) continue;
            p->done = q->done = 1;
            F(p->atom) |= ufspiro | ufstereo;
            ++count;
        }
    }

    for (prsnode &p : prslist) {
        if (!p.paired || p.done) continue;
        if (F(p.atom) & ufatom)
            prsatom(p.nb1, p.atom, p.nb2, flags);
        else if (F(p.atom) & ufbond)
            prsbond(p.nb1, p.atom, p.nb2, flags);
    }
    for (prsnode &p : prslist) {
        if (!p.paired || p.done) continue;
        const int f = F(p.atom);
        if (((f & ufatom) && prsdone(p.atom)) || ((f & ufbond) && prsdbdone(p.atom, flags))) {
            p.done = 1;
            ++count;
        }
    }
    return count;
}

int paster(std::span<int> flags)
{
    if (curmol == nullptr) return 0;
    const int n = std::min(curmol->nat, static_cast<int>(flags.size()) - 1);
    unitsearch search("paster", __LINE__);
    int marked = 0;
    for (int a = 1; a <= n; ++a) {
        int &f = flags[static_cast<size_t>(a)];
        if (!(f & ufatom) || (f & ufunit)) continue;
        const atom &x = curmol->at(a);
        if (core::nhexpl(a) + x.ha > 1) continue;
        if (std::any_of(x.bo, x.bo + maxnb, [&](int bo) { return bo != 0 && bo != 1; })) continue;
        const int m = filledslots(x);
        if (m + x.ha != 3 && m + x.ha != 4) continue;
        // Neighbours by code: every code met exactly twice is a pair.
        std::array<std::pair<int, int>, maxnb> byc{};
        int nn = 0;
        for (int y : x.nb) {
            if (y == 0) continue;
            int k = nn++;
            for (; k > 0 && byc[static_cast<size_t>(k - 1)].first > code(y); --k)
                byc[static_cast<size_t>(k)] = byc[static_cast<size_t>(k - 1)];
            byc[static_cast<size_t>(k)] = {code(y), y};
        }
        bool ok = true, anypair = false;
        for (int i = 0; i < nn && ok;) {
            int j = i;
            while (j < nn && byc[static_cast<size_t>(j)].first == byc[static_cast<size_t>(i)].first) ++j;
            if (j - i >= 3) {
                ok = false;
            } else if (j - i == 2) {
                anypair = true;
                ok = bothfind(search, a, byc[static_cast<size_t>(i)].second, byc[static_cast<size_t>(i + 1)].second,
                              0, flags);
            }
            i = j;
        }
        if (!ok || !anypair) continue;
        f |= ufpatom;
        ++marked;
    }
    return marked;
}

int pbster(std::span<int> flags)
{
    if (curmol == nullptr) return 0;
    const int n = std::min(curmol->nat, static_cast<int>(flags.size()) - 1);
    auto F = [&](int a) -> int & { return flags[static_cast<size_t>(a)]; };
    auto endok = [&](int a) {
        const atom &x = curmol->at(a);
        const int c = core::nconn(a);
        return core::nhexpl(a) + x.ha <= 1 && c > 1 && c + x.ha <= 3;
    };
    unitsearch search("pbster", __LINE__);
    int marked = 0;
    for (const bondrow &r : bonds) {
        if (r.bo != 2 || r.a < 1 || r.b < 1 || r.a > n || r.b > n) continue;
        if (!(F(r.a) & ufbond) || !(F(r.b) & ufbond) || (F(r.a) & ufunit) || (F(r.b) & ufunit)) continue;
        if (!endok(r.a) || !endok(r.b)) continue;
        const int rs = core::inring(2, r.a, r.b);
        if (rs != 0 && rs <= 7) continue;
        if (!pbend(search, r.a, r.b, flags) && !pbend(search, r.b, r.a, flags)) continue;
        F(r.a) |= ufpbond;
        F(r.b) |= ufpbond;
        ++marked;
    }
    return marked;
}

}  // namespace hx::perception
