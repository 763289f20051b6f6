// Strain weights and substituent hashes of the ring bonds of a small ring
// system, computed on the full copy of the piece (the ring records belong
// to the ring-only copy; members are mapped to the full copy by label).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/mol.h"

namespace hx::ringconf {

// The five strain weights of every bond of every ring record.
void ringstrain(mol *full);
// hash+ and hash- of every bond of every ring record.
void ringhash(mol *full);

// Size of the first ring record holding the given atoms of curmol (one to
// four); 0 when none, when the first is no ring atom or when two consecutive
// ones are not joined by a ring bond.
int ringof(std::initializer_list<int> x);
// Entries equal to an earlier one are doubled (at most 16 times) until they
// differ; the result is the XOR of all entries.
uint32_t xorspread(uint32_t *list, int n);

}  // namespace hx::ringconf
