// Torsion potentials of the torsion-library records and their preferred
// angles. The refinement reads a bond's potential through getpair
// (builder/torlib.h) and these routines:
//   splval(angle, rec)  value of the potential at a torsion angle,
//   torene(angle, rec)  its slope per radian,
// where angle is the torsion refa-a-b-refd of the record in radians; a
// torsion p-a-b-q of the record (pair i) is at angle + domega[i] degrees in
// that frame. Both include the factor 10 of rigid records. Energies are in the
// library's unit: 6.28 times the negative logarithm of the smoothed relative
// count, 0 at the most populated angle.
#pragma once

#include "builder/torlib.h"

namespace hx::builder {

// The potential of the record from its matched rows and offsets (coef).
void torpot(torrec &t);
// Energy curve over 37 bins (bin i at 10 i degrees; 36 repeats 0) of one
// library row, shifted into the reference frame by domega degrees.
void histene(const tlibrow &row, double domega, double e[37]);
// coef of t from the 37 values of a periodic curve.
void splfit(const double y[37], torrec &t);

double splval(double angle, const torrec *t);  // 0 for a null record
double torene(double angle, const torrec *t);

// Preferred angles: the minima of a 5-degree scan within limit, the
// 30-degree fall-back within limit, and their order by value.
void tormin(torrec &t, double limit);
void tormin2(torrec &t, double limit);
void minsort(torrec &t);

// Preferred angle (radians) of the torsion p-a-b-q from the record of the
// bond a-b: among the preferred angles within tol of the lowest, the one
// farthest from 0. 1 with angle set; 0 (angle untouched) when there is no
// record, no preferred angle or p-a-b-q is none of its torsions.
int reftor(int p, int a, int b, int q, double &angle, double tol);

}  // namespace hx::builder
