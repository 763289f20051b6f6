// Queries on the ring list of the current molecule.
#pragma once

#include <vector>

#include "core/mol.h"

namespace hx::core {

int inring(int n, int a, int b = 0, int c = 0, int d = 0);
int ringsize(int a);
// ringsize of every atom (index = atom number, entry 0 unused), in one pass
// over the ring list.
std::vector<int> ringsizes();
int insamring(int a, int b);
int insamers(int a, int b);
int isbridgh(int a);
int inaroring(int a, int b);

}  // namespace hx::core
