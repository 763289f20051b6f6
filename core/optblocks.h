// The option blocks and the per-call switches that the options fill and the
// engine's layers read; restored to their defaults at every engine call.
#pragma once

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

}  // namespace hx

