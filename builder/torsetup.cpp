/*
 * Builds the torsion table of the current molecule and then adjusts it. initta looks for reference
 * atoms on both sides of each bond, walking past linear chains with lintrip, and takes starting
 * values from double-bond geometry or from deftor, which asks the torsion library before its own
 * rules. stretch sets torsions along the longest paths and at exocyclic ring bonds to extended
 * values, and cppredef applies the predefined lengths, angles and torsions. All of them work on
 * curmol and the shared tables, where nta has to match tatab.
 */
#include "builder/torsetup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/longpaths.h"
#include "builder/pathtools.h"
#include "builder/torpot.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "perception/topdist.h"

namespace hx::builder {

namespace {

constexpr double ang135 = 2.356194490192345;
constexpr double ang150 = 2.617993877991495;

bool isbonded(int a, int b)
{
    // Unused neighbour slots hold 0, so b = 0 has to be refused or it would match one of them.
    if (!isatom(a) || b == 0) return false;
    for (int y : curmol->at(a).nb)
        if (y == b) return true;
    return false;
}

// Row of the bond a-b in the bond list, -1 when none: through the
// bond-length index when it follows the bond list, else by search.
int bondrow(int a, int b)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    // A row number from either index is accepted only if the bond list holds the same two atoms
    // there, because the index may follow another order.
    auto match = [&](int r) {
        return r >= 0 && static_cast<size_t>(r) < bonds.size() && bonds[static_cast<size_t>(r)].a == lo &&
               bonds[static_cast<size_t>(r)].b == hi;
    };
    auto [f, e] = blrange(lo);
    for (int r = f; r < e; ++r)
        if (bltab[static_cast<size_t>(r)].b == hi && match(r)) return r;
    const int r = core::bondidx(lo, hi);
    return match(r) ? r : -1;
}

// Topological distances of curmol: the work array, or computed when it is
// not there.
const std::vector<int> &distances(std::vector<int> &local)
{
    // The reference returned is either the shared array or the caller's local, so local must
    // outlive its use. The shared array is judged by its size alone.
    const size_t n = curmol != nullptr ? static_cast<size_t>(curmol->nat) : 0;
    if (tdist.size() == n * n) return tdist;
    local = perception::topdist();
    return local;
}

// Reference search at atom i of the bond i-j: e the plain reference; g the
// reference past a linear chain, with p the chain end it sits on and q the
// axis atom next to p.
void refsearch(int i, int j, int &e, int &g, int &p, int &q)
{
    e = g = 0;
    p = i;
    q = j;
    // The first neighbour that forms a bent angle at i ends the search. A linear one starts the
    // chain walk if i has at most two connections; otherwise the next neighbour is tried and the
    // last one stays if none is bent.
    for (int x : curmol->at(i).nb) {
        if (x == 0 || x == j) continue;
        e = g = x;
        p = i;
        q = j;
        if (geoof(i) != 2 && !islinear(e, j, i)) return;
        if (core::nconn(i) <= 2) {
            lintrip(q, p, g);
            return;
        }
    }
}

}  // namespace

double deftor(int a, int b, int c, int d, double tol)
{
    // Also reached for rows that span a linear chain, whose middle atoms are not bonded to each
    // other.
    if (!isbonded(b, c)) return 180.0 * degrad;
    // Reading the torsion from the other end keeps its value and leaves the higher geometry type
    // at c, so the tests below need only one order.
    if (geoof(c) < geoof(b)) {
        std::swap(a, d);
        std::swap(b, c);
    }
    const int gc = geoof(c);
    if (gc > 4) return gc > 5 ? ang135 : 180.0 * degrad;
    double ang = 0.0;
    // The library goes first; the rules below serve bonds for which it has no record, no preferred
    // angle or no matching torsion.
    if (reftor(a, b, c, d, ang, tol)) return ang;
    const int sum = geoof(b) + gc;
    if (sum == 6) return perception::dbsign(a, b, c, d) == -1 ? 0.0 : 180.0 * degrad;
    if (sum == 7) return sp2sp3tor(a, b, c, d);
    return 180.0 * degrad;
}

