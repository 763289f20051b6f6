// Connection-table editing on the current molecule: the bond list, bonds and
// their flags, deletion and addition of atoms, and the renumbering of atoms
// into fragment blocks.
#include "core/ctedit.h"

#include <algorithm>
#include <cstring>

#include "core/ctquery.h"
#include "core/proplist.h"

namespace hx::core {

namespace {

// Deletes every atom i with del[i] set, with the same result as deleting them
// one by one with delatom (or delatomc when coords is set), in one pass.
void delatoms(const std::vector<char> &del, bool coords)
{
    // Works in a fixed order: renumber references in the survivors, shift the fragment bounds,
    // then close the gaps. The first two steps look atoms up by their old numbers, so compaction
    // has to come last.
    mol *m = curmol;
    if (m == nullptr || del.size() < static_cast<size_t>(m->nat) + 1) return;
    const int n = m->nat;
    // With five atoms and 2 and 4 deleted, this holds 0,0,1,1,2,2, so atom 5 becomes 5 - 2 = 3.
    std::vector<int> before(static_cast<size_t>(n) + 1, 0);  // deleted atoms among 1..i
    for (int i = 1; i <= n; ++i)
        before[static_cast<size_t>(i)] = before[static_cast<size_t>(i - 1)] + (del[static_cast<size_t>(i)] ? 1 : 0);
    const int ndel = before[static_cast<size_t>(n)];
    if (ndel == 0) return;
    auto upto = [&](int x) { return before[static_cast<size_t>(std::clamp(x, 0, n))]; };
    auto gone = [&](int x) { return x >= 1 && x <= n && del[static_cast<size_t>(x)]; };

    for (int i = 1; i <= n; ++i) {
        if (del[static_cast<size_t>(i)]) continue;
        dropgone(m->at(i), gone, [&](int x) { return x - upto(x); });
    }
    // A bound falls by the deleted atoms below it, the upper one also by itself if deleted. A
    // fragment 3..4 that loses both atoms becomes 3..2, which is empty but keeps its entry.
    const size_t nf = std::min({static_cast<size_t>(std::max(m->nfrag, 0)), m->ffirst.size(), m->flast.size()});
    for (size_t f = 0; f < nf; ++f) {
        int &first = m->ffirst[f];
        int &last = m->flast[f];
        first -= upto(first - 1);
        last -= upto(last);
    }
    int k = 0;
    // k never runs ahead of the atom being read, so copying within the same array overwrites no
    // survivor before it has moved.
    for (int i = 1; i <= n; ++i)
        if (!del[static_cast<size_t>(i)]) m->atoms[static_cast<size_t>(k++)] = m->at(i);
    std::memset(m->atoms.data() + k, 0, sizeof(atom) * static_cast<size_t>(n - k));
    m->nat = k;

    if (coords) {
        auto squeeze = [&](auto &rows) {
            if (rows.empty()) return;
            size_t w = 0;
            // Row r belongs to atom r + 1 in the old numbering, hence n and not m->nat, which has
            // already shrunk. Rows beyond the atoms are kept.
            for (size_t r = 0; r < rows.size(); ++r)
                if (!(r < static_cast<size_t>(n) && del[r + 1])) rows[w++] = rows[r];
            rows.resize(w);
        };
        squeeze(xy);
        squeeze(xyz);
    }
}

}  // namespace

void delmarked(const std::vector<char> &del, bool coords)
{
    delatoms(del, coords);
}

void bondlist()
{
    bonds.clear();
    nbond = 0;
    if (curmol == nullptr) return;
    // Each bond is listed once, under its lower atom number. Walking a upwards leaves the rows
    // sorted by first atom, which the binary search in bondidx depends on.
    for (int a = 1; a <= curmol->nat; ++a) {
        const atom &x = curmol->at(a);
        for (int j = 0; j < maxnb; ++j)
            if (x.nb[j] > a) bonds.push_back({a, x.nb[j], x.bo[j]});
    }
    nbond = static_cast<int>(bonds.size());
}

int setbond(int a, int b, int order)
{
    const int ab = setbond1(a, b, order);
    const int ba = setbond1(b, a, order);
    return ab && ba;
}

int setbond1(int a, int b, int order)
{
    if (a == b || !isatom(a)) return 0;
    atom &x = curmol->at(a);
    // The slot already holding b is looked for before a free one. Taking the first free slot
    // straight away could enter the same neighbour twice; this way a repeated call just changes
    // the order.
    int j = slotof(x, b);
    if (j < 0) j = slotof(x, 0);
    if (j < 0) return 0;
    x.nb[j] = b;
    x.bo[j] = order;
    return 1;
}

void setbflg(int a, int b, int bits)
{
    setbflg1(a, b, bits);
    setbflg1(b, a, bits);
}

void setbflg1(int a, int b, int bits)
{
    // b == 0 has to be refused because 0 marks a free slot, and slotof would find one and flag it.
    // Bits are only added here, not cleared.
    if (!isatom(a) || b == 0) return;
    atom &x = curmol->at(a);
    if (int j = slotof(x, b); j >= 0) x.blabel[j] |= bits;
}

void delatom(int a)
{
    if (!isatom(a)) return;
    std::vector<char> del(static_cast<size_t>(curmol->nat) + 1, 0);
    del[static_cast<size_t>(a)] = 1;
    delatoms(del, false);
}

void delatomc(int a)
{
    if (!isatom(a)) return;
    std::vector<char> del(static_cast<size_t>(curmol->nat) + 1, 0);
    del[static_cast<size_t>(a)] = 1;
    delatoms(del, true);
}

void delfrag(int k)
{
    mol *m = curmol;
    if (m == nullptr || k < 0 || k >= m->nfrag) return;
    if (static_cast<size_t>(k) >= std::min(m->ffirst.size(), m->flast.size())) return;
    std::vector<char> del(static_cast<size_t>(m->nat) + 1, 0);
    // Bounds are clipped to the existing atoms, so the marks stay within del. An empty fragment
    // marks nothing, and only its entry goes.
    const int first = std::max(1, m->ffirst[static_cast<size_t>(k)]);
    const int last = std::min(m->nat, m->flast[static_cast<size_t>(k)]);
    for (int i = first; i <= last; ++i) del[static_cast<size_t>(i)] = 1;
    delatoms(del, true);
    // The entry is erased after delatoms, which has by then shifted the bounds of the later
    // fragments to the new numbering.
    m->ffirst.erase(m->ffirst.begin() + k);
    m->flast.erase(m->flast.begin() + k);
    m->nfrag -= 1;
}

void addatom(int element)
{
    if (curmol == nullptr) {
        // The first fragment starts empty as 1..0, so the increment at the end turns it into 1..1.
        curmol = newmol(1);
        curmol->nfrag = 1;
        curmol->ffirst = {1};
        curmol->flast = {0};
    }
    mol *m = curmol;
    // The record grows in place, so that holders of curmol keep a valid pointer.
    if (m->room() < m->nat + 1) {
        // Room for a typical molecule at once rather than growing from one atom.
        if (m->atoms.capacity() < 64) m->atoms.reserve(64);
        m->atoms.resize(static_cast<size_t>(m->nat) + 2);
    }
    m->nat += 1;
    // This reference may be taken only after the resize above, which can move the atoms to other
    // memory.
    atom &x = m->at(m->nat);
    std::memset(&x, 0, sizeof x);
    x.sy = element;
    if (m->nfrag == 0) {
        // A molecule without fragment bounds gets one fragment over all atoms.
        m->nfrag = 1;
        m->ffirst = {1};
        // The bound stops one short because the shared increment below counts the new atom: the
        // fifth atom sets 4 here, then 5.
        m->flast = {m->nat - 1};
    }
    // The new atom has the highest number, so it joins the last fragment, the only one that can
    // take it and stay contiguous.
    m->flast[static_cast<size_t>(m->nfrag - 1)] += 1;
}

void addatomc(int element)
{
    addatom(element);
    curmol->at(curmol->nat).alabel |= ahadd;
    proplist.clear();  // the per-atom values no longer fit the atoms
    // Empty coordinate arrays stay empty, meaning no coordinates; otherwise the atom gets a row at
    // the origin to keep rows and atoms in step.
    if (!xyz.empty()) xyz.push_back({0.0, 0.0, 0.0});
    if (!xy.empty()) xy.push_back({0.0, 0.0});
}

int labfrag()
{
    mol *m = curmol;
    if (m == nullptr) return 0;
    const int n = m->nat;
    // mark 0 means not yet reached; afterwards it holds the fragment number, counted from 1, which
    // blockfrag reads.
    for (int i = 1; i <= n; ++i) m->at(i).mark = 0;
    std::vector<int> stack;
    int k = 0;
    for (int s = 1; s <= n; ++s) {
        if (m->at(s).mark != 0) continue;
        k += 1;
        m->at(s).mark = k;
        stack.assign(1, s);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            for (int b : m->at(i).nb) {
                if (b >= 1 && b <= n && m->at(b).mark == 0) {
                    // Marking on push rather than on pop puts an atom on the stack only once, even
                    // when it is reached through several ring bonds.
                    m->at(b).mark = k;
                    stack.push_back(b);
                }
            }
        }
    }
    return k;
}

