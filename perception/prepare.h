// Perception of a molecule before it is built or typed by a writer: bond
// and ring lists with hydrogens and charges, then the perception half of the
// geometry set-up, which fills the work arrays (core/workarrays.h).
#pragma once

#include "core/mol.h"

namespace hx::perception {

// The hydrogen and charge step of perceive for m, whose bond list is the
// current one: the implicit hydrogen counts cleared; where m's hydrogens are
// implicit, each count made anew and the free electrons from the charges;
// where they are explicit, the charges from the free electrons.
void hcharges(mol *m);

// Bond list, rings, implicit hydrogens and charges of m; the current
// molecule stays current, the bond and ring lists become those of m.
void perceive(mol *m);

// The perception half of the geometry set-up of curmol: the work arrays made
// anew, topological distances, symmetry classes, labels, geometry types and
// pi systems, HMO bond orders, planarity corrections, geometry types of typed
// input and the stereo set-up. hmodump, when given, writes the HMO trace
// dump right after the bond orders (trace switch x).
void prepperc(void (*hmodump)());

// Typing set-ups of the writers: the perception half without the stereo
// set-up, so that a writer can type atoms and bonds also when no 3D build
// ran. With skiptest, the work arrays of a 3D build that are still there
// are used as they are and nothing is done. withcpgeom takes geometry types
// over from the input's atom types. Returns 1 when the set-up ran: the
// caller then owes a freework.
int typsetup(int skiptest, int withcpgeom);
int sybtyp();   // MOL2 writer
int sybtyp2();  // MOL writer
int maetyp();   // Maestro and MacroModel writers: always made, geometry types of typed input
int dyntyp();   // DYANA writer: always made
int dictyp();   // PROTIN dictionary and CIF writers
int odbtyp();   // O datablock and XPLOR writers

}  // namespace hx::perception
