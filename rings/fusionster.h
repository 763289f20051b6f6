// Stereo descriptors at the fusion atoms of a small ring system, made
// consistent with what the rings can do before the symbolic search: the
// two bridgeheads of a small bicycle must put the bridge on one side
// (allcis), and a fusion over one shared bond is cis or trans by the ring
// sizes (alltrans). Both work on the ring-only working copy, its ring
// records and the stereo table stertab (word 0, by label); the atom field
// mark records the settled fusion atoms.
#pragma once

#include "rings/ringrec.h"

namespace hx::ringconf {

// 0 when pre-defined descriptors make a bridge impossible (with an error);
// else 1 when an unmarked atom with more than two connections remains, 2
// when none does. swap 1 allows changing defined descriptors.
int allcis(int swap);
void alltrans();

// Parity at a of the ligands (ring neighbour in r, ring neighbour in p, b).
int bridgesgn(const ringrec &r, const ringrec &p, int a, int b);
// 1 unless the two rings' neighbours of a make a straight angle at a.
int iscisrb(const ringrec &r, const ringrec &p, int a, int b);
// 1 when a lies in more than two rings of the ring list.
int inmany(int a);
// Inverts a's configuration for the fusion; 1 when it was changed, 0 when a
// defined descriptor had to stay (swap 0).
int swapster(int a, int swap, int b, const ringrec &r, const ringrec &p);
// 1 when a fusion of more than two atoms has its first atom bonded to one
// of a, b and its last atom to the other.
int nearbridge(int a, int b);

}  // namespace hx::ringconf
