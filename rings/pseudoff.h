// Pseudo force field: refines the coordinates xyz of curmol so that bond
// lengths, bond angles (as 1-3 distances), the planarity of trigonal centres
// and double bonds, the signed volumes of ring and cumulene torsions and
// distance restraints come close to their targets, with a repulsion between
// atoms more than three bonds apart on request. Every term is a weighted
// squared deviation of a squared distance or of a triple product; the value
// has no unit.
//
// curmol is usually a working copy whose atoms carry their whole-molecule
// numbers in la: geometry types, bond types, HMO orders and the
// internal-coordinate tables are read through the labels. Atoms with an
// element code below 1 (dummies, pseudo atoms) take part in every term with
// their distances and angles taken from the coordinates. rings must be the
// ring list of curmol. Lengths in angstrom, angles in radians.
#pragma once

#include <span>
#include <vector>

namespace hx::ringconf {

// Distance restraint between atoms a and b of curmol (positions): target
// distance dist, weight k. The assembly of big ring systems writes them; the
// table is empty when there are none.
struct rstr {
    int a, b;
    double dist;
    double k;
};
inline std::vector<rstr> rstrtab;
inline int nrstr = 0;  // rows of rstrtab in use
void freerstr();

// Term records of the current set-up. Atom numbers are positions in curmol.

// k (target - d^2)^2 for a bond, a 1-3 pair or a restraint.
struct distterm {
    int a, b;
    double target;  // squared target distance
    double cur;     // squared distance at the last evaluation
    double k;
};

// Four atoms, the base first, and the triple product V = (e1 x e2) . e3 of
// the vectors e1, e2, e3 from the base to atoms 2, 3 and 4. A planarity term
// is k V^2, a torsion-volume term k (target - V)^2.
struct planterm {
    int atoms[4];
    double e[9];         // e1, e2, e3 at the last evaluation
    double cross[3];     // e1 x e2
    double vol;          // V
    double target;       // V0 of a torsion term
    double k;
    double deriv[4][3];  // dV by each atom, as the last one-atom gradient left it
};

// Repulsion coef / d^12 of atoms i < j, while d is below 4.
struct vdwpair {
    int i, j;
    double d2;   // squared distance at the last evaluation
    double d14;  // d2^7 at the last one-atom gradient
    double coef;
};

// Energies of the four groups and their sum at the last evaluation, and the
// term counts.
struct rgeoenergy {
    double dist = 0.0, plan = 0.0, tors = 0.0, vdw = 0.0, total = 0.0;
    int ndist = 0, nplan = 0, ntors = 0, nvdw = 0;
};

// Optimises xyz of curmol in place; flag 1 adds the repulsion terms and a
// short block-diagonal run at the start. Repeatable: the random moves come
// from the fixed generator, seeded anew.
void rgeo(int flag);

// The steps of rgeo, for callers that drive them one by one.
// Builds the terms of curmol at xyz (with flag the repulsion pairs too) and
// takes xyz into the work coordinates.
void rgeoset(int flag);
void rgeofree();
std::span<double> rgeocoords();  // the work coordinates: 3 per atom in atom order
const rgeoenergy &rgeoenergies();
std::span<const distterm> rgeodists();
std::span<const planterm> rgeoplans();
std::span<const planterm> rgeotorsions();
std::span<const vdwpair> rgeovdws();

// Energy of the coordinates x (3 per atom); refreshes the values cached in
// the terms and the energy record.
double rgeoener(std::span<const double> x);
// Energy and full gradient (3 per atom) at the work coordinates.
double rgeofg(std::span<double> g);
// Gradient with respect to atom i alone, evaluated afresh.
void rgeogat(int i, double &gx, double &gy, double &gz);
// Block of second derivatives for atom i from what rgeogat left for it:
// call it right after rgeogat for the same atom and coordinates.
void rgeohess(int i, double &hxx, double &hxy, double &hxz, double &hyy, double &hyz, double &hzz);
// Marks the pairs more than three bonds apart that are in contact at the
// work coordinates and builds the repulsion pairs of all marked pairs anew;
// a pair once marked stays marked until rgeofree.
void setvdw();
// Trace table of energies, gradient norms and counts.
void rgeoprt();

}  // namespace hx::ringconf
