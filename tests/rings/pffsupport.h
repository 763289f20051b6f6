// Molecules for the pseudo force field: set up for the 3D build with
// explicit hydrogens (icsetup), with coordinates laid out from a fixed
// random generator or from given heavy-atom positions, and the measures
// the tests take.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/mol.h"
#include "core/vecmath.h"
#include "tests/builder/icsetup.h"

namespace hxtest {

// A small fixed generator of the tests' own, in [0, 1).
struct testrand {
    uint64_t s;
    explicit testrand(uint64_t seed) : s(seed) {}
    double operator()()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return double(s >> 11) / 9007199254740992.0;
    }
};

// Coordinates for curmol: heavy atom i at heavy[i-1] (or at a random point
// of a box when heavy is short), every other atom 1.1 A from its first
// neighbour in a random direction.
inline void layout(const std::vector<hx::vec3> &heavy, uint64_t seed = 7)
{
    using namespace hx;
    testrand r(seed);
    const int n = curmol->nat;
    xyz.assign(size_t(n), vec3{0, 0, 0});
    const double box = 2.2 * std::cbrt(double(n));
    std::vector<char> placed(size_t(n) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        if (curmol->at(i).sy == 1) continue;
        vec3 &p = xyz[size_t(i - 1)];
        if (size_t(i) <= heavy.size())
            p = heavy[size_t(i - 1)];
        else
            p = {box * r(), box * r(), box * r()};
        placed[size_t(i)] = 1;
    }
    for (int i = 1; i <= n; ++i) {
        if (placed[size_t(i)]) continue;
        const int b = curmol->at(i).nb[0];
        const vec3 c = b ? xyz[size_t(b - 1)] : vec3{0, 0, 0};
        double u[3], l = 0;
        do {
            l = 0;
            for (double &v : u) v = 2 * r() - 1, l += v * v;
        } while (l < 0.01 || l > 1);
        l = std::sqrt(l);
        for (int k = 0; k < 3; ++k) xyz[size_t(i - 1)][size_t(k)] = c[size_t(k)] + 1.1 * u[k] / l;
    }
}

// Ring of n atoms of radius rad in the x-y plane, atom k lifted by
// pucker (-1)^k along z.
inline std::vector<hx::vec3> ringat(int n, double rad, double pucker)
{
    std::vector<hx::vec3> p;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * hx::pi * k / n;
        p.push_back({rad * std::cos(a), rad * std::sin(a), (k % 2 ? -pucker : pucker)});
    }
    return p;
}

inline const hx::vec3 &at3(int a)
{
    return hx::xyz[size_t(a - 1)];
}

inline double distof(int a, int b)
{
    return hx::dist3(at3(a), at3(b));
}

inline double angleof(int a, int b, int c)  // degrees
{
    return hx::angle3(at3(a), at3(b), at3(c)) / 0.0174532925199433;
}

inline double torsof(int a, int b, int c, int d)  // degrees
{
    return hx::torang(at3(a), at3(b), at3(c), at3(d)) / 0.0174532925199433;
}

}  // namespace hxtest
