// Stereoisomer enumeration of the current molecule.
#pragma once

namespace hx::perception {

// Number of independent stereo centres found by the last start of the
// enumeration.
inline int nstunit = 0;

// start = 1 prepares the enumeration; every call that returns 1 leaves the
// next stereoisomer in curmol; 0 when there is none left (or none at all).
int stergen(int start);

}  // namespace hx::perception