int tadup(int a, int b, int c, int d)
{
    // Finds a row only in the direction in which it is stored: d-c-b-a does not match a-b-c-d.
    const int n = std::clamp(nta, 0, static_cast<int>(tatab.size()));
    for (int r = 0; r < n; ++r) {
        const tarow &x = tatab[static_cast<size_t>(r)];
        if (x.a == a && x.b == b && x.c == c && x.d == d) return 1;
    }
    return 0;
}

void lintrip(int &axis, int &centre, int &ref)
{
    // The walk goes over curmol's atoms; the angle table is read by label,
    // which differs from the position in a working copy of a part.
    auto label = [](int a) { return isatom(a) ? curmol->at(a).la : 0; };
    std::vector<int> passed{centre};
    for (;;) {
        if (ref == 0 || !islinear(label(axis), label(ref), label(centre))) return;
        int next = 0, first = 0;
        if (isatom(ref))
            for (int y : curmol->at(ref).nb) {
                if (y == 0 || y == centre) continue;
                if (first == 0) first = y;
                // A neighbour with mark set is preferred to the first one in the list.
                if (isatom(y) && curmol->at(y).mark != 0) {
                    next = y;
                    break;
                }
            }
        if (next == 0) next = first;
        if (next == 0) {
            ref = 0;
            return;
        }
        axis = centre;
        centre = ref;
        ref = next;
        // In a closed ring of linear atoms the walk would never end, so coming back to a passed
        // centre stops it with ref 0.
        if (std::find(passed.begin(), passed.end(), centre) != passed.end()) {
            tprintf("WARNING lintrip(): The snake bites himself into the tail at atom %d\n", label(centre));
            ref = 0;
            return;
        }
        passed.push_back(centre);
    }
}

double sp2sp3tor(int a, int b, int c, int d)
{
    if (geoof(b) != 3 && geoof(c) != 3) return 180.0 * degrad;
    // From here on b is the trigonal atom and c the other one.
    if (geoof(b) != 3) {
        std::swap(a, d);
        std::swap(b, c);
    }
    if (core::nconn(b) >= 4) return 180.0 * degrad;
    int h = 0;
    double base = 0.0;
    // The angle is built from a hydrogen on c: d itself if it is one, else the first found.
    // Without any, 150 degrees is returned.
    if (isatom(d) && curmol->at(d).sy == 1) {
        h = d;
        base = 180.0 * degrad;
    } else {
        for (int y : curmol->at(c).nb)
            if (isatom(y) && curmol->at(y).sy == 1) {
                h = y;
                break;
            }
        if (h == 0) return ang150;
    }
    double result = ligtor(b, c, h, d) + base;
    const atom &xb = curmol->at(b);
    for (int k = 0; k < maxnb; ++k) {
        const int x = xb.nb[k];
        if (x == 0 || x == a || x == c) continue;
        const int r = bondrow(b, x);
        const int bt = r >= 0 && static_cast<size_t>(r) < bondtyp.size() ? bondtyp[static_cast<size_t>(r)] : 0;
        // Only the first ligand of b besides a and c decides. Its bond adds a half turn when its
        // type is below 15 or, with no type known, its order is not 2. Together with base this can
        // exceed a full turn, and the result is not reduced.
        if ((bt != 0 && bt < 15) || (bt == 0 && xb.bo[k] != 2)) result += 180.0 * degrad;
        break;
    }
    return result;
}

