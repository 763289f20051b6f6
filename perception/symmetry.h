// Atom invariants and symmetry classes of the current molecule: hash and
// sym of every atom, refined by the cis/trans and stereo senses.
#pragma once

#include <cstdint>
#include <vector>

namespace hx::perception {

constexpr int hashrounds = 15;  // refinement iterations of the invariant

// Number of distinct symmetry classes left by the last ranking.
inline int nsymcls = 0;

// hash and sym of every atom of curmol, with the cis/trans refinement. The
// refinement always runs; the argument is there for the callers that pass 1.
void symclass(int full = 1);

// Initial invariant of every atom into hash: a product of primes for its
// hydrogen count, neighbour count, element and smallest ring. With refine
// set, atoms whose mark is set also get the prime of their sense (from
// sense, indexed by atom number).
void primeinv(int refine, const std::vector<int> &sense);

// Refines hash over the neighbour lists, rounds times.
void hashiter(int rounds = hashrounds);

// Fixes the sense of every atom with sense whose ligands have distinct
// codes; 1 when at least one more atom was fixed (its mark set), else 0.
int symcistr(std::vector<int> &sense);

// Swaps a bubble sort needs to put list[0..n-1] in ascending order; the
// list is sorted afterwards.
int swapcnt(int *list, int n);

// sym = dense rank of hash over all atoms (1 = smallest), and nsymcls.
void symrank();

// Prime slot of an element: H 0, N 1, C 2, O 3, F 4, P 5, S 6, Cl 7, Br 8,
// I 9, any other element code z gives z + 11.
int elemslot(int element);

// The step of a code: 2x for x > 0, 1 for 0, 2x + 2 for x < 0, with 32-bit
// wrap-around.
int32_t hashstep(int32_t x);

}  // namespace hx::perception
