// Internal-to-Cartesian construction of curmol from the internal-coordinate
// tables, the placement primitives it uses, the way back from coordinates
// to the tables, and the CTX snapshot of the model in the trace stream.
//
// Atom arguments of the placement routines are positions in curmol; the
// table lookups and the stereo parities go through the atoms' labels, so a
// piece copied out of the whole molecule reads the whole molecule's tables.
// Angles in radians, lengths in angstrom.
#pragma once

#include "core/mol.h"

namespace hx::builder {

// Builds xyz of curmol atom by atom. With a piece of more than two atoms
// whose coordinates are in xyz (row i for its atom i), the piece's points
// are taken over by label and the rest is built around them; otherwise the
// build starts from a start triple. 1 when every atom was placed, else 0
// with a message.
int inttocar(const mol *piece = nullptr);

// Start triple: the first atom at the origin, the centre on +y, the third
// in the x-y plane, all three turned by one degree about a fixed axis.
int starttrip();
// first, second (the centre) and third atom of the start; 0 when missing.
int findtrip(int &first, int &second, int &third);

// Places atom a from its placed neighbour b; 1 on success.
int placeatom(int a, int b);
// Reference atoms for placing a from b: 0 torsion a-b-p-q, 1 two angles
// at b towards p and q, -1 on the line through p and b, -2 none. r is the
// atom whose angle r-b-a is used.
int torref(int a, int b, int &p, int &q, int &r);
// a on the line p-b beyond b; 1 when placed.
int placelin(int a, int b, int p);

// The point at distance len from b with the angle out-b-p = ang and the
// torsion out-b-p-q = tor (as torang measures it). 0, out untouched, when
// p = b or q lies on the line through b and p.
int plcatom3(const vec3 &q, const vec3 &p, const vec3 &b, vec3 &out, double len, double ang, double tor);
// The point at distance len from b with the angles out-b-p = a1 and
// out-b-q = a2, on the side of the plane b, p, q that s chooses:
// ((p - b) x (q - b)) . (out - b) is negative for s = +1, positive for
// s = -1. 0, out untouched, when there is no solution.
int plcatom2(const vec3 &b, const vec3 &p, const vec3 &q, vec3 &out, double len, double a1, double a2, int s);

// Internal coordinates of the current xyz into the working values of the
// tables: lengths, angles (marked fixed), with flag set optang on every
// atom, then the torsions.
void cartoint(int flag);
void measbl();
void measba();
void measta();
// Turns the per-triple stereo signs so that they describe the current xyz.
void measchir();

// CTX dump of curmol with the title as its name into the trace stream.
void trcsnap(const char *title);

}  // namespace hx::builder
