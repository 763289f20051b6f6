// Queries on the bonds and atoms of the current molecule.
#pragma once

#include <vector>

#include "core/mol.h"

namespace hx::core {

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

}  // namespace hx::core
