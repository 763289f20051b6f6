// 3D model of a ring system that holds a ring of more than nine atoms.
#pragma once

#include "engine/core/mol.h"
#include "rings/bigmode.h"

namespace hx::ringconf {

// Builds the ring system in curmol and stores it as one conformation in
// pconflist; 1 on success, 0 with a message.
int bigsys();

// xyz, the coordinates of src, replaced by a new array for dst in which
// every atom of dst has the row of the atom of src with its label (zero
// when src has none).
void mapcoord(const mol *src, const mol *dst);

}  // namespace hx::ringconf
