/*
 * Finds a bond length by asking several sources in turn, from the pi bond order down to a fixed
 * fallback, where 0 from a source means that it has no value. bondlen serves single requests and
 * initbl fills the whole table; both go through bondlen1, initbl with the row already known. The
 * pi bond order step also writes the bond type it derives into the shared bondtyp. initbl averages
 * equivalent bonds once all rows are filled. The key helpers here also build the angle keys.
 */
#include "builder/bondlen.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "core/trace.h"
#include "core/workarrays.h"

namespace hx::builder {

namespace {

int elemof(int a)
{
    return curmol != nullptr && a >= 1 && a <= curmol->nat ? curmol->at(a).sy : -1;
}

// Adds nothing for an element outside the table; a blank second character marks a one-letter
// symbol and is dropped.
void catsym(std::string &text, int sy)
{
    if (sy < 0 || sy >= nelem) return;
    text += elsym[sy][0];
    if (elsym[sy][1] != ' ' && elsym[sy][1] != '\0') text += elsym[sy][1];
}

// The bond type in place of the order: 10 single, 15 aromatic, 20 double.
int typeorder(int order, int type)
{
    switch (type) {
    case 10: return 1;
    // Order 4 stands for aromatic and becomes the dot in catbsym.
    case 15: return 4;
    case 20: return 2;
    default: return order;
    }
}

// hmobl with the bond's row known (-1: look it up).
double hmobl1(int a, int b, double p, int row)
{
    // p = 0 must leave here, as the formula at the end divides by p. Linear ends are left to the
    // other sources.
    if (p == 0.0 || geoof(a) == 2 || geoof(b) == 2) return 0.0;
    int sa = elemof(a), sb = elemof(b);
    if (sa > sb) std::swap(sa, sb);
    std::string key;
    catsym(key, sa);
    key += '-';
    catsym(key, sb);
    double p1, p2, k1, k2, k3, r1, r2;
    if (!gethmobl(key.c_str(), p1, p2, k1, k2, k3, r1, r2)) return 0.0;
    double k;
    int type;
    // The thresholds p1 and p2 select both the curve constant and the bond type; p equal to p1 is
    // already aromatic, p equal to p2 already double.
    if (p < p1) k = k1, type = 10;
    else if (p >= p2) k = k3, type = 20;
    else k = k2, type = 15;
    if (row < 0) {
        // bondidx answers 0 for a missing bond as well.
        row = core::bondidx(a, b);
        const bondrow *br = static_cast<size_t>(row) < bonds.size() ? &bonds[static_cast<size_t>(row)] : nullptr;
        if (br == nullptr || br->a != std::min(a, b) || br->b != std::max(a, b)) row = -1;
    }
    if (row >= 0 && static_cast<size_t>(row) < bondtyp.size()) bondtyp[static_cast<size_t>(row)] = type;
    // Runs from r1 for p near 0 to r2 at p = 1. With k = 1 and p = 0.5 the divisor is 2, which
    // gives the midpoint of r1 and r2.
    return r1 - (r1 - r2) / ((1.0 - p) * k / p + 1.0);
}

// The order of the sources matters: a later one is asked only if the earlier ones returned 0. The
// final 2.0 keeps the result from being zero.
double bondlen1(int a, int b, int order, int type, double p, int row)
{
    double r = hmobl1(a, b, p, row);
    if (r != 0.0) return r;
    r = stdbl(a, b, order, type);
    if (r != 0.0) return r;
    r = covbl(a, b, order, type);
    if (r != 0.0) return r;
    const int sa = elemof(a), sb = elemof(b);
    if (trace.wrn && sa >= 1 && sa <= 104 && sb >= 1 && sb <= 104)
        tprintf("ERROR bondlen(): No bond length %d-%d, set 2.0 A\n", a, b);
    return 2.0;
}

// Symmetry-equivalent bonds (equal hash pairs) get the mean of their lengths.
void symbl()
{
    struct ent {
        int row, lo, hi;
        float len;
    };
    std::vector<ent> v;
    v.reserve(static_cast<size_t>(nbl));
    for (int r = 0; r < nbl; ++r) {
        const blrow &x = bltab[static_cast<size_t>(r)];
        int ha = curmol->at(x.a).hash, hb = curmol->at(x.b).hash;
        // Ordering the two classes makes a bond equal to its equivalent stored the other way
        // round.
        if (ha > hb) std::swap(ha, hb);
        v.push_back({r, ha, hb, x.cur});
    }
    // Ties keep the row order, so that runs are reported in table order.
    std::sort(v.begin(), v.end(), [](const ent &p, const ent &q) {
        if (p.lo != q.lo) return p.lo < q.lo;
        if (p.hi != q.hi) return p.hi < q.hi;
        return p.row < q.row;
    });
    for (size_t i = 0; i < v.size();) {
        size_t j = i + 1;
        while (j < v.size() && v[j].lo == v[i].lo && v[j].hi == v[i].hi) ++j;
        if (j - i >= 2) {
            double sum = 0.0;
            for (size_t k = i; k < j; ++k) sum += v[k].len;
            const double mean = sum / static_cast<double>(j - i);
            for (size_t k = i; k < j; ++k) {
                blrow &x = bltab[static_cast<size_t>(v[k].row)];
                if (trace.b && std::fabs(x.cur - mean) > 0.001)
                    tprintf("   Symmetric bond length %2d-%-2d %.3f --> %.3f\n", x.a, x.b, static_cast<double>(x.cur),
                            mean);
                // Both cur and std take the mean: 1.40 and 1.44 become 1.42 in both rows.
                x.cur = x.std = static_cast<float>(mean);
            }
        }
        i = j;
    }
}

}  // namespace

void catatkey(std::string &text, int a)
{
    static const char *const names[] = {"", "", "SP", "SP2", "SP3", "DSP3", "D2SP3", "S-4", "SP-5"};
    catsym(text, elemof(a));
    const int g = geoof(a);
    // Types outside 2 to 8 add no geometry name, so the key holds the bare symbol.
    if (g >= 2 && g <= 8) text += names[g];
}

void catbsym(std::string &text, int order)
{
    static const char syms[] = "-=#.";
    if (order >= 1 && order <= 4) text += syms[order - 1];
}

void blkey(int a, int b, int order, std::string &text)
{
    const int sa = elemof(a), sb = elemof(b);
    // The lower element number comes first, and for equal elements the higher geometry type, as in
    // CSP3-CSP2. This differs from bakey, which puts the lower type first.
    if (sb < sa || (sa == sb && geoof(b) > geoof(a))) std::swap(a, b);
    text.clear();
    catatkey(text, a);
    catbsym(text, order);
    catatkey(text, b);
}

double hmobl(int a, int b, double p)
{
    return hmobl1(a, b, p, -1);
}

double stdbl(int a, int b, int order, int type)
{
    // The bond type replaces the order only for single and double bonds without a linear end. An
    // order of 1 with type 15 is thus looked up as aromatic.
    if (order < 3 && geoof(a) != 2 && geoof(b) != 2) order = typeorder(order, type);
    std::string key;
    blkey(a, b, order, key);
    const double v = getpar(key.c_str(), blstd);
    if (v == novalue) {
        if (trace.b) tprintf("WARNING bondlen(): No standard length %d-%d: %s\n", a, b, key.c_str());
        return 0.0;
    }
    return v;
}

double covbl(int a, int b, int order, int type)
{
    const int sa = elemof(a), sb = elemof(b);
    const double ra = getcovrad(sa), rb = getcovrad(sb);
    if (ra == 0.0 || rb == 0.0) return 0.0;
    const double xa = getcovren(sa), xb = getcovren(sb);
    double n = order;
    // For orders below 3 the type decides, with 1.5 for aromatic; a triple bond keeps its order.
    if (order < 3) {
        if (type == 10) n = 1.0;
        else if (type == 15) n = 1.5;
        else if (type == 20) n = 2.0;
    }
    // An order without a value (0, negative) counts as single: the logarithm
    // would not be finite.
    if (n < 1.0) n = 1.0;
    const double dx = std::sqrt(xa) - std::sqrt(xb);
    // The sum of the radii is shortened by a term that vanishes for equal xa and xb, and by 0.37
    // ln(n): nothing for a single bond, about 0.15 for 1.5 and 0.26 for a double one.
    double r = ra + rb - ra * rb * dx * dx / (xa * ra + xb * rb) - 0.37 * std::log(n);
    if (sa == 28 || sb == 28) r *= 1.2;
    return r;
}

double bondlen(int a, int b, int order, int type, double p)
{
    return bondlen1(a, b, order, type, p, -1);
}

void initbl()
{
    // The count first: blfirst marks atoms without rows with it.
    nbl = std::clamp(nbond, 0, static_cast<int>(bonds.size()));
    bl1st();
    bltab.assign(static_cast<size_t>(nbl), blrow{});
    for (int i = 0; i < nbl; ++i) {
        const bondrow &br = bonds[static_cast<size_t>(i)];
        const size_t k = static_cast<size_t>(i);
        const int type = k < bondtyp.size() ? bondtyp[k] : 0;
        const double p = k < hmobo.size() ? hmobo[k] : 0.0;
        // Row i of bltab belongs to row i of bonds, so i is passed on and the search for the bond
        // is saved.
        const float v = static_cast<float>(bondlen1(br.a, br.b, br.bo, type, p, i));
        bltab[k] = {br.a, br.b, v, v, 0, 0};
    }
    if (curmol != nullptr) symbl();
    if (trace.b) {
        tprintf("\nBond lengths\n");
        for (int i = 0; i < nbl; ++i) {
            const blrow &x = bltab[static_cast<size_t>(i)];
            const size_t k = static_cast<size_t>(i);
            // bondtyp is read again because bondlen1 may have changed it while the table was
            // filled.
            const int type = k < bondtyp.size() ? bondtyp[k] : 0;
            std::string key;
            blkey(x.a, x.b, typeorder(bonds[k].bo, type), key);
            tprintf("   %2d-%-2d  %6.3f", x.a, x.b, static_cast<double>(x.cur));
            tprintf("   %s\n", key.c_str());
        }
    }
}

}  // namespace hx::builder
