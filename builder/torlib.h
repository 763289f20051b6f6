// The torsion-angle library and the torsion records of the current molecule.
#pragma once

namespace hx::builder {

extern int ntlib;  // library rows

// Builds the torsion records of every rotatable acyclic bond of curmol
// (after releasing the previous ones); returns their number.
int goodtor();

// Releases the torsion records, so that nothing consults those of an
// earlier molecule.
void freetor();

}  // namespace hx::builder
