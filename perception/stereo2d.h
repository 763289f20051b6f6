// Stereo descriptors from the 2D drawing xy and its wedge marks, and
// cis/trans flags of double bonds from the drawing, for curmol.
#pragma once

namespace hx::perception {

// Whole molecule; nothing happens without xy.
void clcster2();

}  // namespace hx::perception
