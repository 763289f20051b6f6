// Conformation stores of the 3D build: the energy-sorted list of ring-piece
// conformations that the ring-conformation search fills, and the store of
// finished conformations of the whole molecule.
#pragma once

#include <vector>

#include "core/mol.h"

namespace hx::builder {

// One stored ring-piece conformation. Nodes are made by pconf3d and released
// with freepconf; the piece table and the combination cache point at them.
struct pconf {
    std::vector<vec3> xyz;  // one point per atom of the piece
    int spare = 0;
    double energy = 0.0;
    pconf *next = nullptr;
};

// Conformations of the piece being built, ascending energy.
inline pconf *pconflist = nullptr;

// Stores xyz of curmol with its energy unless it superposes onto a stored
// conformation within the rms option: 1 stored (xyz taken over and left
// empty), 0 dropped (xyz stays with the caller). The stored points are
// moved onto the current ones by the comparisons.
int pconf3d(double energy);
// 1 when every atom of a lies within 0.5 of its counterpart in b.
int pconfdev(const std::vector<vec3> &a, const std::vector<vec3> &b);
// Releases a list of nodes; the head pointer becomes null.
void freepconf(pconf *&list);

// Finished conformations of the current build: coordinate blocks, their
// energies relative to the best combination, and the count.
inline std::vector<std::vector<vec3>> confxyz;
inline std::vector<double> confde;
inline int nconf = 0;

// Releases the stored blocks and their array; nconf = 0. The energies stay
// until the next store is made.
void freeconf();

}  // namespace hx::builder
