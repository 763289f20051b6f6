// Hydrogens for given 3D structures.
#pragma once

namespace hx::builder {

int addh3d();  // hydrogens added

}  // namespace hx::builder
