// The ranges of the atom and bond values a record may carry. Readers refuse a
// record with a value outside them, and writers refuse to write one, so that
// no value reaches a file that the file's fields cannot hold or that a reader
// of the file would take for another value (an MDL charge of 5000 is read
// back as -12, a bond order of 4 as aromatic).
#pragma once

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

}  // namespace hx::formats
