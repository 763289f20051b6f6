// Perception and geometry set-up of a molecule before it is built.
#pragma once

#include "engine/mol.h"

namespace hx::builder {

// Bond list, rings, implicit hydrogens and charges of m; the current
// molecule stays current, the bond and ring lists become those of m.
void perceive(mol *m);

// The work arrays of curmol (builder/workarrays.h): distances, symmetry,
// geometry types, pi systems, HMO bond orders, planarity, stereo, contact
// radii and the internal-coordinate tables with their torsion values.
void prepgeom();

}  // namespace hx::builder
