// 3D model of a ring system that holds a ring of more than nine atoms.
#pragma once

#include <vector>

#include "core/mol.h"
#include "rings/bigmode.h"

namespace hx::ringconf {

// Builds the ring system in curmol and stores it as one conformation in
// pconflist; 1 on success, 0 with a message.
int bigsys();

// xyz, the coordinates of src, replaced by a new array for dst in which
// every atom of dst has the row of the atom of src with its label (zero
// when src has none).
void mapcoord(const mol *src, const mol *dst);

// The exocyclic atoms of the reduced piece in curmol put around its placed
// atoms (have[a] set, index = atom): on the outward bisector of a neighbour
// with two inner neighbours, off the plane of three on the side its
// descriptor asks for. Returns the label of the first atom left without a
// position (the negated position for an atom without label), 0 when none.
int exoput(std::vector<char> &have);

}  // namespace hx::ringconf
