// Stereo units that become stereogenic only through other units: ring atoms
// defined relative to another atom of their ring system (para-ring units, as
// in 1,4-disubstituted cyclohexanes) and spiro centres; atoms with two equal
// ligands that both lead to stereo units (para-atom units); double bonds
// with two equal ligands at one end that lead to stereo units (para-bond
// units). They mark the unit flags of perception/sahash.h; the para-ring
// units also set the marks bprs1 and bprs2 in one atom's slot of ring bonds,
// so that the stereo-aware hash tells the two arrangements apart.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <span>

namespace hx::perception {

// Where the para-ring candidate list takes its memory (malloc; a test may
// put a refusing one in). A refusal ends the run with exit code -1.
inline void *(*prsnodemem)(size_t) = std::malloc;

// Para-ring and spiro units completed by this call; rebuild 1 empties the
// candidate list (kept for the process) first.
int prster(std::span<int> flags, int rebuild);
// Releases the candidate list and its memory: the list as a process that has
// not looked for para-ring units yet holds it.
void prsfree();

// Atoms newly marked para-atom units (ufpatom).
int paster(std::span<int> flags);

// Double bonds newly marked para-bond units (ufpbond on both ends).
int pbster(std::span<int> flags);

}  // namespace hx::perception
