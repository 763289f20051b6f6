// Internal-to-Cartesian construction: models built from hand-written tables
// are measured against them; handedness, the placement primitives in
// awkward frames, builds around a given piece and the way back to the
// tables.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/quality.h"
#include "core/combinat.h"
#include "core/mol.h"
#include "core/superpose.h"
#include "core/tracefile.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "engine/help.h"
#include "perception/parity.h"
#include "tests/builder/chainmol.h"
#include "tests/builder/handic.h"

namespace {

using namespace hx;
using namespace hx::builder;
using ::testing::HasSubstr;
using hxtest::chainmol;

constexpr double deg = 0.0174532925199433;

const vec3 &P(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

double tordeg(int a, int b, int c, int d)
{
    return torang(P(a), P(b), P(c), P(d)) / deg;
}

// Difference of two angles in degrees, folded into -180..180.
double turn(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

class Inttocar : public ::testing::Test {
protected:
    void SetUp() override { hxtest::capture(); }
};

TEST_F(Inttocar, ChainReproducesItsInternalCoordinates)
{
    chainmol(7, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {3, 7}});
    hxtest::handtabs();
    hxtest::handbl(1, 2, 1.50);
    hxtest::handbl(2, 3, 1.54);
    hxtest::handbl(3, 4, 1.40);
    hxtest::handbl(4, 5, 1.47);
    hxtest::handbl(5, 6, 1.60);
    hxtest::handbl(3, 7, 1.33);
    hxtest::handba(1, 2, 3, 112);
    hxtest::handba(2, 3, 4, 105);
    hxtest::handba(2, 3, 7, 108);
    hxtest::handba(4, 3, 7, 111);
    hxtest::handba(3, 4, 5, 120);
    hxtest::handba(4, 5, 6, 100);
    hxtest::handta(1, 2, 3, 4, 60);
    hxtest::handta(2, 3, 4, 5, -75);
    hxtest::handta(3, 4, 5, 6, 180);

    ASSERT_EQ(inttocar(), 1) << hxtest::said;
    EXPECT_EQ(hxtest::said, "");
    for (const blrow &r : bltab) EXPECT_NEAR(dist3(P(r.a), P(r.b)), r.cur, 1e-6) << r.a << "-" << r.b;
    for (const barow &r : batab)
        EXPECT_NEAR(angle3(P(r.a), P(r.centre), P(r.c)), r.cur, 1e-6) << r.a << "-" << r.centre << "-" << r.c;
    EXPECT_NEAR(tordeg(1, 2, 3, 4), 60, 1e-4);
    EXPECT_NEAR(tordeg(2, 3, 4, 5), -75, 1e-4);
    EXPECT_NEAR(std::fabs(tordeg(3, 4, 5, 6)), 180, 1e-4);
    // The branch sits at the torsion the table gives for its own reference.
    EXPECT_NEAR(turn(tordeg(1, 2, 3, 7), getta(1, 2, 3, 7, iccur) / deg), 0, 1e-4);
    // Start frame: turned back by its one degree, the first atom lies at the
    // origin, the centre on +y, the third atom in the x-y plane.
    mat3 back;
    ASSERT_EQ(rotaxis(-deg, {0.5, 0.5, 0.5}, {2.1, 3.3, 4.5}, back), 1);
    vec3 p1 = P(1), p2 = P(2), p3 = P(3);
    for (vec3 *p : {&p1, &p2, &p3}) rotpnt(*p, {0.5, 0.5, 0.5}, back);
    EXPECT_NEAR(vlen(p1), 0.0, 1e-12);
    EXPECT_NEAR(p2[0], 0.0, 1e-12);
    EXPECT_NEAR(p2[1], 1.50, 1e-6);
    EXPECT_NEAR(p2[2], 0.0, 1e-12);
    EXPECT_NEAR(p3[2], 0.0, 1e-12);
    EXPECT_GT(p3[0], 0.0);
    for (int i = 1; i <= 7; ++i) EXPECT_GT(curmol->at(i).mark, 0);
}

// Centre 2 with the neighbours 1, 3, 4, 5: reached by two angles when the
// start triple is 1-2-3, by torsions past the neighbour 6 of atom 1 when
// the start triple is 2-1-6.
struct chircase {
    const char *path;
    bool torsions;
    int st;
};

TEST_F(Inttocar, BothHandsOfATetrahedralCentre)
{
    const chircase cases[] = {
        {"two angles", false, 1},
        {"two angles", false, -1},
        {"torsions", true, 1},
        {"torsions", true, -1},
    };
    for (const chircase &c : cases) {
        if (c.torsions)
            chainmol(6, {{1, 2}, {1, 6}, {2, 3}, {2, 4}, {2, 5}});
        else
            chainmol(6, {{1, 2}, {2, 3}, {2, 4}, {2, 5}, {3, 6}});
        hxtest::handtabs();
        if (c.torsions)
            hxtest::handta(6, 1, 2, 3, 180);
        else
            hxtest::handta(1, 2, 3, 6, 180);
        hxtest::handster(2, c.st);
        for (int i = 1; i <= 6; ++i) curmol->at(i).sym = i;
        ASSERT_EQ(inttocar(), 1) << c.path << hxtest::said;
        // st = +1: (A x B) . C < 0 for A, B, C from ligand 5 to 1, 3, 4.
        vec3 a, b, d;
        vecdiff(P(1), P(5), a);
        vecdiff(P(3), P(5), b);
        vecdiff(P(4), P(5), d);
        const double v = tripprod(a, b, d);
        EXPECT_LT(c.st * v, -0.5) << c.path << " st " << c.st;
        for (const barow &r : batab)
            EXPECT_NEAR(angle3(P(r.a), P(r.centre), P(r.c)), r.cur, 1e-6) << c.path;
        // The quality check agrees, and catches the other hand.
        EXPECT_EQ(qualster(2), 0) << c.path;
        curmol->at(2).st = -c.st;
        hxtest::said.clear();
        EXPECT_EQ(qualster(2), 1) << c.path;
        EXPECT_EQ(hxtest::said, "ERROR quality(): Violated stereo atom 2\n");
    }
}

TEST_F(Inttocar, Plcatom3InFramesAlongTheAxes)
{
    const vec3 b = {0.3, -0.2, 0.1};
    const vec3 axes[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0.3, -0.5, 0.8}};
    const vec3 refs[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
    for (const vec3 &ax : axes)
        for (const vec3 &rv : refs) {
            const vec3 p = {b[0] + 1.5 * ax[0], b[1] + 1.5 * ax[1], b[2] + 1.5 * ax[2]};
            const vec3 q = {p[0] + rv[0], p[1] + rv[1], p[2] + rv[2]};
            vec3 off;
            vecdiff(q, b, off);
            vec3 across;
            cross(off, ax, across);
            if (vlen(across) < 1e-9) continue;  // reference on the axis
            for (double t : {0.0, 60.0, -120.0, 180.0}) {
                vec3 out = {9, 9, 9};
                ASSERT_EQ(plcatom3(q, p, b, out, 1.1, 109.5 * deg, t * deg), 1);
                EXPECT_NEAR(dist3(out, b), 1.1, 1e-12);
                EXPECT_NEAR(angle3(out, b, p) / deg, 109.5, 1e-9);
                EXPECT_NEAR(turn(torang(out, b, p, q) / deg, t), 0, 1e-9)
                    << ax[0] << " " << ax[1] << " " << ax[2] << " torsion " << t;
            }
        }
    // No frame: the axis atom on the centre, or the reference on the axis.
    vec3 out = {9, 9, 9};
    EXPECT_EQ(plcatom3({1, 0, 0}, b, b, out, 1.0, 1.0, 0.0), 0);
    EXPECT_EQ(plcatom3({0.3, -0.2, 5.0}, {0.3, -0.2, 2.0}, b, out, 1.0, 1.0, 0.0), 0);
    EXPECT_EQ(out[0], 9.0);
}

TEST_F(Inttocar, Plcatom2SolvesForBothSidesInAnyFrame)
{
    // u and w in the x-z plane leave both the x-y and the x-z elimination
    // singular.
    const vec3 b = {0, 0, 0};
    struct { vec3 p, q; } frames[] = {
        {{1.2, 0, 0}, {0, 0, 1.4}},
        {{1.2, 0, 0}, {0, 1.4, 0}},
        {{0, 1.2, 0}, {0, 0, 1.4}},
        {{0.5, 0.7, -0.4}, {-0.3, 0.2, 1.1}},
    };
    for (auto &f : frames)
        for (int s : {1, -1}) {
            vec3 out;
            ASSERT_EQ(plcatom2(b, f.p, f.q, out, 1.5, 115 * deg, 105 * deg, s), 1);
            EXPECT_NEAR(dist3(out, b), 1.5, 1e-9);
            EXPECT_NEAR(angle3(out, b, f.p) / deg, 115, 1e-7);
            EXPECT_NEAR(angle3(out, b, f.q) / deg, 105, 1e-7);
            EXPECT_LT(s * tripprod(f.p, f.q, out), 0.0);
        }
    // Angles that no direction can meet.
    vec3 out;
    EXPECT_EQ(plcatom2(b, {1, 0, 0}, {0, 1, 0}, out, 1.0, 10 * deg, 10 * deg, 1), 0);
}

TEST_F(Inttocar, SmallMoleculesAndLinearChains)
{
    chainmol(1, {});
    hxtest::handtabs();
    ASSERT_EQ(inttocar(), 1);
    EXPECT_EQ(P(1), (vec3{0, 0, 0}));

    chainmol(2, {{1, 2}});
    hxtest::handtabs(1.2);
    ASSERT_EQ(inttocar(), 1);
    EXPECT_EQ(P(1), (vec3{0, 0, 0}));
    EXPECT_NEAR(P(2)[1], 1.2, 1e-7);
    EXPECT_EQ(P(2)[0], 0.0);

    // C-C#C-C: everything on one line.
    chainmol(4, {{1, 2}, {2, 3}, {3, 4}});
    hxtest::handtabs(1.4, 180.0, 2);
    ASSERT_EQ(inttocar(), 1) << hxtest::said;
    EXPECT_NEAR(dist3(P(1), P(4)), 4.2, 1e-6);
    EXPECT_NEAR(angle3(P(1), P(2), P(3)) / deg, 180, 1e-4);
    EXPECT_NEAR(angle3(P(2), P(3), P(4)) / deg, 180, 1e-4);
}

TEST_F(Inttocar, FailuresNameTheirCause)
{
    chainmol(3, {});
    hxtest::handtabs();
    EXPECT_EQ(inttocar(), 0);
    EXPECT_EQ(hxtest::said, "ERROR inttocar(): No appropriate start triple found\n");

    chainmol(4, {{1, 2}, {2, 3}});
    hxtest::handtabs();
    curmol->at(4).la = 14;
    hxtest::said.clear();
    EXPECT_EQ(inttocar(), 0);
    EXPECT_EQ(hxtest::said, "ERROR inttocar(): Can't process atom 14\n");
}

TEST_F(Inttocar, BuildAroundAGivenPiece)
{
    chainmol(6, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}});
    hxtest::handtabs();
    hxtest::handta(1, 2, 3, 4, 180);
    hxtest::handta(2, 3, 4, 5, 65);
    hxtest::handta(3, 4, 5, 6, -170);
    // A piece of atoms 3, 4, 5 numbered 1..3 with their labels.
    mol *piece = core::newmol(3);
    piece->nat = 3;
    for (int i = 1; i <= 3; ++i) piece->at(i).la = i + 2;
    const std::vector<vec3> given = {{1, 1, 1}, {1, 1, 2.53}, {2.4425, 1, 3.04}};
    xyz = given;
    ASSERT_EQ(inttocar(piece), 1) << hxtest::said;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(P(i + 3), given[static_cast<size_t>(i)]);
    EXPECT_EQ(curmol->at(4).mark, 1);
    EXPECT_GT(curmol->at(1).mark, 1);
    EXPECT_NEAR(dist3(P(1), P(2)), 1.53, 1e-6);
    EXPECT_NEAR(std::fabs(tordeg(1, 2, 3, 4)), 180, 1e-4);
    EXPECT_NEAR(tordeg(3, 4, 5, 6), -170, 1e-4);
    core::freemol(piece);
}

