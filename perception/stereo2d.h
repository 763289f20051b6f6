// Stereo descriptors from the 2D drawing xy and its wedge marks, and
// cis/trans flags of double bonds from the drawing, for the stereo set-up
// (perception/stereosetup.h).
//
// A wedged ligand is lifted out of the drawing plane by 0.6 of its drawn
// bond length, towards the viewer (sense +1) or away from it (-1), and the
// signed volume of the lifted ligands gives the descriptor. Common drawing
// faults are repaired with a warning: wedges drawn with their base at the
// centre, one wedge among four ligands around a centre outside their
// triangle, three ligands on a line. A drawing that contradicts a given
// descriptor wins, unless ow is set or the drawing looked suspicious.
#pragma once

#include "core/mol.h"

namespace hx::perception {

// Whole molecule; nothing happens without xy.
void clcster2();

// Senses (+1 towards the viewer, -1 away, 0 none) of the n ligands of
// centre a from the wedge marks of their bonds; returns how many count.
int c2wedge(int a, int n, const int *lig, int *sense);
// 0 when a centre of four ligands with one wedge lies outside the triangle
// of its three plain ligands (an ambiguous drawing).
int c2chk4(int a, int n, const int *lig, const int *sense);
// Repairs an ambiguous centre of four ligands: a plain hydrogen is left
// out, or else the plain ligand opposite the widest pair gets the sense of
// the wedge. Returns the new ligand count.
int c2fix(int a, int n, int *lig, int *sense);
// Dispatch by geometry type: 5 c2tb, 6 c2oct, else c2tetra; 0 on failure
// or collision with a given descriptor.
int c2geom(int a, int n, const int *lig, const int *sense);
int c2tetra(int a, int n, const int *lig, const int *sense);
int c2tb(int a, int n, const int *lig);
int c2oct(int a, int n, const int *lig);
// Shifts the centre c of three lifted ligand points half-way away from the
// third one when the other two lie at least 170 degrees apart.
void c2move(vec3 &c, const vec3 pts[3]);
// Axes of a higher centre from the drawing (ligands at least 90 degrees
// apart); see ligaxes in perception/stereo3d.h.
int c2axes(int a, int n, const int *lig, int out[maxnb]);
// The 2D vector from r to the foot of the perpendicular from r on the line p-q.
vec2 c2perp(const vec2 &p, const vec2 &q, const vec2 &r);
// Cis/trans flag of the bond a-b from the drawing.
void c2ez(int a, int b);

}  // namespace hx::perception
