// SYBYL atom and bond type tables and the colour groups, shared by the
// SYBYL typing, the MOL and MOL2 formats, the geometry types of typed input
// and the torsion-library patterns.
#pragma once

namespace hx {

struct sybtype {
    const char *key;   // table key
    int code;          // type code; 100..109 are classes, not real types
    const char *name;  // MOL2 name, "" for the classes
    int element;       // element code
    int charged;       // 1 for a charged type
    int geom;          // geometry type of input atoms of this type, 0 none
};

struct sybbtype {
    const char *key;   // table key
    int code;          // bond type code
    const char *name;  // MOL2 name
};

struct colgroup {
    char name[80];
    int index;
    int flag;  // colour number shifted into the acolor bits of alabel
};

constexpr int nsybtab = 47;
constexpr int nsybbtab = 9;
constexpr int ncolgroups = 12;
extern const sybtype sybtab[nsybtab];
extern const sybbtype sybbtab[nsybbtab];
extern const colgroup colgroups[ncolgroups];

// Type codes named by the typing and the torsion patterns.
namespace syb {
constexpr int C3 = 1, C2 = 2, CAR = 3, C1 = 4, N3 = 5, N2 = 6, N1 = 7, O3 = 8, O2 = 9, S3 = 10,
              NAR = 11, P3 = 12, H = 13, BR = 14, CL = 15, F = 16, I = 17, S2 = 18, NPL3 = 19,
              LP = 20, NA = 21, K = 22, CA = 23, LI = 24, AL = 25, DU = 26, SI = 27, NAM = 28,
              SO = 29, SO2 = 30, N4 = 31, OCO2 = 32, CCAT = 33, R = 100, CANY = 101, OANY = 102,
              NANY = 103, SANY = 104, ANY = 105, ANY3 = 106, ANY2 = 107, X = 108, HALO = 109;
// Bond type codes.
constexpr int BANY = 0, B1 = 1, B2 = 2, B3 = 3, BAM = 4, BAR = 5, BDU = 8, BUN = 9, BNC = 10;
}  // namespace syb

}  // namespace hx
