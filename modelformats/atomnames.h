// The atom names that the modelling formats write: the input's name when
// names are kept, else the element with the atom's label.
#pragma once

namespace hx::modelformats {

// Name of atom a of curmol, at most four characters, in a buffer that the
// next call overwrites. With names kept, the atom's own name (cut to four
// characters) when it has one. Otherwise the element set right in two
// columns (" C", "CL") with the label appended: "%-2d" up to 99 (" C7 ",
// "CL12"); dummy and pseudo atoms and atoms without a label get the symbol
// alone (" X", " C"). Larger labels get codes that
// fit the four columns and never equal another atom's name: "C150" for
// labels below 1000 of one-letter elements, a leading digit then the letter
// and two base-36 digits ("0C00") above; the second letter followed by a
// letter and a base-36 digit for two-letter elements ("CLA0"). The codes
// repeat only beyond 13959 (one-letter) and 1035 (two-letter elements).
const char *pdbname(int a);

// The name pdbname gives without kept names: element and label, in a
// buffer of its own that the next call overwrites.
const char *labelname(int a);

// The element symbol as PDB files write it, upper case and set right in two
// columns (" C", "CL"); two blanks for dummy and pseudo atoms.
const char *pdbelement(int a);

}  // namespace hx::modelformats
