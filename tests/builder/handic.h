// Internal-coordinate tables written by hand for the current molecule (made
// with chainmol), so that the builder can be driven with known values, and
// a message sink that keeps what was printed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <tuple>

#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "tests/support/said.h"

namespace hxtest {

inline void capture()
{
    said.clear();
    hx::tprintf = keepsaid;
}

// One length per bond and one angle per neighbour pair with the values
// given (working, standard and default alike), geometry type geo for every
// atom, no torsion rows, stereo tables without descriptors.
inline void handtabs(double len = 1.53, double angdeg = 109.4712206, int geo = 4)
{
    using namespace hx;
    using namespace hx::builder;
    const int n = curmol->nat;
    const size_t rows = static_cast<size_t>(n) + 1;
    geotyp.assign(rows, geo);
    crad.assign(rows, 1.0);
    stertab.assign(rows, {});
    stertri.assign(rows, {});
    for (auto &t : stertri) t.fill(1);
    bltab.clear();
    batab.clear();
    tatab.clear();
    for (int a = 1; a <= n; ++a) {
        const atom &x = curmol->at(a);
        for (int b : x.nb)
            if (b > a) bltab.push_back({a, b, float(len), float(len), 0, 0});
        for (int k = 0; k < maxnb; ++k)
            for (int l = k + 1; l < maxnb; ++l) {
                int p = x.nb[k], q = x.nb[l];
                if (p == 0 || q == 0) continue;
                if (p > q) std::swap(p, q);
                const float w = float(angdeg * degrad);
                batab.push_back({p, a, q, w, w, w, 0, 0});
            }
    }
    std::sort(bltab.begin(), bltab.end(), [](const blrow &u, const blrow &v) { return std::tie(u.a, u.b) < std::tie(v.a, v.b); });
    std::sort(batab.begin(), batab.end(),
              [](const barow &u, const barow &v) { return std::tie(u.centre, u.a, u.c) < std::tie(v.centre, v.a, v.c); });
    nbl = static_cast<int>(bltab.size());
    nba = static_cast<int>(batab.size());
    nta = 0;
    blfirst.assign(rows, nbl);
    bafirst.assign(rows, banone);
    for (int r = nbl - 1; r >= 0; --r) blfirst[static_cast<size_t>(bltab[static_cast<size_t>(r)].a)] = r;
    for (int r = nba - 1; r >= 0; --r) bafirst[static_cast<size_t>(batab[static_cast<size_t>(r)].centre)] = r;
}

// Length of one bond, all kinds.
inline void handbl(int a, int b, double len)
{
    hx::builder::setbl(a, b, len, hx::builder::icboth);
}

// Angle a-centre-c in degrees, all kinds including the default.
inline void handba(int a, int centre, int c, double deg)
{
    using namespace hx;
    using namespace hx::builder;
    if (a > c) std::swap(a, c);
    for (int r = 0; r < nba; ++r) {
        barow &x = batab[static_cast<size_t>(r)];
        if (x.a == a && x.centre == centre && x.c == c) x.cur = x.std = x.opt = float(deg * degrad);
    }
}

// Torsion row a-b-c-d in degrees about the plain bond b-c.
inline void handta(int a, int b, int c, int d, double deg)
{
    using namespace hx;
    using namespace hx::builder;
    if (c < b) {
        std::swap(b, c);
        std::swap(a, d);
    }
    const float t = float(deg * degrad);
    tatab.push_back({a, b, c, d, c, b, 1, t, t, 0, 0, 0, 0});
    nta = static_cast<int>(tatab.size());
}

// Descriptor st of a tetrahedral centre over its neighbours in ascending
// order, in the atom and in the stereo table.
inline void handster(int x, int st)
{
    using namespace hx;
    atom &c = curmol->at(x);
    std::array<int, maxnb> lig{};
    int k = 0;
    for (int y : c.nb)
        if (y != 0) lig[static_cast<size_t>(k++)] = y;
    std::sort(lig.begin(), lig.begin() + k);
    c.st = st;
    auto &row = stertab[static_cast<size_t>(x)];
    row = {};
    row[0] = st;
    for (int i = 0; i < k; ++i) {
        c.lig[i] = lig[static_cast<size_t>(i)];
        row[static_cast<size_t>(i) + 1] = lig[static_cast<size_t>(i)];
    }
}

}  // namespace hxtest
