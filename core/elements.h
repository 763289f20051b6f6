// Element data by element code (the tables in data/elements.h), and the
// routines that keep hydrogens, charges, free electrons and radicals of the
// current molecule consistent.
#pragma once

#include "data/elements.h"

namespace hx {

// sy is an element code of the tables (0..130).
inline bool iselem(int sy)
{
    return sy >= 0 && sy < nelem;
}

}  // namespace hx

namespace hx::core {

int nconn(int a);
void implh(int a);
void implhall();
void fefromchg();
void chgfromfe();
// The charge that chgfromfe gives atom a from its free electrons, hydrogens
// and bonds; false (ch untouched) for an atom whose charge it leaves alone.
bool fecharge(int a, int &ch);
int addexplh();
// The hydrogens that implhall, fefromchg and addexplh in turn would add to
// curmol, counted without changing it.
long addhcount();
void setnbval(int a, int b, int value);
void setnbval1(int a, int b, int value);
int chkvalen(int a, int mode);
// Element code of a symbol: the first two characters of text, a one-letter
// symbol matched by the text's end or a blank; 0 when none matches.
int elemno(const char *text);

}  // namespace hx::core
