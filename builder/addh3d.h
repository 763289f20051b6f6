// Hydrogens for given 3D structures: the implicit hydrogens of curmol
// become atoms placed from standard bond lengths and angles and the given
// coordinates of their neighbours; the given atoms keep their coordinates.
#pragma once

namespace hx::builder {

// Returns the number of hydrogens added (0: nothing changed).
int addh3d();

// Places the new hydrogen h from its parent (its first neighbour) and the
// atoms already placed (mark 1); marks it placed when it could be put.
void putprot3(int h);

// The steps of putprot3. hfirst: a parent without placed neighbours puts h
// on the x axis. hsecond: a parent with one placed neighbour that has no
// other puts h in a fixed plane. htriple picks the references: 1 (iso) for
// two placed neighbours q, r of the parent, 0 for a placed neighbour q and
// a placed neighbour r of q; first is the atom of the angle to h.
int hfirst(int h, int p);
int hsecond(int h, int p);
int htriple(int h, int p, int &q, int &r, int &first);
// h from two or three placed neighbours of p; 1 when placed.
int hiso(int p, int q, int r, int h, double len);
// Torsion h-p-q-r in radians for the n case: 0 at a double bond or a
// trigonal end, else pi.
double htors(int p, int q);
// The angles at a that the given coordinates fix become fixed standard
// values; the others are made consistent with them.
void hreopt(int a);
// Turns the placed atoms by sign x 1 degree about a fixed skew axis.
void hrotall(int sign);

}  // namespace hx::builder
