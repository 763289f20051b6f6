// Stereo set-up of the current molecule: descriptors, ligand orders and the
// parity of ordered ligand triples.
#pragma once

namespace hx::perception {

// Parity (+1 or -1) of the ordered ligand triple (a, b, c) of a trigonal or
// tetrahedral atom, with the ligands taken from its neighbour slots and the
// descriptor given by the caller (readers, writers, stereo units).
int nbparity(int atom, int a, int b, int c, int desc);

}  // namespace hx::perception
