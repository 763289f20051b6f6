// Hueckel (HMO) bond orders of the pi systems of the current molecule: the
// pi bond order hmobo and the bond type bondtyp of every bond
// (core/workarrays.h), with the trace print-outs of the calculation.
#pragma once

#include <string>
#include <vector>

namespace hx::perception {

// One atom of a pi system.
struct hmoatom {
    int cls;          // class key: the atom's hash
    int atom;         // atom number
    int idx;          // index 0..n-1 within the system
    int npi;          // pi electrons
    float alpha;
    std::string key;  // HMOALPHA key, " sym" appended when averaged
};

// One bond of a pi system, in bond-list order.
struct hmobond {
    int cls;          // the ends' common hash, else their exclusive or
    int a, b;         // as in the bond list, a < b
    int ia, ib;       // indexes of a and b within the system
    int pos;          // bond-list position
    int bo;           // bond order
    float beta;
    std::string key;  // HMOBETA key, " sym" appended when averaged
};

// meso, then every pi system through hmopisys; hmobo and bondtyp are made
// anew for the bond list of curmol. With the HMO trace on, the bond-order
// dump follows: dump when given, else the one sethmodump installed.
void hmoboord(void (*dump)() = nullptr);

// The dump every hmoboord call writes under the HMO trace (the BONPROP
// record of the formats layer, which sits above this one); none by default.
void sethmodump(void (*dump)());

// One pi system (systems of fewer than two atoms are skipped); the bond
// orders go into hmobo by bond-list position.
void hmopisys(int sys, std::vector<double> &hmobo);

// Alpha and beta of the Hueckel matrix, from the standard values; key
// receives the lookup key. A missing constant is reported and replaced.
float hmoalpha(int a, std::string &key);
float hmobeta(int a, int b, std::string &key);

// Lookup keys: element and pi state ("C*", "O**", "B0"), nitro groups as
// "N(NITRO)"/"O(NITRO)"; a bond joins its two atom keys.
void hmoakey(int a, std::string &text);
void hmobkey(int a, int b, std::string &text);

// Averages alpha (beta) over atoms (bonds) of one class.
void hmosym(std::vector<hmoatom> &atoms, std::vector<hmobond> &bonds);

// Occupations of the n levels with energies e for N electrons; degenerate
// levels are filled one electron each first.
void hmoocc(int n, int N, const std::vector<double> &e, std::vector<int> &occ);

// Density matrix p (n x n) from the eigenvectors v (by columns) and the
// occupations.
void hmodens(int n, const std::vector<double> &v, const std::vector<int> &occ, std::vector<double> &p);

// bondtyp from the stored bond orders of the system's bonds.
void hmobtype(const std::vector<hmobond> &bonds);

// Lone-pair atoms (O and heavier) without pi bonding go back to their plain
// geometry type.
void hmotetra(const std::vector<hmoatom> &atoms, const std::vector<hmobond> &bonds);

// Trace print of the atom and bond records of one system (sorts them).
void prhmo(std::vector<hmoatom> &atoms, std::vector<hmobond> &bonds, const std::vector<double> &p);

}  // namespace hx::perception
