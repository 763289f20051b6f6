// Duplicate filter for conformations of the whole molecule: sorted heavy-
// atom distance lists first, then atom mappings between symmetry-equivalent
// atoms, each tried by a superposition.
#pragma once

#include <vector>

#include "core/mol.h"

namespace hx::builder {

// Thresholds of the filter. The duplicate step writes the first five before
// every call; the others are taken as they stand.
struct matpar_t {
    double reldiff = 0.1;   // a pair distance differing by this fraction of the smaller: different
    double pairrms = 0.1;   // RMS over all pair distances at or above this: different
    double fitrms = 0.15;   // superposition RMS of a duplicate stays below this
    double atdev = 0.5;     // every mapped atom lies within this after the fit
    double mapwin = 0.15;   // atoms may be mapped when their mean pair distances differ less
    double scorewin = 0.5;  // stored conformations whose score differs more are skipped
    long timelimit = 10000; // ms for the mapping searches of one call
};
inline matpar_t matpar;

// Fit RMS of the last duplicate found.
inline double matrms = 0.0;

// 1 when the conformation xyz of molecule m is new (it is then stored under
// serial), 0 when it duplicates the stored conformation whose serial goes
// to dup. first = 1 forgets every stored conformation and takes m as the
// reference molecule; later calls compare against that reference. The
// superpositions tried move xyz in place.
int matcon(const mol *m, std::vector<vec3> &xyz, double score, int first, int serial, int &dup);

}  // namespace hx::builder
