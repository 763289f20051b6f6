// The DYANA library writer: the 3D model cut open into a spanning tree
// whose rotatable bonds are the torsions of a residue entry, with pseudo
// atoms for groups of equivalent hydrogens, the flexible rings opened and
// held by distance limits, the other rings kept rigid, and a linker residue
// in front.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/atomclass.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/ringquery.h"
#include "core/workarrays.h"
#include "formats/atomlabel.h"
#include "formats/ctxwrite.h"
#include "modelformats/atomnames.h"
#include "modelformats/fixedcolumns.h"
#include "modelformats/modelformats.h"
#include "modelformats/restraints.h"
#include "perception/prepare.h"

namespace hx::modelformats {

namespace {

constexpr int hydrogen = 1, carbon = 6, nitrogen = 7, oxygen = 8, phosphorus = 15, sulfur = 16, bromine = 35;
constexpr int maxelem = 130;
// The atom and torsion lines open with their number in four columns, and the
// tree numbers, which count the pseudo atoms too, stand in five columns
// each with nothing between them: both hold four digits.
constexpr int maxtree = 9999;
constexpr int linenb = 4;       // neighbours an atom line holds
// Atom and torsion names stand in five columns ("%-5.5s"), the type name
// right after them.
constexpr int namecols = 5;
constexpr int maxtaname = 999;  // "TA" and three digits; later torsions are "T" and four
constexpr int bondconj = 15;
constexpr char inflex = 1, inrigid = 2;  // a bond of a flexible ring, of a ring not opened

struct pseudo {
    int num = 0;  // tree number, 0 until numbered
    vec3 c{};     // mean of the group's hydrogens
    int written = 0;
};

struct atype {
    std::string name;
    double radius;
    int flag, element;
};

// The state of one record.
struct dyrec {
    std::vector<int> ropen;             // by atom: in a flexible ring
    std::vector<char> ringrow;          // by bond row: inflex, inrigid or both
    std::vector<int> parent;            // by atom: the atom it is walked from, 0 for a start
    std::vector<char> breaks;           // by atom: turning the tree bond from its parent breaks a bond
    std::vector<pseudo> pseudos;
    std::vector<int> pseudoof;          // by atom: index into pseudos, -1 none
    int cuts = 0, torsions = 0, total = 0, counter = 0, torsno = 0;
    const bondrows *br = nullptr;
};

atom &at(int a)
{
    return curmol->at(a);
}

// The element symbol, second letter upper case, X for no element.
std::string symbol(int a)
{
    const std::string s = upsymbol(at(a).sy);
    return s.empty() ? "X" : s;
}

bool iscut(int a, int slot)
{
    return (at(a).blabel[slot] & bcut) != 0;
}

void cutbond(dyrec &r, int a, int b)
{
    core::setbflg(a, b, bcut);
    r.cuts += 1;
}

int nconnuc(int a)
{
    int k = 0;
    for (int s = 0; s < maxnb; ++s)
        if (at(a).nb[s] > 0 && !iscut(a, s)) k += 1;
    return k;
}

// Openable ring bond: single, neither aromatic nor amide, between atoms of
// trigonal or higher geometry, neither a bridgehead.
bool dynrbond(int row)
{
    const bondrow &b = bonds[static_cast<size_t>(row)];
    const int flags = core::getbflg(b.a, b.b);
    return geom(b.a) >= geosp2 && geom(b.b) >= geosp2 && b.bo == 1 && !(flags & (barom | bamide)) &&
           !core::isbridgh(b.a) && !core::isbridgh(b.b);
}

// Rings that DYANA may open: few trigonal atoms and enough openable bonds.
void dynrmark(dyrec &r, const bondrows &br)
{
    r.ropen.assign(static_cast<size_t>(curmol->nat) + 1, 0);
    r.ringrow.assign(static_cast<size_t>(std::max(nbond, 0)), 0);
    core::eachring([&](const int *ra, int rs) {
        int k = 0, o = 0;
        for (int i = 0; i < rs; ++i) {
            k += geom(ra[i]) == geosp2;
            const int row = br.between(ra[i], ra[(i + 1) % rs]);
            o += row >= 0 && dynrbond(row);
        }
        const bool flex = ((rs == 4 || rs == 5) && k < 4 && o > 1) || (rs == 6 && k < 5 && o > 2) ||
                          (rs >= 7 && rs <= 9 && o > 2);
        for (int i = 0; i < rs; ++i) {
            if (flex) r.ropen[static_cast<size_t>(ra[i])] = 1;
            const int row = br.between(ra[i], ra[(i + 1) % rs]);
            if (row >= 0 && row < nbond) r.ringrow[static_cast<size_t>(row)] |= flex ? inflex : inrigid;
        }
        return false;
    });
}

bool dynbcut(const dyrec &r, int a, int b)
{
    return r.ropen[static_cast<size_t>(a)] && r.ropen[static_cast<size_t>(b)];
}

void dynqadd(dyrec &r, const std::vector<int> &group)
{
    pseudo q;
    for (int h : group) {
        for (int k = 0; k < 3; ++k) q.c[static_cast<size_t>(k)] += xyz[static_cast<size_t>(h - 1)][static_cast<size_t>(k)];
        r.pseudoof[static_cast<size_t>(h)] = static_cast<int>(r.pseudos.size());
    }
    for (double &v : q.c) v /= static_cast<double>(group.size());
    r.pseudos.push_back(q);
    r.total += 1;
}

// Pseudo atoms: the hydrogens of one atom, then equivalent hydrogens on
// aromatic atoms of one ring system.
void dynpseu(dyrec &r)
{
    const int n = curmol->nat;
    r.pseudoof.assign(static_cast<size_t>(n) + 1, -1);
    for (int a = 1; a <= n; ++a) at(a).mark = 0;
    for (int a = 1; a <= n; ++a) {
        if (core::nconn(a) - core::nheavy(a) <= 1) continue;
        std::vector<int> group;
        for (int h : at(a).nb)
            if (h > 0 && at(h).sy == hydrogen && !at(h).mark) {
                at(h).mark = 1;
                group.push_back(h);
            }
        if (!group.empty()) dynqadd(r, group);
    }
    auto aromh = [](int h) {
        const int p = core::firstnb(h);
        return at(h).sy == hydrogen && !at(h).mark && p > 0 && (at(p).alabel & aarom);
    };
    for (int i = 1; i <= n; ++i) {
        if (!aromh(i)) continue;
        std::vector<int> group;
        for (int j = i + 1; j <= n; ++j) {
            if (!aromh(j) || at(j).hash != at(i).hash) continue;
            if (!core::insamers(core::firstnb(i), core::firstnb(j))) continue;
            if (group.empty()) {
                group.push_back(i);
                at(i).mark = 1;
            }
            group.push_back(j);
            at(j).mark = 1;
        }
        if (group.size() > 1) dynqadd(r, group);
    }
}

void number(dyrec &r, int a, int p)
{
    at(a).la = ++r.counter;
    r.parent[static_cast<size_t>(a)] = p;
    const int q = r.pseudoof[static_cast<size_t>(a)];
    if (q >= 0 && r.pseudos[static_cast<size_t>(q)].num == 0) r.pseudos[static_cast<size_t>(q)].num = ++r.counter;
}

using torscb = void (*)(dyrec &, int, int);

// Side branches are numbered before the chain goes on along the last open
// neighbour; a neighbour numbered already closes a ring, whose bond is cut.
void dytree1(dyrec &r, int a, int p, torscb cb)
{
    if (at(a).la != 0) return;
    number(r, a, p);
    int c = a;
    for (;;) {
        if (cb != nullptr) cb(r, c, p);
        std::vector<int> open;
        for (int s = 0; s < maxnb; ++s) {
            const int nb = at(c).nb[s];
            if (nb <= 0 || nb == p || iscut(c, s)) continue;
            if (at(nb).la == 0)
                open.push_back(nb);
            else if (at(nb).la > 0)
                cutbond(r, c, nb);
        }
        if (open.empty()) return;
        const int next = open.back();
        at(next).la = -1;
        for (size_t k = 0; k + 1 < open.size(); ++k)
            if (at(open[k]).la == 0) dytree1(r, open[k], c, cb);
        number(r, next, c);
        p = c;
        c = next;
    }
}

// The next start: a terminal atom, else an atom with a ring bond (its first
// ring bond cut), else a lone atom.
int dynroot(dyrec &r)
{
    const int n = curmol->nat;
    for (int a = 1; a <= n; ++a)
        if (at(a).la == 0 && core::nconn(a) == 1) return a;
    for (int a = 1; a <= n; ++a) {
        if (at(a).la != 0) continue;
        for (int s = 0; s < maxnb; ++s)
            if (at(a).nb[s] > 0 && (at(a).blabel[s] & bring)) {
                cutbond(r, a, at(a).nb[s]);
                return a;
            }
    }
    for (int a = 1; a <= n; ++a)
        if (at(a).la == 0 && core::nconn(a) == 0) return a;
    return 0;
}

void dytree(dyrec &r, torscb cb)
{
    for (int a = 1; a <= curmol->nat; ++a) at(a).la = 0;
    r.parent.assign(static_cast<size_t>(curmol->nat) + 1, 0);
    r.counter = 0;
    for (int s = dynroot(r); s != 0; s = dynroot(r)) dytree1(r, s, 0, cb);
}

// What stands at each tree number: an atom (> 0), a pseudo atom (-1 - its
// index) or nothing (0).
std::vector<int> treemap(const dyrec &r)
{
    std::vector<int> m(static_cast<size_t>(r.total) + 1, 0);
    for (int a = 1; a <= curmol->nat; ++a)
        if (at(a).savela >= 1 && at(a).savela <= r.total) m[static_cast<size_t>(at(a).savela)] = a;
    for (size_t q = 0; q < r.pseudos.size(); ++q) {
        const int num = r.pseudos[q].num;
        if (num >= 1 && num <= r.total && m[static_cast<size_t>(num)] == 0)
            m[static_cast<size_t>(num)] = -1 - static_cast<int>(q);
    }
    return m;
}

// The walk numbers each subtree in one run, an atom before the atoms below
// it. Turning the tree bond from p to c moves the atoms numbered after c in
// its subtree; a cut bond from one of them to an atom outside the subtree
// other than p breaks unless a link line holds it. From the last number to
// the first, each atom passes up the last number below it and the lowest and
// highest numbers that the unheld cut bonds below it reach; p's number may
// be the lowest, so the two lowest are kept.
void dynbreaks(dyrec &r, const std::vector<int> &tree)
{
    struct reach {
        int hi = 0, top = 0, low1 = INT_MAX, low2 = INT_MAX;
        void low(int v)
        {
            if (v < low1) {
                low2 = low1;
                low1 = v;
            } else if (v > low1 && v < low2) {
                low2 = v;
            }
        }
    };
    const size_t n = static_cast<size_t>(curmol->nat) + 1;
    std::vector<reach> below(n);
    r.breaks.assign(n, 0);
    for (size_t t = tree.size(); t-- > 1;) {
        const int a = tree[t];
        if (a <= 0) continue;
        reach g = below[static_cast<size_t>(a)];
        const int p = r.parent[static_cast<size_t>(a)], lo = at(a).savela;
        g.hi = std::max(g.hi, lo);
        const int low = p > 0 && g.low1 == at(p).savela ? g.low2 : g.low1;
        r.breaks[static_cast<size_t>(a)] = g.top > g.hi || low < lo;
        if (p == 0) continue;
        for (int s = 0; s < maxnb; ++s) {
            const int nb = at(a).nb[s];
            if (nb > 0 && iscut(a, s) && !dynbcut(r, a, nb)) {
                g.top = std::max(g.top, at(nb).savela);
                g.low(at(nb).savela);
            }
        }
        reach &up = below[static_cast<size_t>(p)];
        up.hi = std::max(up.hi, g.hi);
        up.top = std::max(up.top, g.top);
        up.low(g.low1);
        up.low(g.low2);
    }
}

bool dynrotb(const dyrec &r, int row)
{
    const bondrow &b = bonds[static_cast<size_t>(row)];
    const int flags = core::getbflg(b.a, b.b);
    if (flags & (bcut | bamide | barom)) return false;
    // A ring that is not opened keeps the model's geometry, also where it
    // shares a bond with a flexible ring.
    if ((flags & bring) && r.ringrow[static_cast<size_t>(row)] != inflex) return false;
    const int c = r.parent[static_cast<size_t>(b.b)] == b.a ? b.b : r.parent[static_cast<size_t>(b.a)] == b.b ? b.a : 0;
    if (c == 0 || r.breaks[static_cast<size_t>(c)]) return false;
    for (int x : {b.a, b.b})
        if (at(x).sy < 0 || at(x).sy > maxelem || nconnuc(x) < 2 || geom(x) == geosp) return false;
    const int type = static_cast<size_t>(row) < bondtyp.size() ? bondtyp[static_cast<size_t>(row)] : 0;
    return type < bondconj && b.bo != 2;
}

// The neighbour of a other than excl over bonds not cut with the lowest
// first-walk number.
int dynprev(int a, int excl)
{
    int best = 0;
    for (int s = 0; s < maxnb; ++s) {
        const int nb = at(a).nb[s];
        if (nb <= 0 || nb == excl || iscut(a, s)) continue;
        if (best == 0 || at(nb).savela < at(best).savela) best = nb;
    }
    return best;
}

// The atoms beyond the bond from excl to a over bonds not cut, a left out.
std::vector<int> beyond(int excl, int a)
{
    std::vector<int> out, stack{a};
    std::vector<char> seen(static_cast<size_t>(curmol->nat) + 1, 0);
    seen[static_cast<size_t>(a)] = seen[static_cast<size_t>(excl)] = 1;
    while (!stack.empty()) {
        const int x = stack.back();
        stack.pop_back();
        for (int s = 0; s < maxnb; ++s) {
            const int nb = at(x).nb[s];
            if (nb <= 0 || seen[static_cast<size_t>(nb)] || iscut(x, s)) continue;
            seen[static_cast<size_t>(nb)] = 1;
            out.push_back(nb);
            stack.push_back(nb);
        }
    }
    return out;
}

int dynlast(int excl, int a)
{
    int best = 0;
    for (int x : beyond(excl, a))
        if (best == 0 || at(x).savela > at(best).savela) best = x;
    return best;
}

// The atoms that move with a torsion must be numbered from l to e without gaps.
bool dynmove(const dyrec &r, int excl, int a, int l, int e)
{
    const int lo = at(l).savela, hi = at(e).savela;
    if (hi < lo) return false;
    std::vector<char> met(static_cast<size_t>(hi - lo) + 1, 0);
    auto meet = [&](int num) {
        if (num < lo || num > hi) return false;
        met[static_cast<size_t>(num - lo)] = 1;
        return true;
    };
    for (int x : beyond(excl, a)) {
        if (!meet(at(x).savela)) return false;
        const int q = r.pseudoof[static_cast<size_t>(x)];
        if (q >= 0 && !meet(r.pseudos[static_cast<size_t>(q)].num)) return false;
    }
    for (char m : met)
        if (!m) return false;
    return true;
}

void dyntors(dyrec &r, int c, int p)
{
    if (p == 0) return;
    const int row = r.br->between(c, p);
    if (row < 0 || !dynrotb(r, row)) return;
    const int i = dynprev(p, c), l = dynprev(c, p), e = dynlast(p, c);
    if (i == 0 || l == 0 || e == 0) return;
    r.torsno += 1;
    // Torsion names are told apart by their five columns too: TA1000 would
    // be TA100.
    char ta[16];
    std::snprintf(ta, sizeof ta, r.torsno <= maxtaname ? "TA%d" : "T%d", r.torsno);
    bprintf("%4d %-5.5s                    %5d%5d%5d%5d%5d\n", r.torsno, ta, at(i).savela, at(p).savela, at(c).savela,
            at(l).savela, at(e).savela);
    if (!dynmove(r, p, c, l, e))
        tprintf("ERROR wdyana(): inconsistent list of moving atoms at torsion %d-%d\n", at(p).savela, at(c).savela);
}

atype dyntname(int a)
{
    const atom &x = at(a);
    std::string suffix;
    double radius = 0.0;
    int flag = 0;
    switch (x.sy) {
    case hydrogen: {
        radius = 1.0;
        const int p = core::firstnb(a);
        if (p > 0 && (at(p).sy == oxygen || at(p).sy == nitrogen)) {
            suffix = "DO";
            flag = 1;
            if (core::isamidn(p) || core::issulfn(p)) {
                suffix = "AM";
                radius = 0.95;
            }
        }
        break;
    }
    case carbon:
        suffix = x.alabel & aarom ? "AR" : "";
        radius = x.alabel & aarom ? 1.35 : 1.4;
        break;
    case nitrogen:
    case oxygen:
        suffix = x.fe >= 2 ? "AC" : "";
        radius = x.sy == nitrogen ? 1.3 : 1.2;
        flag = -1;
        break;
    case phosphorus:
    case sulfur: radius = 1.6; break;
    case bromine: radius = 1.75; break;
    default: radius = (x.sy >= 0 && x.sy < nelem ? vdwrad[x.sy] : 0.0) - 0.25; break;
    }
    return {"X" + symbol(a) + suffix, radius, flag, x.sy};
}

void dynhead()
{
    char stamp[formats::histlinelen + 1];
    formats::histline(stamp);
    bprintf("COMMENT   %s\n", stamp);
    bprintf("          compound name %s\n", curmol->name);
    bprintf("          residue %s %d\n", wresnam, wresno);
    bprintf("\n\nCOMMENT   This file holds one residue for the DYANA residue library, written\n"
            "          from the 3D model above, in the library format that the DYANA user's\n"
            "          manual describes. To use it:\n\n"
            "          1. Copy the atom types listed below (lines starting with #) into the\n"
            "             ATOMTYPES section of your library, remove the #'s and raise the\n"
            "             number of atom types given after the ATOMTYPES keyword.\n"
            "          2. Copy the linker residue L<name> and the residue itself into the\n"
            "             residue part of the library. The residue name and number come from\n"
            "             the options resnam=<name> and resno=<number>; atom names are the\n"
            "             element with the atom's number in the input, or the input's own\n"
            "             names with the option keepnames.\n"
            "          3. Where rings were opened, write the distance limits given below into\n"
            "             an upl and a lol file, and add the link statements to the sequence\n"
            "             file, so that the rings close again during the calculation.\n\n"
            "          Known problems:\n"
            "          - Rings that are not opened keep the geometry of the input model.\n"
            "          - An atom line holds four bonded atoms; an atom with more bonds loses\n"
            "             the others in its line (a warning names it).\n"
            "          - Pseudo atoms stand at the mean position of their hydrogens only in\n"
            "             the conformation written here.\n\n");
}

void dynatyp(const std::vector<atype> &types)
{
    bprintf("\nCOMMENT   Add the atom type list below in the appropriate place of your\n"
            "          residue library and remove the #'s in the 1st column. This\n"
            "          is very likely under an already existing keyword ATOMTYPES.\n"
            "          Don't forget to adjust the number of atom types after the\n"
            "          ATOMTYPES keyword.\n\n"
            "          The indices running in the 1st column are arbitrary and do\n"
            "          not need to be changed. The atom types for this residue are generated\n"
            "          from scratch and named X<element symbol><type descriptor>.\n"
            "          All N's and O's with at least one free electron pair are deemed\n"
            "          acceptors \"AC\". All H's bound to an O or N are deemed donors \"DO\"\n"
            "          or amide H \"AM\". Aromatic C's are named \"AR\". There is no further\n"
            "          distinction between all other atoms with the same atomic number.\n \n");
    bprintf("#ATOMTYPES %5d\n", static_cast<int>(types.size()));
    for (size_t k = 0; k < types.size(); ++k)
        bprintf("#%4d %-5.5s%10.2f%5d%5d\n", static_cast<int>(k) + 1, types[k].name.c_str(), types[k].radius,
                types[k].flag, types[k].element);
    bprintf("#\n");
}

void dynring(const dyrec &r)
{
    std::vector<int> rows;
    for (int k = 0; k < nbond; ++k) {
        const bondrow &b = bonds[static_cast<size_t>(k)];
        if ((core::getbflg(b.a, b.b) & bcut) && dynbcut(r, b.a, b.b)) rows.push_back(k);
    }
    if (r.cuts == 0 || rows.empty()) return;
    bprintf("\nCOMMENT   Some of the rings in this residue have been opened in order to allow\n"
            "          Dyana to generate conformations for them. In order to maintain proper\n"
            "          3D structures, Dyana will need to read in two files with upper and\n"
            "          lower distance limits for the 1-2 and 1-3 distances around the closure\n"
            "          bonds. Just copy the lines below into two files with the mandatory\n"
            "          extensions upl and lol (e.g., bla.upl and  bla.lol) and read them into\n"
            "          Dyana by using the appropriate commands (e.g., \"read upl bla\" and\n"
            "          \"read lol bla\"). Check at the same time whether the residue numbers\n"
            "          and names for the distance limits are consistent with the rest of your\n"
            "          setup for this residue. How to change residue name and number please\n"
            "          refer to the general COMMENT's above.\n\n"
            "          The same procedure is recommended for adding \"link\" statements to\n"
            "          the sequence file (e.g., bla.seq). Immediately after the distance\n"
            "          constraints follow link statements for each ring bond which has been\n"
            "          opened. Just add them to the appropriate sequence file.\n \n");
    auto limit = [](int a, int b) {
        bprintf("%4d %-5.5s %-5.5s   %4d %-5.5s %-5.5s   %10.2f   10.0\n", wresno, wresnam, at(a).aname, wresno, wresnam,
                at(b).aname, bonddist(a, b));
    };
    for (int k : rows) {
        const bondrow &b = bonds[static_cast<size_t>(k)];
        limit(b.a, b.b);
        for (int x : at(b.a).nb)
            if (x > 0 && x != b.b) limit(b.b, x);
        for (int x : at(b.b).nb)
            if (x > 0 && x != b.a) limit(b.a, x);
    }
    bprintf("\n");
    for (int k : rows) {
        const bondrow &b = bonds[static_cast<size_t>(k)];
        bprintf("link %-5.5s %4d %-5.5s %4d\n", at(b.a).aname, wresno, at(b.b).aname, wresno);
    }
    bprintf("\n");
}

void coords(const vec3 &c)
{
    bprintf("%10.4f%10.4f%10.4f", c[0], c[1], c[2]);
}

void dynlink(const dyrec &r, const std::vector<int> &tree)
{
    bprintf("\nCOMMENT   The following pseudo residue is needed to link your residue to the rest\n"
            "          of the structure. It consists of a pseudo torsion, three pseudo atoms\n"
            "          (Q1-Q3) with arbitrary coordinates, and exact copies of the first three\n"
            "          atoms of the real residue (with pseudo atom types and without any neighbors).\n"
            "          The residue name for this linker is \"L+<your_residue_name>\" (please refer\n"
            "          to the general COMMENT's above in order to find out how to change it).\n\n");
    bprintf("RESIDUE   L%-4.4s    1    6    3    3\n"
            "   1 LB                           2    3    4    5    0\n"
            "   1 Q1   XPSEU                   0.0000    0.0000    0.0000    0    0    0    0    0\n"
            "   2 Q2   XPSEU                   1.0000    0.0000    0.0000    0    0    0    0    0\n"
            "   3 Q3   XPSEU                   1.0000    1.0000    0.0000    0    0    0    0    0\n",
            wresnam);
    for (int t = 1; t <= 3 && t < static_cast<int>(tree.size()); ++t) {
        const int x = tree[static_cast<size_t>(t)];
        if (x == 0) continue;
        char q[16];
        std::snprintf(q, sizeof q, "Q%d", t);
        bprintf("%4d %-5.5s%-5.5s               ", t + 3, x > 0 ? at(x).aname : q, "XPSEU");
        coords(x > 0 ? xyz[static_cast<size_t>(x - 1)] : r.pseudos[static_cast<size_t>(-1 - x)].c);
        bprintf("%5d%5d%5d%5d%5d\n", 0, 0, 0, 0, 0);
    }
    bprintf("\n");
}

void dynres(const dyrec &r)
{
    bprintf("\nCOMMENT   Here starts the residue itself. You can change its name and number\n"
            "          --please refer to the general COMMENT's above. Atom names are by default\n"
            "          generated from the element symbol and the atom index in the original\n"
            "          input file. Atom names can be imported from the input file (see general\n"
            "          COMMENT's above.\n\n"
            "          Pseudo atoms (Q*) are added to groups of equivalent H's and get the\n"
            "          averaged 3D coordinates of these.\n\n");
    bprintf("RESIDUE   %-5.5s%5d%5d%5d%5d\n", wresnam, r.torsions, r.total, 1, r.total);
}

// An atom line names four bonded atoms in slot order: an atom with more
// keeps its tree bonds first and loses the rest from its line, since a
// fifth number would be read as the pseudo atom.
void dynatom(const dyrec &r, int a)
{
    const atom &x = at(a);
    bprintf("%4d %-5.5s%-5.5s               ", x.savela, x.aname, dyntname(a).name.c_str());
    coords(xyz[static_cast<size_t>(a - 1)]);
    std::vector<int> nb;
    for (int s = 0; s < maxnb; ++s)
        if (x.nb[s] > 0) nb.push_back(at(x.nb[s]).savela);
    if (nb.size() > static_cast<size_t>(linenb)) {
        nb.clear();
        for (bool cut : {false, true})
            for (int s = 0; s < maxnb; ++s)
                if (x.nb[s] > 0 && iscut(a, s) == cut) nb.push_back(at(x.nb[s]).savela);
        std::string lost;
        for (size_t k = linenb; k < nb.size(); ++k) lost += " " + std::to_string(nb[k]);
        tprintf("WARNING wdyana(): Atom %s has %d bonded atoms, its line holds %d: the bonds to%s are not written\n",
                x.aname, static_cast<int>(nb.size()), linenb, lost.c_str());
        nb.resize(static_cast<size_t>(linenb));
    }
    nb.resize(static_cast<size_t>(linenb), 0);
    for (int v : nb) bprintf("%5d", v);
    const int q = r.pseudoof[static_cast<size_t>(a)];
    bprintf("%5d\n", q >= 0 ? r.pseudos[static_cast<size_t>(q)].num : 0);
}

void dynatoms(dyrec &r, const std::vector<int> &tree)
{
    for (int t = 1; t < static_cast<int>(tree.size()); ++t) {
        const int x = tree[static_cast<size_t>(t)];
        if (x > 0) {
            dynatom(r, x);
        } else if (x < 0) {
            pseudo &q = r.pseudos[static_cast<size_t>(-1 - x)];
            if (q.written) continue;
            q.written = 1;
            char name[16];
            std::snprintf(name, sizeof name, "Q%d", q.num);
            bprintf("%4d %-5.5s%-5.5s               ", q.num, name, "XPSEU");
            coords(q.c);
            bprintf("%5d%5d%5d%5d%5d\n", 0, 0, 0, 0, 0);
        }
    }
    bprintf("\n");
}

// Every atom and pseudo atom of the residue is named by the text of its
// five columns: a name cut to them (CL1234 to CL123) would name another
// atom, or none. False after a message that refuses the record when a name
// does not fit or two are the same.
bool namesfit(const dyrec &r)
{
    const int n = curmol->nat;
    std::vector<std::pair<std::string, int>> names;  // name, atom (pseudo atoms: minus their number)
    names.reserve(static_cast<size_t>(r.total));
    for (int a = 1; a <= n; ++a) {
        std::string t(at(a).aname, strnlen(at(a).aname, sizeof at(a).aname));
        while (!t.empty() && t.back() == ' ') t.pop_back();
        if (t.size() > static_cast<size_t>(namecols))
            return refuse("wdyana", "Atom name %s of atom %d does not fit into its %d columns", t.c_str(), a, namecols);
        names.emplace_back(std::move(t), a);
    }
    for (const pseudo &q : r.pseudos) names.emplace_back("Q" + std::to_string(q.num), -q.num);
    std::sort(names.begin(), names.end());
    for (size_t k = 1; k < names.size(); ++k) {
        if (names[k].first != names[k - 1].first) continue;
        const int a = names[k - 1].second, b = names[k].second;
        if (a < 0 || b < 0)
            return refuse("wdyana", "Atom %d has the name %s of a pseudo atom", a > 0 ? a : b, names[k].first.c_str());
        return refuse("wdyana", "Atoms %d and %d have the same name %s", a, b, names[k].first.c_str());
    }
    return true;
}

}  // namespace

void wdyana(int)
{
    if (!has3d("wdyana")) return;
    // The "%10.4f" columns of the coordinates and the five of the numbers.
    if (!columnsfit("wdyana", maxtree, -999.99995, 9999.99995)) return;
    perception::perceive(curmol);
    perception::dyntyp();
    const int n = curmol->nat;
    // Each write cuts the rings anew.
    for (int a = 1; a <= n; ++a)
        for (int &f : at(a).blabel) f &= ~bcut;
    dyrec r;
    const bondrows br;
    r.br = &br;
    dynrmark(r, br);
    r.total = n;
    dynpseu(r);
    if (r.total > maxtree) {
        refuse("wdyana", "%d atoms and pseudo atoms do not fit into the atom numbers", r.total);
        freework();
        return;
    }
    for (int a = 1; a <= n; ++a)
        if (!haskeptname(a)) {
            // The name the other writers give the atom, where it names
            // this atom alone.
            std::string name = formats::uniquelabelname(a);
            if (name.empty()) name = symbol(a) + std::to_string(a);
            const size_t len = std::min(name.size(), sizeof at(a).aname - 1);
            name.copy(at(a).aname, len);
            at(a).aname[len] = '\0';
        }
    // The first walk numbers the atoms and the pseudo atoms, whose names
    // follow their numbers: the names are checked before the first line.
    dytree(r, nullptr);
    for (int a = 1; a <= n; ++a) at(a).savela = at(a).la;
    const std::vector<int> tree = treemap(r);
    dynbreaks(r, tree);
    for (int k = 0; k < nbond; ++k) r.torsions += dynrotb(r, k);
    if (!namesfit(r)) {
        freework();
        return;
    }
    // The residue name has the five columns of a name, the linker residue
    // four after its L.
    if (std::strlen(wresnam) > static_cast<size_t>(namecols))
        tprintf("WARNING wdyana(): Residue name %s cut to %.5s, and to L%.4s in the linker residue\n", wresnam, wresnam,
                wresnam);
    else if (std::strlen(wresnam) == static_cast<size_t>(namecols))
        tprintf("WARNING wdyana(): Residue name %s cut to L%.4s in the linker residue\n", wresnam, wresnam);
    dynhead();
    std::vector<atype> types{{"XPSEU", -10.0, 0, 0}};
    for (int a = 1; a <= n; ++a) {
        atype t = dyntname(a);
        bool listed = false;
        for (const atype &u : types) listed = listed || u.name == t.name;
        if (!listed) types.push_back(t);
    }
    dynatyp(types);
    dynring(r);
    dynlink(r, tree);
    dynres(r);
    r.torsno = 0;
    dytree(r, dyntors);
    dynatoms(r, tree);
    freework();
}

}  // namespace hx::modelformats
