/*
 * Finds, reads and writes single rows of the bond-length, angle and torsion tables, and converts
 * torsions between the ligands a caller names and the reference atoms a row keeps. Bonds and
 * angles are found through a first-row index per atom and a short scan, torsions through a hash of
 * their axes. The tables, their counts and the two first-row indexes are shared state that must be
 * set before a lookup; bl1st makes the one for bonds. Torsion offsets are computed from the
 * working angles, so the angles have to be settled before torsions are read or written.
 */
#include "builder/intcoord.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "builder/ictables.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "perception/parity.h"

namespace hx::builder {

namespace {

// Rows of a table that the count and the storage both hold.
template <class Row>
int rowsof(const std::vector<Row> &tab, int count)
{
    return std::clamp(count, 0, static_cast<int>(tab.size()));
}

// The rows of one atom must stand together, since the scan from its first row stops at the first
// row of another atom. A start of -1 (banone), or one equal to the row count as bl1st leaves it,
// gives the empty range {0, 0}, so callers can loop without a test.
template <class Row, class Key>
std::pair<int, int> rangeof(const std::vector<int> &first, int atom, const std::vector<Row> &tab, int count,
                            Key key)
{
    if (atom < 0 || static_cast<size_t>(atom) >= first.size()) return {0, 0};
    const int n = rowsof(tab, count);
    const int f = first[static_cast<size_t>(atom)];
    if (f < 0 || f >= n) return {0, 0};
    int e = f;
    while (e < n && key(tab[static_cast<size_t>(e)]) == atom) ++e;
    return {f, e};
}

}  // namespace

std::pair<int, int> blrange(int a)
{
    return rangeof(blfirst, a, bltab, nbl, [](const blrow &r) { return r.a; });
}

std::pair<int, int> barange(int centre)
{
    return rangeof(bafirst, centre, batab, nba, [](const barow &r) { return r.centre; });
}

void bl1st()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    // Rows are marked unset with -1 while the list is walked, so that a real
    // row equal to a stale count cannot pass for "none".
    blfirst.assign(static_cast<size_t>(n) + 1, -1);
    const int nb = std::clamp(nbond, 0, static_cast<int>(bonds.size()));
    // bltab follows the order of the bond list, so a row number found in bonds serves bltab too.
    for (int r = 0; r < nb; ++r) {
        const int a = bonds[static_cast<size_t>(r)].a;
        if (a >= 1 && a <= n && blfirst[static_cast<size_t>(a)] < 0) blfirst[static_cast<size_t>(a)] = r;
    }
    for (int &f : blfirst)
        if (f < 0) f = nbl;
}

// Bonds are stored under their lower atom: blrowof(7, 3) scans the rows of atom 3 for b == 7.
int blrowof(int a, int b)
{
    if (a > b) std::swap(a, b);
    auto [f, e] = blrange(a);
    for (int r = f; r < e; ++r)
        if (bltab[static_cast<size_t>(r)].b == b) return r;
    return -1;
}

double getbl(int a, int b, int kind)
{
    const int r = blrowof(a, b);
    // The default also answers a kind other than iccur or icstd. A caller who must tell a missing
    // bond from a real length of 1.5 has to ask blrowof.
    if (r < 0) return noblen;
    const blrow &x = bltab[static_cast<size_t>(r)];
    if (kind == iccur) return x.cur;
    if (kind == icstd) return x.std;
    return noblen;
}

double getba(int a, int centre, int c, int kind)
{
    if (a > c) std::swap(a, c);
    auto [f, e] = barange(centre);
    for (int r = f; r < e; ++r) {
        const barow &x = batab[static_cast<size_t>(r)];
        if (x.a != a || x.c != c) continue;
        if (kind == iccur) return x.cur;
        if (kind == icstd) return x.std;
        if (kind == icopt) return x.opt;
        return noba;
    }
    return noba;
}

int tarowof(int b, int c)
{
    if (c < b) std::swap(b, c);
    const int n = rowsof(tatab, nta);
    // Every torsion lookup of a build goes through here: an index of the
    // table's axes (first row of each axis) keeps it constant-time. It is
    // made anew whenever the rows were made anew or grew; a hit is checked
    // against its row.
    static std::unordered_map<uint64_t, int> index;
    static unsigned indexedgen = 0;
    static int indexedn = -1;
    // Both labels share one 64-bit key with b in the upper half: the axis 3-7 becomes 3 * 2^32 +
    // 7. The casts through uint32_t keep a negative c from spreading its sign bits over b.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(b)) << 32) | static_cast<uint32_t>(c);
    auto rebuild = [&] {
        index.clear();
        // Walking backwards lets the lowest row of an axis write last, so the index agrees with
        // the forward search below when an axis occurs twice.
        for (int r = n - 1; r >= 0; --r) {
            const tarow &x = tatab[static_cast<size_t>(r)];
            index[(static_cast<uint64_t>(static_cast<uint32_t>(x.b)) << 32) | static_cast<uint32_t>(x.c)] = r;
        }
        indexedgen = tatabgen;
        indexedn = n;
    };
    if (indexedgen != tatabgen || indexedn != n) rebuild();
    auto it = index.find(key);
    if (it != index.end()) {
        const tarow &x = tatab[static_cast<size_t>(it->second)];
        if (x.b == b && x.c == c) return it->second;
    }
    // Rows written behind the index (by hand): find the row and index anew.
    for (int r = 0; r < n; ++r)
        if (tatab[static_cast<size_t>(r)].b == b && tatab[static_cast<size_t>(r)].c == c) {
            rebuild();
            return r;
        }
    return -1;
}

