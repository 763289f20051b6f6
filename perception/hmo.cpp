/*
 * Runs a Hückel calculation on the pi systems of the current molecule and turns the resulting bond
 * orders into bond types and corrected geometry types. hmoboord drives it: it sorts atoms and bond
 * rows into systems and hands them one by one to hmopisys. That looks up alpha and beta by text
 * key, averages them over symmetry classes, diagonalises the matrix, fills the levels and forms
 * the density matrix. Results go to the shared work arrays hmobo, bondtyp and geotyp, while npi,
 * pinum, npisys and picontr must already describe the molecule. Atom marks serve as scratch space
 * for matrix indices, so earlier marks are lost.
 */
#include "perception/hmo.h"

#include <algorithm>
#include <cmath>

#include "core/ctquery.h"
#include "core/elements.h"
#include "core/jacobi.h"
#include "core/keytext.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/geometry.h"
#include "perception/mesomeric.h"
#include "perception/ringperception.h"

namespace hx::perception {

namespace {

// Bounds-checked read of a work array: an index that is negative or past the end gives the zero
// value of T, so an array that is too short reads as zeros.
template <class T>
T at(const std::vector<T> &v, int a)
{
    return a >= 0 && static_cast<size_t>(a) < v.size() ? v[static_cast<size_t>(a)] : T{};
}

std::array<int, 3> pistate(int a)
{
    return at(picontr, a);
}

// Packs the three flags into one number that ranks the third flag highest, so flags {0,1,0} give
// 10 and {0,0,1} give 100. hmobkey uses it to order two atoms of the same element.
int pistcode(int a)
{
    const std::array<int, 3> f = pistate(a);
    return f[0] + 10 * f[1] + 100 * f[2];
}

bool missing(double v)
{
    return v >= novalue - 1.0;
}

// A nitro nitrogen: trigonal N with exactly two terminal O neighbours.
bool nitron(int a)
{
    if (!isatom(a)) return false;
    const atom &x = curmol->at(a);
    if (x.sy != 7 || at(geotyp, a) != 3) return false;
    int k = 0;
    for (int b : x.nb)
        if (isatom(b) && curmol->at(b).sy == 8 && core::nconn(b) == 1) ++k;
    // Exactly two is required: a nitrogen with three terminal oxygens gives k = 3 and is refused.
    return k == 2;
}

// A terminal oxygen bonded to a nitrogen that nitron accepts. There is no range check on a itself,
// so the caller has to pass a valid atom, as hmoakey does.
bool nitroo(int a)
{
    const atom &x = curmol->at(a);
    if (x.sy != 8 || core::nconn(a) != 1) return false;
    for (int b : x.nb)
        if (isatom(b) && nitron(b)) return true;
    return false;
}

// Atoms and bond rows of each pi system, made once per hmoboord call.
struct pigroup {
    std::vector<int> atoms;  // ascending
    std::vector<int> rows;   // bond-list positions, in list order
};
// Filled by hmoboord and valid only while grouped is true; hmopisys scans the molecule itself
// otherwise. Entry 0 stays empty because systems are numbered from 1.
std::vector<pigroup> groups;
bool grouped = false;

// An atom whose geometry type hmotetra resets when no bond of its system
// carries pi bond order: a lone-pair atom of oxygen or a heavier element.
bool tetracand(const hmoatom &r)
{
    if (r.npi != 2) return false;
    const int sy = curmol->at(r.atom).sy;
    return sy == 8 || sy > 9;
}

}  // namespace

// Builds the parameter key of an atom. The nitro cases come first and take no suffix; for the rest
// the highest flag set in picontr decides the suffix, and with no flag set the bare text of
// catelem remains. An invalid atom gives an empty key.
void hmoakey(int a, std::string &text)
{
    text.clear();
    if (!isatom(a)) return;
    if (nitron(a)) {
        text = "N(NITRO)";
        return;
    }
    if (nitroo(a)) {
        text = "O(NITRO)";
        return;
    }
    core::catelem(text, a);
    const std::array<int, 3> f = pistate(a);
    if (f[2])
        text += "**";
    else if (f[1])
        text += "*";
    else if (f[0])
        text += "0";
}

void hmobkey(int a, int b, std::string &text)
{
    std::string ka, kb;
    hmoakey(a, ka);
    hmoakey(b, kb);
    const int ea = curmol->at(a).sy, eb = curmol->at(b).sy;
    // The lower element code goes first and, for equal elements, the lower pistcode, so a-b and
    // b-a find the same table entry. Carbon (6) thus precedes nitrogen (7) in either call order.
    const bool bfirst = eb < ea || (eb == ea && pistcode(b) < pistcode(a));
    text = bfirst ? kb + "-" + ka : ka + "-" + kb;
}

float hmoalpha(int a, std::string &key)
{
    hmoakey(a, key);
    const double v = getpar(key.c_str(), alphastd);
    if (!missing(v)) return static_cast<float>(v);
    tprintf("\nWARNING hmoboord(): No HMO constant for atom %d: %s\n", a, key.c_str());
    // Fallback by pi-electron count: an empty centre gets -1, a one-electron atom 0 and a lone
    // pair 1. Larger values bind more strongly, since hmopisys negates the eigenvalues.
    switch (at(npi, a)) {
    case 0: return -1.0f;
    case 1: return 0.0f;
    default: return 1.0f;
    }
}

float hmobeta(int a, int b, std::string &key)
{
    key.clear();
    const int bo = core::bndord(a, b);
    if (bo == 0) return 0.0f;
    hmobkey(a, b, key);
    const double v = getpar(key.c_str(), betastd);
    // Marks the drawn order in the value: double bonds get 0.001 more, others 0.001 less. Two
    // bonds with the same constant then differ by 0.002, which hmosym tolerates.
    if (!missing(v)) return static_cast<float>(v + (bo == 2 ? 0.001 : -0.001));
    tprintf("\nWARNING hmoboord(): No HMO constant for bond %d-%d: %s\n", a, b, key.c_str());
    // Fallback by the pi electrons of both ends together; two lone pairs (sum 4) get 0 and so do
    // not interact.
    switch (at(npi, a) + at(npi, b)) {
    case 1: return 0.5f;
    case 2: return 1.0f;
    case 3: return 0.8f;
    default: return 0.0f;
    }
}

// Gives symmetry-equivalent atoms a common alpha and equivalent bonds a common beta, so the drawn
// charges and double bonds do not make them unequal. Sorting by cls brings a class together but
// changes the vector order; afterwards the matrix position of an atom is its idx, not its place in
// the vector.
void hmosym(std::vector<hmoatom> &atoms, std::vector<hmobond> &bonds)
{
    std::stable_sort(atoms.begin(), atoms.end(), [](const hmoatom &x, const hmoatom &y) { return x.cls < y.cls; });
    for (size_t g = 0; g < atoms.size();) {
        size_t e = g + 1;
        while (e < atoms.size() && atoms[e].cls == atoms[g].cls) ++e;
        bool differ = false;
        float sum = 0.0f;
        for (size_t k = g; k < e; ++k) {
            differ = differ || atoms[k].alpha != atoms[g].alpha;
            sum += atoms[k].alpha;
        }
        // Alphas of 0.5 and 1.0 in one class both become 0.75. Classes of one atom, or with equal
        // values, keep value and key.
        if (e - g >= 2 && differ) {
            const float mean = sum / static_cast<float>(e - g);
            if (trace.x) tprintf("\nSymmetric atoms\n");
            for (size_t k = g; k < e; ++k) {
                if (trace.x) tprintf("   %3d: %-10s %5.2f -> %5.2f\n", atoms[k].atom, atoms[k].key.c_str(), atoms[k].alpha, mean);
                atoms[k].alpha = mean;
                atoms[k].key += " sym";
            }
        }
        g = e;
    }

    std::stable_sort(bonds.begin(), bonds.end(), [](const hmobond &x, const hmobond &y) { return x.cls < y.cls; });
    for (size_t g = 0; g < bonds.size();) {
        size_t e = g + 1;
        while (e < bonds.size() && bonds[e].cls == bonds[g].cls) ++e;
        bool differ = false;
        float sum = 0.0f;
        for (size_t k = g; k < e; ++k) {
            // Bonds that differ only by the marks of their orders (0.002)
            // stay as they are.
            differ = differ || std::fabs(bonds[k].beta - bonds[g].beta) > 0.003f;
            sum += bonds[k].beta;
        }
        if (e - g >= 2 && differ) {
            const float mean = sum / static_cast<float>(e - g);
            if (trace.x) tprintf("\nSymmetric bonds\n");
            for (size_t k = g; k < e; ++k) {
                if (trace.x)
                    tprintf("   %2d-%2d %-24s %5.2f -> %5.2f\n", bonds[k].a, bonds[k].b, bonds[k].key.c_str(), bonds[k].beta, mean);
                bonds[k].beta = mean;
                bonds[k].key += " sym";
            }
        }
        g = e;
    }
}

// Distributes N electrons over n levels, lowest energy first and at most two per level. Electrons
// beyond 2n are left out, and N of zero or less leaves all levels empty.
void hmoocc(int n, int N, const std::vector<double> &e, std::vector<int> &occ)
{
    occ.assign(static_cast<size_t>(std::max(n, 0)), 0);
    if (n <= 0) return;
    auto E = [&](int k) { return e[static_cast<size_t>(k)]; };
    // Levels in ascending energy; ties keep their eigenvector order.
    std::vector<int> order(static_cast<size_t>(n)), pos(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<size_t>(k)] = k;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n - i; ++j)
            if (E(order[static_cast<size_t>(j)]) > E(order[static_cast<size_t>(j + 1)]))
                std::swap(order[static_cast<size_t>(j)], order[static_cast<size_t>(j + 1)]);
    for (int r = 0; r < n; ++r) pos[static_cast<size_t>(order[static_cast<size_t>(r)])] = r;
    // Degenerate levels share the lower rank.
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            // The tolerance has a relative and a fixed part; the fixed 0.0001 is what lets levels
            // at or near zero energy match at all.
            if (std::fabs(E(i) - E(j)) < std::fabs(0.001 * E(i)) + 0.0001) {
                const int p = std::min(pos[static_cast<size_t>(i)], pos[static_cast<size_t>(j)]);
                pos[static_cast<size_t>(i)] = pos[static_cast<size_t>(j)] = p;
            }
        }
    // Within a rank, the first pass puts one electron in each level and the second pairs them, as
    // Hund's rule asks. Energies -2, 0, 0, 2 have ranks 0, 1, 1, 3, so four electrons give
    // occupations 2, 1, 1, 0. Ranks emptied by sharing, here 2, match no level and are passed
    // over.
    int left = N;
    for (int r = 0; r < n && left > 0; ++r)
        for (int pass = 0; pass < 2; ++pass)
            for (int k = 0; k < n && left > 0; ++k)
                if (pos[static_cast<size_t>(k)] == r) {
                    occ[static_cast<size_t>(k)] += 1;
                    --left;
                }
}

