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
// Ring ra of size atoms (as the ring list holds it) holds atom a.
bool ringhas(const int *ra, int size, int a);
// Every bond of the ring is aromatic.
bool ringallarom(const int *ra, int size);
// An atom of the ring other than skip has a double bond to an atom outside
// it.
bool ringexodouble(const int *ra, int size, int skip = 0);

}  // namespace hx::core