void initta()
{
    tatab.clear();
    nta = 0;
    ++tatabgen;
    if (curmol == nullptr) return;
    perception::topdists dist;
    const int nb = std::clamp(nbond, 0, static_cast<int>(bonds.size()));
    tatab.reserve(2 * static_cast<size_t>(nb));
    // A set keeps the test cheap for large molecules, where tadup would scan the whole table for
    // each bond.
    std::set<std::array<int, 4>> made;  // rows so far, for the duplicate test
    auto append = [&](const tarow &row) {
        tatab.push_back(row);
        made.insert({row.a, row.b, row.c, row.d});
        nta = static_cast<int>(tatab.size());
    };
    auto dup = [&](int a, int b, int c, int d) { return made.count({a, b, c, d}) != 0; };
    auto st = [](int a) { return curmol->at(a).st; };
    // The torsion-library records of this molecule are made before the
    // table, so the defaults read them.

    for (int r = 0; r < nb; ++r) {
        const int i = bonds[static_cast<size_t>(r)].a, j = bonds[static_cast<size_t>(r)].b;
        if (!isatom(i) || !isatom(j) || core::nconn(i) == 1 || core::nconn(j) == 1) continue;
        int e, g, p, q, f0, f, p2, q2;
        refsearch(i, j, e, g, p, q);
        refsearch(j, i, f0, f, p2, q2);

        // The bonds of one linear chain can lead to the same pair of ends. In 1-2-3-4 with 2 and 3
        // linear, bonds 1-2, 2-3 and 3-4 all arrive at ends 1 and 4; putting the lower end first
        // lets dup recognise the repeated row.
        if (p > p2) {
            std::swap(p, p2);
            std::swap(g, f);
            std::swap(q, q2);
        }
        if (g != 0 && f != 0 && !dup(g, p, p2, f)) {
            tarow row{g, p, p2, f, q, q2, core::bndord(p, q), 0.0f, 0.0f, 0, 0, 0, 0};
            double v;
            if (row.bo == 2 || core::bndord(p2, q2) == 2) {
                const int t = dist.of(p, p2);
                // An odd number of bonds between the ends, such as 1 or 3, puts their ligands in
                // one plane, so the torsion is 0 or 180. An even number, as in an allene with 2,
                // turns them by 90 degrees, and the sign of st chooses 270 or 90.
                if (t % 2 != 0) {
                    const int s = perception::dbsign(g, p, p2, f);
                    v = s == -1 ? 0.0 : 180.0 * degrad;
                    row.chain = t > 1 ? 1 : 0;
                    row.set = s != 0 ? 1 : 0;
                } else {
                    v = (st(p) >= 0 ? 180.0 : 0.0) * degrad + 90.0 * degrad;
                    row.chain = t > 1 ? 2 : 0;
                    row.set = 1;
                }
            } else {
                v = deftor(g, p, p2, f, 0.0);
            }
            row.cur = row.std = static_cast<float>(v);
            row.set0 = row.set;
            append(row);
        }

        // The row of the bond itself with its plain references. Without a linear chain it equals
        // the row above and is dropped, given that the bond list has the lower atom first.
        if (e != 0 && f0 != 0 && !dup(e, i, j, f0)) {
            tarow row{e, i, j, f0, j, i, core::bndord(i, j), 0.0f, 0.0f, 0, 0, 0, 0};
            double v;
            if (row.bo == 2 || core::bndord(j, f0) == 2) {
                v = st(i) >= 0 ? 180.0 * degrad : 0.0;
                row.set = st(i) != 0 ? 1 : 0;
            } else {
                v = deftor(e, i, j, f0, 0.0);
            }
            row.cur = row.std = static_cast<float>(v);
            row.set0 = row.set;
            append(row);
        }
    }
}

int farnb(int x, int y, const std::vector<float> &conn)
{
    if (!isatom(x) || geoof(x) == 2 || geoof(y) == 2) return 0;
    auto cv = [&](int z) { return static_cast<size_t>(z) < conn.size() ? conn[static_cast<size_t>(z)] : 0.0f; };
    int best = 0;
    // On equal values the earlier neighbour stays; 0 is returned if x has no neighbour but y.
    for (int z : curmol->at(x).nb) {
        if (z == 0 || z == y) continue;
        if (best == 0 || cv(z) > cv(best)) best = z;
    }
    return best;
}

