// Charges that a written MOL2 or MOL record cannot hold. The SYBYL types
// carry no formal charges: the readers derive them from the types and the
// structure, and a charge that no type and no rule of theirs gives back is
// lost with the file (a sulphur of three bonds drawn S(2+) beside no anion,
// a lone ion that nothing in its record balances).
#pragma once

#include <vector>

namespace hx::formats {

// The record curmol, just written with the atom types atyp (by atom
// position) and the bond types btyp (by row of bonds) in MOL2 (mol2) or MOL:
// read back as the engine's reader of the format would read it, a warning
// of the writer who for each charged atom that comes back with another
// charge in a fragment whose total charge changes (charges that move within
// a delocalised group are the group's and are not lost). curmol, its bond
// and ring lists and the reader state are as they were afterwards.
void sybheld(const std::vector<int> &atyp, const std::vector<int> &btyp, bool mol2, const char *who);

}  // namespace hx::formats
