// Stereo descriptors of tetrahedral, trigonal-bipyramidal and octahedral
// centres and cis/trans flags of double bonds from the 3D coordinates xyz of
// curmol.
#pragma once

namespace hx::perception {

// Whole molecule; nothing happens without xyz.
void clcster3();

}  // namespace hx::perception
