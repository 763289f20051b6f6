// Stereo set-up of curmol for the 3D build: descriptors normalised, the
// ligands of five- and six-coordinate centres ordered into axes, the stereo
// tables stertab and stertri filled (core/workarrays.h, indexed by label),
// descriptors perceived from 2D or 3D coordinates, centres without
// descriptor reported and trans double bonds in small rings made cis.
//
// Descriptor convention: for a trigonal or tetrahedral centre lig holds the
// neighbours in ascending order L1 < L2 < L3 (< L4), and st = +1 exactly
// when (A x B) . C < 0 for the vectors A, B, C from L4 (with three ligands,
// from the centre) to L1, L2, L3; -1 for the other hand, 0 for none. A
// trigonal bipyramid has st = +-5 with the axial pair in lig[0], lig[1], an
// octahedron st = +-6 with the trans pairs (lig[0], lig[1]), (lig[2],
// lig[3]), (lig[4], lig[5]); their sign is the hand that stparity defines.
#pragma once

namespace hx::perception {

// warn = 0 leaves out the warnings about centres without descriptor.
void initster(int warn);

// Higher descriptor of an atom with geometry type 5 or 6, or |st| >= 5.
void hstereo(int a);
// Ligands of a centre of n = 5 or 6 ligands ordered into axes.
void ordster(int a, int n);
// 1 when no pair of the list (pairs of ligands of atom a, count entries)
// lies with a in one ring; a bipyramid tests only its axis.
int axischk(int a, int count, const int *list);

// Prints the descriptor and the ligand order of atom a, after a heading line.
void prdesc(int a);

// Warns about stereogenic centres left without descriptor.
void chkdesc();
int isstereo(int a);  // 1 for a stereogenic centre
// 1 when atom a can be a tetrahedral stereo centre (a test of the built
// model's quality).
int isstcen(int a);

// Double bonds of rings of at most 8 atoms whose ring atoms are trans
// become cis (bctring set).
void ringcis();
void ringcis1(int size, const int *ring);

}  // namespace hx::perception
