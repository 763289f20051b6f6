// Torsion potentials of the torsion-library records and their preferred
// angles.
#pragma once

namespace hx::builder {

// Preferred angle (radians) of the torsion p-a-b-q from the record of the
// bond a-b: among the preferred angles within tol of the lowest, the one
// farthest from 0. 1 with angle set; 0 (angle untouched) when there is no
// record, no preferred angle or p-a-b-q is none of its torsions.
int reftor(int p, int a, int b, int q, double &angle, double tol);

}  // namespace hx::builder
