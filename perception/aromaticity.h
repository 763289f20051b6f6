// Aromaticity of the current molecule for the 3D build and typed output:
// quinone-type rings lose the aromatic flags, rings that satisfy the
// pi-electron rule gain them, and closed ring systems with 8, 12 or 16 pi
// electrons are flagged antiaromatic (which keeps them out of the pi
// systems). Needs the ring list and the geotyp and npi work arrays.
#pragma once

namespace hx::perception {

// aroquin, arohueck and aroanti in this order.
void initaro();

// Six-membered rings flagged aromatic with two ring double bonds and two
// exocyclic double bonds keep barom only on their double bonds.
void aroquin();

// Rings of C, N, O and S with 6 pi electrons (5, 6 and 7 atoms) become
// aromatic; repeated until a pass flags no ring.
void arohueck();

// Closed ring systems of trigonal or pi atoms with at most one hetero atom
// and 8, 12 or 16 pi electrons get aanti and banti.
void aroanti();

}  // namespace hx::perception
