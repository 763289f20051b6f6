// Option tables and the command-line scanner.
#pragma once

#include <vector>

#include "engine/core/optblocks.h"
#include "engine/core/trace.h"

namespace hx {

inline int nfilenames = 0;       // file names on the command line
inline int hiddenok = 1;         // the -# row may be used

}  // namespace hx

namespace hx::engine {

struct fmtdef;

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
