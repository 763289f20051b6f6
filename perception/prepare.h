// Perception of a molecule before it is built or typed by a writer: bond
// and ring lists with hydrogens and charges, then the perception half of the
// geometry set-up, which fills the work arrays (engine/core/workarrays.h).
#pragma once

#include "engine/core/mol.h"

namespace hx::perception {

// Bond list, rings, implicit hydrogens and charges of m; the current
// molecule stays current, the bond and ring lists become those of m.
void perceive(mol *m);

// The perception half of the geometry set-up of curmol: the work arrays made
// anew, topological distances, symmetry classes, labels, geometry types and
// pi systems, HMO bond orders, planarity corrections, geometry types of typed
// input and the stereo set-up. hmodump, when given, writes the HMO trace
// dump right after the bond orders (trace switch x).
void prepperc(void (*hmodump)());

}  // namespace hx::perception