int blockfrag()
{
    mol *m = curmol;
    if (m == nullptr) return 0;
    // Saves the old number of each atom in la before anything moves; reorderrows needs it to find
    // the matching coordinate row.
    setlabel();
    const int n = m->nat;
    const int k = labfrag();
    if (k <= 1) {
        // An empty molecule has k = 0 and gets empty bound lists; a single fragment gets 1..n. No
        // atom moves in either case.
        m->nfrag = k;
        m->ffirst.assign(static_cast<size_t>(k), 1);
        m->flast.assign(static_cast<size_t>(k), n);
        return 0;
    }
    // Stable order by fragment number; fragments are numbered by their lowest atom.
    std::vector<int> count(static_cast<size_t>(k) + 2, 0);
    std::vector<int> lo(static_cast<size_t>(k) + 1, 0), hi(static_cast<size_t>(k) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        const int f = m->at(i).mark;
        count[static_cast<size_t>(f) + 1] += 1;
        if (lo[static_cast<size_t>(f)] == 0) lo[static_cast<size_t>(f)] = i;
        hi[static_cast<size_t>(f)] = i;
    }
    int split = 0;
    for (int f = 1; f <= k; ++f) {
        // A fragment is contiguous exactly when its span equals its size: atoms 1 and 3 span three
        // numbers but count two. The test must precede the next line, which turns the size into a
        // running total.
        if (hi[static_cast<size_t>(f)] - lo[static_cast<size_t>(f)] + 1 != count[static_cast<size_t>(f) + 1]) split = 1;
        count[static_cast<size_t>(f) + 1] += count[static_cast<size_t>(f)];
    }
    // count[f] is now the number of atoms in fragments before f.
    std::vector<int> newpos(static_cast<size_t>(n) + 1, 0);
    // Counting goes on in a copy because count is needed again for the bounds. With marks 1,2,1
    // the atoms 1,2,3 go to positions 1,3,2.
    std::vector<int> next(count.begin(), count.end());
    for (int i = 1; i <= n; ++i) newpos[static_cast<size_t>(i)] = ++next[static_cast<size_t>(m->at(i).mark)];

    std::vector<atom> out(m->atoms.size());
    for (int i = 1; i <= n; ++i) {
        // Marks and old numbers are read from the untouched record while the renumbered copy goes
        // to out, so no atom is seen half converted.
        atom x = m->at(i);
        for (int j = 0; j < maxnb; ++j) {
            const int b = x.nb[j];
            if (b != 0) x.nb[j] = (b >= 1 && b <= n) ? newpos[static_cast<size_t>(b)] : 0;
        }
        if (x.st != 0) {
            for (int j = 0; j < maxnb; ++j) {
                const int l = x.lig[j];
                if (l <= 0) continue;
                if (l <= n && m->at(l).mark == x.mark) {
                    x.lig[j] = newpos[static_cast<size_t>(l)];
                } else {
                    // A ligand outside the fragment is dropped as deleting it would.
                    x.lig[j] = 0;
                    if (j % 2 == 0) x.st = -x.st;
                }
            }
        }
        out[static_cast<size_t>(newpos[static_cast<size_t>(i)] - 1)] = x;
    }
    m->atoms = std::move(out);
    m->nfrag = k;
    m->ffirst.resize(static_cast<size_t>(k));
    m->flast.resize(static_cast<size_t>(k));
    for (int f = 1; f <= k; ++f) {
        // For marks 1,2,1 the running totals give the bounds 1..2 and 3..3.
        m->ffirst[static_cast<size_t>(f - 1)] = count[static_cast<size_t>(f)] + 1;
        m->flast[static_cast<size_t>(f - 1)] = count[static_cast<size_t>(f) + 1];
    }
    // 0 also means that the atom order did not change, since contiguous fragments are already in
    // the order of their lowest atoms.
    return split;
}

namespace {

// Moves coordinate rows into the order blockfrag left, by each atom's label.
template <class Row>
void reorderrows(std::vector<Row> &rows)
{
    const int n = curmol->nat;
    if (rows.size() < static_cast<size_t>(n)) return;
    // Rows are taken from a copy, as writing in place would destroy rows still to be read. With
    // labels 1,3,2 the new row 2 is old row 3.
    std::vector<Row> old(rows.begin(), rows.begin() + n);
    for (int i = 1; i <= n; ++i) {
        const int la = curmol->at(i).la;
        if (la >= 1 && la <= n) rows[static_cast<size_t>(i - 1)] = old[static_cast<size_t>(la - 1)];
    }
}

}  // namespace

int reordcoo()
{
    // Only xyz follows the atoms here. A later reord2d would not catch up xy, because blockfrag
    // renews the labels on every call.
    const int r = blockfrag();
    if (curmol != nullptr) reorderrows(xyz);
    return r;
}

int reord2d()
{
    const int r = blockfrag();
    if (curmol != nullptr) reorderrows(xy);
    return r;
}

}  // namespace hx::core
