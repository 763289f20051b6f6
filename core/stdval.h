// Standard values: bond lengths, bond angles, HMO constants, covalent radii.
// Loaded once per process, from the built-in tables (data/stdval.h) or from
// stdval.ctx, and looked up by text key by the perception (HMO constants)
// and the builder.
#pragma once

#include <array>
#include <vector>

#include "data/stdval.h"

namespace hx {

constexpr int stdidlen = 20;  // room of an ident: 19 characters and NUL
constexpr int ncovtab = 130;  // covren/covrad rows: element codes 0..129

// A loaded entry.
struct stdent {
    char ident[stdidlen];
    float value;
};

// A loaded HMOBL entry: pi-bond-order limits, factors for single, conjugated
// and double bonds, single and double bond lengths.
struct hmoblent {
    char ident[stdidlen];
    float p1, p2, k1, k2, k3, r1, r2;
};

// The loaded tables; each vector's size is its row count.
inline std::vector<stdent> blstd;      // BONDLEN, angstrom
inline std::vector<stdent> bastd;      // BONDANG, degrees
inline std::vector<stdent> alphastd;   // HMOALPHA
inline std::vector<stdent> betastd;    // HMOBETA
inline std::vector<hmoblent> hmoblstd; // HMOBL
inline std::array<float, ncovtab> covren{};  // by element code: electronegativity
inline std::array<float, ncovtab> covrad{};  // by element code: covalent radius

void cpstdval();                 // load the built-in tables
int rctxstd(const char *fname);  // load stdval.ctx; 1 success

// Value of the first row whose ident equals key, else novalue (999999.99999).
double getpar(const char *key, const stdent *table, int count);
double getpar(const char *key, const std::vector<stdent> &table);

// The seven HMOBL values of key; 1 found, 0 not (outputs untouched).
int gethmobl(const char *key, double &p1, double &p2, double &k1, double &k2, double &k3,
             double &r1, double &r2);

// Covalent radius and electronegativity of an element code; 0 for codes
// outside the table (pseudo atoms -10, codes 130 and above).
float getcovrad(int sy);
float getcovren(int sy);

}  // namespace hx
