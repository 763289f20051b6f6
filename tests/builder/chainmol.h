// A small current molecule for direct calls: n carbons joined by single
// bonds written straight into the neighbour slots.
#pragma once

#include <utility>
#include <vector>

#include "core/mol.h"

namespace hxtest {

inline hx::mol *chainmol(int n, const std::vector<std::pair<int, int>> &bondpairs, int element = 6)
{
    using namespace hx;
    if (curmol != nullptr) core::freemol(curmol);
    curmol = core::newmol(n);
    curmol->nat = n;
    curmol->nfrag = 1;
    curmol->ffirst = {1};
    curmol->flast = {n};
    for (int i = 1; i <= n; i++) {
        curmol->at(i).sy = element;
        curmol->at(i).la = i;
    }
    auto slot = [](atom &x, int b) {
        for (int k = 0; k < maxnb; k++)
            if (x.nb[k] == 0) {
                x.nb[k] = b;
                x.bo[k] = 1;
                return;
            }
    };
    for (auto [a, b] : bondpairs) {
        slot(curmol->at(a), b);
        slot(curmol->at(b), a);
    }
    rings.clear();
    nring = 0;
    return curmol;
}

}  // namespace hxtest
