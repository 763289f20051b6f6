// Stand-in until the stereo set-up is built: only the neighbour-slot parity
// that the MDL reader and writer need, after the trigonal/tetrahedral rule.
#include "perception/stereo.h"

#include <algorithm>
#include <vector>

#include "engine/mol.h"

namespace hx::perception {

namespace {

// -1 when b directly follows a in the list read cyclically, else +1.
int adj(int a, int b, const std::vector<int> &l)
{
    const size_t n = l.size();
    if (n < 2) return 1;
    for (size_t i = 0; i < n; ++i)
        if (l[i] == a && l[(i + 1) % n] == b) return -1;
    return 1;
}

}  // namespace

int nbparity(int atom, int a, int b, int c, int desc)
{
    std::vector<int> all;
    std::vector<int> rest;
    const hx::atom &x = curmol->at(atom);
    for (int k = 0; k < maxnb; ++k)
        if (x.nb[k] != 0) all.push_back(x.nb[k]);
    std::sort(all.begin(), all.end());
    int pos = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == c && pos == 0) {
            pos = static_cast<int>(i) + 1;
            continue;
        }
        rest.push_back(all[i]);
    }
    while (rest.size() < 3) rest.push_back(0);
    std::sort(rest.begin(), rest.end());
    const int s = desc < 0 ? -1 : 1;
    const int odd = pos % 2 != 0 ? -1 : 1;
    return s * adj(a, b, rest) * odd;
}

}  // namespace hx::perception
