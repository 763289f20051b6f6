// The MacroModel atom types (data/mmodtab.txt): the Maestro and MacroModel
// writers type atoms by them, the MacroModel reader turns types back into
// elements, charges and hydrogen counts.
#pragma once

namespace hx {

struct mmodtype {
    int element;       // element code
    int type;          // MacroModel type number; 0 ends the table
    const char *name;  // type name
    int hydrogens;     // hydrogen count
    int geometry;      // as geotyp: 1 terminal, 2 SP, 3 SP2, 4 SP3
    int charge;        // formal charge
};

constexpr int nmmodtab = 59;
// nmmodtab rows and the end row.
extern const mmodtype mmodtab[nmmodtab + 1];

}  // namespace hx
