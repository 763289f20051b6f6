// The built-in ring templates: torsion patterns of rings of 3 to 9 atoms.
#pragma once

namespace hx {

constexpr int mintmplring = 3;  // smallest ring size with templates
constexpr int maxtmplring = 9;  // largest ring size with templates

// A row of the built-in table. ta holds the torsions in whole degrees in ring
// order, starting at the bond between ring atoms 1 and 2 (the first size
// entries used, the rest 0); energy is the template's cost, gamma the
// hybridisation fingerprint of the rings it fits.
struct tmpldef {
    int size;
    int ta[maxtmplring];
    int energy;
    int gamma;
    const char *ident;
};

// The rows in table order, ended by a row whose ident is null.
extern const tmpldef deftmpl[];

}  // namespace hx