void strchain(std::span<const int> path)
{
    // Written as i + 3 < size because size - 3 would wrap around for a path of fewer than four
    // atoms.
    for (size_t i = 0; i + 3 < path.size(); ++i) {
        const int a = path[i], b = path[i + 1], c = path[i + 2], d = path[i + 3];
        if (geoof(b) == 2 && geoof(c) == 2) continue;
        if (core::inring(2, b, c) != 0) continue;
        if (islinear(a, c, b) || islinear(b, d, c)) continue;
        // With tol 1 deftor may take a library angle one unit above the lowest if it lies farther
        // from 0, which favours an extended chain; initta passes 0.
        setta(a, b, c, d, deftor(a, b, c, d, 1.0), icboth);
    }
}

void strbonds(const std::vector<float> &conn)
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    for (int i = 1; i <= n; ++i) {
        if (core::ringsize(i) == 0) continue;
        for (int j : curmol->at(i).nb) {
            // A bond joining two rings is met from both ends and set twice, with the same
            // references read in reverse.
            if (j == 0 || isrbond(i, j) || geoof(i) <= 2 || geoof(j) <= 2) continue;
            const int a = farnb(i, j, conn), b = farnb(j, i, conn);
            if (a != 0 && b != 0) setta(a, i, j, b, deftor(a, i, j, b, 1.0), icboth);
        }
    }
}

void stretch()
{
    if (curmol == nullptr) return;
    const int n = curmol->nat;
    const std::vector<float> conn = core::extconn();
    std::vector<int> list;
    int np = lpathsforest(3, list);
    // A negative count means no result from the forest search; only then is the distance matrix
    // needed.
    if (np < 0) {
        std::vector<int> local;
        np = lpaths(n, 3, std::span<const int>(distances(local)), list);
    }
    std::vector<std::span<const int>> paths;
    // Lengths stand at list[1] to list[np], the atoms after them. Two paths of 5 and 4 atoms
    // occupy list[3] to list[7] and list[8] to list[11]. The spans point into list, so it must not
    // change while they are used.
    size_t pos = 1 + static_cast<size_t>(np);
    for (int p = 0; p < np; ++p) {
        const size_t len = static_cast<size_t>(list[1 + static_cast<size_t>(p)]);
        paths.emplace_back(list.data() + pos, len);
        pos += len;
    }
    for (const auto &path : paths) strchain(path);
    strbonds(conn);
    if (trace.t && np > 0) {
        tprintf("\nstretch(): initial torsional angles: \n");
        for (int r = 0; r < nta && static_cast<size_t>(r) < tatab.size(); ++r) {
            const tarow &x = tatab[static_cast<size_t>(r)];
            tprintf("   %2d-%2d(%2d)-(%2d)%2d-%2d   %6.1f\n", x.a, x.b, x.bnext, x.cnext, x.c, x.d, x.cur / degrad);
        }
        for (const auto &path : paths) {
            for (int a : path) tprintf("%d-", a);
            tprintf("\n");
        }
    }
}

void cppredef()
{
    for (const predblrow &r : predbl) setbl(r.a, r.b, r.dist, icboth);
    for (const predbarow &r : predba) {
        if (!setba(r.a, r.centre, r.c, r.angle, icboth)) continue;
        // An angle of 176 degrees counts as linear, 174 does not. geotyp is indexed by label, not
        // by atom number, and is changed only if setba accepted the angle.
        if (std::fabs(r.angle / degrad - 180.0) < 5.0 && isatom(r.centre) &&
            core::nconn(r.centre) + curmol->at(r.centre).ha < 3) {
            const int la = curmol->at(r.centre).la;
            if (la >= 0 && static_cast<size_t>(la) < geotyp.size()) geotyp[static_cast<size_t>(la)] = 2;
            tprintf("WARNING cppredef(): Linear atom %d\n", r.centre);
        }
    }
    for (const predtarow &r : predta) setta(r.a, r.b, r.c, r.d, r.torsion, icboth);
}

}  // namespace hx::builder
