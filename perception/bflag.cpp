/*
 * Clears flag bits of a bond in curmol, which is stored once per end atom, so both copies must
 * change together.
 */
#include "perception/bflag.h"

#include "core/mol.h"

namespace hx::perception {

void clrbflag1(int a, int b, int bits)
{
    if (curmol == nullptr || a < 1 || b < 1 || a > curmol->nat || b > curmol->nat) return;
    atom &x = curmol->at(a);
    for (int k = 0; k < maxnb; ++k)
        if (x.nb[k] == b) x.blabel[k] &= ~bits;
}

void clrbflag(int a, int b, int bits)
{
    clrbflag1(a, b, bits);
    clrbflag1(b, a, bits);
}

}  // namespace hx::perception
