// Element tables by element code 0..130, the valence states and the first
// 1000 primes; generated from data/elements.txt and data/valtab.txt.
#pragma once

namespace hx {

constexpr int nelem = 131;  // element codes 0..130

extern const char elsym[nelem][3];
extern const float vdwrad[nelem];
extern const int valel[nelem];
extern const int valence[nelem];
extern const int nmass[nelem];
extern const float amass[nelem];
extern const int primes[1000];
extern const signed char valtab[105][51];
extern const signed char maxcon[105][3];

}  // namespace hx
