// Quality check of a built model.
#pragma once

#include <functional>

#include "core/workarrays.h"

namespace hx::builder {

// 1 when the model of curmol in xyz is accepted; otherwise the message of
// the first failing test is printed and the result is 0. nobad adds the
// contact test.
int quality(int nobad);
// 1 when the internal coordinates are heavily distorted against their
// standard values, or a coordinate is not a finite number.
int chkgeom();
// 1 when the tetrahedral stereo centre a is built with the wrong hand
// (message printed).
int qualster(int a);
// 1 when the double bond a=b is built against its cis/trans flag.
int qualcist(int a, int b);
// 1 when two atoms more than three bonds apart come too close; sets ccratio.
int badcont();
// Pairs more than three bonds apart closer than f times the sum of their
// contact radii.
int ncontact(double f);
// Calls visit(i, j) for every pair i < j of atoms of curmol more than three
// bonds apart that may be at most cutoff apart in xyz: pairs in the same or
// neighbouring cells of a grid of cells of that size, so that a large model
// costs time in proportion to its atoms. Coordinates the grid cannot place
// (not finite, or too far out) make it visit every such pair instead.
void closepairs(double cutoff, const std::function<void(int, int)> &visit);

}  // namespace hx::builder
