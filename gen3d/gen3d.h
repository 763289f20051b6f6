// The 3D generation driver: stereoisomers, the build of one record (by
// fragment, by ring-conformation combination) and the output of its stored
// conformations.
#pragma once

#include "builder/confstore.h"

namespace hx::gen3d {

// Hydrogens added to the molecule during the build of this record.
inline int nhadd = 0;

// Records of the call by the number of conformations stored for them (the
// last entry counts 100 and more), for the run statistics.
inline unsigned long confstat[101] = {};

// The set-up of a connected structure keeps the topological distances of
// all its atom pairs, 4 bytes each: a structure of more atoms than this,
// whose table would pass 1 GiB, is refused before it is set up.
constexpr int maxbuildatoms = 16384;
// A record of several fragments is built fragment by fragment, but the
// joined model, its coordinates and the writer's tables grow with the whole
// record: one of more atoms than this, hydrogens to be added included, is
// refused before its build (some hundred bytes an atom stay far below the
// memory of a small machine).
constexpr int maxrecordatoms = 524288;

// The 3D build's part of the per-record reset: the isomer list, the stored
// conformations with their energies and the count of added hydrogens.
void resetbuild();

// 1 while the i-th isomer is made current. 0 for i = 0 only when the record
// is refused (too large for the stereo tables, with an error message).
int isomers(int i);
int gen3d();         // 1 built
int gen3d1();        // one connected structure
int gen3dfrag();     // several fragments, built one by one

// Combine the ring conformations of the pieces, in order of total energy
// (combconf: all combinations; combconfs: the k-th conformation of every
// piece together); each return the number of conformations stored.
int combconf();
int combconfs();

// Builds, refines, checks and stores one conformation from the choice of
// ring conformations installed by the combination step.
void gen3dconf(int serial, double de);

// 1 when the conformation in xyz duplicates a stored one (its serial goes
// to dupidx).
int dupconf(double de, int serial, int &dupidx);

// Writes every stored conformation (the record as it is when none was
// built); returns how many the writer took.
int putconfs(int flag, int reverse, int names);

}  // namespace hx::gen3d
