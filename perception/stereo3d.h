// Stereo descriptors of tetrahedral, trigonal-bipyramidal and octahedral
// centres and cis/trans flags of double bonds from the 3D coordinates xyz of
// curmol, for the stereo set-up (perception/stereosetup.h). Also the pieces
// that the perception from 2D drawings shares: the ligand axes of higher
// centres, the cis/trans flags from a set of points and the amide C-N test.
#pragma once

#include <vector>

#include "core/mol.h"

namespace hx::perception {

// Whole molecule; nothing happens without xyz. A descriptor the input gave
// that the coordinates contradict is reported; it stays unless ster3d.
void clcster3();

// Dispatch by geometry type: 5 c3tb, 6 c3oct, else c3tetra. 0 when a given
// descriptor collides with the coordinates.
int c3geom(int a, int n, const int *lig);
int c3tetra(int a, int n, const int *lig);
int c3tb(int a, int n, const int *lig);
int c3oct(int a, int n, const int *lig);
// Axes of a higher centre from the 3D points of its ligands; see ligaxes.
int c3axes(int a, int n, const int *lig, int out[maxnb]);
// Cis/trans flag of the bond a-b from the 3D coordinates.
void c3ez(int a, int b);

// Ligand axes of centre a: pairs of its n ligands (points pts[0..n-1], the
// centre at c) at least minangle degrees apart and not in one ring of at
// most 8 atoms with a; one axis for a bipyramid, n/2 otherwise, the largest
// sum of angles wins. out: the axes pair by pair (smaller atom first), the
// ligands in no axis, zeros. sorted orders the pairs (octahedron) or the
// equatorial ligands (bipyramid) by atom number. few and none are the
// messages for too few candidates and for no usable set. Returns the
// number of axes.
int ligaxes(int a, int n, const int *lig, const vec3 *pts, const vec3 &c, double minangle, bool sorted,
            const char *few, const char *none, int out[maxnb]);

// Cis/trans flag of the bond a-b from points by atom position (row i-1
// for atom i); only atoms with has[i-1] set count as references. The flag
// is cleared first and stays clear when an end has two hydrogens or two
// references of equal hash, or when a reference lies on the line of the
// bond (onaline), so that the torsion cannot be measured.
void ezflags(int a, int b, const std::vector<vec3> &pts, const std::vector<char> &has);

// Three atoms make a line when the angle at the middle one is at least
// 170 degrees (in radians).
constexpr double straightangle = 2.967059728390361;
// p, q and r on a line: the angle at q is straightangle or more.
bool onaline(const vec3 &p, const vec3 &q, const vec3 &r);

// 1 when the bond a-b joins an amide-type N to an amide-type C.
int isamidcn(int a, int b);

// Label of atom a (the index of the work tables and the numbers stparity
// reads), 0 for no atom; its geometry type read by that label.
int labelof(int a);
int geotypeof(int a);
// Descriptor of atom a as stertab holds it, and both places written at once.
int curdesc(int a);
void setdesc(int a, int d);
// Ligand order written to lig and stertab words 1..6.
void setligs(int a, const int lig[maxnb]);
// Neighbours of a (slot order) that skip accepts and lig does not hold yet
// go into the free places of lig and stertab.
void addligs(int a, bool (*skip)(int));
// The trace lines of a higher descriptor found by routine.
void prhigher(const char *routine, int a);

// Bonds whose configuration the coordinates give: double bonds, and with
// amide those of HMO order above 0.6 and amide C-N bonds. Bond rows.
bool ezbond(size_t row);

}  // namespace hx::perception
