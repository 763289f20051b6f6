// Orientation along the principal axes: models written with -d ori have
// their centre of mass at the origin, a diagonal inertia tensor with the
// moments ascending along x, y and z, and keep their handedness.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "builder/orient.h"
#include "core/elements.h"
#include "core/mol.h"
#include "tests/gen3d/refine_support.h"
#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using hxtest::sdrecord;

// Checks the principal-axis orientation in two ways. The command-line tests run halvex with and
// without ori, read the SD output and measure it with helpers that recompute mass centre, inertia
// tensor and handedness from the written coordinates. The direct tests call orientpa() on the
// global xyz of a raw model, disturb the coordinates, orient again and compare both results. That
// comparison allows each axis to be reversed, since a principal axis has no preferred direction.
sdrecord buildone(const std::string &smiles, const char *cmd)
{
    const auto recs = hxtest::sdrecords(hxtest::run(cmd, smiles + "\n").out);
    EXPECT_EQ(recs.size(), 1u) << smiles;
    return recs.empty() ? sdrecord{} : recs[0];
}

// Both members start at zero because inertiaof() accumulates into them.
struct inertia {
    std::array<double, 3> centre{};
    std::array<std::array<double, 3>, 3> t{};
};

// Takes two passes, since the tensor refers to the finished centre of mass. The record needs at
// least one atom with mass, or the division by the total has no meaning.
inertia inertiaof(const sdrecord &r)
{
    inertia in;
    double total = 0.0;
    for (const auto &a : r.atoms) {
        const double m = amass[core::elemno(a.el.c_str())];
        total += m;
        for (int k = 0; k < 3; ++k) in.centre[k] += m * a.p[k];
    }
    for (double &c : in.centre) c /= total;
    for (const auto &a : r.atoms) {
        const double m = amass[core::elemno(a.el.c_str())];
        const std::array<double, 3> p = hxtest::sdsub(a.p, in.centre);
        // A mass of 12 at (1, 0, 0) adds 0, 12 and 12 to the diagonal: atoms strung along x give x
        // the smallest moment.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) in.t[i][j] += m * ((i == j ? p[0] * p[0] + p[1] * p[1] + p[2] * p[2] : 0.0) - p[i] * p[j]);
    }
    return in;
}

// Signed volume of the first three neighbours of atom c (in bond order).
double chirality(const sdrecord &r, int c)
{
    // Atom c needs at least three bonds, because nb[0] to nb[2] are read without a size check.
    std::vector<int> nb;
    for (const auto &b : r.bonds) {
        if (b.a == c) nb.push_back(b.b);
        if (b.b == c) nb.push_back(b.a);
    }
    const auto &p = r.atoms[static_cast<size_t>(c - 1)].p;
    const auto u = hxtest::sdsub(r.atoms[static_cast<size_t>(nb[0] - 1)].p, p);
    const auto v = hxtest::sdsub(r.atoms[static_cast<size_t>(nb[1] - 1)].p, p);
    const auto w = hxtest::sdsub(r.atoms[static_cast<size_t>(nb[2] - 1)].p, p);
    // The triple product u.(v x w): unit vectors along x, y and z give 1, and mirroring x gives
    // -1. Exchanging two neighbours flips the sign too, so two records compare only if they list
    // their bonds in the same order.
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

TEST(Orientpa, CarbonDioxideLiesAlongXCentredOnTheCarbon)
{
    const sdrecord r = buildone("O=C=O", "halvex -i t=smiles -d wh,ori");
    ASSERT_EQ(r.atoms.size(), 3u);
    for (const auto &a : r.atoms) {
        EXPECT_NEAR(a.p[1], 0.0, 1e-3);
        EXPECT_NEAR(a.p[2], 0.0, 1e-3);
    }
    EXPECT_NEAR(r.atoms[1].p[0], 0.0, 1e-3);
    // Either oxygen may end on the positive side, hence the absolute value. The atoms vector
    // counts from 0, sddist() from 1.
    EXPECT_NEAR(std::fabs(r.atoms[0].p[0]), hxtest::sddist(r, 1, 2), 1e-3);
}

TEST(Orientpa, MomentsAscendAlongTheAxesAndNoModelIsMirrored)
{
    struct chiralcase {
        const char *smiles;
        int centre;
    };
    for (const chiralcase &c : {chiralcase{"F[C@](Cl)(Br)I", 2}, chiralcase{"N[C@@H](C)C(=O)O", 2},
                                chiralcase{"CC[C@H](C)[C@@H](O)CC(=O)OCC", 3}}) {
        SCOPED_TRACE(c.smiles);
        const sdrecord plain = buildone(c.smiles, "halvex -i t=smiles -d wh");
        const sdrecord r = buildone(c.smiles, "halvex -i t=smiles -d wh,ori");
        ASSERT_EQ(r.atoms.size(), plain.atoms.size());
        const inertia in = inertiaof(r);
        // The written coordinates carry four decimals.
        for (double x : in.centre) EXPECT_NEAR(x, 0.0, 1e-3);
        // Dividing by the trace makes the limit on the off-diagonal elements independent of the
        // size and mass of the molecule.
        const double scale = in.t[0][0] + in.t[1][1] + in.t[2][2];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != j) {
                    EXPECT_NEAR(in.t[i][j] / scale, 0.0, 1e-4) << i << j;
                }
        EXPECT_LE(in.t[0][0], in.t[1][1]);
        EXPECT_LE(in.t[1][1], in.t[2][2]);
        // The product is positive only when both volumes have the same sign and neither is zero.
        EXPECT_GT(chirality(r, c.centre) * chirality(plain, c.centre), 0.0);
        // Distances survive a rotation but also a reflection, so this loop shows that the model
        // moved rigidly and only the sign test above excludes a mirror image.
        for (size_t i = 1; i <= r.atoms.size(); ++i)
            for (size_t j = i + 1; j <= r.atoms.size(); ++j)
                EXPECT_NEAR(hxtest::sddist(r, static_cast<int>(i), static_cast<int>(j)),
                            hxtest::sddist(plain, static_cast<int>(i), static_cast<int>(j)), 2e-4);
    }
}

