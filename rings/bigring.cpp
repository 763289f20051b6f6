// A big-ring fragment in 3D: a single ring directly on a zig-zag circle,
// anything else through its secondary structure.
#include "rings/bigring.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "builder/intcoord.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "perception/parity.h"
#include "perception/ringperception.h"
#include "rings/secstruct.h"

namespace hx::ringconf {

using namespace builder;  // geometry types by label

namespace {

constexpr double circbond = 1.5;   // bond length the circle is laid out for
constexpr double zigzag = 0.05;    // radial offset in and out
constexpr double height = 0.5;     // half the height between up and down
constexpr double oxypull = 1.5;    // oxygens of rings above 15 atoms move in
constexpr int oxyring = 15;
constexpr double twopi = 6.283185307179586;

template <class T>
void rotlast(std::vector<T> &v)
{
    if (v.size() < 2) return;
    T last = v.back();
    for (size_t i = v.size() - 1; i > 0; --i) v[i] = v[i - 1];
    v[0] = last;
}

}  // namespace

void onering3()
{
    if (trace.l) ftprintf("\nINFORMATION onering3(): Trying a single large ring\n");
    if (nring < 1 || rings.size() < static_cast<size_t>(nring) + 1) return;
    const int n = rings[1];
    std::vector<int> ra(rings.begin() + nring + 1, rings.begin() + nring + 1 + n);
    auto lab = [](int a) { return curmol->at(a).la; };
    std::vector<int> s(static_cast<size_t>(n), 0);
    bool anys = false;
    for (int i = 0; i < n; ++i) {
        const auto at = [&](int k) { return ra[static_cast<size_t>((k % n + n) % n)]; };
        if (geoof(at(i)) != geosp2 || geoof(at(i + 1)) != geosp2) continue;
        s[static_cast<size_t>(i)] = perception::dbsign(lab(at(i - 1)), lab(at(i)), lab(at(i + 1)), lab(at(i + 2)));
        anys = anys || s[static_cast<size_t>(i)] != 0;
    }
    if (anys) {
        bool cis = false, trans = false;
        for (int v : s) {
            cis = cis || v == -1;
            trans = trans || v == 1;
        }
        // The first bond takes a cis bond; an odd ring's closing bond, whose
        // atoms end up on the same side, must not be a trans bond.
        auto fits = [&] { return (!cis || s[0] == -1) && (!trans || n % 2 == 0 || s[static_cast<size_t>(n - 1)] != 1); };
        bool passed = false;
        for (int tries = 0; tries <= n && !passed; ++tries) {
            passed = fits();
            if (!passed) {
                rotlast(ra);
                rotlast(s);
            }
        }
        if (!passed && trace.l) ftprintf("WARNING onering3(): Possibly cis/trans violation in a large ring\n");
        if (passed && (bigvariant & 4)) {
            rotlast(ra);
            rotlast(s);
            if (!fits()) {
                std::rotate(ra.begin(), ra.begin() + 1, ra.end());
                std::rotate(s.begin(), s.begin() + 1, s.end());
            }
        }
    } else if (bigvariant & 4) {
        rotlast(ra);
    }
    xyz.assign(static_cast<size_t>(curmol->nat), vec3{0.0, 0.0, 0.0});
    const double radius = circbond * n / 2.0 / 3.141592653589793;
    int b = (bigvariant & 2) ? -1 : 1, z = (bigvariant & 1) ? -1 : 1;
    for (int j = 0; j < n; ++j) {
        const int a = ra[static_cast<size_t>(j)];
        double r = radius + zigzag * b;
        if (n > oxyring && curmol->at(a).sy == 8) r -= oxypull;
        const double phi = j * (twopi / n);
        xyz[static_cast<size_t>(a - 1)] = {r * std::cos(phi), r * std::sin(phi), height * z};
        b = -b;
        if (s[static_cast<size_t>(j)] != -1) z = -z;
    }
}

int bigring()
{
    perception::ringset(1);
    if (nring == 1) {
        onering3();
        return 1;
    }
    int ok = 0;
    buildss();
    if (ss3d()) {
        placechains();
        ok = 1;
    } else if (trace.err) {
        tprintf("\nERROR bigring(): Unable to build the secondary structure\n");
    }
    freess();
    return ok;
}

}  // namespace hx::ringconf
