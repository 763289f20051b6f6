// Orientation of a model along its principal axes of inertia.
#pragma once

namespace hx::builder {

// Moves xyz of curmol to its centre of mass with the axis of the smallest
// moment along x, keeping its handedness.
void orientpa();

}  // namespace hx::builder
