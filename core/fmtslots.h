// The reader and writer slots, the format codes, and the values that the
// format set-ups fill for the readers and writers.
#pragma once

namespace hx {

// Reader slot: 0 end of input, 1 not usable (or passed over), 2 connection
// table, 3 connection table with 3D coordinates.
using rdmol_t = int (*)(int process, int ctxpass);
constexpr int rdend = 0, rdnone = 1, rdct = 2, rdct3d = 3;
// Writer slot: flag is 0 only for the first write of a record whose input lines are kept.
using wrmol_t = void (*)(int flag);

inline rdmol_t rdmol = nullptr;
inline wrmol_t wrmol = nullptr;

// Set by a writer that cannot write the model it is given (its format cannot
// hold it), after saying why: the record loop
// then counts the record as failed, not as converted.
inline int wrrefused = 0;

// Writes the current model through wrmol; false when nothing was written.
inline bool wrmodel(int flag)
{
    wrrefused = 0;
    if (wrmol == nullptr) return false;
    wrmol(flag);
    return wrrefused == 0;
}

// Writer values (kept across engine calls until given again).
inline char wresnam[80] = "UNK";
inline int wresno = 1;
inline char wtypchr[80] = "X";
inline int wdicid = 63;
inline int wkeepnames = 0;
inline int whetatm = 1, wnoconect = 0, wludi = 0, wludilab = 0;
inline int wnodum = 0, wm2l = 0, wnoccat = 0, wfchg = 0, wgold = 0, wxelem = 0;
inline int wmdldb = 0, wcompact = 0, wparity = 0;

// Reader switches filled by the input set-ups.
inline char sdnameitem[84] = {};  // "<item>" copied to the name, empty = none
inline int sdignorect = 0;        // SD reader: ignore E/Z from 2D coordinates
inline int st2dignorect = 0;      // 2D stereo perception: the same
inline int sdexpandapo = 0;       // SD reader: expand attachment points
inline int smidummies = 0;        // SMILES: pseudo elements allowed
inline int sybdudisc = 0, sybdukeep = 0, sybaroerr = 0, sybcsd = 0;

// Format codes.
constexpr int fctx = 0, fsdf = 1, fmol = 2, fmol2 = 3, fpdb = 4, fsmiles = 5, frdf = 6, ftop = 7,
              fpar = 8, fdic = 9, fcif = 12, fdyana = 15, fmmod = 16, fmae = 17, fodb = 18;

}  // namespace hx
