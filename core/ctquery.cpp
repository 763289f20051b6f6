// Queries on the bonds and atoms of the current molecule.
#include "core/ctquery.h"

#include <algorithm>

#include "core/elements.h"

namespace hx::core {

int bondidx(int a, int b)
{
    // bondlist stores the lower number first, so the pair is ordered to match; a and b may come in
    // either order.
    const int lo = std::min(a, b), hi = std::max(a, b);
    // The list is made in ascending order of its first atoms: the rows of lo
    // are found by halving, not by a scan of the whole list.
    const auto end = bonds.begin() + std::min(static_cast<size_t>(std::max(nbond, 0)), bonds.size());
    for (auto r = std::lower_bound(bonds.begin(), end, lo, [](const bondrow &row, int at) { return row.a < at; });
         r != end && r->a == lo; ++r)
        if (r->b == hi) return static_cast<int>(r - bonds.begin());
    return 0;
}

int bondroom(int a, int b)
{
    if (a == b || !isatom(a) || !isatom(b)) return 0;
    const auto room = [](const atom &x, int other) { return slotof(x, other) >= 0 || slotof(x, 0) >= 0; };
    return room(curmol->at(a), b) && room(curmol->at(b), a);
}

int getbflg(int a, int b)
{
    // 0 is the mark of a free slot, not a neighbour, so it must not reach slotof.
    if (!isatom(a) || b == 0) return 0;
    const atom &x = curmol->at(a);
    const int j = slotof(x, b);
    return j >= 0 ? x.blabel[j] : 0;
}

int atbynum(int label)
{
    if (curmol == nullptr) return 0;
    // Returns the current number of the first atom with this label. After blockfrag the labels are
    // the former numbers, so this maps old to new.
    for (int i = 1; i <= curmol->nat; ++i)
        if (curmol->at(i).la == label) return i;
    return 0;
}

int bndord(int a, int b)
{
    if (!isatom(a) || b == 0) return 0;
    const atom &x = curmol->at(a);
    const int j = slotof(x, b);
    return j >= 0 ? x.bo[j] : 0;
}

void setlabel()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i) curmol->at(i).la = i;
}

std::vector<float> extconn()
{
    const int n = curmol != nullptr ? curmol->nat : 0;
    std::vector<float> v(static_cast<size_t>(n) + 1, 0.0f), w(v.size(), 0.0f);
    for (int i = 1; i <= n; ++i) v[static_cast<size_t>(i)] = static_cast<float>(nconn(i));
    for (int it = 0; it < 8; ++it) {
        // Each round adds three times the atom's own value to those of its neighbours, reading v
        // and writing w so that atom order has no influence. A three-atom chain starts as 1,2,1
        // and becomes 5,8,5.
        for (int i = 1; i <= n; ++i) {
            float s = 3.0f * v[static_cast<size_t>(i)];
            for (int b : curmol->at(i).nb)
                if (b >= 1 && b <= n) s += v[static_cast<size_t>(b)];
            w[static_cast<size_t>(i)] = s;
        }
        v.swap(w);
    }
    return v;
}

int nhexpl(int a)
{
    if (!isatom(a)) return 0;
    int k = 0;
    for (int b : curmol->at(a).nb)
        if (isatom(b) && curmol->at(b).sy == 1) k += 1;
    return k;
}

int nheavy(int a)
{
    if (!isatom(a)) return 0;
    int k = 0;
    for (int b : curmol->at(a).nb) {
        if (!isatom(b)) continue;
        const int sy = curmol->at(b).sy;
        // Codes outside the element table are not counted, but code 0 lies inside it and is.
        if (iselem(sy) && sy != 1) k += 1;
    }
    return k;
}

int firstnb(int a)
{
    if (!isatom(a)) return 0;
    // Follows slot order, so the result need not be the lowest-numbered neighbour.
    for (int b : curmol->at(a).nb)
        if (b != 0) return b;
    return 0;
}

int valsum(int a)
{
    if (!isatom(a)) return 0;
    const atom &x = curmol->at(a);
    int s = 0;
    // Order codes outside 1..3 add nothing: slots with 1, 2 and 4 give 3. Implicit hydrogens are
    // not included.
    for (int j = 0; j < maxnb; ++j)
        if (x.nb[j] != 0 && x.bo[j] >= 1 && x.bo[j] <= 3) s += x.bo[j];
    return s;
}

}  // namespace hx::core
