// Corrections of a built conformation before its quality check: the
// biphenyl twist and the relief of crowded atom pairs by rotations about
// rotatable bonds.
#pragma once

namespace hx::builder {

// Twists single bonds between two trigonal ring atoms of different rings
// to at least 40 degrees.
void biphenyl();

// Relieves crowded pairs (torsion-space optimisation too when taopt is
// set); 1 when none remains.
int rrefine(int taopt);

}  // namespace hx::builder
