// Parities of ordered ligand triples and senses of double bonds, read from
// the stereo tables stertab and stertri (core/workarrays.h) that the
// stereo set-up fills. Atom numbers here are labels, the numbers of the
// whole molecule.
//
// stparity(x, a, b, c) = -1 exactly when the vectors from the centre x to a,
// b and c have a positive triple product (a x b) . c in the configuration
// that the descriptor of x (and the signs of stertri) describe, +1 when it
// is negative; triples without volume (two ligands of one axis, three
// equatorial ligands) give the parity of the permutation of (a, b, c).
#pragma once

namespace hx::perception {

int stparity(int x, int a, int b, int c);

// The trigonal/tetrahedral rule of stparity with the ligands taken from the
// neighbour slots of atom x of curmol and the descriptor given.
int nbparity(int x, int a, int b, int c, int desc);

// stertri sign of the ligand triple {a, b, c} of x (1 when x has fewer than
// three ligands or the triple is none of its triples); invsdesc negates it.
int getsdesc(int x, int a, int b, int c);
void invsdesc(int x, int a, int b, int c);

// Sense of the double bond b=c with respect to a at b and d at c: -1 cis,
// +1 trans, 0 without a cis/trans flag.
int dbsign(int a, int b, int c, int d);

// Smallest ligand of x in stertab other than y; 0 when none.
int minlig(int x, int y);

}  // namespace hx::perception
