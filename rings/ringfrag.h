// 3D conformations of a small ring system (rings of at most nine atoms).
#pragma once

namespace hx::ringconf {

// Builds the ring system in curmol; its conformations go to pconflist.
// Returns their number, 0 on failure. swap is handed to the ring-fusion
// stereo set-up.
int ringfrag(int swap);

// Deletes every atom of curmol that is in no ring of the ring list.
void stripatm();

}  // namespace hx::ringconf