// Rows of v are atoms and columns are levels. An element of p sums the products of two atoms'
// coefficients, weighted by occupation: the diagonal gives pi densities, the off-diagonal elements
// bond orders.
void hmodens(int n, const std::vector<double> &v, const std::vector<int> &occ, std::vector<double> &p)
{
    const size_t N = static_cast<size_t>(n);
    p.assign(N * N, 0.0);
    for (size_t i = 0; i < N; ++i)
        for (size_t j = 0; j < N; ++j) {
            double s = 0.0;
            for (size_t k = 0; k < N; ++k) s += occ[k] * v[i * N + k] * v[j * N + k];
            p[i * N + j] = s;
        }
}

void hmobtype(const std::vector<hmobond> &bonds)
{
    for (const hmobond &b : bonds) {
        const double P = at(hmobo, b.pos);
        // A bond order of exactly zero, which at() also returns for a row outside hmobo, leaves
        // the bond type as it was.
        if (P == 0.0 || static_cast<size_t>(b.pos) >= bondtyp.size()) continue;
        // In butadiene with equal betas the outer bonds have order 0.894 and become 20, the middle
        // one 0.447 and becomes 10; benzene's 0.667 gives 15.
        bondtyp[static_cast<size_t>(b.pos)] = P < 0.49 ? 10 : P < 0.82 ? 15 : 20;
    }
}

