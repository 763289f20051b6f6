// Stereo-aware atom invariants of the current molecule and the stereogenic
// atoms and double bonds that the stereoisomer enumeration works with.
//
// The unit flags are one int per atom (index = atom number, entry 0 unused),
// owned by the caller.
#pragma once

#include <span>

namespace hx::perception {

// Unit flag bits.
constexpr int ufstereo = 0x2;   // stereogenic
constexpr int ufpring = 0x4;    // para-ring unit
constexpr int ufpatom = 0x8;    // para-atom unit
constexpr int ufpbond = 0x10;   // para-bond unit
constexpr int ufunit = 0x1e;    // any of the four units
constexpr int ufatom = 0x80;    // candidate stereo atom (sp3)
constexpr int ufbond = 0x100;   // atom of a candidate stereo double bond
constexpr int ufparity = 0x200; // descriptor +1, or trans double bond
constexpr int ufspiro = 0x400;  // spiro unit (with ufstereo)
constexpr int ufkeep = 0x800;   // preserved centre

// Invariant refinement rounds of saiter.
constexpr int sarounds = 15;
// Passes of the stereo refinement of sahash(1).
constexpr int sapasses = 64;

// hash, sym and the class count (nsymcls) of every atom. Mode 0 from the
// constitution; mode 1 also from the stereo descriptors, the cis/trans
// flags of double bonds and the para-ring marks, refined until no new
// stereogenic unit arises.
void sahash(int mode);

// Start codes into hash; with useflags, stereogenic units add the prime of
// their parity.
void sainit(int useflags, std::span<const int> flags);
// sarounds rounds of neighbour refinement of hash.
void saiter();
// sym = dense rank of hash, and the class count.
void saranks();

// Atoms and double bonds newly marked stereogenic (ufstereo); the parity
// bit of each is turned from atom-number order into invariant order.
int saatom(std::span<int> flags);
int sadbond(std::span<int> flags);

}  // namespace hx::perception
