// Lookups and updates of the internal-coordinate tables bltab, batab and
// tatab (builder/ictables.h), the ligand offset between two torsion
// references, the linear-angle test, the table print-outs and the
// predefined values of a CTX INTCOORD block. Atom numbers are labels.
#pragma once

#include <utility>
#include <vector>

#include "builder/ictables.h"
#include "core/workarrays.h"
#include "formats/ctxread.h"

namespace hx::builder {

// Which value a get or set operation reads or writes.
constexpr int icstd = 0;   // standard value
constexpr int iccur = 1;   // working value
constexpr int icboth = 2;  // both (set operations only)
constexpr int icopt = 3;   // default angle left by optang (angles only)

constexpr double degrad = 0.0174532925199433;  // radians per degree
constexpr double noblen = 1.5;              // getbl of two atoms without a row
constexpr double noba = 2.00712863979347933; // getba of a triple without a row: 115 degrees

// Row ranges [first, end) of an atom: its bonds to higher atoms and its
// angles as centre. Empty for atoms outside the index or without rows; never
// past the table.
std::pair<int, int> blrange(int a);
std::pair<int, int> barange(int centre);

// blfirst from the bond list: the first row whose first atom is a; nbl for
// atoms that are never first. nbl must be set.
void bl1st();

double getbl(int a, int b, int kind);
double getba(int a, int centre, int c, int kind);
double getta(int a, int b, int c, int d, int kind);
int gettaflag(int a, int b, int c, int d);
// The set operations write the row of the atoms (kind iccur or icboth also
// marks it set, or fixed for an angle); 1 when there was a row.
int setbl(int a, int b, double value, int kind);
int setba(int a, int centre, int c, double value, int kind);
int setta(int a, int b, int c, int d, double value, int kind);
void markta(int a, int b, int c, int d);

// First tatab row of the axis b-c (either order), -1 when none.
int tarowof(int b, int c);
// bltab row of the bond a-b (either order), -1 when none. The rows follow
// the bond list of the whole molecule, so this is also the bond's row in
// bondtyp and hmobo, for working copies too.
int blrowof(int a, int b);

// Geometry type of atom a of curmol, read by its label; 0 when unknown
// (core/workarrays.h).
using hx::geoof;

// Torsional offset between the ligands p and q of b seen along b-x.
double ligtor(int x, int b, int p, int q);
// 1 when the working and the standard angle p-centre-q are both within one
// degree of 180.
int islinear(int p, int q, int centre);

void printic(const char *title);
void printbl();
void printba();
void printta();

// Predefined internal coordinates of a CTX INTCOORD block (the reader's
// tables of the record); the torsion set-up applies them.
using formats::predbarow;
using formats::predblrow;
using formats::predtarow;
using formats::predba;
using formats::predbl;
using formats::predta;

}  // namespace hx::builder