TEST_F(Inttocar, CoordinatesGoBackIntoTheTables)
{
    chainmol(5, {{1, 2}, {2, 3}, {3, 4}, {4, 5}});
    hxtest::handtabs();
    hxtest::handta(1, 2, 3, 4, 70);
    hxtest::handta(2, 3, 4, 5, -100);
    ASSERT_EQ(inttocar(), 1);
    // Move atom 5 out of place, then read the model back.
    xyz[4] = {xyz[4][0] + 0.3, xyz[4][1] - 0.2, xyz[4][2] + 0.1};
    cartoint(0);
    EXPECT_NEAR(getbl(4, 5, iccur), dist3(P(4), P(5)), 1e-6);
    EXPECT_NEAR(getba(3, 4, 5, iccur), angle3(P(3), P(4), P(5)), 1e-6);
    EXPECT_NEAR(getta(2, 3, 4, 5, iccur) / deg, tordeg(2, 3, 4, 5), 1e-4);
    EXPECT_NEAR(getta(1, 2, 3, 4, iccur) / deg, 70, 1e-4);
    for (const barow &r : batab) EXPECT_EQ(r.fixed, 1);
    // The rebuilt model is the measured one up to a rigid motion.
    const std::vector<vec3> before = xyz;
    ASSERT_EQ(inttocar(), 1);
    std::vector<vec3> after = xyz, ref = before;
    EXPECT_LT(rmsfit(5, ref, 5, after, 0.0001), 1e-5);
}

