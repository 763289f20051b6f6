// Standard bond lengths: from the HMO pi bond order, the BONDLEN table, the
// covalent radii, or a fixed 2.0 angstrom; the bond-length table of the
// current molecule with symmetric averaging.
#pragma once

#include <string>

namespace hx::builder {

// Length of the bond a-b (atoms of curmol) with the given order, bond type
// (10, 15, 20) and pi bond order p; always positive.
double bondlen(int a, int b, int order, int type, double p);
// From the pi bond order; 0 when the rule does not apply. Sets bondtyp of
// the bond a-b.
double hmobl(int a, int b, double p);
double stdbl(int a, int b, int order, int type);  // BONDLEN; 0 without a row
double covbl(int a, int b, int order, int type);  // covalent radii; 0 without a radius

// Bond key of a-b with the given order, e.g. "CSP3-CSP2".
void blkey(int a, int b, int order, std::string &text);

// Element symbol and geometry name of atom a ("CSP3", "Cl"), appended.
void catatkey(std::string &text, int a);
// Bond symbol of an order: - = # . for 1 to 4, nothing otherwise; appended.
void catbsym(std::string &text, int order);

// bltab, nbl and blfirst of the current molecule.
void initbl();

}  // namespace hx::builder
