// Molecules of several fragments: one molecule per fragment for the build,
// the built fragments moved apart, and the explicit hydrogens the build
// works with.
#pragma once

#include <vector>

#include "core/mol.h"

namespace hx::builder {

// A copy of curmol with only the atoms i whose keep[i] is set (keep has
// nat + 1 entries), renumbered as deleting the others would; curmol and the
// coordinate arrays stay as they are.
mol *partcopy(const std::vector<char> &keep);

// A copy of fragment k (1..nfrag) of curmol alone (labels and implicih
// kept, one fragment {1, nat}); it costs the fragment's size only.
mol *fragpart(int k);

// fragmols[0] = a copy of curmol, fragmols[k] = fragment k alone (labels
// and implicih kept, one fragment {1, nat}); nfragmols = nfrag + 1.
void splitfrags();
// Frees every entry of fragmols; nfragmols = 0.
void freefrags();

// Shifts every fragment after the first so that its bounding box starts
// 5 A beyond everything before it on all three axes (xyz of curmol).
void sepfrags();

// Turns the implicit hydrogens of curmol into atoms, with coordinate rows,
// and renumbers into fragment blocks; returns the number added.
int addhkeep();

// With SYBYL input types, atoms first..nat (new hydrogens) get the type H,
// the name "H" and the input bond type single.
void typeaddh(int first);

}  // namespace hx::builder
