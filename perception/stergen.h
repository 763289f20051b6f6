// Stereoisomer enumeration of the current molecule: the stereo units (stereo
// atoms, stereo double bonds, para units) are found once; their
// configurations are then walked through like a counter of 0/1 digits, the
// last unit counting fastest, skipping configurations that no small fused or
// bridged ring pair allows and those that give an isomer already produced.
#pragma once

#include <cstdint>

namespace hx::perception {

// Number of independent stereo centres found by the last start of the
// enumeration: the units less half the para-ring atoms and the ring-fusion
// relations that tie two centres.
inline int nstunit = 0;

// start = 1 prepares the enumeration of curmol (perceived, with the work
// arrays of its geometry set-up); every call that returns 1 leaves the next
// stereoisomer in curmol; 0 when there is none left, none at all, or more
// independent centres than msc allows. At most msi isomers are made besides
// a fully defined input.
int stergen(int start);

// 1 when the per-atom tables of the enumeration of curmol (perceived) stay
// within the limited tables: the unit list of its atoms and bonds, and the
// atoms of the copy with hydrogens as atoms that the duplicate test hashes.
// 0 after an error message otherwise; the record cannot be enumerated.
int sterfits();
// Prepares the enumeration; 1 when there is something to enumerate.
int findster();
// 1 when every unit atom has a descriptor and every unit bond cis or trans.
int isoinput();
// Writes the current configuration into curmol.
void applyiso();
// The configuration is possible for the small fused and bridged rings.
int isovalid();
// reset 1 empties the set of isomer codes (result 0); reset 0: 1 when the
// code of curmol is in the set already, else it is added and the result is 0.
int isodupl(int reset);
// The whole-molecule code of curmol from its hash invariants.
int32_t molhash();

}  // namespace hx::perception
