// Connection-table editing and queries on the current molecule: bond list,
// bonds and their flags, deletion and addition of atoms, fragment blocks,
// ring-list queries, atom classes, key texts and small utilities.
#include "engine/core/ctedit.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/core/elements.h"
#include "engine/core/linbuf.h"
#include "engine/core/memory.h"
#include "engine/core/progword.h"
#include "engine/core/proplist.h"
#include "engine/core/workarrays.h"

namespace hx::engine {

namespace {

// Guards lookups in elsym: an atom's sy may lie outside the table. Code 0 passes, so callers that
// want to leave it out must test for it themselves.
bool iselem(int sy)
{
    return sy >= 0 && sy < nelem;
}

// Slot of a that names b, -1 when none.
int slotof(const atom &x, int b)
{
    // Searching for 0 finds a free slot, since an empty slot holds neighbour 0. Callers that look
    // for a real bond must therefore rule out b == 0 first.
    for (int j = 0; j < maxnb; ++j)
        if (x.nb[j] == b) return j;
    return -1;
}

// Geometry type of an atom from the work array, which is indexed by label.
int geomof(const atom &x)
{
    // Labels survive the deletion of other atoms, so the lookup still hits the right entry after
    // delatom has moved the records. Once setlabel renumbers moved atoms, the array no longer
    // matches until it is filled again. A label outside it reads as geometry 0.
    const auto &g = geotyp;
    return x.la >= 0 && static_cast<size_t>(x.la) < g.size() ? g[static_cast<size_t>(x.la)] : 0;
}

bool ringholds(const int *ra, int size, int a)
{
    return std::find(ra, ra + size, a) != ra + size;
}

}  // namespace

// ---------------------------------------------------------------- editing

namespace {

// Deletes every atom i with del[i] set, with the same result as deleting them
// one by one with delatom (or delatomc when coords is set), in one pass.
void delatoms(const std::vector<char> &del, bool coords)
{
    mol *m = curmol;
    // A del that is too short for the molecule changes nothing at all. Entry 0 is not read, since
    // atoms count from 1.
    if (m == nullptr || del.size() < static_cast<size_t>(m->nat) + 1) return;
    const int n = m->nat;
    std::vector<int> before(static_cast<size_t>(n) + 1, 0);  // deleted atoms among 1..i
    for (int i = 1; i <= n; ++i)
        before[static_cast<size_t>(i)] = before[static_cast<size_t>(i - 1)] + (del[static_cast<size_t>(i)] ? 1 : 0);
    const int ndel = before[static_cast<size_t>(n)];
    if (ndel == 0) return;
    // The number of deleted atoms up to x is how far atom x moves down. With 5 atoms and 2 and 4
    // deleted, before is 0,0,1,1,2,2, so atom 3 becomes 2 and atom 5 becomes 3.
    auto upto = [&](int x) { return before[static_cast<size_t>(std::clamp(x, 0, n))]; };
    auto gone = [&](int x) { return x >= 1 && x <= n && del[static_cast<size_t>(x)]; };

    for (int i = 1; i <= n; ++i) {
        if (del[static_cast<size_t>(i)]) continue;
        atom &x = m->at(i);
        for (int j = 0; j < maxnb; ++j) {
            if (x.nb[j] == 0) continue;
            // A lost neighbour clears its whole slot, bond order and flags included, so that a
            // bond stored there later does not inherit them.
            if (gone(x.nb[j])) {
                x.nb[j] = 0;
                x.bo[j] = 0;
                x.blabel[j] = 0;
                x.inbtyp[j] = 0;
            } else {
                x.nb[j] -= upto(x.nb[j]);
            }
        }
        // The ligand list has to follow the renumbering too. Losing a ligand in an even slot (0,
        // 2, ...) reverses the sign of st, one in an odd slot leaves it; two lost from even slots
        // cancel out. Entries of 0 or less name no atom and stay.
        if (x.st != 0) {
            for (int j = 0; j < maxnb; ++j) {
                if (x.lig[j] <= 0) continue;
                if (gone(x.lig[j])) {
                    x.lig[j] = 0;
                    if (j % 2 == 0) x.st = -x.st;
                } else {
                    x.lig[j] -= upto(x.lig[j]);
                }
            }
        }
    }
    const size_t nf = std::min({static_cast<size_t>(std::max(m->nfrag, 0)), m->ffirst.size(), m->flast.size()});
    for (size_t f = 0; f < nf; ++f) {
        int &first = m->ffirst[f];
        int &last = m->flast[f];
        // The first atom moves by the deletions before it, the last by those up to and including
        // it. A fragment 3..5 that loses atom 3 becomes 3..4; one that loses all three becomes
        // 3..2, an empty range.
        first -= upto(first - 1);
        last -= upto(last);
    }
    // Packing in place works because k never overtakes the record being read. It must come after
    // the neighbour numbers are rewritten, since that loop still addresses atoms by their old
    // numbers.
    int k = 0;
    for (int i = 1; i <= n; ++i)
        if (!del[static_cast<size_t>(i)]) m->atoms[static_cast<size_t>(k++)] = m->at(i);
    // The vector keeps its length, so the freed records are zeroed and remain as room for addatom.
    std::memset(m->atoms.data() + k, 0, sizeof(atom) * static_cast<size_t>(n - k));
    m->nat = k;

    if (coords) {
        // Row r belongs to atom r + 1. Rows beyond the last atom are kept, and an empty array
        // stays empty, which stands for no coordinates.
        auto squeeze = [&](auto &rows) {
            if (rows.empty()) return;
            size_t w = 0;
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

// Each bond is taken from its lower-numbered atom, so it appears once and the first atoms ascend,
// which bondidx needs for its search. The list is a snapshot: editing atoms or bonds afterwards
// does not update it.
void bondlist()
{
    bonds.clear();
    nbond = 0;
    if (curmol == nullptr) return;
    for (int a = 1; a <= curmol->nat; ++a) {
        const atom &x = curmol->at(a);
        for (int j = 0; j < maxnb; ++j)
            if (x.nb[j] > a) bonds.push_back({a, x.nb[j], x.bo[j]});
    }
    nbond = static_cast<int>(bonds.size());
}

// Both directions are tried before the results are combined: a failure on one atom neither
// prevents nor undoes the entry on the other.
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
    // An existing slot for b comes before a free one, so setting a bond twice changes its order
    // instead of storing it twice. The bond's flags are left as they are. When neither slot exists
    // the atom is full and nothing is written.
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

// Bits are only added, never cleared, and a pair that is not bonded is passed over silently.
// Neighbour 0 is refused because it would match a free slot and leave flags there for the next
// bond.
void setbflg1(int a, int b, int bits)
{
    if (!isatom(a) || b == 0) return;
    atom &x = curmol->at(a);
    if (int j = slotof(x, b); j >= 0) x.blabel[j] |= bits;
}

// Atoms above a move down by one, so a loop that deletes several must run from the highest number
// down, or mark them and call delmarked.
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

// k counts from 0, unlike atom numbers and the fragment marks of labfrag, which count from 1.
void delfrag(int k)
{
    mol *m = curmol;
    if (m == nullptr || k < 0 || k >= m->nfrag) return;
    if (static_cast<size_t>(k) >= std::min(m->ffirst.size(), m->flast.size())) return;
    std::vector<char> del(static_cast<size_t>(m->nat) + 1, 0);
    const int first = std::max(1, m->ffirst[static_cast<size_t>(k)]);
    const int last = std::min(m->nat, m->flast[static_cast<size_t>(k)]);
    for (int i = first; i <= last; ++i) del[static_cast<size_t>(i)] = 1;
    // Deleting first lets delatoms shift the bounds of the later fragments; the emptied entry is
    // removed afterwards. With 1..3, 4..5, 6..8 and k = 1 the bounds become 1..3, 4..3, 4..6, and
    // then 1..3, 4..6.
    delatoms(del, true);
    m->ffirst.erase(m->ffirst.begin() + k);
    m->flast.erase(m->flast.begin() + k);
    m->nfrag -= 1;
}

void addatom(int element)
{
    if (curmol == nullptr) {
        curmol = newmol(1);
        // The fragment starts as the empty range 1..0, so that the common increment at the end
        // makes it 1..1.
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
    // The reference is taken only after the resize, which may move the records.
    atom &x = m->at(m->nat);
    std::memset(&x, 0, sizeof x);
    x.sy = element;
    if (m->nfrag == 0) {
        // A molecule without fragment bounds gets one fragment over all atoms.
        m->nfrag = 1;
        m->ffirst = {1};
        m->flast = {m->nat - 1};
    }
    // The new atom has the highest number, so it can only extend the last fragment without
    // breaking the contiguous ranges. It has no bonds yet and its label is 0 until it is set.
    m->flast[static_cast<size_t>(m->nfrag - 1)] += 1;
}

void addatomc(int element)
{
    addatom(element);
    curmol->at(curmol->nat).alabel |= ahadd;
    proplist.clear();  // the per-atom values no longer fit the atoms
    // A coordinate array in use gets a zero row to stay in step with the atoms; an empty one stays
    // empty, so the molecule does not seem to have coordinates for one atom.
    if (!xyz.empty()) xyz.push_back({0.0, 0.0, 0.0});
    if (!xy.empty()) xy.push_back({0.0, 0.0});
}

// Numbers the connected parts from 1 in each atom's mark, overwriting what mark held, and returns
// how many there are. Each search starts at the lowest unmarked atom, so part numbers follow the
// lowest atom in each part.
int labfrag()
{
    mol *m = curmol;
    if (m == nullptr) return 0;
    const int n = m->nat;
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
                    // Marking on push, not on pop, keeps an atom in a ring from entering the stack
                    // twice.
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
    // The labels record each atom's number before the move; reorderrows relies on them afterwards
    // to find the old coordinate rows.
    setlabel();
    const int n = m->nat;
    const int k = labfrag();
    if (k <= 1) {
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
        // A fragment whose span is wider than its atom count has other atoms in between. For marks
        // 1,2,1 fragment 1 spans 3 places with 2 atoms, so split is set. The size in count[f + 1]
        // must be tested before the next line turns it into a running total.
        if (hi[static_cast<size_t>(f)] - lo[static_cast<size_t>(f)] + 1 != count[static_cast<size_t>(f) + 1]) split = 1;
        count[static_cast<size_t>(f) + 1] += count[static_cast<size_t>(f)];
    }
    // count[f] is now the number of atoms in fragments before f.
    std::vector<int> newpos(static_cast<size_t>(n) + 1, 0);
    std::vector<int> next(count.begin(), count.end());
    // Each atom takes the next place in its fragment's block, in the old order. Marks 1,2,1 give
    // totals 0,2,3 from count[1] on, so atoms 1, 2, 3 go to places 1, 3, 2.
    for (int i = 1; i <= n; ++i) newpos[static_cast<size_t>(i)] = ++next[static_cast<size_t>(m->at(i).mark)];

    std::vector<atom> out(m->atoms.size());
    for (int i = 1; i <= n; ++i) {
        // Work is done on a copy, because the marks and old numbers in m must stay readable until
        // every atom has been placed.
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
        m->ffirst[static_cast<size_t>(f - 1)] = count[static_cast<size_t>(f)] + 1;
        m->flast[static_cast<size_t>(f - 1)] = count[static_cast<size_t>(f) + 1];
    }
    return split;
}

namespace {

// Moves coordinate rows into the order blockfrag left, by each atom's label.
template <class Row>
void reorderrows(std::vector<Row> &rows)
{
    const int n = curmol->nat;
    // Too few rows for the atoms, as when there are no coordinates, leaves the array untouched.
    if (rows.size() < static_cast<size_t>(n)) return;
    // Rows are overwritten in turn, so they are read from a copy. If old atom 3 now stands second,
    // its label is still 3 and row 2 takes old row 3.
    std::vector<Row> old(rows.begin(), rows.begin() + n);
    for (int i = 1; i <= n; ++i) {
        const int la = curmol->at(i).la;
        if (la >= 1 && la <= n) rows[static_cast<size_t>(i - 1)] = old[static_cast<size_t>(la - 1)];
    }
}

}  // namespace

// Only xyz follows the atoms. A reord2d called afterwards would label the atoms in their new order
// and so leave the xy rows where they were.
int reordcoo()
{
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

// ---------------------------------------------------------------- queries

int bondidx(int a, int b)
{
    // bondlist stores the lower atom first, so the pair is put in that order before the search.
    const int lo = std::min(a, b), hi = std::max(a, b);
    // The list is made in ascending order of its first atoms: the rows of lo
    // are found by halving, not by a scan of the whole list.
    const auto end = bonds.begin() + std::min(static_cast<size_t>(std::max(nbond, 0)), bonds.size());
    for (auto r = std::lower_bound(bonds.begin(), end, lo, [](const bondrow &row, int at) { return row.a < at; });
         r != end && r->a == lo; ++r)
        if (r->b == hi) return static_cast<int>(r - bonds.begin());
    return 0;
}

int bondroom(int a, int b)
{
    if (a == b || !isatom(a) || !isatom(b)) return 0;
    const auto room = [](const atom &x, int other) { return slotof(x, other) >= 0 || slotof(x, 0) >= 0; };
    return room(curmol->at(a), b) && room(curmol->at(b), a);
}

int getbflg(int a, int b)
{
    if (!isatom(a) || b == 0) return 0;
    const atom &x = curmol->at(a);
    const int j = slotof(x, b);
    return j >= 0 ? x.blabel[j] : 0;
}

// Labels need not equal atom numbers once atoms have been deleted or reordered. When several atoms
// share a label the lowest-numbered one is returned.
int atbynum(int label)
{
    if (curmol == nullptr) return 0;
    for (int i = 1; i <= curmol->nat; ++i)
        if (curmol->at(i).la == label) return i;
    return 0;
}

int bndord(int a, int b)
{
    if (!isatom(a) || b == 0) return 0;
    const atom &x = curmol->at(a);
    const int j = slotof(x, b);
    return j >= 0 ? x.bo[j] : 0;
}

void setlabel()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i) curmol->at(i).la = i;
}

std::vector<float> extconn()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    std::vector<float> v(static_cast<size_t>(n) + 1, 0.0f), w(v.size(), 0.0f);
    for (int i = 1; i <= n; ++i) v[static_cast<size_t>(i)] = static_cast<float>(nconn(i));
    // Each round makes a value three times itself plus its neighbours' values, so after eight
    // rounds it reflects atoms up to eight bonds away. Starting values 1,2,1 along a chain become
    // 5,8,5. Writing into w keeps all atoms on the previous round's values.
    for (int it = 0; it < 8; ++it) {
        for (int i = 1; i <= n; ++i) {
            float s = 3.0f * v[static_cast<size_t>(i)];
            for (int b : curmol->at(i).nb)
                if (b >= 1 && b <= n) s += v[static_cast<size_t>(b)];
            w[static_cast<size_t>(i)] = s;
        }
        v.swap(w);
    }
    return v;
}

int nhexpl(int a)
{
    if (!isatom(a)) return 0;
    int k = 0;
    for (int b : curmol->at(a).nb)
        if (isatom(b) && curmol->at(b).sy == 1) k += 1;
    return k;
}

int nheavy(int a)
{
    if (!isatom(a)) return 0;
    int k = 0;
    for (int b : curmol->at(a).nb) {
        if (!isatom(b)) continue;
        const int sy = curmol->at(b).sy;
        // Code 0 counts as heavy here; codes outside the element table do not.
        if (iselem(sy) && sy != 1) k += 1;
    }
    return k;
}

int firstnb(int a)
{
    if (!isatom(a)) return 0;
    for (int b : curmol->at(a).nb)
        if (b != 0) return b;
    return 0;
}

// Only orders 1 to 3 add to the sum: a bond of order 4 contributes nothing.
int valsum(int a)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    int s = 0;
    for (int j = 0; j < maxnb; ++j)
        if (x.nb[j] != 0 && x.bo[j] >= 1 && x.bo[j] <= 3) s += x.bo[j];
    return s;
}

int inring(int n, int a, int b, int c, int d)
{
    if (nring <= 0 || !isatom(a) || !(curmol->at(a).alabel & aring)) return 0;
    const int want[4] = {a, b, c, d};
    n = std::clamp(n, 1, 4);
    // Consecutive atoms must be joined by ring bonds, which rejects most of a wrong path before
    // the ring list is walked. Only the first n arguments are looked at. The result is the size of
    // the first ring in list order that holds them all.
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

std::vector<int> ringsizes()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    std::vector<int> size(static_cast<size_t>(n) + 1, 0);
    if (n == 0) return size;
    eachring([&](const int *ra, int rs) {
        // The first ring in the list that holds an atom sets its size and later ones do not
        // replace it, just as ringsize stops at its first match.
        for (int k = 0; k < rs; ++k)
            if (isatom(ra[k]) && size[static_cast<size_t>(ra[k])] == 0) size[static_cast<size_t>(ra[k])] = rs;
        return false;
    });
    // ringsize answers 0 for an atom without the ring flag even if a listed ring holds it, so
    // those entries are cleared to agree.
    for (int a = 1; a <= n; ++a)
        if (!(curmol->at(a).alabel & aring)) size[static_cast<size_t>(a)] = 0;
    return size;
}

int insamring(int a, int b)
{
    return eachring([&](const int *ra, int rs) { return ringholds(ra, rs, a) && ringholds(ra, rs, b); }) ? 1 : 0;
}

int insamers(int a, int b)
{
    if (!isatom(a) || !isatom(b)) return 0;
    if (!(curmol->at(a).alabel & aring) || !(curmol->at(b).alabel & aring)) return 0;
    if (insamring(a, b)) return 1;
    const int n = curmol->nat;
    limints sys(static_cast<size_t>(n), "insamers", __LINE__);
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
        // Passes repeat because a ring may touch the system only through one added later in the
        // same pass. The loop ends when a whole pass adds nothing.
        for (bool grown = true; grown;) {
            grown = false;
            eachring([&](const int *ra, int rs) {
                int k = 0;
                for (int i = 0; i < rs; ++i) k += num(ra[i]) == s;
                // Two shared atoms, as in a fused pair, join a ring to the system; a single shared
                // atom, as in a spiro joint, does not. A ring already wholly numbered s is
                // skipped, or the passes would never end.
                if (k > 1 && k < rs) {
                    for (int i = 0; i < rs; ++i) num(ra[i]) = s;
                    grown = true;
                }
                return false;
            });
        }
        const int sa = sys[static_cast<size_t>(a)], sb = sys[static_cast<size_t>(b)];
        // The answer is known once both atoms have a number; until then the next unnumbered ring
        // starts another system.
        if (sa != 0 && sb != 0) return sa == sb ? 1 : 0;
    }
}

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
            // Fused rings share just two atoms and are passed over; a bridge needs more. In
            // norbornane the two five-membered rings share both bridgeheads and the atom between
            // them, three in all.
            if (shared <= 2) continue;
            int nbshared = 0;
            for (int nb : x.nb)
                if (nb != 0 && ringholds(r1, s1, nb) && ringholds(r2, s2, nb)) nbshared += 1;
            // At a bridgehead the shared path ends, so just one neighbour lies in both rings. The
            // one-atom bridge of norbornane has two such neighbours and is not counted.
            if (nbshared == 1) return 1;
        }
    }
    return 0;
}

