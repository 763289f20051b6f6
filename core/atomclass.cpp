// Atom classes that the geometry and stereo code ask for: amide and
// sulfonamide nitrogens and invertible nitrogens.
#include "core/atomclass.h"

#include "core/elements.h"
#include "core/workarrays.h"

namespace hx::core {

namespace {

// x has a double bond to an atom of one of the elements e1, e2.
bool doubleto(const atom &x, int e1, int e2)
{
    for (int j = 0; j < maxnb; ++j) {
        if (x.bo[j] != 2 || !isatom(x.nb[j])) continue;
        const int sy = curmol->at(x.nb[j]).sy;
        if (sy == e1 || sy == e2) return true;
    }
    return false;
}

// a is N with two free electrons bonded to an atom of element e and geometry
// type g that has a double bond to d1 or d2.
int nbonded(int a, int e, int g, int d1, int d2)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    if (x.sy != 7 || x.fe != 2) return 0;
    for (int b : x.nb) {
        if (!isatom(b)) continue;
        const atom &y = curmol->at(b);
        if (y.sy == e && geooflabel(y.la) == g && doubleto(y, d1, d2)) return 1;
    }
    return 0;
}

}  // namespace

int isamidn(int a)
{
    return nbonded(a, 6, 3, 8, 16);
}

int issulfn(int a)
{
    return nbonded(a, 16, 4, 8, 8);
}

int isinvn(int a)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    if (x.sy != 7 || x.ch != 0 || geooflabel(x.la) != 4 || nconn(a) != 3) return 0;
    if (!(x.alabel & aring)) return 1;
    int ringb = 0, chainb = 0;
    for (int j = 0; j < maxnb; ++j) {
        if (x.nb[j] == 0) continue;
        if (x.blabel[j] & bring)
            ringb += 1;
        else
            chainb += 1;
    }
    return chainb == 1 && ringb < 3 ? 1 : 0;
}

}  // namespace hx::core
