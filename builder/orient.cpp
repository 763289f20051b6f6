// Orientation of a model along its principal axes of inertia.
#include "builder/orient.h"

#include <cstddef>
#include <utility>

#include "core/elements.h"
#include "core/jacobi.h"
#include "core/mol.h"
#include "core/vecmath.h"

namespace hx::builder {

void orientpa()
{
    if (curmol == nullptr || curmol->nat < 2 || xyz.size() < static_cast<size_t>(curmol->nat)) return;
    const int n = curmol->nat;
    // Pseudo atoms and dummies (codes outside 1..130) carry no mass.
    auto mass = [](int a) {
        const int e = curmol->at(a).sy;
        return e >= 1 && e < nelem ? static_cast<double>(amass[e]) : 0.0;
    };
    double total = 0.0;
    vec3 c{0.0, 0.0, 0.0};
    for (int a = 1; a <= n; ++a) {
        const double m = mass(a);
        const vec3 &p = xyz[static_cast<size_t>(a - 1)];
        total += m;
        for (int k = 0; k < 3; ++k) c[k] += m * p[k];
    }
    if (total <= 0.0) return;
    for (double &v : c) v /= total;
    mat3 t{};
    for (int a = 1; a <= n; ++a) {
        vec3 &p = xyz[static_cast<size_t>(a - 1)];
        for (int k = 0; k < 3; ++k) p[k] -= c[k];
        const double m = mass(a), x = p[0], y = p[1], z = p[2];
        t[0][0] += m * (y * y + z * z);
        t[1][1] += m * (x * x + z * z);
        t[2][2] += m * (x * x + y * y);
        t[0][1] -= m * x * y;
        t[0][2] -= m * x * z;
        t[1][2] -= m * y * z;
    }
    t[1][0] = t[0][1];
    t[2][0] = t[0][2];
    t[2][1] = t[1][2];
    mat3 v;
    jacobi(3, t, v);
    // Moments and their axes (columns of v) in ascending order.
    double mom[3] = {t[0][0], t[1][1], t[2][2]};
    vec3 ax[3];
    for (int k = 0; k < 3; ++k) ax[k] = {v[0][k], v[1][k], v[2][k]};
    for (const auto &[p, q] : {std::pair{0, 1}, std::pair{0, 2}, std::pair{1, 2}})
        if (mom[p] > mom[q]) {
            std::swap(mom[p], mom[q]);
            std::swap(ax[p], ax[q]);
        }
    // The third axis completes a right-handed frame, so no model is mirrored.
    const double s = tripprod(ax[0], ax[1], ax[2]) >= 0.0 ? 1.0 : -1.0;
    for (int a = 1; a <= n; ++a) {
        vec3 &p = xyz[static_cast<size_t>(a - 1)];
        p = {vdot(p, ax[0]), vdot(p, ax[1]), s * vdot(p, ax[2])};
    }
}

}  // namespace hx::builder
