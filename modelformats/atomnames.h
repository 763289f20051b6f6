// The atom names that the modelling formats write: the input's name when
// names are kept, else the element with the atom's label.
#pragma once

#include "formats/atomlabel.h"

namespace hx::modelformats {

using formats::labelname;
using formats::pdbelement;

// With names kept, whether atom a of curmol has a name of its own: a kept
// name of blanks only names nothing, as in the CIF ids, and the atom is
// named as without kept names.
bool haskeptname(int a);

// Name of atom a of curmol, at most four characters, in a buffer that the
// next call overwrites: with names kept, the atom's own name (cut to four
// characters) when it has one that is not blanks only; otherwise labelname.
const char *pdbname(int a);

// Warns, naming the writer who, where the names of the residue that it
// writes with pdbname lose what tells its atoms apart: kept names longer
// than four characters, a name that two atoms get (past the limits of the
// codes, for dummy atoms, kept names), and a residue name longer than
// rescols characters (0: none is cut). The record is written all the same.
void namewarn(const char *who, int rescols);

}  // namespace hx::modelformats
