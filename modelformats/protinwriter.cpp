// The PROTIN dictionary writer: one residue entry of fixed-column blocks
// for the atoms, the bonds and 1-3 pairs, the planar groups, the chiral
// centres and the close non-bonded pairs of the 3D model.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "modelformats/atomnames.h"
#include "modelformats/fixedcolumns.h"
#include "modelformats/modelformats.h"
#include "modelformats/restraints.h"
#include "perception/prepare.h"
#include "perception/topdist.h"

namespace hx::modelformats {

namespace {

struct dicrow {
    const char *name;
    int type;
    float radius;
};

const dicrow dictab[] = {
    {"?", 0, 0.0f},   {"C", 1, 3.7f},  {"N", 2, 3.1f}, {"O", 3, 3.0f},     {"S", 4, 3.6f},   {"FE", 5, 2.4f},
    {"H", 6, 2.4f},   {"CA", 7, 3.8f}, {"I", 8, 4.3f}, {"C_SP2", 9, 3.4f}, {"OW", 10, 3.0f},
};
constexpr int dicrows = 11;
constexpr int fallbackrow = 7;
constexpr int maxatoms = 999;      // the three columns of the atom numbers in the pair entries
constexpr size_t resnamcols = 4;
constexpr int mindicid = -9, maxdicid = 99;  // the two columns of the group id in the plane lines
constexpr size_t maxcount = 99999;           // the five columns of an entry count
constexpr size_t planeplaces = 16; // atoms a plane line holds
constexpr int maxgroups = 25;
constexpr int bondsperline = 8, pairsperline = 10;
constexpr double closepair = 4.0;
constexpr int hydrogen = 1, carbon = 6, nitrogen = 7, oxygen = 8, sulfur = 16, iron = 26, iodine = 53;

int dictype(int a)
{
    const int sy = curmol->at(a).sy;
    switch (sy) {
    case hydrogen: return 6;
    case carbon: return geom(a) == geosp2 ? 9 : 1;
    case nitrogen: return 2;
    case oxygen: return 3;
    case sulfur: return 4;
    case iron: return 5;
    case iodine: return 8;
    default: break;
    }
    const bool known = sy >= 0 && sy < nelem;
    tprintf("WARNING wdic(): No valid type for atom %d (%.2s)\n", a, known ? elsym[sy] : "??");
    const double want = 2.0 * (known ? vdwrad[sy] : 0.0);
    int best = fallbackrow;
    double bestd = 1000.0;
    for (int r = 1; r < dicrows; ++r) {
        const double d = std::fabs(dictab[r].radius - want);
        if (d < bestd) {
            bestd = d;
            best = r;
        }
    }
    tprintf("                Setting it to atom type %d (%s) with radius %.2f\n", dictab[best].type, dictab[best].name,
            static_cast<double>(dictab[best].radius));
    return dictab[best].type;
}

void dicatom()
{
    bprintf("                                             %5d%5d          %-4s%c\n", 1, wdicid, wresnam, ' ');
    for (int i = 1; i <= curmol->nat; ++i) {
        const char *name = pdbname(i);
        if (name[0] == ' ') ++name;
        const vec3 &c = xyz[static_cast<size_t>(i - 1)];
        bprintf("%10.5f%10.5f%10.5f          %5d%5d%5d                    %-4.4s\n", c[0], c[1], c[2], dictype(i), 0, i,
                name);
    }
    bprintf("                                             %5d%5d          %-4s%c\n", -1, 0, "END", ' ');
}

// Entries of a fixed count to a line, with a newline after a line left short.
class entrylines {
public:
    explicit entrylines(int perline) : perline_(perline) {}
    ~entrylines()
    {
        if (n_ % perline_ != 0) bprintf("\n");
    }
    entrylines(const entrylines &) = delete;
    entrylines &operator=(const entrylines &) = delete;
    void next()
    {
        if (++n_ % perline_ == 0) bprintf("\n");
    }

private:
    int perline_, n_ = 0;
};

void dicbond()
{
    std::vector<std::pair<int, int>> pairs13;
    for (int j = 1; j <= curmol->nat; ++j) {
        const atom &x = curmol->at(j);
        for (int s = 0; s < maxnb; ++s)
            for (int t = s + 1; t < maxnb; ++t)
                if (x.nb[s] != 0 && x.nb[t] != 0) pairs13.emplace_back(x.nb[s], x.nb[t]);
    }
    bprintf("%-4s      %5d%5d%5d\n", wresnam, wdicid, nbond + static_cast<int>(pairs13.size()), 0);
    {
        entrylines lines(bondsperline);
        for (const bondrow &b : bonds) {
            bprintf("%3d%3d%2d%2d", b.a, b.b, 1, 1);
            lines.next();
        }
        for (const auto &[p, q] : pairs13) {
            bprintf("%3d%3d%2d%2d", p, q, 2, 2);
            lines.next();
        }
    }
    bprintf("%-4s      %5d%5d%5d\n", "END", 100, 0, 0);
}

void dicplan(const planarity &pl)
{
    int written = 0;
    for (const std::vector<int> &g : pl.groups()) {
        // Never more than 12 atoms while every atom of a planar bond or
        // ring is trigonal; a larger group would be written in parts.
        const std::vector<std::vector<int>> parts = planeparts(g, planeplaces);
        if (parts.size() > 1)
            tprintf("WARNING wdic(): Planar group of %zu atoms written in %zu parts of at most %zu atoms with three "
                    "atoms in common\n", g.size(), parts.size(), planeplaces);
        for (const std::vector<int> &part : parts) {
            int heavy = 0;
            for (int a : part) heavy += curmol->at(a).sy != hydrogen;
            bprintf("%-4s%2d%3d%3d", wresnam, wdicid, heavy, static_cast<int>(part.size()));
            for (size_t k = 0; k < planeplaces; ++k) {
                if (k < part.size())
                    bprintf("%4d", part[k]);
                else
                    bprintf("    ");
            }
            bprintf("%4d\n", 1);
            written += 1;
        }
    }
    bprintf("%-4s%2d%3d%3d\n", "END", 99, 0, 0);
    if (written > maxgroups) tprintf("ERROR wdic(): MXMP overflow (too many multiplanar groups)\n");
}

void dicchir()
{
    for (int c = 1; c <= curmol->nat; ++c) {
        int three[3];
        if (!chiralcentre(c) || !chirligands(c, three)) continue;
        bprintf("%-4s%3d%3d%5d%5d%5d%5d\n", wresnam, wdicid, 1, c, three[0], three[1], three[2]);
    }
    bprintf("%-4s%3d%3d\n", "END", 100, 0);
}

// Atom pairs more than two bonds apart and closer than 4 A, with 1 for
// pairs three bonds apart, else 2.
struct closepairs {
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> kind;
};

closepairs findclose()
{
    const int n = curmol->nat;
    std::vector<int> local;
    const bool kept = tdist.size() == static_cast<size_t>(n) * static_cast<size_t>(n);
    const std::vector<int> &td = kept ? tdist : (local = perception::topdist());
    closepairs c;
    for (int j = 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k) {
            const int d = td[static_cast<size_t>(j - 1) * static_cast<size_t>(n) + static_cast<size_t>(k - 1)];
            if (d > 2 && bonddist(j, k) < closepair) {
                c.pairs.emplace_back(j, k);
                c.kind.push_back(d == 3 ? 1 : 2);
            }
        }
    return c;
}

void dicnonb(const closepairs &c)
{
    if (!c.pairs.empty()) {
        bprintf("%-4s      %5d%5d%5d\n", wresnam, wdicid, static_cast<int>(c.pairs.size()), 0);
        entrylines lines(pairsperline);
        for (size_t p = 0; p < c.pairs.size(); ++p) {
            bprintf("%3d%3d%2d", c.pairs[p].first, c.pairs[p].second, c.kind[p]);
            lines.next();
        }
    }
    bprintf("%-4s      %5d%5d%5d\n", "END", 100, 0, 0);
}

// The fields that a value could overflow besides the atom numbers and the
// coordinates: the residue name (four columns), the group id (two in the
// plane lines) and the count of close pairs (five); one that does not fit
// would shift the columns after it.
bool fieldsfit(const closepairs &c)
{
    if (std::strlen(wresnam) > resnamcols)
        return refuse("wdic", "Residue name %s does not fit into its %zu columns", wresnam, resnamcols);
    if (wdicid < mindicid || wdicid > maxdicid)
        return refuse("wdic", "Group id %d does not fit into the plane lines", wdicid);
    if (c.pairs.size() > maxcount)
        return refuse("wdic", "%zu close atom pairs do not fit into their count", c.pairs.size());
    return true;
}

}  // namespace

void wdic(int)
{
    if (!has3d("wdic")) return;
    // The "%10.5f" columns of the coordinates.
    if (!columnsfit("wdic", maxatoms, -999.999995, 9999.999995)) return;
    perception::perceive(curmol);
    const int ran = perception::dictyp();
    const closepairs close = findclose();
    if (!fieldsfit(close)) {
        if (ran) freework();
        return;
    }
    const bondrows br;
    const planarity pl(br);
    namewarn("wdic", 0);
    dicatom();
    dicbond();
    dicplan(pl);
    dicchir();
    dicnonb(close);
    bprintf("%-4s%3d%3d\n", "END", 100, 0);
    bprintf("%-20s%4d%8.1f%8.1f\n", "END", 100, 0.0, 0.0);
    bprintf("%-4s%3d%3d\n", "END", 100, 0);
    wdicid += 1;
    if (ran) freework();
}

}  // namespace hx::modelformats
