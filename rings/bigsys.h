// 3D model of a ring system that holds a ring of more than nine atoms.
#pragma once

#include "rings/bigmode.h"

namespace hx::ringconf {

// Builds the ring system in curmol and stores it as one conformation in
// pconflist; 1 on success.
int bigsys();

}  // namespace hx::ringconf
