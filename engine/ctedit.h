// Connection-table editing and queries on the current molecule.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/mol.h"

namespace hx::engine {

// Editing.
void bondlist();
int setbond(int a, int b, int order);
int setbond1(int a, int b, int order);
void setbflg(int a, int b, int bits);
void setbflg1(int a, int b, int bits);
void delatom(int a);
void delatomc(int a);
void delfrag(int k);
void addatom(int element);
void addatomc(int element);
int blockfrag();
int labfrag();
int reordcoo();
int reord2d();

// Queries.
int bondidx(int a, int b);
int getbflg(int a, int b);
int atbynum(int label);
int bndord(int a, int b);
void setlabel();
// Returns the vector by value, so the caller owns the result.
std::vector<float> extconn();
int nhexpl(int a);
int nheavy(int a);
int firstnb(int a);
int valsum(int a);
// Can be called with one to four atoms; b, c and d left out arrive as 0.
int inring(int n, int a, int b = 0, int c = 0, int d = 0);
int ringsize(int a);
int insamring(int a, int b);
int insamers(int a, int b);
int isbridgh(int a);
int inaroring(int a, int b);
int isamidn(int a);
int issulfn(int a);
int isinvn(int a);
int elemno(const char *text);
int rankvals(int n, const int *values, int *ranks);

// Text routines: each appends to text.
void catelem(std::string &text, int a);
// Unlike the other text routines here, it gives back an int besides appending.
int catgeom(std::string &text, int a);
void catbond(std::string &text, int order);
void catlabel(std::string &text, int a);

// Utilities.
char *strsave(const char *text);
char *strcpyn(char *dst, const char *src, size_t n);
// Takes references, so both arguments must be int variables, not constants or expressions.
void swapint(int &a, int &b);
// The element type is lost in void *, so the compiler cannot check n and size against the array.
void rotrec(void *array, int n, size_t size);
double rndhalf(double x);
// C variadic arguments: a std::string has to be passed as c_str().
int nolog(const char *fmt, ...);
FILE *pfopen(const char *name, const char *mode);

}  // namespace hx::engine
