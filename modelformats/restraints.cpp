/*
 * Derives from the typed 3D model in curmol what restraint writers need: measured geometry, bonds
 * that may not rotate, chiral centres and planar groups. fixclass is the basic test of a planar
 * bond, and planarity builds its answers about rings, atoms and groups on it, going from neighbour
 * slots to bond rows through a bondrows table. The typing arrays must be filled before these tests
 * run, and a bondrows or planarity object holds good only while the molecule, its bonds and the
 * ring list stay unchanged.
 */
#include "modelformats/restraints.h"

#include <algorithm>
#include <cctype>

#include "core/atomclass.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/ringlist.h"
#include "core/vecmath.h"
#include "core/workarrays.h"

namespace hx::modelformats {

namespace {

constexpr double degrees = 57.29577951308232;  // per radian
constexpr int bondconj = 15, bonddouble = 16;  // bondtyp from these on: conjugated, double
// Codes 105 to 130 pass trigonalpair but get an empty string from upsymbol.
constexpr int maxelem = 130, lastsymbol = 104;
// Planar bonds in rings of other sizes come out of groups() as bond groups instead.
constexpr int minplring = 4, maxplring = 6;

// Atoms count from 1 and xyz from 0, so a must be at least 1.
const vec3 &at3(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

// Without a type for the row the result is 0, which leaves fixclass to decide by bond flags and
// bond order.
int bondtype(int row)
{
    return row >= 0 && static_cast<size_t>(row) < bondtyp.size() ? bondtyp[static_cast<size_t>(row)] : 0;
}

// Both atoms of a bond are real atoms with two or more neighbours and trigonal.
bool trigonalpair(int a, int b)
{
    for (int x : {a, b}) {
        const int sy = curmol->at(x).sy;
        // A carbonyl oxygen with one neighbour fails here, so C=O is no planar bond: no torsion
        // runs across it.
        if (sy < 0 || sy > maxelem || core::nconn(x) <= 1 || geom(x) != geosp2) return false;
    }
    return true;
}

}  // namespace

std::string upsymbol(int sy)
{
    if (sy < 0 || sy > lastsymbol) return "";
    std::string s(1, elsym[sy][0]);
    if (elsym[sy][1] != ' ') s += static_cast<char>(std::toupper(static_cast<unsigned char>(elsym[sy][1])));
    return s;
}

int geom(int a)
{
    // A negative a turns into a huge index in the cast and gives 0 as well.
    return static_cast<size_t>(a) < geotyp.size() ? geotyp[static_cast<size_t>(a)] : 0;
}

double bonddist(int a, int b)
{
    return dist3(at3(a), at3(b));
}

double angdeg(int i, int j, int k)
{
    return angle3(at3(i), at3(j), at3(k)) * degrees;
}

bool tordeg(int i, int j, int k, int l, double &t)
{
    const double r = torang(at3(i), at3(j), at3(k), at3(l));
    // The marker value has to be tested before scaling to degrees; t keeps its old value on
    // failure.
    if (r == notorsion) return false;
    t = r * degrees;
    return true;
}

// The order of the tests sets the class: an amide flag wins over aromatic, and aromatic over
// double, so an order 2 bond flagged barom is "aromatic". cls is left untouched when the result is
// 0.
int fixclass(int row, const char *&cls)
{
    const bondrow &b = bonds[static_cast<size_t>(row)];
    if (!trigonalpair(b.a, b.b)) return 0;
    const int flags = core::getbflg(b.a, b.b), type = bondtype(row);
    if (flags & bamide)
        cls = "amide";
    else if ((flags & barom) || type == bondconj)
        cls = "aromatic";
    else if (b.bo == 2 || type >= bonddouble)
        cls = "double bond";
    else
        return 0;
    return 1;
}

int plbond(int row)
{
    const char *cls = nullptr;
    return fixclass(row, cls);
}

// Implicit hydrogens (ha) count as ligands beside the neighbours in slots. A carbon with three
// heavy neighbours and ha 1 has 3 + 1 = 4 ligands and one hydrogen and goes on; with two heavy
// neighbours it stops at the first test.
int chircen2(int a)
{
    const atom &x = curmol->at(a);
    const int nc = core::nconn(a);
    if (core::nheavy(a) <= 2 || nc + x.ha <= 2 || nc + x.ha >= 5 || core::nhexpl(a) + x.ha >= 2) return 0;
    if (geom(a) != geosp3 || core::isinvn(a)) return 0;
    // A chain ligand alike by symmetry to one met before makes no centre;
    // ring ligands may be alike (the ring path tells them apart).
    for (int s = 0; s < maxnb; ++s) {
        const int n = x.nb[s];
        if (n == 0 || (x.blabel[s] & bring)) continue;
        for (int t = 0; t < s; ++t)
            if (x.nb[t] != 0 && curmol->at(x.nb[t]).sym == curmol->at(n).sym) return 0;
    }
    return 1;
}

bool flatcentre(int a)
{
    return geom(a) == geosp2 && core::nconn(a) == 3;
}

bool chiralcentre(int a)
{
    return geom(a) == geosp3 && core::nconn(a) > 2 && chircen2(a);
}

// three may be partly filled when the result is false.
bool chirligands(int a, int three[3])
{
    int m = 0;
    for (int x : curmol->at(a).nb)
        if (x != 0 && m < 3 && curmol->at(x).sy != 1) three[m++] = x;
    return m == 3;
}

// The limit of four gives the centre and three neighbours, the four points a torsion needs.
// Explicit hydrogens are not skipped here, unlike in chirligands.
std::vector<int> impratoms(int a, bool chiral)
{
    std::vector<int> out{a};
    for (int n : curmol->at(a).nb)
        if (n != 0 && (!chiral || out.size() < 4)) out.push_back(n);
    return out;
}

// With 10 atoms and 6 places, the three tie atoms leave room for three others per part, so the
// seven others give parts of 6, 6 and 4 atoms. With three places or fewer a part could take
// nothing beyond the tie, so the group comes back whole.
std::vector<std::vector<int>> planeparts(const std::vector<int> &g, size_t places)
{
    constexpr size_t tied = 3;
    if (g.size() <= places || places <= tied) return {g};
    auto online = [](int a, int b, int c) {
        vec3 u, v, w;
        vecdiff(at3(b), at3(a), u);
        vecdiff(at3(c), at3(a), v);
        cross(u, v, w);
        // The cross product is the product of the lengths times the sine, so this means a sine of
        // at most 0.01, about 0.6 degrees off the line. Coinciding atoms count as on a line too.
        return vlen(w) <= 0.01 * vlen(u) * vlen(v);
    };
    std::vector<int> tie{g[0], g[1]};
    for (size_t k = 2; k < g.size() && tie.size() < tied; ++k)
        if (!online(g[0], g[1], g[k])) tie.push_back(g[k]);
    // The whole group lies on one line: any third atom will do.
    if (tie.size() < tied) tie.push_back(g[2]);
    std::vector<std::vector<int>> parts{tie};
    for (int a : g) {
        if (std::find(tie.begin(), tie.end(), a) != tie.end()) continue;
        if (parts.back().size() == places) parts.push_back(tie);
        parts.back().push_back(a);
    }
    return parts;
}

bondrows::bondrows() : rows_(static_cast<size_t>(curmol->nat) + 1)
{
    for (auto &r : rows_) r.fill(-1);
    for (int k = 0; k < nbond; ++k) {
        const bondrow &b = bonds[static_cast<size_t>(k)];
        for (int s = 0; s < maxnb; ++s) {
            // A bond is entered from both ends, but an atom that does not list its partner gets no
            // entry for it.
            if (curmol->at(b.a).nb[s] == b.b) rows_[static_cast<size_t>(b.a)][static_cast<size_t>(s)] = k;
            if (curmol->at(b.b).nb[s] == b.a) rows_[static_cast<size_t>(b.b)][static_cast<size_t>(s)] = k;
        }
    }
}

// Looks in the slots of a alone. Empty slots hold 0, so b == 0 must not match.
int bondrows::between(int a, int b) const
{
    for (int s = 0; s < maxnb; ++s)
        if (curmol->at(a).nb[s] == b && b != 0) return atslot(a, s);
    return -1;
}

// Keeps a reference to br and pointers into the ring list, so both must outlive this object.
planarity::planarity(const bondrows &br)
    : br_(br), ringok_(static_cast<size_t>(std::max(nring, 0)) + 1, 0),
      ringat_(ringok_.size(), nullptr), ringlen_(ringok_.size(), 0),
      atrings_(static_cast<size_t>(curmol->nat) + 1)
{
    int r = 0;
    core::eachring([&](const int *ra, int rs) {
        // Rejected rings are counted too, so that r stays the position in the ring list.
        r += 1;
        ringat_[static_cast<size_t>(r)] = ra;
        ringlen_[static_cast<size_t>(r)] = rs;
        if (rs < minplring || rs > maxplring) return false;
        for (int i = 0; i < rs; ++i)
            if (geom(ra[i]) != geosp2) return false;
        // Every ring bond, the closing one included.
        for (int i = 0; i < rs; ++i) {
            const int row = br_.between(ra[i], ra[(i + 1) % rs]);
            if (row < 0 || !plbond(row)) return false;
        }
        ringok_[static_cast<size_t>(r)] = 1;
        for (int i = 0; i < rs; ++i) atrings_[static_cast<size_t>(ra[i])].push_back(r);
        return false;
    });
}

int planarity::atcjbnd(int a) const
{
    for (int s = 0; s < maxnb; ++s) {
        const int row = br_.atslot(a, s);
        if (row >= 0 && plbond(row)) return 1;
    }
    return 0;
}

int planarity::atplring(int a) const
{
    return (curmol->at(a).alabel & aring) && !atrings_[static_cast<size_t>(a)].empty() ? 1 : 0;
}

// In biphenyl the two atoms of the linking bond lie in different rings, so the result is 0 and
// that bond, if planar, gets a group of its own.
int planarity::bdplring(int a, int b) const
{
    if (!(curmol->at(a).alabel & aring) || !(curmol->at(b).alabel & aring) || br_.between(a, b) < 0) return 0;
    for (int r : atrings_[static_cast<size_t>(a)]) {
        const int *ra = ringat_[static_cast<size_t>(r)];
        if (std::find(ra, ra + ringlen_[static_cast<size_t>(r)], b) != ra + ringlen_[static_cast<size_t>(r)])
            return 1;
    }
    return 0;
}

std::vector<std::vector<int>> planarity::groups() const
{
    std::vector<std::vector<int>> out;
    const int n = curmol->nat;
    auto withneighbours = [](std::vector<int> g) {
        // g grows in the loop, so the starting size is fixed first and neighbours of neighbours
        // stay out. Benzene with explicit hydrogens goes from 6 to 24 entries, and 12 remain after
        // the duplicates are removed.
        const size_t core = g.size();
        for (size_t i = 0; i < core; ++i)
            for (int nb : curmol->at(g[i]).nb)
                if (nb != 0) g.push_back(nb);
        std::sort(g.begin(), g.end());
        g.erase(std::unique(g.begin(), g.end()), g.end());
        return g;
    };
    for (int a = 1; a <= n; ++a) {
        // The carbonyl carbon of acetone is such a centre: trigonal with three neighbours, but
        // without a planar bond. The centre stays first in its group, which is not sorted.
        if (geom(a) != geosp2 || core::nconn(a) != 3 || atcjbnd(a) || atplring(a)) continue;
        std::vector<int> g{a};
        for (int nb : curmol->at(a).nb)
            if (nb != 0) g.push_back(nb);
        out.push_back(std::move(g));
    }
    for (int k = 0; k < nbond; ++k) {
        const bondrow &b = bonds[static_cast<size_t>(k)];
        if (plbond(k) && !bdplring(b.a, b.b)) out.push_back(withneighbours({b.a, b.b}));
    }
    for (size_t r = 1; r < ringok_.size(); ++r)
        if (ringok_[r])
            out.push_back(withneighbours(std::vector<int>(ringat_[r], ringat_[r] + ringlen_[r])));
    return out;
}

}  // namespace hx::modelformats
