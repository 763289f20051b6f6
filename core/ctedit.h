// Connection-table editing on the current molecule.
#pragma once

#include <vector>

#include "core/mol.h"

namespace hx::core {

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

}  // namespace hx::core
