#include "perception/bflag.h"

#include "engine/core/mol.h"

namespace hx::perception {

namespace {

void clrslot(int a, int b, int bits)
{
    atom &x = curmol->at(a);
    for (int k = 0; k < maxnb; ++k)
        if (x.nb[k] == b) x.blabel[k] &= ~bits;
}

}  // namespace

void clrbflag(int a, int b, int bits)
{
    if (curmol == nullptr || a < 1 || b < 1 || a > curmol->nat || b > curmol->nat) return;
    clrslot(a, b, bits);
    clrslot(b, a, bits);
}

}  // namespace hx::perception
