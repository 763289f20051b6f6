// Topological distances of the current molecule.
#pragma once

#include <vector>

namespace hx::perception {

// Bond counts of shortest paths between all atoms of curmol over the filled
// neighbour slots: nat x nat, row-major, entry (i-1)*nat + (j-1) for atoms
// i and j; 0 on the diagonal and between fragments. A single 0 for one atom
// or none. The 3D build keeps it as builder::tdist.
std::vector<int> topdist();

}  // namespace hx::perception
