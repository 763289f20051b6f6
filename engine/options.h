// Option tables and the command-line scanner.
#pragma once

#include <vector>

#include "core/optblocks.h"
#include "core/trace.h"

namespace hx {

inline int nfilenames = 0;       // file names on the command line
inline int hiddenok = 1;         // the -# row may be used

}  // namespace hx

namespace hx::engine {

struct fmtdef;

// Suboption codes, by row: the codes the option tables give their keywords
// and the handlers and availability tables compare with.
// The -d row (driver options).
namespace dsub {
constexpr int wh = 1, rc = 2, mc = 3, wb = 4, rs = 5, r2d = 6, flapn = 7, sc = 8, de = 9, timeout = 10,
              flexx = 11, ow = 12, amide = 13, no3d = 14, st3d = 15, neu = 16, ori = 17, newtypes = 19,
              stergen = 20, msi = 21, preserve = 22, msc = 23, names = 24, ringatom = 25, symoff = 26;
}  // namespace dsub
// The -# row (hidden options).
namespace hsub {
constexpr int r = 0, y = 1, f = 2, l = 3, g = 4, x = 5, c = 6, b = 7, a = 8, t = 9, i = 10, p = 11, q = 12,
              w = 13, v = 14, o = 15, rso = 17, reverseconf = 18, dup = 19, rcfg = 20, rms = 21,
              xplhalo = 22, nh = 23, sanpyr = 24, allster = 25, pfchg = 26, checkn = 27;
}  // namespace hsub
// The -i row (input file).
namespace isub {
constexpr int t = 0, sdfi2n = 1, smilesname = 2, dummies = 3, sdfict = 4, csdmol2 = 5, expandapo = 6,
              xelement = 7;
}  // namespace isub
// The -o row (output file).
namespace osub {
constexpr int t = 0, a = 1, pdbatom = 2, pdbnoconect = 3, pdbludi = 4, pdbludilabel = 5, nodummies = 6,
              m2l = 7, noccat = 8, resnam = 9, typchr = 10, dicid = 11, mdldb = 12, gold = 13, resno = 14,
              keepnames = 15, fcharges = 16, mdlcompact = 17, xelement = 18, mdl3dparity = 19;
}  // namespace osub
// The -t row (trace).
namespace tsub {
constexpr int s = 0, n = 1, tracefile = 2;
}  // namespace tsub
// The -n row (record number).
namespace nsub {
constexpr int n = 0, f = 1, t = 2;
}  // namespace nsub

struct subopt {
    int code;
    const char *keyword;  // nullptr ends a list
    int needs_value;
    const char *help;     // nullptr hides the suboption from help and manual page
};

struct optrow {
    int letter;
    const char *title;
    int (*handler)(int code, char *value);
    std::vector<subopt> sub;
};

struct progdesc {
    int nrows;
    optrow *rows;
    fmtdef *infmts;
    fmtdef *outfmts;
    const char *const *description;
};

constexpr int maxfilenames = 128;
constexpr int maxvaluelist = 1023;

int options(int argc, char **argv, progdesc *pd);
int nextopt(int argc, char **argv, const char *letters);
int getsubop(char **list, const char *const *keywords, char **value);
int subopts(int letter, int nrows, optrow *rows, progdesc *pd);
int optavail(int code, const int (*subavail)[13], int navail, const fmtdef *registry);
int fmtcode(char *name, const fmtdef *registry);
[[noreturn]] void usage(const char *text);

// Option rows of this program and of the generic family, for help and manual page.
extern optrow ownrows[2];
extern optrow genrows[4];
extern progdesc halvexdesc;
inline int inok[128] = {};
inline int outok[128] = {};

// First word after the options: where file names start (set by options()).
inline int firstfile = 0;

}  // namespace hx::engine