TEST_F(Inttocar, MeaschirTurnsTheTripleSignsToTheModel)
{
    chainmol(5, {{1, 2}, {2, 3}, {2, 4}, {2, 5}});
    hxtest::handtabs();
    hxtest::handster(2, 1);
    ASSERT_EQ(inttocar(), 1);
    // The descriptor now claims the other hand; measchir makes every triple
    // parity describe the coordinates again.
    stertab[2][0] = -1;
    measchir();
    const int lig[] = {1, 3, 4, 5};
    int v[4] = {0, 1, 2, 3};
    do {
        const int p = lig[v[1] - 1], q = lig[v[2] - 1], r = lig[v[3] - 1];
        vec3 a, b, c;
        vecdiff(P(p), P(2), a);
        vecdiff(P(q), P(2), b);
        vecdiff(P(r), P(2), c);
        EXPECT_LT(perception::stparity(2, q, r, p) * tripprod(a, b, c), 0.0) << p << q << r;
        EXPECT_EQ(perception::getsdesc(2, p, q, r), -1);
    } while (nextcomb(3, 4, v));
}

TEST_F(Inttocar, SnapshotIsACtxRecordInTheTraceStream)
{
    chainmol(3, {{1, 2}, {2, 3}});
    hxtest::handtabs();
    ASSERT_EQ(inttocar(), 1);
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    core::trcfp = f;
    trcsnap("Before refine()");
    core::trcfp = nullptr;
    std::rewind(f);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
    EXPECT_THAT(text, HasSubstr(" /NAME         1    1\nBefore refine()\n"));
    EXPECT_THAT(text, HasSubstr(" /3DCOORD      3    3\n"));
    EXPECT_THAT(text, HasSubstr(" /END"));
    EXPECT_EQ(curmol->name[0], '\0');
}

}  // namespace
