// Division of a big ring system into fragments: the ring skeleton (ring
// atoms only) is cut into small-ring fragments, which the template search
// builds, and big-ring fragments, which hold the rings of more than eight
// atoms with the small rings bound into them too tightly. Fragments overlap
// in shared atoms and are put into the order in which they are joined.
#pragma once

#include <memory>
#include <vector>

#include "core/mol.h"

namespace hx::ringconf {

// Largest ring that counts as small within the division.
constexpr int divsmall = 8;

struct molfree {
    void operator()(mol *m) const { core::freemol(m); }
};
using molptr = std::unique_ptr<mol, molfree>;

// One fragment: its own molecule (the skeleton reduced to the fragment's
// atoms), map[i] the position in the skeleton of atom i of mol (map[0]
// unused), the coordinates once built (empty before), and whether it is a
// big-ring fragment.
struct bsfrag {
    molptr mol;
    std::vector<int> map;
    std::vector<vec3> coords;
    int big = 0;
};

// The fragments, new ones at the head; after fragdiv the joining chain,
// first fragment first.
inline std::vector<bsfrag> fraglist;

// With the skeleton as curmol: rebuilds its ring list, divides it and
// orders the fragments into fraglist.
void fragdiv();
// A fragment from the atom set (one flag per skeleton atom, index = atom)
// at the head of fraglist, or the set dropped with a warning.
void divsys(const std::vector<char> &set, int big);
void freefrag();

}  // namespace hx::ringconf
