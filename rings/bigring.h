// Coordinates of one big-ring fragment of a big ring system: a single ring
// laid out on a zig-zag circle, or a fused big-ring fragment built through
// its secondary structure (rings/secstruct.h).
#pragma once

namespace hx::ringconf {

// Layout variant of the big-ring fragments: bit 0 turns the heights of the
// circle and the arcs upside down, bit 1 the radial zig-zag, bit 2 starts a
// circle one atom further on where its double bonds allow it. 0 is the
// plain layout; the assembly tries the others only when it builds a centre
// or double bond against its descriptor.
constexpr int bigvariants = 8;
inline int bigvariant = 0;

// Builds a new xyz for the fragment in curmol (ring atoms only, with their
// whole-molecule labels); 1 when every atom has coordinates, 0 when the
// secondary structure could not be built.
int bigring();

// Lays the single ring of the ring list out on a circle: bonds of 1.5,
// atoms alternately a little in and out and 0.5 up and down, both atoms of
// a cis double bond on the same side; oxygens of rings of more than 15
// atoms 1.5 closer to the centre.
void onering3();

}  // namespace hx::ringconf
