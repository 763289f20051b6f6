// Path search between two atoms, angle normalisation, ring-bond and
// neighbourhood tests and the fixed random generator of the optimisers. The
// three-vector operations vdot, vcross and vecdiff are in
// core/vecmath.h, the byte-block exchange memswap in
// core/sorting.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "perception/topdist.h"

namespace hx::builder {

// Atoms strictly between a and b on a path through the n x n matrix m
// (entry (i, j) at (i-1)*n + (j-1); 1 = bonded, else a distance to steer
// by), from the lower-numbered end to the higher; empty when a and b are
// bonded, nullopt when there is no path.
std::optional<std::vector<int>> fndpath(int a, int b, const std::vector<int> &m, int n);
// The same path for atoms of curmol without the matrix: the bonds from the
// neighbour slots, the distances to b from d.
std::optional<std::vector<int>> fndpath(int a, int b, perception::topdists &d);

int normdeg(int deg);              // into -180..180
int isrbond(int a, int b);         // 1 when a-b is a ring bond
int toprel(int a, int b, int c);   // 3 c bonded to a; 4 a and c share a neighbour other than b
int comnbr(int a, int b);          // 3 when a and b share a neighbour

// Linear congruential generator with a 32-bit state, the same on every platform.
double frand();              // 0..1, both ends possible
void fseed(uint32_t seed);
constexpr uint32_t randseed = 2677;  // the seed of every use

}  // namespace hx::builder
