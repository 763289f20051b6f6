// The build of the ring-system pieces: every piece that builder/splitmol.h
// cut out goes to the small-ring builder or, when it holds a ring of more
// than nine atoms, to the big-ring builder.
#pragma once

namespace hx::gen3d {

// Builds the conformation list of every piece; 0 when one fails.
int buildpieces();

}  // namespace hx::gen3d
