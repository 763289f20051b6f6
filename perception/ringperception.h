// Ring perception of the current molecule: the ring list rings/nring, the
// ring flags aring and bring, the fall-back search and the small graph
// utilities it uses, and the trace print-outs of atoms and rings.
#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

#include "core/mol.h"

namespace hx::perception {

// Rebuilds rings/nring of curmol and sets aring/bring on every ring atom and
// ring bond (never clears them). full is handed to sssr.
void ringset(int full);

// Main search over the bond triples (bonds, then fragment links; atoms
// 1-based). Fills out in the ring-list layout (out[0] = R) and returns R > 0;
// 0 without rings, -1 when R < 0, -3 when no independent ring set is found.
int fastring(int nat, int n, const std::vector<bondrow> &triples, std::vector<int> &out);

// Independence test of pool candidate w against the v rings chosen so far
// (their pool positions in chosen[0..v-1]); bond sets of W words per
// candidate, stored one after the other in pool. 1 = independent.
int ringindep(int w, int v, int W, const int *chosen, const unsigned *pool);

// 1 when every ring of the current list is a chordless cycle of curmol.
int ringchk();

// Fall-back search: fills rings/nring from a copy of curmol; curmol, bonds
// and nbond are the same afterwards.
void sssr(int full);

// Shortest path over the neighbour lists of curmol: {k, atoms strictly
// between, from the neighbour of target back to the neighbour of start};
// empty when target cannot be reached.
std::vector<int> bfspath(int target, int start);

// Builds bonds/nbond like bondlist; the caller keeps the previous list.
void bondlist2();

// Removes atom a from curmol; neighbour numbers above a move down by one.
void rmatom(int a);

// Removes the bond a-b from both atoms (delbond1 on each side).
void delbond(int a, int b);
void delbond1(int a, int b);

// A block from Malloc holding a copy of len bytes of src.
void *memdup(const void *src, size_t len);

// Whole-second wall-clock timer: flag 0 starts it, flag 1 returns the
// seconds elapsed since.
int elapsec(int flag);

// Trace print-outs of the ring list and of the atom table.
void prrings(FILE *fp);
void pratoms(FILE *fp);

// Order character of a bond: '-', '=', '#', else a blank.
char bochar(int order);

}  // namespace hx::perception
