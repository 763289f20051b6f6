#include "formats/sybheld.h"

#include <cstddef>
#include <utility>

#include "data/sybtab.h"
#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringlist.h"
#include "core/trace.h"
#include "formats/sybin.h"
#include "formats/sybnorm.h"
#include "formats/sybtypes.h"
#include "perception/kekule.h"
#include "perception/ringperception.h"

namespace hx::formats {

namespace {

int quiet(const char *, ...)
{
    return 0;
}

// The row of a type code, as the readers look it up; nullptr for none.
const sybtype *typerow(int code)
{
    for (const sybtype &r : sybtab)
        if (r.code == code) return &r;
    return nullptr;
}

// The reader's state, set as a reading of the file with the default input
// switches finds it, and the frame of curmol, kept for the time of a read-back.
class readstate {
public:
    readstate()
        : mol_(curmol), bonds_(std::move(bonds)), nbond_(nbond), rings_(std::move(rings)), nring_(nring),
          given_(std::move(sybgiven)), say_(tprintf), trace_(trace.c), term_(sybtermon), pf_(pfchg), csd_(sybcsd)
    {
        sybgiven.clear();
        tprintf = quiet;
        trace.c = 0;
        sybtermon = 1;
        pfchg = 0;
        sybcsd = 0;
    }
    ~readstate()
    {
        curmol = mol_;
        bonds = std::move(bonds_);
        nbond = nbond_;
        rings = std::move(rings_);
        nring = nring_;
        sybgiven = std::move(given_);
        tprintf = say_;
        trace.c = trace_;
        sybtermon = term_;
        pfchg = pf_;
        sybcsd = csd_;
    }
    // The ring list of the record as it was.
    const std::vector<int> &keptrings() const { return rings_; }
    int keptnring() const { return nring_; }
    readstate(const readstate &) = delete;
    readstate &operator=(const readstate &) = delete;

private:
    mol *mol_;
    std::vector<bondrow> bonds_;
    int nbond_;
    std::vector<int> rings_;
    int nring_;
    std::vector<char> given_;
    tprintf_t say_;
    int trace_, term_, pf_, csd_;
};

// The ring list of curmol from the record's own, which the writer has just
// perceived: the read-back copy has the same bonds, and so the same rings.
// A list that does not fit the copy is perceived anew.
void copyrings(const std::vector<int> &list, int count)
{
    rings = list;
    nring = count;
    int walked = 0;
    bool fits = true;
    for (ringref r : ringwalk()) {
        ++walked;
        for (int j = 0; j < r.size && fits; ++j) {
            const int a = r[j], b = r.next(j);
            fits = a >= 1 && a <= curmol->nat && b >= 1 && b <= curmol->nat && core::bndord(a, b) != 0;
        }
    }
    if (!fits || walked != nring) {
        perception::ringset(1);
        return;
    }
    for (ringref r : ringwalk())
        for (int j = 0; j < r.size; ++j) {
            curmol->at(r[j]).alabel |= aring;
            core::setbflg(r[j], r.next(j), bring);
        }
}

// The charges of the record as the reader gives them back, by atom
// position; empty when the reader would not get its aromatic bonds into a
// Kekule structure (it discards the record then, charges and all).
std::vector<int> readback(const std::vector<int> &atyp, const std::vector<int> &btyp, bool mol2)
{
    const mol &m = *curmol;
    const int n = m.nat;
    const std::vector<bondrow> rows = bonds;
    mol *r = core::newmol(n);
    r->nat = n;
    r->nfrag = m.nfrag;
    r->ffirst = m.ffirst;
    r->flast = m.flast;
    r->implicih = 1;
    r->intypset = 1;
    std::vector<int> back;
    {
        readstate keep;
        curmol = r;
        for (int i = 1; i <= n; ++i) {
            atom &a = r->at(i);
            const int t = atyp[static_cast<size_t>(i)];
            // The element comes from the type, as the readers take it: an
            // atom written Du is a dummy to them, without its charge.
            const sybtype *row = t == syb::DU ? nullptr : typerow(t);
            a.la = i;
            a.sy = row != nullptr ? row->element : 0;
            a.intyp = t;
            a.ch = row != nullptr ? row->charged : 0;
            a.alabel = aradfe;
            if (!mol2 && (t == syb::CAR || t == syb::NAR)) a.alabel |= aarom;
        }
        bool arom = false;
        for (size_t k = 0; k < rows.size() && k < btyp.size(); ++k) {
            const int t = btyp[k], a = rows[k].a, b = rows[k].b;
            core::setbond(a, b, t == 2 || t == 3 ? t : 1);
            core::setnbval(a, b, t);
            if (t != syb::BAR) continue;
            core::setbflg(a, b, barom);
            r->at(a).alabel |= aarom;
            r->at(b).alabel |= aarom;
            arom = true;
        }
        core::bondlist();
        copyrings(keep.keptrings(), keep.keptnring());
        sybgroups(mol2, nullptr);
        bool kekule = true;
        if (mol2 || arom) {
            kekule = perception::covabo() != 0;
            if (!mol2) sybperceive();
        }
        if (kekule) {
            sybcharges(mol2);
            back.resize(static_cast<size_t>(n) + 1);
            for (int i = 1; i <= n; ++i) back[static_cast<size_t>(i)] = r->at(i).ch;
        }
    }
    core::freemol(r);
    return back;
}

// Sum of the charges of atoms first..last.
int fragcharge(int first, int last, const std::vector<int> &ch)
{
    int sum = 0;
    for (int i = first; i <= last; ++i) sum += ch[static_cast<size_t>(i)];
    return sum;
}

// The atoms whose charge comes back otherwise, in groups: two of them that
// are bonded or have a neighbour in common (the oxygens of a nitro group)
// are of one group. By atom, 1 where the charges of its group sum otherwise
// than they did: charges that only moved within a group are not lost.
std::vector<char> lostgroups(const std::vector<int> &was, const std::vector<int> &back)
{
    const mol &m = *curmol;
    const int n = m.nat;
    std::vector<int> root(static_cast<size_t>(n) + 1, 0);  // 0 for atoms whose charge comes back
    auto up = [&root](int a) -> int & { return root[static_cast<size_t>(a)]; };
    auto find = [&up](int a) {
        while (up(a) != a) a = up(a) = up(up(a));
        return a;
    };
    auto join = [&](int a, int b) {
        if (b >= 1 && b <= n && up(b) != 0) up(find(b)) = find(a);
    };
    for (int i = 1; i <= n; ++i)
        if (was[static_cast<size_t>(i)] != back[static_cast<size_t>(i)]) up(i) = i;
    for (int i = 1; i <= n; ++i) {
        if (up(i) == 0) continue;
        for (int k = 0; k < maxnb; ++k) {
            const int x = m.at(i).nb[k];
            if (x < 1 || x > n) continue;
            join(i, x);
            for (int l = 0; l < maxnb; ++l) join(i, m.at(x).nb[l]);
        }
    }
    std::vector<int> moved(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (up(i) != 0) moved[static_cast<size_t>(find(i))] += back[k] - was[k];
    }
    std::vector<char> lost(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i)
        if (up(i) != 0) lost[static_cast<size_t>(i)] = moved[static_cast<size_t>(find(i))] != 0;
    return lost;
}

}  // namespace

void sybheld(const std::vector<int> &atyp, const std::vector<int> &btyp, bool mol2, const char *who)
{
    if (curmol == nullptr || atyp.size() < static_cast<size_t>(curmol->nat) + 1) return;
    const mol &m = *curmol;
    const int n = m.nat;
    std::vector<int> was(static_cast<size_t>(n) + 1, 0);
    bool charged = false;
    for (int i = 1; i <= n; ++i) {
        was[static_cast<size_t>(i)] = m.at(i).ch;
        charged = charged || m.at(i).ch != 0;
    }
    // A record without charges has none to lose.
    if (!charged) return;
    const std::vector<int> back = readback(atyp, btyp, mol2);
    if (back.empty()) return;
    // The fragments as the bounds give them; a record without sound bounds
    // is one fragment.
    std::vector<std::pair<int, int>> frags;
    for (int f = 0; f < m.nfrag && static_cast<size_t>(f) < m.ffirst.size() && static_cast<size_t>(f) < m.flast.size();
         ++f)
        frags.emplace_back(m.ffirst[static_cast<size_t>(f)], m.flast[static_cast<size_t>(f)]);
    bool sound = !frags.empty() && frags.front().first == 1 && frags.back().second == n;
    for (size_t f = 0; sound && f < frags.size(); ++f)
        sound = frags[f].first <= frags[f].second + 1 && (f == 0 || frags[f].first == frags[f - 1].second + 1);
    if (!sound) frags.assign(1, {1, n});
    std::vector<char> lost;
    for (const auto &[first, last] : frags) {
        if (fragcharge(first, last, was) == fragcharge(first, last, back)) continue;
        if (lost.empty()) lost = lostgroups(was, back);
        for (int i = first; i <= last; ++i) {
            const int c = was[static_cast<size_t>(i)];
            if (c == 0 || !lost[static_cast<size_t>(i)]) continue;
            tprintf("WARNING %s(): Charge %+d of atom %d cannot be held by its SYBYL type %s\n", who, c, i,
                    sybtname(i, atyp[static_cast<size_t>(i)]));
        }
    }
}

}  // namespace hx::formats