// Takes back the trigonal type that pitrig gave a lone-pair atom when none of its bonds in the
// system has an order above 0.35. It reads hmobo, so the orders of this system must be stored
// first.
void hmotetra(const std::vector<hmoatom> &atoms, const std::vector<hmobond> &bonds)
{
    // Only the system's own bonds can carry a bond order at its atoms.
    std::vector<char> pibond(atoms.size(), 0);
    for (const hmobond &b : bonds)
        if (at(hmobo, b.pos) > 0.35) pibond[static_cast<size_t>(b.ia)] = pibond[static_cast<size_t>(b.ib)] = 1;
    for (const hmoatom &r : atoms) {
        if (!tetracand(r) || pibond[static_cast<size_t>(r.idx)]) continue;
        // Recomputes the type from the steric number, with the linear-radical rule off as in
        // initgeom.
        if (static_cast<size_t>(r.atom) < geotyp.size()) geotyp[static_cast<size_t>(r.atom)] = geomtyp(r.atom, 1);
        if (trace.g) tprintf("INFORMATION hmoboord(): Resetting atom %d to tetrahedral geometry\n", r.atom);
    }
}

void prhmo(std::vector<hmoatom> &atoms, std::vector<hmobond> &bonds, const std::vector<double> &p)
{
    const size_t n = atoms.size();
    std::sort(atoms.begin(), atoms.end(), [](const hmoatom &x, const hmoatom &y) { return x.atom < y.atom; });
    std::sort(bonds.begin(), bonds.end(), [](const hmobond &x, const hmobond &y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    tprintf("\nHMO atom types and alpha's (PiEl012) -- density\n");
    for (const hmoatom &r : atoms) {
        const std::array<int, 3> f = pistate(r.atom);
        // The row in p is the idx kept from before the sorts, not the position in the sorted
        // vector.
        const size_t i = static_cast<size_t>(r.idx);
        tprintf("   %3d: %-14s %5.2f (%d%d%d) -- %.3f\n", r.atom, r.key.c_str(), r.alpha, f[0], f[1], f[2], p[i * n + i]);
    }
    tprintf("\nHMO bond orders, bond types, and beta's\n");
    for (const hmobond &b : bonds) {
        tprintf("   %2d-%2d %6.3f      ", b.a, b.b, at(hmobo, b.pos));
        switch (at(bondtyp, b.pos)) {
        case 10: tprintf("SINGLE  "); break;
        case 15: tprintf("AROMATIC"); break;
        case 20: tprintf("DOUBLE  "); break;
        default: break;
        }
        tprintf("   %-24s %.2f\n", b.key.c_str(), b.beta);
    }
}

// Solves one pi system. The parameter hides the work array of the same name, which hmobtype,
// hmotetra and prhmo read directly, so the caller must pass that very array, as hmoboord does.
void hmopisys(int sys, std::vector<double> &hmobo)
{
    // Atoms (ascending) and bond rows (list order) of the system: from the
    // grouping of hmoboord, else from a scan of the molecule.
    pigroup own;
    const pigroup *g = &own;
    if (grouped && sys >= 1 && static_cast<size_t>(sys) < groups.size()) {
        g = &groups[static_cast<size_t>(sys)];
    } else {
        for (int a = 1; a <= curmol->nat; ++a) {
            curmol->at(a).mark = 0;
            if (at(pinum, a) == sys) own.atoms.push_back(a);
        }
        for (size_t k = 0; k < bonds.size(); ++k)
            if (isatom(bonds[k].a) && isatom(bonds[k].b) && at(pinum, bonds[k].a) == sys && at(pinum, bonds[k].b) == sys)
                own.rows.push_back(static_cast<int>(k));
    }
    const int n = static_cast<int>(g->atoms.size());
    if (n < 2) return;
    if (trace.x) elapsec(0);

    std::vector<hmoatom> atoms;
    atoms.reserve(static_cast<size_t>(n));
    int N = 0;
    for (int a : g->atoms) {
        hmoatom r{curmol->at(a).hash, a, static_cast<int>(atoms.size()), at(npi, a), 0.0f, {}};
        // The mark carries the matrix index, from which the bond loop below fills ia and ib. All
        // atoms must therefore be done before the first bond.
        curmol->at(a).mark = r.idx;
        r.alpha = hmoalpha(a, r.key);
        N += r.npi;
        atoms.push_back(std::move(r));
    }
    std::vector<hmobond> bl;
    bl.reserve(g->rows.size());
    for (int k : g->rows) {
        const bondrow &row = bonds[static_cast<size_t>(k)];
        const int ha = curmol->at(row.a).hash, hb = curmol->at(row.b).hash;
        // The class of a bond must not depend on the order of its ends, hence the exclusive or:
        // hashes 5 and 3 give 6 both ways. Equal hashes would cancel to 0 and throw unrelated
        // classes together, so their common value is used instead.
        hmobond r{ha == hb ? ha : ha ^ hb, row.a, row.b, curmol->at(row.a).mark, curmol->at(row.b).mark, k, row.bo, 0.0f, {}};
        r.beta = hmobeta(row.a, row.b, r.key);
        bl.push_back(std::move(r));
    }

    // Must come before the matrix is filled, or the averaged values would not reach it.
    hmosym(atoms, bl);

    const size_t S = static_cast<size_t>(n);
    std::vector<double> H(S * S, 0.0), V(S * S, 0.0);
    // idx * (S + 1) is the diagonal element of row idx.
    for (const hmoatom &r : atoms) H[static_cast<size_t>(r.idx) * (S + 1)] = r.alpha;
    for (const hmobond &r : bl) {
        H[static_cast<size_t>(r.ia) * S + static_cast<size_t>(r.ib)] = r.beta;
        H[static_cast<size_t>(r.ib) * S + static_cast<size_t>(r.ia)] = r.beta;
    }
    jacobi(n, H, V);
    // Bonding levels get negative energies.
    std::vector<double> E(S);
    // jacobi leaves the eigenvalues on the diagonal of H. The sign change puts the largest first
    // in the ascending order by which hmoocc fills the levels.
    for (size_t k = 0; k < S; ++k) E[k] = -H[k * (S + 1)];
    std::vector<int> occ;
    hmoocc(n, N, E, occ);
    std::vector<double> P;
    hmodens(n, V, occ, P);

    for (const hmobond &r : bl)
        if (static_cast<size_t>(r.pos) < hmobo.size())
            hmobo[static_cast<size_t>(r.pos)] = P[static_cast<size_t>(r.ia) * S + static_cast<size_t>(r.ib)];
    if (trace.x) tprintf("\nPI-System no.: %2d (%2d atoms): %3d sec\n", sys, n, elapsec(1));

    hmobtype(bl);
    hmotetra(atoms, bl);

    if (trace.x) {
        tprintf("Energy levels and population\n");
        for (size_t k = 0; k < S; ++k) tprintf("   %6.3f %2d ", E[k], occ[k]);
        tprintf("\n");
        prhmo(atoms, bl, P);
    }
}

namespace {
void (*hmodumphook)() = nullptr;
}  // namespace

void sethmodump(void (*dump)())
{
    hmodumphook = dump;
}

// Entry point for the whole molecule; does nothing without one. The bond list and pi systems must
// be in place, and hmobo and bondtyp are rebuilt to match the bond list, with 0 for rows outside
// the pi systems.
void hmoboord(void (*dump)())
{
    if (curmol == nullptr) return;
    meso();
    hmobo.assign(bonds.size(), 0.0);
    bondtyp.assign(bonds.size(), 0);
    // Every atom and bond row goes to its system once.
    const int ns = npisys;
    groups.assign(static_cast<size_t>(std::max(ns, 0)) + 1, pigroup{});
    for (int a = 1; a <= curmol->nat; ++a) {
        curmol->at(a).mark = 0;
        const int p = at(pinum, a);
        if (p >= 1 && p <= ns) groups[static_cast<size_t>(p)].atoms.push_back(a);
    }
    for (size_t k = 0; k < bonds.size(); ++k) {
        const bondrow &row = bonds[k];
        if (!isatom(row.a) || !isatom(row.b)) continue;
        const int p = at(pinum, row.a);
        // Both ends must lie in the same system, so a single bond linking two separate systems
        // goes to neither.
        if (p >= 1 && p <= ns && at(pinum, row.b) == p) groups[static_cast<size_t>(p)].rows.push_back(static_cast<int>(k));
    }
    grouped = true;
    for (int s = 1; s <= ns; ++s) hmopisys(s, hmobo);
    // Switched off before the groups are cleared, so a later direct call of hmopisys scans the
    // molecule instead of using stale groups.
    grouped = false;
    groups.clear();
    // A dump passed by the caller takes precedence over the one set by sethmodump; either runs
    // only with trace.x on.
    if (dump == nullptr) dump = hmodumphook;
    if (trace.x && dump != nullptr) dump();
}

}  // namespace hx::perception
