// Division of the ring skeleton of a big ring system into fragments and
// their joining order. The ring part of every atom (1 small rings only, 2
// big rings only, 3 both) is kept in mark while the fragments are formed.
#include "rings/fragdiv.h"

#include <algorithm>
#include <deque>

#include "core/ctedit.h"
#include "core/linbuf.h"
#include "core/ringlist.h"
#include "core/trace.h"
#include "perception/ringperception.h"

namespace hx::ringconf {

namespace {

// The ring list of the skeleton, with the rings of every atom.
struct ringdata {
    std::vector<std::vector<int>> members;  // atoms of ring r, sorted
    std::vector<int> size;
    std::vector<std::vector<int>> of;       // rings of atom a, list order
};

// Filled by readrings and dropped at the end of fragdiv, so the helpers below work only in
// between; its atom numbers are those of the skeleton in curmol.
ringdata rd;
std::vector<char> jctflag;  // junction atoms, recomputed in every absorption pass

int part(int a)
{
    return curmol->at(a).mark;
}

bool holds(int r, int a)
{
    const auto &m = rd.members[static_cast<size_t>(r)];
    return std::binary_search(m.begin(), m.end(), a);
}

bool small(int r)
{
    return rd.size[static_cast<size_t>(r)] <= divsmall;
}

// a and b lie together in a ring that is small (want true) or big.
bool share(int a, int b, bool want)
{
    for (int r : rd.of[static_cast<size_t>(a)])
        if (small(r) == want && holds(r, b)) return true;
    return false;
}

// Two atoms of part 3 need a common big ring, while a part 2 atom next to part 2 or 3 is enough by
// itself.
bool bigbond(int a, int b)
{
    const int pa = part(a), pb = part(b);
    return (pa == 2 && pb >= 2) || (pb == 2 && pa >= 2) || share(a, b, false);
}

// One end of part 1 is enough, because such an atom lies in no big ring.
bool smallbond(int a, int b)
{
    return part(a) == 1 || part(b) == 1 || share(a, b, true);
}

void readrings()
{
    const int n = curmol->nat;
    rd = ringdata{};
    rd.of.assign(static_cast<size_t>(n) + 1, {});
    core::eachring([&](const int *ra, int rs) {
        // The index that members and size are about to give this ring; the push_backs below must
        // stay together to keep the three lists in step.
        const int r = static_cast<int>(rd.size.size());
        std::vector<int> m(ra, ra + rs);
        std::sort(m.begin(), m.end());
        for (int a : m)
            if (a >= 1 && a <= n) rd.of[static_cast<size_t>(a)].push_back(r);
        rd.members.push_back(std::move(m));
        rd.size.push_back(rs);
        return false;
    });
}

// Flags the atoms where a big ring leaves the small rings: part 3 atoms with a neighbour of part
// 2, or one that shares a big ring but no small ring with them. A fusion bond lying in both kinds
// of ring flags neither end.
void junctions()
{
    const int n = curmol->nat;
    jctflag.assign(static_cast<size_t>(n) + 1, 0);
    for (int a = 1; a <= n; ++a) {
        if (part(a) != 3) continue;
        for (int b : curmol->at(a).nb)
            if (b != 0 && (part(b) == 2 || (share(a, b, false) && !share(a, b, true)))) jctflag[static_cast<size_t>(a)] = 1;
    }
}

int njunct(int r)
{
    int k = 0;
    for (int a : rd.members[static_cast<size_t>(r)]) k += jctflag[static_cast<size_t>(a)];
    return k;
}

// ringparts gives every atom of a small ring part 1 or 3, so a part 2 atom in a small ring means
// that absorb has moved that ring to the big part.
bool haspart2(int r)
{
    for (int a : rd.members[static_cast<size_t>(r)])
        if (part(a) == 2) return true;
    return false;
}

// Whether atom a may start or extend a small-ring fragment.
bool smallok(int a)
{
    // List order counts: the first small ring with a part 2 atom rejects the atom even if a later
    // ring would accept it, whereas a ring with three or more junctions is only passed over.
    for (int r : rd.of[static_cast<size_t>(a)]) {
        if (!small(r)) continue;
        if (haspart2(r)) return false;
        if (njunct(r) < 3) return true;
    }
    return false;
}

void ringparts()
{
    const int n = curmol->nat;
    for (int a = 1; a <= n; ++a) {
        int p = 0;
        bool s = false, b = false;
        // Sets s or b by ring size. An atom in a 6-ring and a 12-ring gets 1 + 2 = 3, one in the
        // 12-ring alone gets 2.
        for (int r : rd.of[static_cast<size_t>(a)]) (small(r) ? s : b) = true;
        if (s) p += 1;
        if (b) p += 2;
        curmol->at(a).mark = p;
    }
}

// Small rings held by three or more junction atoms go over to the big part.
// Every pass turns at least one atom of part 1, so there are at most as many
// passes as atoms.
void absorb()
{
    bool changed = true;
    while (changed) {
        changed = false;
        // The marks changed in the last pass can create new junctions, which may push further
        // small rings to three. Within a pass the flags stay as computed here.
        junctions();
        for (int r = 0; r < static_cast<int>(rd.size.size()); ++r) {
            if (!small(r) || njunct(r) < 3) continue;
            for (int a : rd.members[static_cast<size_t>(r)]) {
                atom &x = curmol->at(a);
                if (x.mark != 1 && x.mark != 3) continue;
                bool other = false;
                // An atom that is also in another small ring becomes part 3 instead of 2, so that
                // it still links that ring to the big part.
                for (int q : rd.of[static_cast<size_t>(a)]) other = other || (q != r && small(q));
                // Only leaving part 1 asks for another pass. No mark goes back to 1, which makes
                // the loop end; counting changes from 3 to 2 or 3 to 3 could keep it running.
                if (x.mark == 1) changed = true;
                x.mark = other ? 3 : 2;
            }
        }
    }
    // smallok reads these flags later, so they must match the final marks.
    junctions();
}

void smallfrags()
{
    const int n = curmol->nat;
    std::vector<char> taken(static_cast<size_t>(n) + 1, 0);
    auto starts = [&](int a) { return !taken[static_cast<size_t>(a)] && (part(a) == 1 || smallok(a)); };
    for (;;) {
        int start = 0;
        for (int a = 1; a <= n && start == 0; ++a)
            if (starts(a)) start = a;
        if (start == 0) break;
        std::vector<char> set(static_cast<size_t>(n) + 1, 0);
        for (int grow = start; grow != 0;) {
            // Taken even when none of its rings qualifies below; otherwise the same atom would be
            // chosen again without end.
            taken[static_cast<size_t>(grow)] = 1;
            for (int r : rd.of[static_cast<size_t>(grow)]) {
                if (!small(r) || haspart2(r)) continue;
                // Whole rings go in, including atoms already taken by an earlier fragment; this is
                // how small fragments come to share atoms.
                for (int a : rd.members[static_cast<size_t>(r)]) set[static_cast<size_t>(a)] = taken[static_cast<size_t>(a)] = 1;
            }
            grow = 0;
            for (int a = 1; a <= n && grow == 0; ++a) {
                if (!set[static_cast<size_t>(a)]) continue;
                for (int b : curmol->at(a).nb) {
                    if (b == 0 || set[static_cast<size_t>(b)] || !starts(b)) continue;
                    // Growth stops at a bond that is big and not small, and crosses any other
                    // bond, including one that joins two separate small rings.
                    if (!bigbond(a, b) || smallbond(a, b)) {
                        grow = b;
                        break;
                    }
                }
            }
        }
        divsys(set, 0);
    }
}

void bigfrags()
{
    const int n = curmol->nat;
    std::vector<char> taken(static_cast<size_t>(n) + 1, 0);
    for (;;) {
        int start = 0;
        for (int a = 1; a <= n && start == 0; ++a)
            if (!taken[static_cast<size_t>(a)] && part(a) >= 2) start = a;
        if (start == 0) break;
        std::vector<char> set(static_cast<size_t>(n) + 1, 0);
        std::deque<int> todo{start};
        set[static_cast<size_t>(start)] = taken[static_cast<size_t>(start)] = 1;
        while (!todo.empty()) {
            const int a = todo.front();
            todo.pop_front();
            for (int b : curmol->at(a).nb) {
                // Tests set and not taken, so a big fragment may run into atoms of an earlier one
                // and overlap it; taken only keeps an atom from starting another fragment.
                if (b == 0 || set[static_cast<size_t>(b)] || part(b) < 2) continue;
                // Left to the small fragments, unless the bond itself belongs to the big part.
                if (!bigbond(a, b) && smallok(b)) continue;
                set[static_cast<size_t>(b)] = taken[static_cast<size_t>(b)] = 1;
                todo.push_back(b);
            }
        }
        divsys(set, 1);
    }
}

bool overlap(const bsfrag &f, const bsfrag &g)
{
    // Both maps ascend.
    size_t i = 1, j = 1;
    // Merge walk from index 1, past the unused map[0]. For 2 5 9 and 3 5 it steps over 2, then 3,
    // and meets at 5.
    while (i < f.map.size() && j < g.map.size()) {
        if (f.map[i] == g.map[j]) return true;
        if (f.map[i] < g.map[j]) ++i;
        else ++j;
    }
    return false;
}

// The joining chain: the head first, then every fragment that shares an
// atom with the chain, pass after pass; the others are dropped.
void fragorder()
{
    if (fraglist.empty()) return;
    std::vector<bsfrag> chain;
    // divsys inserts at the head and bigfrags runs last, so the chain starts with the last big
    // fragment kept, if there is one.
    chain.push_back(std::move(fraglist.front()));
    std::vector<bsfrag> rest;
    for (size_t i = 1; i < fraglist.size(); ++i) rest.push_back(std::move(fraglist[i]));
    bool appended = true;
    while (appended && !rest.empty()) {
        appended = false;
        for (size_t i = 0; i < rest.size();) {
            bool shares = false;
            for (const bsfrag &c : chain) shares = shares || overlap(rest[i], c);
            if (shares) {
                chain.push_back(std::move(rest[i]));
                // The next fragment moves into slot i, so i stays. One skipped earlier in this
                // pass may touch the fragment just appended, hence the repeated passes.
                rest.erase(rest.begin() + static_cast<long>(i));
                appended = true;
            } else {
                ++i;
            }
        }
    }
    fraglist = std::move(chain);
}

}  // namespace

void divsys(const std::vector<char> &set, int big)
{
    const int n = curmol->nat;
    int count = 0;
    bool part1 = false;
    for (int a = 1; a <= n; ++a) {
        if (!set[static_cast<size_t>(a)]) continue;
        count += 1;
        part1 = part1 || part(a) == 1;
    }
    // Without a part 1 atom, every atom of the set is also of the big part, which bigfrags covers.
    if (!big && !part1) {
        if (trace.l) tprintf("\nWARNING divsys(): Removing small ring fragment contained in large ring\n");
        return;
    }
    if (count <= 2) {
        if (trace.l) tprintf("\nWARNING divsys(): Removing (nearly) empty fragment (%d atoms)\n", count);
        return;
    }
    bsfrag f;
    f.big = big;
    // Fills index 0 so that map counts from 1 like the atoms. The ascending order is needed by
    // overlap and has to match the order of the atoms left in the reduced copy.
    f.map.push_back(0);
    std::vector<char> del(static_cast<size_t>(n) + 1, 0);
    for (int a = 1; a <= n; ++a) {
        if (set[static_cast<size_t>(a)]) f.map.push_back(a);
        else del[static_cast<size_t>(a)] = 1;
    }
    mol *skel = curmol;
    // delmarked is given no molecule and works on curmol, so the copy stands in for the skeleton
    // until it is handed to f.mol, which then owns it. The skeleton must be back before returning,
    // as the callers go on reading its marks.
    curmol = core::dupmol(skel);
    core::delmarked(del, false);
    f.mol.reset(curmol);
    curmol = skel;
    fraglist.insert(fraglist.begin(), std::move(f));
}

// The order is fixed: ringparts needs the ring lists, absorb the marks, and both fragment steps
// the final marks and junction flags. The mark field of the skeleton's atoms is overwritten.
void fragdiv()
{
    freefrag();
    perception::ringset(1);
    readrings();
    ringparts();
    absorb();
    smallfrags();
    bigfrags();
    fragorder();
    jctflag.clear();
    rd = ringdata{};
}

// Also frees each fragment's molecule through its molptr, so pointers into fraglist end here.
void freefrag()
{
    fraglist.clear();
}

}  // namespace hx::ringconf