double getta(int a, int b, int c, int d, int kind)
{
    // A torsion read backwards has the same value, so a-b-c-d may become d-c-b-a to meet b < c;
    // the outer atoms must change places together with the axis.
    if (c < b) {
        std::swap(b, c);
        std::swap(a, d);
    }
    const int r = tarowof(b, c);
    if (r < 0) {
        tprintf("\nWARNING getta(): No TA %d-%d-%d-%d, set 0.0\n", a, b, c, d);
        return 0.0;
    }
    const tarow &x = tatab[static_cast<size_t>(r)];
    const double v = kind == iccur ? x.cur : kind == icstd ? x.std : 0.0;
    // One offset per end leads from the row's references to the ligands asked for. The sum is not
    // folded back into one turn: 150 degrees in the row and an offset of 120 give 270.
    return v + ligtor(x.bnext, b, x.a, a) + ligtor(x.cnext, c, x.d, d);
}

int gettaflag(int a, int b, int c, int d)
{
    (void)a;
    (void)d;
    const int r = tarowof(b, c);
    return r < 0 ? 0 : tatab[static_cast<size_t>(r)].fixed;
}

int setbl(int a, int b, double value, int kind)
{
    const int r = blrowof(a, b);
    if (r < 0) return 0;
    blrow &x = bltab[static_cast<size_t>(r)];
    if (kind == iccur || kind == icboth) x.cur = static_cast<float>(value), x.set = 1;
    if (kind == icstd || kind == icboth) x.std = static_cast<float>(value);
    return 1;
}

int setba(int a, int centre, int c, double value, int kind)
{
    if (a > c) std::swap(a, c);
    auto [f, e] = barange(centre);
    for (int r = f; r < e; ++r) {
        barow &x = batab[static_cast<size_t>(r)];
        if (x.a != a || x.c != c) continue;
        if (kind == iccur || kind == icboth) x.cur = static_cast<float>(value), x.fixed = 1;
        if (kind == icstd || kind == icboth) x.std = static_cast<float>(value);
        return 1;
    }
    return 0;
}

int setta(int a, int b, int c, int d, double value, int kind)
{
    if (c < b) {
        std::swap(b, c);
        std::swap(a, d);
    }
    // The offsets hold for the working angles of this moment; an angle changed later shifts what
    // getta returns for ligands other than the row's references.
    const int r = tarowof(b, c);
    if (r < 0) return 0;
    tarow &x = tatab[static_cast<size_t>(r)];
    // The value is given for a and d; the row keeps its own references.
    const double v = value + ligtor(x.bnext, b, a, x.a) + ligtor(x.cnext, c, d, x.d);
    if (kind == iccur || kind == icboth) x.cur = static_cast<float>(v), x.set = 1;
    if (kind == icstd || kind == icboth) x.std = static_cast<float>(v);
    return 1;
}

void markta(int a, int b, int c, int d)
{
    (void)a;
    (void)d;
    const int r = tarowof(b, c);
    if (r >= 0) tatab[static_cast<size_t>(r)].fixed = 1;
}

double ligtor(int x, int b, int p, int q)
{
    if (p == q) return 0.0;
    const double tpq = getba(p, b, q, iccur);
    const double txp = getba(x, b, p, iccur);
    const double txq = getba(x, b, q, iccur);
    const double s = std::sin(txp) * std::sin(txq);
    // With x in line with p or q there is no direction around the axis to measure, and the
    // division below would blow up.
    if (std::fabs(s) < 0.000001) return 0.0;
    // Spherical law of cosines for the angle between p and q seen along the axis. Three
    // tetrahedral angles, each with cosine -1/3, give (-1/3 - 1/9) / (8/9) = -0.5, hence 120
    // degrees; the parity supplies the sense of rotation.
    const double phi = acosc((std::cos(tpq) - std::cos(txp) * std::cos(txq)) / s);
    return perception::stparity(b, p, q, x) * phi;
}

int islinear(int p, int q, int centre)
{
    // A working angle of 180 with a standard one of 120 is not linear. A triple without a row
    // reads as 115 degrees twice and so is not linear either.
    const double w = getba(p, centre, q, iccur), s = getba(p, centre, q, icstd);
    return std::fabs(w / degrad - 180.0) < 1.0 && std::fabs(s / degrad - 180.0) < 1.0 ? 1 : 0;
}

void printic(const char *title)
{
    tprintf("\n%s: Internal coordinates\n", title);
    printbl();
    printba();
    printta();
}

void printbl()
{
    tprintf("\nBond lengths\n");
    const int n = rowsof(bltab, nbl);
    for (int r = 0; r < n; ++r) {
        const blrow &x = bltab[static_cast<size_t>(r)];
        tprintf("   %2d-%2d %6.3f\n", x.a, x.b, static_cast<double>(x.cur));
    }
}

void printba()
{
    tprintf("\nBond angles\n");
    const int n = rowsof(batab, nba);
    for (int r = 0; r < n; ++r) {
        const barow &x = batab[static_cast<size_t>(r)];
        tprintf("   %2d-%2d-%2d %6.1f (%6.1f) -- %c\n", x.a, x.centre, x.c, x.cur / degrad, x.std / degrad,
                x.fixed ? 'T' : 'F');
    }
}

void printta()
{
    tprintf("\nTorsional angles\n");
    const int n = rowsof(tatab, nta);
    for (int r = 0; r < n; ++r) {
        const tarow &x = tatab[static_cast<size_t>(r)];
        tprintf("   %2d-%2d-%2d-%2d %6.1f\n", x.a, x.b, x.c, x.d, x.cur / degrad);
    }
}

}  // namespace hx::builder
