// The built-in standard values: rows of the tables BONDLEN, BONDANG,
// HMOALPHA, HMOBETA, HMOBL and COVRA; data/stdval.ctx holds the same rows
// as text.
#pragma once

namespace hx {

// Built-in rows; the comments are documentation only.
struct stddef {
    const char *ident;
    float value;
    const char *comment;
};
struct hmobldef {
    const char *ident;
    float p1, p2, k1, k2, k3, r1, r2;
};
struct covradef {
    int element;
    float en;
    float rad;
    const char *comment;
};

constexpr int nbondlen = 122;
constexpr int nbondang = 17;
constexpr int nhmoalpha = 22;
constexpr int nhmobeta = 104;
constexpr int nhmobl = 3;
constexpr int ncovra = 90;
extern const stddef defbondlen[nbondlen];
extern const stddef defbondang[nbondang];
extern const stddef defhmoalpha[nhmoalpha];
extern const stddef defhmobeta[nhmobeta];
extern const hmobldef defhmobl[nhmobl];
extern const covradef defcovra[ncovra];

}  // namespace hx
