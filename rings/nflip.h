// Configurations at the atoms of a ring fragment being built: the check of
// a built stereo centre against its descriptor, the descriptors of
// pyramidal ring nitrogens set to suit the ring torsions, and the inverted
// forms of those nitrogens for multiple conformations.
#pragma once

namespace hx::ringconf {

// 1 when the built configuration at atom a contradicts its descriptor (0
// for every atom that is not examined).
int chkster(int a);
// Sets the descriptors of pyramidal ring nitrogens so that their exocyclic
// substituent goes to the side the ring torsions suit; 1 when one changed.
int FlapNitrogen();
// Applies the next combination of inverted ring nitrogens to xyz (first 1
// finds the centres) and gives its energy surcharge; 0 when there is no
// centre or no further combination.
int FlapAllNitrogens(int first, double &energy);
// mark 1 on the atoms on the side of a's other neighbours: everything but
// b1, b2, a and what is reachable from b1 and b2 without passing a.
void markside(int a, int b1, int b2);
// Turns the side of atom a away from its two ring neighbours through a;
// 1 when inverted.
int invertn(int a);

}  // namespace hx::ringconf
