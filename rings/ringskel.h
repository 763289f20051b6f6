// Ring skeletons: the torsions of a symbolic conformer made the internal
// coordinate targets of the ring atoms, and Cartesian coordinates of every
// ring atom built from them ring by ring, each ring closed by adjusting its
// free angles and torsions. Works on the ring-only working copy; the tables
// of the 3D build are read and written through the atoms' labels.
#pragma once

#include "core/mol.h"
#include "rings/symconf.h"

namespace hx::ringconf {

// Places every pseudo atom (element -10) of curmol that has one neighbour,
// next to it; f scales the distances, s the shift of the neighbour.
void putpseudo(double f, double s);
// 1 when the conformer uses a starred template on a fused ring whose twin
// another stored conformer uses with the same torsion signs.
int illtmpl(const symconf &k);
// Internal-coordinate targets of the fragment reset to their start values.
void ringtarg();
// Planar-polygon angles for nearly flat rings, then the angles at branched
// centres re-fitted.
void planrang();
// The ring torsions of the records made the torsion targets.
void ringtorcon();
// Coordinates of all ring atoms; flag 1 docks by two angles first, 0 by the
// torsion through the previous ring atom. 0 when an atom cannot be placed.
int rskelet(int flag);
// Adjusts the free angles ba and torsions ta of a ring of n atoms with the
// bond lengths bl so that it closes; returns the closure error (angstrom).
double ringclos(int n, const double *bl, double *ba, double *ta, const int *freea, const int *freet);
// Signed angle about the unit axis u through v between the points a and b.
double sgntor(const vec3 &u, const vec3 &v, const vec3 &a, const vec3 &b);
double asinc(double x);

}  // namespace hx::ringconf
