// Per-molecule work arrays of the 3D build, filled by the geometry set-up.
#pragma once

#include <array>
#include <vector>

namespace hx::builder {

inline std::vector<int> geotyp;   // by label: geometry type
inline std::vector<double> crad;  // by label: contact radius
inline std::vector<int> npi;      // by label: pi electrons contributed
inline std::vector<int> pinum;    // by label: pi system number
inline int npisys = 0;
inline std::vector<std::array<int, 3>> picontr;  // by label: may contribute 0, 1, 2
inline std::vector<int> bondtyp;  // by bond: 10 single, 15 conjugated, 20 double
inline std::vector<double> hmobo; // by bond: HMO pi bond order
inline std::vector<int> blfirst;  // by atom: first bond row with this first atom
inline std::vector<int> bafirst;  // by atom: first angle row with this centre
inline std::vector<std::array<int, 7>> stertab;          // by label: descriptor and ligands
inline std::vector<std::array<signed char, 20>> stertri; // by label: ligand triples
inline std::vector<int> tdist;    // nat x nat topological distances
inline std::vector<int> hashcp;   // by atom: hash after the symmetry classes

}  // namespace hx::builder
