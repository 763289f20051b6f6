// Topological distances of the current molecule.
#pragma once

#include <vector>

namespace hx::perception {

// Bond counts of shortest paths between all atoms of curmol over the filled
// neighbour slots: nat x nat, row-major, entry (i-1)*nat + (j-1) for atoms
// i and j; 0 on the diagonal and between fragments. A single 0 for one atom
// or none. The 3D build keeps it as tdist.
std::vector<int> topdist();

// Topological distances of curmol capped at max + 1, nat x nat row-major.
std::vector<int> topdmax(int max);

}  // namespace hx::perception
