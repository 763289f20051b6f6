// Geometry types, pi electrons and pi systems of the current molecule. The
// results go to the work arrays geotyp, npi, pinum and npisys
// (core/workarrays.h), indexed by atom position.
#pragma once

namespace hx::perception {

// Fills geotyp, npi, pinum and npisys for curmol; runs the aromaticity
// perception between the pi-electron count and the pi-system search.
void initgeom();

// Geometry type of atom a from its steric number: 1 terminal, 2 linear,
// 3 trigonal, 4 tetrahedral, 5 trigonal bipyramid, 6 octahedron. plain = 1
// skips the linear-radical rule, plain = 0 applies it.
int geomtyp(int a, int plain);

// Pi electrons of every atom (npi), with the localised charge pairs and the
// lone-pair and heavy-atom corrections.
void pielec();

// 1 when atom a has a triple bond or exactly one double bond.
int onepi(int a);

// 1 when atom a is of a pi element (B C N O F Si P S Cl Br I) and its
// geometry type is 4 or less.
int pielem(int a);

// Single bonds between a -1 and a +1 atom that both carry a lone pair count
// as double bonds (npi 1 on both) when both extended valence states exist.
void locdbl();

// 1 when {bondsum, fe} is a valence state of the element; element codes
// outside 0..130 are accepted.
int valstate(int element, int bondsum, int fe);

// Numbers the conjugated pi systems (pinum, npisys); atoms outside them get
// npi 0.
void pisys();

// Tetrahedral pi-system atoms with fewer than four connections become trigonal.
void pitrig();

}  // namespace hx::perception
