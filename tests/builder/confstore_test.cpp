// Duplicate conformations: the symmetry-aware filter of whole-molecule
// conformations and the energy-sorted store of ring-piece conformations.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "builder/confstore.h"
#include "builder/inttocar.h"
#include "builder/matcon.h"
#include "core/linbuf.h"
#include "core/superpose.h"
#include "core/vecmath.h"
#include "engine/options.h"
#include "tests/builder/chainmol.h"
#include "tests/builder/handic.h"

namespace {

using namespace hx;
using namespace hx::builder;
using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using hxtest::chainmol;

constexpr double deg = 0.0174532925199433;
constexpr double tetra = 109.4712206 * deg;

// tert-Butyl methanol without hydrogens: centre 1, methyls 2, 3, 4, the
// CH2 carbon 5 on +z, oxygen 6. The methyls sit at the given azimuths,
// the oxygen at torsion tor from the methyl at azimuth 0.
std::vector<vec3> tbutyl(double phi2, double phi3, double phi4, double tor)
{
    std::vector<vec3> p(6);
    p[0] = {0, 0, 0};
    p[4] = {0, 0, 1.54};
    const double phis[] = {phi2, phi3, phi4};
    for (int k = 0; k < 3; ++k) {
        const double f = phis[k] * deg;
        p[static_cast<size_t>(k) + 1] = {1.54 * std::sin(tetra) * std::cos(f), 1.54 * std::sin(tetra) * std::sin(f),
                                         1.54 * std::cos(tetra)};
    }
    const vec3 ref = {1.54 * std::sin(tetra), 0, 1.54 * std::cos(tetra)};
    EXPECT_EQ(plcatom3(ref, p[0], p[4], p[5], 1.43, tetra, tor * deg), 1);
    return p;
}

void tbutylmol()
{
    chainmol(6, {{1, 2}, {1, 3}, {1, 4}, {1, 5}, {5, 6}});
    curmol->at(6).sy = 8;
}

// The set turned by an angle about a skew axis and moved.
void rigidmove(std::vector<vec3> &p, double angle)
{
    mat3 r;
    rotmat(angle, {0.3, -0.8, 0.5}, r);
    for (vec3 &x : p) {
        rotpnt(x, {0, 0, 0}, r);
        x = {x[0] + 4.0, x[1] - 1.0, x[2] + 2.5};
    }
}

class Matcon : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::capture();
        matpar = matpar_t{};
        tbutylmol();
    }
    // The limits set here stay with the process.
    void TearDown() override { matpar = matpar_t{}; }
};

TEST_F(Matcon, RotatedTertButylIsADuplicateThroughItsSymmetry)
{
    std::vector<vec3> a = tbutyl(0, 120, 240, 180);
    // The methyls turned by 120 degrees about the C-C bond: the same shape
    // with the methyl carbons exchanged, moved as a whole.
    std::vector<vec3> b = tbutyl(120, 240, 0, 180);
    rigidmove(b, 70 * deg);
    {
        std::vector<vec3> x = a, y = b;
        EXPECT_GT(rmsfit(6, x, 6, y, deg), 0.5) << "atom by atom the two do not fit";
    }
    int dup = 0;
    EXPECT_EQ(matcon(curmol, a, 0.0, 1, 1, dup), 1);
    EXPECT_EQ(matcon(curmol, b, 0.0, 0, 2, dup), 0);
    EXPECT_EQ(dup, 1);
    // The fit's sweeps stop once they turn by less than a degree.
    EXPECT_LT(matrms, 0.01);
    // The superposition under the mapping moved b onto a.
    EXPECT_LT(dist3(b[5], a[5]), 0.01);

    // An eclipsed oxygen changes the methyl-oxygen distances: new.
    std::vector<vec3> c = tbutyl(0, 120, 240, 0);
    EXPECT_EQ(matcon(curmol, c, 0.0, 0, 3, dup), 1);
    // A rigidly moved copy of the eclipsed one duplicates it, not the first.
    std::vector<vec3> d = tbutyl(0, 120, 240, 0);
    rigidmove(d, -100 * deg);
    EXPECT_EQ(matcon(curmol, d, 0.0, 0, 4, dup), 0);
    EXPECT_EQ(dup, 3);
    EXPECT_EQ(hxtest::said, "");
}

TEST_F(Matcon, ScoresFarApartAndFirstCallsForgetTheStore)
{
    std::vector<vec3> a = tbutyl(0, 120, 240, 180), b = a;
    int dup = 0;
    EXPECT_EQ(matcon(curmol, a, 1.0, 1, 1, dup), 1);
    EXPECT_EQ(matcon(curmol, b, 1.6, 0, 2, dup), 1);
    b = a;
    EXPECT_EQ(matcon(curmol, b, 1.4, 0, 3, dup), 0);
    EXPECT_EQ(dup, 2) << "newest first";
    b = a;
    EXPECT_EQ(matcon(curmol, b, 1.4, 1, 4, dup), 1);
}

