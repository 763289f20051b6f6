// Symbolic conformer search of a small ring system: every ring record gets
// the scored list of template variants that fit it, then a depth-first
// search in ring order picks one candidate per ring so that each respects
// its ring's bond classes and, at fused bonds, the torsion its partner ring
// chose. Every complete combination goes to the conformer store.
#pragma once

#include "rings/ringrec.h"

namespace hx::ringconf {

constexpr int maxsymc = 1000;  // combinations of one pass at most

// Settings of the current pass: torsion tolerance in degrees and whether
// only the short list of good candidates is tried.
inline int taerr = 7;
inline int shortlist = 1;
inline int maxdepth = 0;  // deepest ring number the search reached

// The search passes: tolerance and short list.
struct passdef {
    int taerr;
    int shortlist;
};
constexpr passdef passes[5] = {{7, 1}, {30, 1}, {7, 0}, {30, 0}, {45, 0}};

// 1 when the user time-out is on and has passed since the record started.
int usertimeout();

// Hybridisation fingerprint of a ring.
int ringgamma(const ringrec &r);
// Candidate lists of every ring; 0 with an error when a ring has no
// template of its size.
int alltempl();
void addcand(ringrec &r, const tmpl &t, const tahnode &variant);
// Drops, in every list, the later candidates with the torsions of an
// earlier one.
void dropdupc();

// The search passes, until one stores conformers: their number; timedout
// is set when the user time-out ended the passes.
int searchpasses(bool &timedout);
// One search pass: the number of symbolic conformers stored.
int genconf();
// 1 when a complete combination stands in the ring records; first 0 moves
// on from the last one first.
int ringconf(int first);

// Search steps on the current ring.
int rcfilter();
int rcnext();
int rcback();
int rcdown();
int rccompat();

// The ring the search is at (index into ringrecs).
inline size_t ringcur = 0;

}  // namespace hx::ringconf
