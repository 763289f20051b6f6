// The ranges of the atom and bond values a record may carry. Readers refuse a
// record with a value outside them, and writers refuse to write one, so that
// no value reaches a file that the file's fields cannot hold or that a reader
// of the file would take for another value (an MDL charge of 5000 is read
// back as -12, a bond order of 4 as aromatic).
#pragma once

#include <cmath>
#include <cstdio>

namespace hx::formats {

// Formal charges: what the MDL property lines and the valence states know.
constexpr int minformalcharge = -15;
constexpr int maxformalcharge = 15;
// Isotope masses (0 is "none"): the three columns of the MDL property lines.
constexpr int minisotope = 1;
constexpr int maxisotope = 999;
// Unpaired electrons of an atom: the doublet and triplet radicals of the
// MDL property lines.
constexpr int minradical = 0;
constexpr int maxradical = 2;
// Bond orders of a connection table: single, double, triple; aromatic bonds
// are stored with alternating orders.
constexpr int minbondorder = 1;
constexpr int maxbondorder = 3;

constexpr bool chargefits(long c)
{
    return c >= minformalcharge && c <= maxformalcharge;
}

constexpr bool isotopefits(long m)
{
    return m == 0 || (m >= minisotope && m <= maxisotope);
}

constexpr bool orderfits(long o)
{
    return o >= minbondorder && o <= maxbondorder;
}

// Fixed columns. A number written "%<width>d" or "%<width>.<prec>f" that
// needs more than its width pushes the rest of the line to the right, and a
// field that it fills to the first column runs into the field before it;
// readers of the columns then read other numbers. The writers of such
// formats refuse a record with a value that does not fit.

// v written "%<width>d" takes at most width columns.
constexpr bool intfits(long v, int width)
{
    int n = v < 0 ? 2 : 1;
    for (long a = v < 0 ? -(v / 10) : v / 10; a != 0; a /= 10) ++n;
    return n <= width;
}

// v written "%<width>.<prec>f" takes at most width columns; a value that is
// not a number never fits.
inline bool realfits(double v, int width, int prec)
{
    if (!std::isfinite(v)) return false;
    // Sign, digits, point and decimals: well inside, no text is needed.
    double inside = 1.0;
    for (int k = prec + 3; k < width; ++k) inside *= 10.0;
    if (std::fabs(v) < inside) return true;
    char b[32];
    return std::snprintf(b, sizeof b, "%*.*f", width, prec, v) <= width;
}

// CTX: the two counts of a block header (" %5d%5d") stay apart up to four
// digits, and so do the numbers of the lines whose columns they count.
constexpr int maxctxlines = 9999;

// SYBYL MOL: atom and bond numbers of four columns.
constexpr int maxmolnumber = 9999;

}  // namespace hx::formats
