// SYBYL atom and bond typing of curmol from its connection table, geometry
// types and aromaticity flags. The tables live in data/sybtab.h.
#pragma once

#include <vector>

#include "data/sybtab.h"

namespace hx::formats {

// Typing switches, set by each caller before sybtypes.
inline int sybar6 = 1;    // aromatic only in six-rings of six aromatic bonds and three double bonds
inline int sybnoco2 = 0;  // phosphate and sulfate oxygens are not O.co2
inline int sybcatar = 1;  // N.pl3-C.cat bonds are ar
inline int sybchg = 0;    // charged-group corrections after typing
inline int wnoccat = 0;   // no amidinium carbon becomes C.cat
// The 3D test of N.3 against N.pl3 reads the option switch checkn.

// Types every atom (atyp[1..nat]) and every bond (btyp by row of bonds);
// both are resized to fit. Overwrites mark with the aromatic-ring marks.
void sybtypes(std::vector<int> &atyp, std::vector<int> &btyp);

// N.3 or N.pl3 of every three-connected nitrogen typed either, from its
// distance to its neighbours' plane in xyz, with a warning for each change.
void sybchkn(std::vector<int> &atyp);

int sybatyp(int a);       // type code of atom a before the group rules
int sybylbt(int a, int b);  // bond type code of the bond a-b

const char *sybtname(int a, int code);  // MOL2 name of a type code, "??" when none
const char *sybbtyp(int code);          // MOL2 name of a bond type code, "??" when none

// Group tests shared with the torsion library.
int isamidc(int a);   // amidinium carbon
int isamidnp(int a);  // charged nitrogen at an amidinium carbon

}  // namespace hx::formats
