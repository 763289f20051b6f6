// 3D model of a ring system that holds a ring of more than nine atoms.
#pragma once

namespace hx::ringconf {

// 1 while a big ring system is being built, 0 while a small one is: the
// ring search and the force field differ between the two.
inline int bigmode = 0;

// Builds the ring system in curmol and stores it as one conformation in
// pconflist; 1 on success.
int bigsys();

}  // namespace hx::ringconf