int inaroring(int a, int b)
{
    return eachring([&](const int *ra, int rs) {
        bool hit = false;
        for (int i = 0; i < rs; ++i) {
            // The modulo adds the closing bond from the last atom to the first. One bond without
            // the aromatic flag rejects the ring, even if a-b was already found in it.
            const int p = ra[i], q = ra[(i + 1) % rs];
            if (!(getbflg(p, q) & barom)) return false;
            if ((p == a && q == b) || (p == b && q == a)) hit = true;
        }
        return hit;
    }) ? 1 : 0;
}

namespace {

// x has a double bond to an atom of one of the elements e1, e2.
bool doubleto(const atom &x, int e1, int e2)
{
    for (int j = 0; j < maxnb; ++j) {
        if (x.bo[j] != 2 || !isatom(x.nb[j])) continue;
        const int sy = curmol->at(x.nb[j]).sy;
        if (sy == e1 || sy == e2) return true;
    }
    return false;
}

// a is N with two free electrons bonded to an atom of element e and geometry
// type g that has a double bond to d1 or d2.
int nbonded(int a, int e, int g, int d1, int d2)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    if (x.sy != 7 || x.fe != 2) return 0;
    for (int b : x.nb) {
        if (!isatom(b)) continue;
        const atom &y = curmol->at(b);
        if (y.sy == e && geomof(y) == g && doubleto(y, d1, d2)) return 1;
    }
    return 0;
}

}  // namespace

