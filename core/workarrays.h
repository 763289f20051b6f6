// Per-molecule work arrays beside the current molecule: filled by the
// perception and geometry set-up before a build or a writer's typing, read
// by the layers above the core, freed by freework (core/mol.h).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "core/mol.h"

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
inline std::vector<int> taaux;    // by atom: auxiliary table of the writers' typing set-up, zeros

// Geometry types (geotyp): terminal, linear, trigonal planar, tetrahedral,
// trigonal bipyramid, octahedron and the two five- and six-coordinate forms
// that stereo descriptors give; 0 is none. Their order is used: a type above
// geosp2 is non-planar, one above geosp3 has more than four ligands.
constexpr int geoterm = 1, geosp = 2, geosp2 = 3, geosp3 = 4, geodsp3 = 5, geod2sp3 = 6, geos4 = 7, geosp5 = 8;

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

// The 3D build's internal-coordinate tables (builder/ictables.h) live with
// the builder, which hands freework the routine that empties them; null
// while no builder is linked.
inline void (*freeichook)() = nullptr;

// Smallest distance ratio found by the last contact test of the quality
// check; 0 until one has run. The SD writer prints it with every model.
inline double ccratio = 0.0;

}  // namespace hx
