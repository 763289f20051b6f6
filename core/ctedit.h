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

// Drops the bonds and stereo ligands of x to atoms for which gone(i) holds and
// gives the others their numbers number(i), as deleting those atoms does (a
// dropped ligand in an even slot turns the descriptor).
template <class Gone, class Number>
void dropgone(atom &x, Gone gone, Number number)
{
    for (int j = 0; j < maxnb; ++j) {
        if (x.nb[j] == 0) continue;
        if (gone(x.nb[j])) {
            x.nb[j] = 0;
            x.bo[j] = 0;
            x.blabel[j] = 0;
            x.inbtyp[j] = 0;
        } else {
            x.nb[j] = number(x.nb[j]);
        }
    }
    if (x.st == 0) return;
    for (int j = 0; j < maxnb; ++j) {
        if (x.lig[j] <= 0) continue;
        if (gone(x.lig[j])) {
            x.lig[j] = 0;
            if (j % 2 == 0) x.st = -x.st;
        } else {
            x.lig[j] = number(x.lig[j]);
        }
    }
}

}  // namespace hx::core
