// Option blocks, option tables and the command-line scanner.
#pragma once

#include <cstdio>
#include <vector>

namespace hx {

// Driver and hidden switches.
struct drvopt_t {
    int q = 0;
    int rc = 0;
    int addh = 1;
    int nowh = 1;
    int qchk = 1;
    int v = 0;
    int taopt = 1;
    int nobad = 1;
    int cachemax = 40;
    int mc = 10;
    int rs = 0;
    int r2d = 0;
    int reverseconf = 0;
    int flapn = 0;
    int sc = 0;
    int rso = 0;
    int deon = 1;
    float de = 30.0f;
    int dup = 0;
    int toon = 0;
    long timeout = 0;
    int no3d = 0;
    int flexx = 0;
    int neu = 0;
    int rcfg = 0;
    int ori = 0;
    float rms = 0.3f;
    int ntypon = 0;
    int stgon = 0;
    int isonames = 0;
    int names = 0;
    int ringatom = 0;
    int symoff = 0;
};

// Trace switches, one per trace letter of the hidden options.
struct trace_t {
    int c = 0, g = 0, b = 0, a = 0, t = 0, i = 0, x = 0, p = 0, y = 0, r = 0, l = 0, f = 0;
    int err = 0;
    int wrn = 0;
    FILE *fp = nullptr;  // trace stream
    int tor = 0;
};

// Generic input, output, trace-file and record-range settings.
struct genopt_t {
    int intype = 1;
    int outtype = 1;
    int append = 0;
    char tracefile[1024] = {};
    int tron = 1;
    int trstderr = 0;
    long recn = 0;
    long recf = 0;
    long rect = 0;
};

inline drvopt_t drvopt;
inline trace_t trace;
inline genopt_t genopt;

// Settings beside the saved blocks.
inline int msc = 4;
inline int msi = 16;
inline int msiset = 1;
inline int preserve = 0;

// Per-call switches (reset by resetopt).
inline int ow = 0, amide = 0, ster3d = 0, allster = 0, sanpyr = 0, xplhalo = 0, pfchg = 0, checkn = 0;
constexpr int valbuflen = 80;  // suboption value buffers: at most 79 characters
inline char sdfi2n[valbuflen] = {};
inline char resnam[valbuflen] = {};
inline char typchr[valbuflen] = {};
inline int resno = 0;
inline int dicid = -1;
inline int hetatm = 1;
inline int pdbnoconect = 0, pdbludi = 0, pdbludilabel = 0, keepnames = 0, mdldb = 0, mdlcompact = 0,
           mdl3dparity = 0, gold = 0, m2l = 0, noccat = 0, fcharges = 0, nodummies = 0, oxelement = 0;
inline int sdfict = 0, expandapo = 0, csdmol2 = 0, ixelement = 0, dummies = 0;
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
