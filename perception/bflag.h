// Bond flag utilities on the current molecule.
#pragma once

namespace hx::perception {

// Clears bits in the flag word of the bond a-b in the slots of both atoms;
// nothing happens when the atoms are not bonded.
void clrbflag(int a, int b, int bits);

// The same in a's slot for b only.
void clrbflag1(int a, int b, int bits);

}  // namespace hx::perception
