// Element data by element code (the tables in data/elements.h), and the
// routines that keep hydrogens, charges, free electrons and radicals of the
// current molecule consistent.
#pragma once

#include "data/elements.h"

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
