// Torsion set-up of the current molecule: the torsion table with one row
// per bond between two non-terminal atoms (looking past linear chains),
// default torsions, extended torsions along the longest chains and at
// exocyclic bonds of ring atoms, and the predefined values of a CTX
// INTCOORD block.
#pragma once

#include <span>
#include <vector>

namespace hx::builder {

void initta();                         // tatab and nta
int tadup(int a, int b, int c, int d); // 1 when the row a-b-c-d exists
// Follows a chain of linear atoms from centre away from axis: on return
// centre-ref is the first non-linear continuation (ref 0 at a chain end or
// a chain that closes on itself).
void lintrip(int &axis, int &centre, int &ref);
// Default torsion a-b-c-d in radians; tol is handed to the library lookup.
double deftor(int a, int b, int c, int d, double tol);
double sp2sp3tor(int a, int b, int c, int d);  // bond between a trigonal and a tetrahedral atom

// Extended torsions along the longest paths and at exocyclic ring bonds.
void stretch();
void strchain(std::span<const int> path);
void strbonds(const std::vector<float> &conn);  // conn: extended connectivity by atom
int farnb(int x, int y, const std::vector<float> &conn);

// Applies predbl, predba and predta. They stay for the next set-up of the
// same record (the isomer loop prepares each record more than once).
void cppredef();

}  // namespace hx::builder