int isamidn(int a)
{
    // The nitrogen's neighbour must be carbon with geometry code 3, which catgeom writes as SP2,
    // double bonded to oxygen or sulfur.
    return nbonded(a, 6, 3, 8, 16);
}

int issulfn(int a)
{
    // Here the neighbour is sulfur with geometry code 4 and oxygen is the only double-bond
    // partner, hence 8 given twice.
    return nbonded(a, 16, 4, 8, 8);
}

int isinvn(int a)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    if (x.sy != 7 || x.ch != 0 || geomof(x) != 4 || nconn(a) != 3) return 0;
    if (!(x.alabel & aring)) return 1;
    // Outside a ring the tests above are enough. In a ring the nitrogen must also have exactly one
    // bond that leaves the ring system, so one whose stored bonds are all ring bonds gives 0.
    int ringb = 0, chainb = 0;
    for (int j = 0; j < maxnb; ++j) {
        if (x.nb[j] == 0) continue;
        if (x.blabel[j] & bring)
            ringb += 1;
        else
            chainb += 1;
    }
    return chainb == 1 && ringb < 3 ? 1 : 0;
}

int elemno(const char *text)
{
    if (text == nullptr || text[0] == '\0') return 0;
    const char c0 = text[0];
    // Symbols in the table are two characters padded with a blank, so "C" is compared as 'C' and '
    // ' and does not match "Cl". Case matters, and anything after the second character is ignored.
    const char c1 = text[1] == '\0' ? ' ' : text[1];
    for (int e = 1; e < nelem; ++e)
        if (elsym[e][0] == c0 && elsym[e][1] == c1) return e;
    return 0;
}

