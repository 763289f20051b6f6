// Standard bond angles: ring rules, the BONDANG table and the geometry type
// of the centre; the bond-angle table of the current molecule with
// symmetric averaging and consistent angle sets at each centre; contact
// radii.
#pragma once

#include <string>

namespace hx::builder {

// batab, nba and bafirst of the current molecule.
void initba();
// Default angle a-centre-c in radians; fixed = 1 for a ring-rule angle.
double defba(int a, int centre, int c, int &fixed);
void bakey(int a, int centre, int c, std::string &text);  // "CSP3-SSP3=OSP2"
void bakey2(int centre, std::string &text);               // "NSP3"
// Makes the working angles at the centre mutually consistent.
void optang(int centre);
// crad of every atom.
void atrad();

}  // namespace hx::builder