TEST_F(Matcon, TimeLimitEndsTheMappingSearch)
{
    std::vector<vec3> a = tbutyl(0, 120, 240, 180), b = tbutyl(120, 240, 0, 180);
    int dup = 0;
    EXPECT_EQ(matcon(curmol, a, 0.0, 1, 1, dup), 1);
    matpar.timelimit = -1;
    EXPECT_EQ(matcon(curmol, b, 0.0, 0, 2, dup), 1);
    EXPECT_EQ(hxtest::said, "WARNING matcon(): Timeout\n");
}

TEST_F(Matcon, DisconnectedSkeletonHasNoMapping)
{
    chainmol(4, {{1, 2}, {3, 4}});
    std::vector<vec3> a = {{0, 0, 0}, {1.5, 0, 0}, {0, 3, 0}, {1.5, 3, 0}}, b = a;
    int dup = 0;
    EXPECT_EQ(matcon(curmol, a, 0.0, 1, 1, dup), 1);
    EXPECT_EQ(matcon(curmol, b, 0.0, 0, 2, dup), 1);
    EXPECT_EQ(hxtest::said, "ERROR matcon(): nNode != nAtom (2, 4)\n");
}

TEST_F(Matcon, PairListOfTheWrongSizeIsFatal)
{
    std::vector<vec3> a = tbutyl(0, 120, 240, 180);
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            trace.fp = stderr;
            tprintf = ftprintf;
            int dup = 0;
            matcon(curmol, a, 0.0, 1, 1, dup);
            std::vector<vec3> shorter(a.begin(), a.begin() + 4);
            matcon(curmol, shorter, 0.0, 0, 2, dup);
        },
        ExitedWithCode(255), HasSubstr("FATAL ERROR matcon(): Ambiguous list size\n"));
}

class Pconf : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::capture();
        chainmol(4, {{1, 2}, {2, 3}, {3, 4}});
        drvopt.rms = 0.3f;
        trace.r = 1;
    }
    void TearDown() override { freepconf(pconflist); }
};

const std::vector<vec3> square = {{0, 0, 0}, {1.5, 0, 0}, {1.5, 1.5, 0}, {0, 1.5, 0}};
const std::vector<vec3> zigzag = {{0, 0, 0}, {1.5, 0, 0}, {3, 0.8, 0}, {4.5, 0, 0}};
const std::vector<vec3> tetrahedron = {{0, 0, 0}, {1.5, 0, 0}, {0.75, 1.3, 0}, {0.75, 0.43, 1.22}};
const std::vector<vec3> helix = {{0, 0, 0}, {1.5, 0, 0}, {1.5, 1.5, 0}, {1.5, 1.5, 1.5}};

int offer(const std::vector<vec3> &p, double e)
{
    xyz = p;
    return pconf3d(e);
}

TEST_F(Pconf, KeepsConformationsSortedByEnergy)
{
    EXPECT_EQ(offer(square, 3.0), 1);
    EXPECT_TRUE(xyz.empty());
    EXPECT_EQ(offer(zigzag, 1.0), 1);
    EXPECT_EQ(offer(tetrahedron, 2.0), 1);
    std::vector<vec3> moved = square;
    rigidmove(moved, 90 * deg);
    EXPECT_EQ(offer(moved, 1.0), 0);
    EXPECT_EQ(xyz.size(), 4u);
    EXPECT_EQ(hxtest::said, "INFORMATION pconf3d(): Duplicate conformation dropped (RMS 0.000).\n");
    EXPECT_EQ(offer(helix, 1.0), 1);

    // Equal energies keep their order of arrival.
    std::vector<double> energies;
    std::vector<double> ends;
    for (pconf *c = pconflist; c != nullptr; c = c->next) {
        energies.push_back(c->energy);
        ends.push_back(dist3(c->xyz[0], c->xyz[3]));
    }
    EXPECT_EQ(energies, (std::vector<double>{1.0, 1.0, 2.0, 3.0}));
    EXPECT_NEAR(ends[0], dist3(zigzag[0], zigzag[3]), 1e-9);
    EXPECT_NEAR(ends[1], dist3(helix[0], helix[3]), 1e-9);
    EXPECT_NEAR(ends[3], 1.5, 1e-9);

    freepconf(pconflist);
    EXPECT_EQ(pconflist, nullptr);
}

TEST_F(Pconf, RmsZeroKeepsEveryConformation)
{
    drvopt.rms = 0.0f;
    EXPECT_EQ(offer(square, 0.0), 1);
    EXPECT_EQ(offer(square, 0.0), 1);
    EXPECT_EQ(hxtest::said, "");
}

TEST(ConfStore, FreeconfReleasesTheBlocksAndKeepsTheEnergies)
{
    confxyz = {square, zigzag};
    confde = {0.0, 1.5};
    nconf = 2;
    freeconf();
    EXPECT_EQ(nconf, 0);
    EXPECT_TRUE(confxyz.empty());
    EXPECT_EQ(confde.size(), 2u);
}

}  // namespace
