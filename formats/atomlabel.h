// Atom names by element and label, in the four columns of the PDB-style
// formats, and in full where a field is wider.
#pragma once

#include <string>
#include <string_view>

namespace hx::formats {

// Name of atom a of curmol by its element and label, in a buffer that the
// next call overwrites: the element set right in two columns (" C", "CL")
// with the label appended, "%-2d" up to 99 (" C7 ", "CL12"); dummy and
// pseudo atoms and atoms without a label get the symbol alone (" X", " C").
// Larger labels get codes that fit the four columns and never equal another
// atom's name: "C150" for labels below 1000 of one-letter elements, a
// leading digit then the letter and two base-36 digits ("0C00") above; the
// second letter followed by a letter and a base-36 digit for two-letter
// elements ("CLA0"). The codes repeat only beyond 13959 (one-letter) and
// 1035 (two-letter elements).
const char *labelname(int a);

// The name labelname gives atom a, blanks cut, where no other label of its
// element gets that name (labels 1..13959 of one-letter elements, 1..1035
// of two-letter ones); empty for atoms past the codes and for those named
// by their symbol alone. Writers of wider name fields name these atoms by
// element and number in full, so that their names never repeat.
std::string uniquelabelname(int a);

// A name as readers take it: blanks at either end cut.
std::string blankscut(std::string_view t);

// The element symbol as PDB files write it, upper case and set right in two
// columns (" C", "CL"); two blanks for dummy and pseudo atoms.
const char *pdbelement(int a);

}  // namespace hx::formats
