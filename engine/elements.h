// Element data by element code, and the routines that keep hydrogens,
// charges, free electrons and radicals of the current molecule consistent.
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

namespace hx::engine {

int nconn(int a);
void implh(int a);
void implhall();
void fefromchg();
void chgfromfe();
int addexplh();
void setnbval(int a, int b, int value);
void setnbval1(int a, int b, int value);
int chkvalen(int a, int mode);

}  // namespace hx::engine
