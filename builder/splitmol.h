// Ring-system pieces of the 3D build: each ring system of curmol with its
// directly bonded atoms becomes a molecule of its own, built as a list of
// 3D ring conformations (gen3d/ringsystems.h) that the driver then
// combines.
#pragma once

#include <vector>

#include "builder/confstore.h"
#include "core/mol.h"

namespace hx::builder {

// One ring system with its direct neighbours (cut valences as implicit
// hydrogens), its conformations in ascending energy, and whether no ring
// of it has more than nine atoms.
struct rsys {
    mol *part = nullptr;
    pconf *confs = nullptr;
    int small = 1;
};

// The pieces in the order of their lowest-numbered ring atom.
inline std::vector<rsys> rsystab;
inline int nrsys = 0;

// Per atom (nat + 1 entries): ten times its increment, rounded down; there
// only while the pieces are built.
inline std::vector<int> incrtab;

// Fills rsystab and nrsys for m, which is current (nothing without rings).
void splitrs(mol *m);
// Frees every piece with its conformations; nrsys = 0.
void freepieces();

// incrtab for curmol; the increment of atom a.
void atincr();
double atincval(int a);

}  // namespace hx::builder