// Every axis of b equals that of a or its negative.
void sameuptosigns(const std::vector<vec3> &a, const std::vector<vec3> &b, size_t from)
{
    ASSERT_EQ(a.size(), b.size());
    for (int k = 0; k < 3; ++k) {
        // One of the two relations has to hold for all atoms together. Values 1, -2 against -1, 2
        // give same 4 and flipped 0 and pass; against -1, -2 they give 2 and 4 and fail.
        double same = 0.0, flipped = 0.0;
        for (size_t i = from; i < a.size(); ++i) {
            same = std::max(same, std::fabs(a[i][k] - b[i][k]));
            flipped = std::max(flipped, std::fabs(a[i][k] + b[i][k]));
        }
        // The eigenvectors are as exact as the threshold Jacobi makes them.
        EXPECT_LT(std::min(same, flipped), 5e-3) << "axis " << k;
    }
}

TEST(Orientpa, ARigidlyMovedModelEndsInTheSamePlace)
{
    ASSERT_TRUE(hxtest::rawmodel("CC(C)CC(=O)OCC"));
    builder::orientpa();
    const std::vector<vec3> oriented = xyz;
    hx::mat3 rot;
    hx::rotmat(1.234, vec3{0.3, -0.8, 0.5}, rot);
    for (vec3 &p : xyz) {
        // The old position is kept because p[0] is overwritten before the rows for y and z have
        // used it.
        const vec3 q = p;
        for (int k = 0; k < 3; ++k) p[k] = rot[k][0] * q[0] + rot[k][1] * q[1] + rot[k][2] * q[2] + 5.0 * (k + 1);
    }
    builder::orientpa();
    sameuptosigns(oriented, xyz, 0);
}

TEST(Orientpa, AtomsWithoutAnElementCarryNoMass)
{
    ASSERT_TRUE(hxtest::rawmodel("CC(C)CC(=O)OCC"));
    curmol->at(1).sy = 0;
    const std::vector<vec3> built = xyz;
    builder::orientpa();
    const std::vector<vec3> near = xyz;
    xyz = built;
    // With any mass, an atom this far out would shift the centre and turn the axes. The comparison
    // then starts at index 1, as this atom itself lies elsewhere.
    xyz[0] = {40.0, -30.0, 20.0};
    builder::orientpa();
    sameuptosigns(near, xyz, 1);
}

}  // namespace
