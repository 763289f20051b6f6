// Connection-table editing and queries on the current molecule.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/mol.h"
#include "engine/core/ringlist.h"

namespace hx::engine {

// Calls f(atoms, size) for every ring of the list in order until it returns true.
template <class F>
bool eachring(F f)
{
    for (const ringref r : ringwalk())
        if (f(r.atoms, r.size)) return true;
    return false;
}

// Editing.
void bondlist();
int setbond(int a, int b, int order);
int setbond1(int a, int b, int order);
void setbflg(int a, int b, int bits);
void setbflg1(int a, int b, int bits);
void delatom(int a);
void delatomc(int a);
void delfrag(int k);
// Deletes every atom i with del[i] set (del has nat + 1 entries) with its
// coordinate rows: the result of delatomc on each of them, in one pass.
// Without coords, the coordinate arrays are left alone (delatom).
void delmarked(const std::vector<char> &del, bool coords = true);
void addatom(int element);
void addatomc(int element);
int blockfrag();
int labfrag();
int reordcoo();
int reord2d();

// Queries.
int bondidx(int a, int b);
// 1 when a bond a-b can be stored on both atoms: two distinct atoms of
// curmol, each holding the bond already or with a free slot. Readers test
// it before setbond, which would otherwise leave a one-sided bond.
int bondroom(int a, int b);
int getbflg(int a, int b);
int atbynum(int label);
int bndord(int a, int b);
void setlabel();
std::vector<float> extconn();
int nhexpl(int a);
int nheavy(int a);
int firstnb(int a);
int valsum(int a);
int inring(int n, int a, int b = 0, int c = 0, int d = 0);
int ringsize(int a);
// ringsize of every atom (index = atom number, entry 0 unused), in one pass
// over the ring list.
std::vector<int> ringsizes();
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
int catgeom(std::string &text, int a);
void catbond(std::string &text, int order);
void catlabel(std::string &text, int a);

// Utilities.
char *strsave(const char *text);                      // copy in a block from Malloc
char *strcpyn(char *dst, const char *src, size_t n);  // at most n characters, then NUL
void swapint(int &a, int &b);
char *cpbuf(char *dst, const char *src);              // text copy that may overlap
void rotrec(void *array, int n, size_t size);         // last record moves to the front
double rndhalf(double x);                             // halves round upwards
int nolog(const char *fmt, ...);                      // message hook that prints nothing

// A chain of nodes that each own one block from Malloc; the nodes come from
// Malloc too.
struct blnode {
    blnode *next;
    void *block;
};
void freeblst(blnode *first);

// Opens a data file of the engine: the working directory first, then the
// directory of the running executable. The name is the engine's own.
FILE *pfopen(const char *name, const char *mode);

}  // namespace hx::engine
