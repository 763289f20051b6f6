// Stand-in until the stereo set-up is built: only the neighbour-slot parity
// that the MDL reader and writer need, after the trigonal/tetrahedral rule.
#include "perception/stereo.h"

#include <utility>

#include "engine/mol.h"

namespace hx::perception {

namespace {

void sortasc(int *v, int n)
{
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && v[j - 1] > v[j]; --j) std::swap(v[j - 1], v[j]);
}

// -1 when b directly follows a in the list read cyclically, else +1.
int adj(int a, int b, const int *l, int n)
{
    if (n < 2) return 1;
    for (int i = 0; i < n; ++i)
        if (l[i] == a && l[(i + 1) % n] == b) return -1;
    return 1;
}

}  // namespace

int nbparity(int atom, int a, int b, int c, int desc)
{
    int all[maxnb];
    int n = 0;
    const hx::atom &x = curmol->at(atom);
    for (int k = 0; k < maxnb; ++k)
        if (x.nb[k] != 0) all[n++] = x.nb[k];
    sortasc(all, n);
    // The ligands other than c, padded with zeros to three.
    int rest[maxnb];
    int m = 0;
    int pos = 0;
    for (int i = 0; i < n; ++i) {
        if (all[i] == c && pos == 0) {
            pos = i + 1;
            continue;
        }
        rest[m++] = all[i];
    }
    while (m < 3) rest[m++] = 0;
    sortasc(rest, m);
    const int s = desc < 0 ? -1 : 1;
    const int odd = pos % 2 != 0 ? -1 : 1;
    return s * adj(a, b, rest, m) * odd;
}

}  // namespace hx::perception
