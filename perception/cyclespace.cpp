/*
 * Treats rings as sets of bonds over GF(2), where the sum of two rings keeps the bonds found in
 * exactly one of them. bondindex numbers the bonds of curmol, cyclomatic counts the independent
 * rings, and ringbasis combines both with gf2span to tell whether a ring list is a basis. ringspan
 * tests independence on sparse bond lists, and shortcycles lists candidate rings from
 * breadth-first trees. A bondindex must be built again whenever the bonds of curmol change, since
 * its slots follow the neighbour slots.
 */
#include "perception/cyclespace.h"

#include <algorithm>
#include <numeric>
#include <set>

#include "core/mol.h"

namespace hx::perception {

// Gives each bond one number from 0 to count - 1, shared by the slots of both atoms. Empty slots,
// self bonds and neighbours out of range keep -1.
void bondindex::build()
{
    const mol *m = curmol;
    const int nat = m != nullptr ? m->nat : 0;
    slot.assign(static_cast<size_t>(nat) * maxnb, -1);
    count = 0;
    for (int a = 1; a <= nat; ++a) {
        const atom &x = m->at(a);
        for (int s = 0; s < maxnb; ++s) {
            const int b = x.nb[s];
            if (b < 1 || b > nat || b == a) continue;
            int k = -1;
            // A neighbour listed twice by the same atom shares one number, so it adds no false
            // ring to the count.
            for (int t = 0; t < s; ++t)
                if (x.nb[t] == b) k = slot[static_cast<size_t>(a - 1) * maxnb + t];
            // Lower atoms are numbered already, so their number is reused; if the lower atom does
            // not list this bond, find gives -1 and the bond gets a new number.
            if (k < 0 && b < a) k = find(b, a);
            if (k < 0) k = count++;
            slot[static_cast<size_t>(a - 1) * maxnb + s] = k;
        }
    }
}

int bondindex::find(int a, int b) const
{
    const mol *m = curmol;
    if (m == nullptr) return -1;
    // A bond may be listed by one of its atoms only (a full slot list on the
    // other side): look on both sides.
    for (int side = 0; side < 2; ++side) {
        const int p = side == 0 ? a : b, q = side == 0 ? b : a;
        // q needs no check of its own: a slot that names an atom out of range holds -1 and cannot
        // match.
        if (p < 1 || p > m->nat) continue;
        const atom &x = m->at(p);
        for (int s = 0; s < maxnb; ++s)
            if (x.nb[s] == q && slot[static_cast<size_t>(p - 1) * maxnb + s] >= 0)
                return slot[static_cast<size_t>(p - 1) * maxnb + s];
    }
    return -1;
}

int cyclomatic()
{
    if (curmol == nullptr) return 0;
    bondindex bx;
    bx.build();
    return cyclomatic(bx);
}

// Bonds minus atoms plus connected parts. The carbon skeleton of naphthalene has 11 bonds, 10
// atoms and one part, so 2 rings. bx must come from the present molecule, because its count is
// combined with parts found here.
int cyclomatic(const bondindex &bx)
{
    const mol *m = curmol;
    if (m == nullptr) return 0;
    const int nat = m->nat;
    std::vector<int> up(static_cast<size_t>(nat) + 1);
    std::iota(up.begin(), up.end(), 0);
    auto root = [&up](int a) {
        while (up[static_cast<size_t>(a)] != a) {
            // Pointing each atom passed at its grandparent keeps later searches short.
            up[static_cast<size_t>(a)] = up[static_cast<size_t>(up[static_cast<size_t>(a)])];
            a = up[static_cast<size_t>(a)];
        }
        return a;
    };
    // Each atom starts as a part of its own, and each bond that joins two parts removes one.
    int parts = nat;
    for (int a = 1; a <= nat; ++a)
        for (int s = 0; s < maxnb; ++s) {
            const int b = m->at(a).nb[s];
            if (b < 1 || b > nat || b == a) continue;
            const int ra = root(a), rb = root(b);
            if (ra != rb) {
                up[static_cast<size_t>(ra)] = rb;
                --parts;
            }
        }
    return bx.count - nat + parts;
}

// Rounds up to whole 32-bit words: 33 bits take 2.
gf2span::gf2span(int nbits) : w_((nbits + 31) / 32) {}

// Reduces v by the stored rows; what is left, if anything, is stored as a new row. False means
// that v is zero or a sum of earlier rows.
bool gf2span::add(std::vector<uint32_t> v)
{
    v.resize(static_cast<size_t>(w_));
    // Every row is zero at the pivots of the rows before it, so one pass in
    // order clears all pivots of v.
    for (size_t r = 0; r < rows_.size(); ++r) {
        // Pivot 37 is bit 5 of word 1.
        const int p = pivot_[r];
        if ((v[static_cast<size_t>(p >> 5)] >> (p & 31)) & 1u)
            for (int k = 0; k < w_; ++k) v[static_cast<size_t>(k)] ^= rows_[r][static_cast<size_t>(k)];
    }
    for (int k = 0; k < w_; ++k) {
        const uint32_t x = v[static_cast<size_t>(k)];
        if (x != 0) {
            // The lowest set bit becomes the pivot. v was cleared at the earlier pivots, which
            // keeps the order rule above. The count of trailing zeros is undefined for 0, hence
            // the test before it.
            pivot_.push_back(k * 32 + __builtin_ctz(x));
            rows_.push_back(std::move(v));
            return true;
        }
    }
    return false;
}

ringspan::ringspan(int nbonds)
    : inuse_(static_cast<size_t>(nbonds > 0 ? nbonds : 0), 0), work_(static_cast<size_t>(nbonds > 0 ? nbonds : 0), 0)
{
}

// Take rings {0,1,2}, {2,3,4} and {0,1,3,4}. The first two bring new bonds and get pivots 0 and 3.
// The third has none: adding the second leaves {0,1,2}, adding the first leaves nothing, so it is
// dependent and the result is false. Bond numbers must lie below the nbonds given to the
// constructor.
bool ringspan::add(const int *bonds, size_t k)
{
    for (size_t j = 0; j < k; ++j)
        if (!inuse_[static_cast<size_t>(bonds[j])]) {
            // No earlier row holds this bond, so the ring is independent without reduction and can
            // be stored as it is.
            const int p = bonds[j];
            for (size_t t = 0; t < k; ++t) inuse_[static_cast<size_t>(bonds[t])] = 1;
            back_.push_back({std::vector<int>(bonds, bonds + k), p});
            return true;
        }
    // Every bond is in use: reduce by the rows from the last to the first.
    // A row clears its pivot, and no row before it holds that pivot again.
    std::vector<int> touched(bonds, bonds + k);
    for (size_t j = 0; j < k; ++j) work_[static_cast<size_t>(bonds[j])] ^= 1;
    auto reduce = [this, &touched](const row &r) {
        if (!work_[static_cast<size_t>(r.pivot)]) return;
        for (int b : r.bonds) {
            work_[static_cast<size_t>(b)] ^= 1;
            touched.push_back(b);
        }
    };
    for (size_t i = back_.size(); i-- > 0;) reduce(back_[i]);
    // Front rows were reduced by the back rows, and later back pivots are bonds new at that time,
    // so this pass brings no back pivot back. Each front row is also clear of the pivots of those
    // before it, which makes forward order right here.
    for (const row &r : front_) reduce(r);
    std::vector<int> rest;
    for (int b : touched)
        if (work_[static_cast<size_t>(b)]) {
            // touched may name a bond several times; clearing it at first sight enters it in rest
            // once and leaves work_ all zero for the next call.
            work_[static_cast<size_t>(b)] = 0;
            rest.push_back(b);
        }
    if (rest.empty()) return false;
    // Read before rest is moved away.
    const int p = rest.front();
    front_.push_back({std::move(rest), p});
    return true;
}

// list holds the ring sizes at 1 to nr and then the atoms of the rings one after another; entry 0
// is not read. For one triangle the size 3 is at 1 and the atoms are at 2 to 4. False means a list
// too short, a ring below three atoms or ring neighbours without a bond, and bits may then be
// partly filled.
bool ringbits(const std::vector<int> &list, int nr, const bondindex &bx, std::vector<std::vector<uint32_t>> &bits)
{
    bits.assign(static_cast<size_t>(nr > 0 ? nr : 0), std::vector<uint32_t>(static_cast<size_t>((bx.count + 31) / 32)));
    if (nr <= 0) return true;
    if (list.size() < static_cast<size_t>(nr) + 1) return false;
    size_t p = static_cast<size_t>(nr) + 1;
    for (int r = 0; r < nr; ++r) {
        const int k = list[static_cast<size_t>(r) + 1];
        if (k < 3 || list.size() < p + static_cast<size_t>(k)) return false;
        for (int j = 0; j < k; ++j) {
            const int a = list[p + static_cast<size_t>(j)];
            // The remainder joins the last atom to the first, closing the ring.
            const int b = list[p + static_cast<size_t>((j + 1) % k)];
            const int e = bx.find(a, b);
            if (e < 0) return false;
            bits[static_cast<size_t>(r)][static_cast<size_t>(e >> 5)] |= 1u << (e & 31);
        }
        p += static_cast<size_t>(k);
    }
    return true;
}

// As many independent rings as the cyclomatic number span all rings, so count and independence are
// enough. A molecule without rings and nr 0 gives 1.
int ringbasis(const std::vector<int> &list, int nr)
{
    bondindex bx;
    bx.build();
    if (nr != cyclomatic(bx)) return 0;
    std::vector<std::vector<uint32_t>> bits;
    if (!ringbits(list, nr, bx, bits)) return 0;
    // A ring with a bond outside all rings before it is independent of them:
    // when every ring has one, the list is a basis without the elimination,
    // whose cost grows with the square of the rings.
    {
        const size_t nw = static_cast<size_t>((bx.count + 31) / 32);
        std::vector<uint32_t> seen(nw, 0u);
        bool fresh = true;
        for (size_t r = 0; r < bits.size() && fresh; ++r) {
            const std::vector<uint32_t> &b = bits[r];
            bool any = false;
            for (size_t k = 0; k < nw; ++k) {
                any = any || (b[k] & ~seen[k]) != 0;
                seen[k] |= b[k];
            }
            fresh = any;
        }
        if (fresh) return 1;
    }
    // A ring without a new bond may still be independent. The four sides of a cube cover all 12
    // edges, so the bottom adds none, yet these five faces are a basis (12 - 8 + 1 = 5).
    gf2span span(bx.count);
    for (auto &b : bits)
        if (!span.add(std::move(b))) return 0;
    return 1;
}

// From each atom v a breadth-first tree is grown, and each bond outside the tree closes a cycle
// with the tree paths of its ends. The paths may meet before v, so a cycle need not contain v. A
// maxsize of 0 or less sets no limit.
std::vector<std::vector<int>> shortcycles(int maxsize)
{
    std::vector<std::vector<int>> list;
    const mol *m = curmol;
    if (m == nullptr) return list;
    const int nat = m->nat;
    bondindex bx;
    bx.build();
    auto valid = [nat](int a) { return a >= 1 && a <= nat; };
    // A cycle of k atoms through v closes over a bond whose ends lie at most
    // k/2 bonds from v.
    const int maxdepth = maxsize > 0 ? maxsize / 2 : nat;
    // Keyed by sorted bond numbers, so a ring found from several start atoms, or in another
    // direction, is listed once.
    std::set<std::vector<int>> seen;
    std::vector<int> parent(static_cast<size_t>(nat) + 1, 0), dist(static_cast<size_t>(nat) + 1, -1);
    std::vector<int> queue, left, right;
    auto D = [&dist](int a) { return dist[static_cast<size_t>(a)]; };
    auto up = [&parent](int a) { return parent[static_cast<size_t>(a)]; };
    for (int v = 1; v <= nat; ++v) {
        // Resets just the atoms reached from the last start; the others still hold -1.
        for (int a : queue) dist[static_cast<size_t>(a)] = -1;
        queue.assign(1, v);
        dist[static_cast<size_t>(v)] = 0;
        parent[static_cast<size_t>(v)] = 0;
        for (size_t q = 0; q < queue.size(); ++q) {
            const int x = queue[q];
            // Atoms at the limit are kept but not expanded. For maxsize 6 the limit is 3, and a
            // six-ring closes between depths 2 and 3.
            if (D(x) >= maxdepth) continue;
            for (int s = 0; s < maxnb; ++s) {
                const int y = m->at(x).nb[s];
                if (!valid(y) || D(y) >= 0) continue;
                dist[static_cast<size_t>(y)] = D(x) + 1;
                parent[static_cast<size_t>(y)] = x;
                queue.push_back(y);
            }
        }
        for (int x : queue)
            for (int s = 0; s < maxnb; ++s) {
                const int y = m->at(x).nb[s];
                // y < x drops the second view of a bond listed by both atoms, and D(y) < 0 means y
                // was not reached within the depth limit.
                if (!valid(y) || y < x || D(y) < 0 || x == v || y == v) continue;
                if (up(x) == y || up(y) == x) continue;
                // The two tree paths up to where they meet, and the bond.
                left.assign(1, x);
                right.assign(1, y);
                int a = x, b = y;
                while (D(a) > D(b)) left.push_back(a = up(a));
                while (D(b) > D(a)) right.push_back(b = up(b));
                // Both ends are now at equal depth, so climbing in step stops at the nearest
                // common atom, at the latest v.
                while (a != b) {
                    left.push_back(a = up(a));
                    right.push_back(b = up(b));
                }
                // Both paths end in the common atom, so the last entry of right is dropped. In the
                // ring 1-2-3-4 with v = 1 and 3 reached through 2, bond 3-4 gives left 3,2,1 and
                // right 4,1, hence 1,2,3,4.
                std::vector<int> ring(left.rbegin(), left.rend());
                ring.insert(ring.end(), right.begin(), right.end() - 1);
                // An atom that lists itself as neighbour would give a ring of one atom, which ends
                // here.
                if (ring.size() < 3 || (maxsize > 0 && static_cast<int>(ring.size()) > maxsize)) continue;
                std::vector<int> key;
                bool indexed = true;
                for (size_t j = 0; indexed && j < ring.size(); ++j) {
                    // A bond listed on one side only has no index: no ring through it.
                    const int k = bx.find(ring[j], ring[(j + 1) % ring.size()]);
                    if (k < 0) indexed = false;
                    else key.push_back(k);
                }
                std::sort(key.begin(), key.end());
                if (indexed && seen.insert(std::move(key)).second) list.push_back(std::move(ring));
            }
    }
    return list;
}

}  // namespace hx::perception
