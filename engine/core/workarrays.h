// Per-molecule work arrays beside the current molecule: filled by the
// perception and geometry set-up before a build or a writer's typing, read
// by the layers above the core, freed by freework (engine/core/mol.h).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/core/mol.h"

namespace hx {

inline std::vector<int> geotyp;   // by label: geometry type
inline std::vector<double> crad;  // by label: contact radius
inline std::vector<int> npi;      // by label: pi electrons contributed
inline std::vector<int> pinum;    // by label: pi system number
inline int npisys = 0;
inline std::vector<std::array<int, 3>> picontr;  // by label: may contribute 0, 1, 2
inline std::vector<int> bondtyp;  // by bond: 10 single, 15 conjugated, 20 double
inline std::vector<double> hmobo; // by bond: HMO pi bond order
inline std::vector<int> blfirst;  // by atom: first bltab row with this first atom, nbl = none
inline std::vector<int> bafirst;  // by atom: first batab row with this centre, banone = none
inline std::vector<std::array<int, 7>> stertab;          // by label: descriptor and ligands
inline std::vector<std::array<signed char, 20>> stertri; // by label: ligand triples
inline std::vector<int> tdist;    // nat x nat topological distances
inline std::vector<int> hashcp;   // by atom: hash after the symmetry classes

// Geometry type of the atom labelled l; 0 for a label the table does not hold.
inline int geooflabel(int l)
{
    return l >= 0 && static_cast<size_t>(l) < geotyp.size() ? geotyp[static_cast<size_t>(l)] : 0;
}

// Geometry type of atom a of the current molecule; 0 for no atom.
inline int geoof(int a)
{
    return isatom(a) ? geooflabel(curmol->at(a).la) : 0;
}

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

inline std::vector<blrow> bltab;
inline int nbl = 0;
inline std::vector<barow> batab;
inline int nba = 0;
inline std::vector<tarow> tatab;
inline int nta = 0;
inline unsigned tatabgen = 0;  // changes whenever the torsion rows are made anew

// Smallest distance ratio found by the last contact test of the quality
// check; 0 until one has run. The SD writer prints it with every model.
inline double ccratio = 0.0;

}  // namespace hx
