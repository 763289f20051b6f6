// The internal-coordinate tables of the 3D build of the current molecule:
// bond lengths, bond angles and torsions, filled by the set-up of the
// builder, read and changed by the builders above it, emptied by freework
// (core/mol.h) with the other work arrays.
#pragma once

#include <vector>

namespace hx {

// Internal coordinates. Atom numbers are labels; angles in radians, lengths
// in angstrom. Each value is kept twice: the working value the build uses
// and the standard value the quality check compares with.

// One bond, in bond-list order.
struct blrow {
    int a, b;        // a < b
    float cur, std;  // working and standard length
    int set;         // a working length was written by setbl
    int spare;
};

// One angle a-centre-c, grouped by centre in ascending order.
struct barow {
    int a, centre, c;     // a < c
    float cur, std, opt;  // working, standard, default (then the optang result)
    int fixed;            // fixed by a ring rule or a predefined value
    int fixed0;           // the ring-rule mark as first set
};

// One torsion a-b-c-d about the axis b-c, looking past linear chains.
struct tarow {
    int a, b, c, d;    // b < c; a and d the reference atoms
    int bnext, cnext;  // atoms next to b and c on the axis (c and b for a plain bond)
    int bo;            // order of the bond b-bnext
    float cur, std;    // working and standard torsion
    int set;           // given (double bond, cumulated chain, predefined)
    int set0;          // set as left by the torsion set-up
    int fixed;         // marked by markta
    int chain;         // 0 plain, 1 odd, 2 even number of bonds from b to c
};

// No angle row: bafirst of an atom with fewer than two neighbours. It is no
// row number of any table size.
constexpr int banone = -1;

extern std::vector<blrow> bltab;
extern int nbl;
extern std::vector<barow> batab;
extern int nba;
extern std::vector<tarow> tatab;
extern int nta;
extern unsigned tatabgen;  // changes whenever the torsion rows are made anew

// Empties the three tables with their counts and moves tatabgen on; freework
// calls it through core/workarrays.h.
void freeictab();

}  // namespace hx
