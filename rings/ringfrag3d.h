// 3D ring fragments from the symbolic conformers of a small ring system:
// for each conformer in energy order the ring skeleton is built, refined
// by the pseudo force field, repaired at violated stereo centres with
// temporary pseudo atoms, completed with the exocyclic atoms, checked and
// stored (pconf3d). Runs with the ring-only working copy current; the full
// copy of the piece is current while its exocyclic atoms are built.
#pragma once

#include <vector>

#include "core/mol.h"
#include "rings/symconf.h"

namespace hx::ringconf {

// Number of 3D conformations stored (0 with an error); multi is -d rc.
int getconf(mol *full, int multi);
// The conformer's torsions into the ring records.
void applyconf(const symconf &c);
// 1 when the ring skeleton of the applied conformer was built and checked.
int confskel(int number);
// Builds the exocyclic atoms of the current (full) copy around the ring
// skeleton skel of the ring-only copy; 1 on success.
int exoSkeleton(mol *ringonly, const std::vector<vec3> &skel);
// 1 when no stereo centre of curmol is built against its descriptor.
int stercheck();
// Pseudo atoms on the tetrahedral bridgeheads of curmol, placed, then the
// force field with repulsion; xyz keeps the rows of the real atoms.
void pseudoatm(double factor, const char *title);
int higeom();
int contactok();
int cumulchk();
// Ring-trace list of the conformers within the energy window.
void prconfs();

}  // namespace hx::ringconf
