// Store of the symbolic ring conformers that the search finds: duplicates
// under the symmetry of starred templates and, with multiple ring
// conformations, under the symmetry of the molecule are refused; the rest
// are scored and kept sorted by energy, at most cachemax of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rings/ringrec.h"

namespace hx::ringconf {

struct symconf {
    std::vector<int> ta;             // torsions of all rings in search order, size values each
    int energy = 0;
    int pitzer = 0;                  // strain part
    int deltata = 0;                 // misfit at fused bonds
    int32_t key = 0;                 // symmetry key, 0 unless computed
    std::vector<std::string> idents; // each ring's template identifier
    int number = 0;                  // running number in the pass
    std::vector<const tmpl *> tmpls; // each ring's template, by ring number - 1
};

// Ascending energy, the newest first among equal energies.
inline std::vector<std::unique_ptr<symconf>> symconfs;
inline int symcap = 40;  // conformers kept at most (cachemax of the ring system)

void emptyconfs();
// Offers the combination standing in the ring records; 1 when stored.
int storeconf(int number);
int dupring();
int samesigns(int n, const int *stored, const int *current, const int *classes);
// Energy of the current combination with its misfit and strain parts.
int confener(int &deltata, int &pitzer);
int bondpitz(int t, int size, int pm, int pp, int pm2, int pp2, int p0);
// Symmetry key of the current combination on the ring-only molecule.
int32_t confkey();
void freesym();

// 1 when a stored conformer other than except used, for the ring at this
// position of ringrecs, a template of the twin chain of t (its twin, the
// twin's twin, ...) with the signs of the torsions ta.
int twinused(size_t ring, const tmpl *t, const int *ta, const symconf *except);
// Torsions of ring record r (by its position in ringrecs) in a conformer.
const int *conftors(const symconf &c, size_t ring);

}  // namespace hx::ringconf
