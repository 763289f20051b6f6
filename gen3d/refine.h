// Corrections of a built conformation before its quality check: the
// biphenyl twist and the relief of crowded atom pairs by rotations about
// rotatable bonds (builder/clashrel.h, builder/toropt.h).
#pragma once

namespace hx::gen3d {

// Twists every single bond between two trigonal ring atoms of different
// rings (biphbond) so that the ortho neighbours do not collide.
void biphenyl();
// The twist of the bond i-j: the torsion of its ortho neighbours becomes at
// least 40 degrees.
void biphbond(int i, int j);

// Relieves crowded pairs by a conformational analysis per system of
// rotatable bonds, then (taopt) a torsion-space optimisation; 1 when no
// crowded pair remains, else 0 after a warning.
int rrefine(int taopt);

// Turns every atom on j's side of the bond i-j by angle (radians,
// right-handed about the direction i -> j). Uses the atoms' mark.
void rotbond(double angle, int i, int j);

}  // namespace hx::gen3d