// Equal values share a rank and ranks have no gaps; the result is one more than the highest rank.
// Values 30,10,30 get ranks 2,1,2 and the result is 3.
int rankvals(int n, const int *values, int *ranks)
{
    if (n <= 0) return 1;
    std::vector<int> v(values, values + n);
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    for (int i = 0; i < n; ++i)
        ranks[i] = static_cast<int>(std::lower_bound(v.begin(), v.end(), values[i]) - v.begin()) + 1;
    return static_cast<int>(v.size()) + 1;
}

// ---------------------------------------------------------------- texts

void catelem(std::string &text, int a)
{
    if (!isatom(a)) return;
    const int sy = curmol->at(a).sy;
    if (!iselem(sy)) return;
    text += elsym[sy][0];
    if (elsym[sy][1] != ' ') text += elsym[sy][1];
}

int catgeom(std::string &text, int a)
{
    static const char *const names[] = {nullptr, nullptr, "SP", "SP2", "SP3", "DSP3", "D2SP3", "S-4", "SP-5"};
    if (!isatom(a)) return 1;
    const int g = geomof(curmol->at(a));
    // Returns 1 and appends nothing for a code without a name, 0 when a name was added.
    if (g < 2 || g > 8) return 1;
    text += names[g];
    return 0;
}

