// The geometry set-up of a molecule before it is built.
#pragma once

namespace hx::builder {

// The work arrays of curmol (core/workarrays.h): the perception half
// (perception/prepare.h: distances, symmetry, geometry types, pi systems,
// HMO bond orders, planarity, stereo), then contact radii and the
// internal-coordinate tables with their torsion values.
void prepgeom();

}  // namespace hx::builder