void catbond(std::string &text, int order)
{
    switch (order) {
    case 1: text += '-'; break;
    case 2: text += '='; break;
    case 3: text += '#'; break;
    case 4: text += '.'; break;
    default: text += ' '; break;
    }
}

void catlabel(std::string &text, int a)
{
    if (isatom(a)) text += std::to_string(curmol->at(a).la);
}

// ---------------------------------------------------------------- utilities

char *strsave(const char *text)
{
    const size_t n = std::strlen(text) + 1;
    char *p = static_cast<char *>(Malloc(n));
    std::memcpy(p, text, n);
    return p;
}

char *strcpyn(char *dst, const char *src, size_t n)
{
    size_t i = 0;
    for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    // With n characters copied the terminator goes to dst[n], so dst needs room for n + 1.
    dst[i] = '\0';
    return dst;
}

void swapint(int &a, int &b)
{
    std::swap(a, b);
}

char *cpbuf(char *dst, const char *src)
{
    // The whole source is copied aside first, so writing dst cannot destroy text still to be read.
    const std::string tmp(src);
    std::memcpy(dst, tmp.c_str(), tmp.size() + 1);
    return dst;
}

void rotrec(void *array, int n, size_t size)
{
    if (array == nullptr || n < 2 || size == 0) return;
    const size_t un = static_cast<size_t>(n);
    const size_t total = un * size;
    // Small arrays use the stack and larger ones a temporary block. Records A B C become C A B;
    // they are moved as raw bytes, so they must be plain data.
    char local[5000];
    char *buf = total <= sizeof local ? local : static_cast<char *>(Malloc(total));
    std::memcpy(buf, array, total);
    char *out = static_cast<char *>(array);
    std::memcpy(out, buf + (un - 1) * size, size);
    std::memcpy(out + size, buf, (un - 1) * size);
    if (buf != local) std::free(buf);
}

double rndhalf(double x)
{
    const double f = std::floor(x);
    // Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
    return x - f >= 0.5 ? f + 1.0 : f;
}

void freeblst(blnode *first)
{
    while (first != nullptr) {
        // The link is read before the node that holds it is freed.
        blnode *next = first->next;
        std::free(first->block);
        std::free(first);
        first = next;
    }
}

int nolog(const char *, ...)
{
    return 0;
}

FILE *pfopen(const char *name, const char *mode)
{
    if (FILE *fp = std::fopen(name, mode); fp != nullptr) return fp;
    // The name is joined to progdir with no separator in between, so progdir has to end with one.
    // When both attempts fail the caller gets a null pointer after the message.
    const std::string path = std::string(progdir) + name;
    FILE *fp = std::fopen(path.c_str(), mode);
    if (fp == nullptr) tprintf("ERROR pfopen(): Can't open %s(%s)\n", name, path.c_str());
    return fp;
}

}  // namespace hx::engine
