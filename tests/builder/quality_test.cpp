// Quality check of built models: coordinates that are no finite numbers,
// distorted bonds and angles, and atoms that come too close.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "builder/inttocar.h"
#include "builder/quality.h"
#include "core/ctedit.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/topdist.h"
#include "tests/builder/chainmol.h"
#include "tests/builder/handic.h"
#include "tests/gen3d/refine_support.h"

namespace {

using namespace hx;
using namespace hx::builder;
using hxtest::chainmol;

// Heptane from hand-written tables with tetrahedral angles and the given
// torsions along the chain.
void heptane(double t)
{
    chainmol(7, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}});
    hxtest::handtabs();
    for (int i = 1; i + 3 <= 7; ++i) hxtest::handta(i, i + 1, i + 2, i + 3, i % 2 ? t : -t);
    ASSERT_EQ(inttocar(), 1);
}

class Quality : public ::testing::Test {
protected:
    void SetUp() override { hxtest::capture(); }
};

TEST_F(Quality, CoordinatesThatAreNoFiniteNumbersFail)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1e308 * 10.0};
    for (double v : bad) {
        heptane(180);
        hxtest::said.clear();
        ASSERT_EQ(quality(1), 1) << hxtest::said;
        xyz[3][1] = v;
        EXPECT_EQ(chkgeom(), 1) << v;
        EXPECT_EQ(quality(1), 0) << v;
        EXPECT_EQ(hxtest::said, "ERROR quality(): Some internal coordinates are heavily distorted\n");
    }
}

TEST_F(Quality, CloseContactsFailOnlyWhenAsked)
{
    // All-trans heptane is fine; its contact ratio is recorded.
    heptane(180);
    ASSERT_EQ(quality(1), 1) << hxtest::said;
    EXPECT_GT(ccratio, 0.5);
    const double clean = ccratio;

    // Chair torsions close the chain: atom 7 lands on atom 1, six bonds
    // away, with every bond and angle at its standard value.
    heptane(60);
    ASSERT_LT(dist3(xyz[0], xyz[6]), 0.01);
    EXPECT_EQ(chkgeom(), 0);
    EXPECT_EQ(quality(0), 1);
    EXPECT_EQ(ccratio, clean);
    EXPECT_EQ(hxtest::said, "");
    EXPECT_EQ(quality(1), 0);
    EXPECT_EQ(hxtest::said, "ERROR quality(): Bad contacts detected\n");
    EXPECT_LT(ccratio, 0.01);
    // Within 0.75 times the contact radii (1.5 here): only 1-7; the ring
    // neighbours 1-6 and 2-7 stay at 1.53.
    EXPECT_EQ(ncontact(0.75), 1);
}

TEST_F(Quality, ContactsOfLargeModelsAreThoseOfEveryPair)
{
    // A random tree of carbons and hydrogens with random coordinates in a
    // box dense enough for many close pairs; then one atom far out, then one
    // coordinate that is no number. The contact ratio and the contact count
    // are those of a look at every pair more than three bonds apart.
    std::mt19937 rng(5);
    const int n = 600;
    std::vector<std::pair<int, int>> bonds;
    std::vector<int> degree(n + 1, 0);
    for (int i = 2; i <= n; ++i) {
        int p = 1 + static_cast<int>(rng() % static_cast<unsigned>(i - 1));
        while (degree[static_cast<size_t>(p)] >= 4) p = p % (i - 1) + 1;
        ++degree[static_cast<size_t>(p)];
        bonds.push_back({p, i});
    }
    std::uniform_real_distribution<double> at(0.0, 18.0);
    for (const double far : {0.0, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
        chainmol(n, bonds);
        crad.assign(static_cast<size_t>(n) + 1, 0.0);
        xyz.assign(static_cast<size_t>(n), vec3{});
        for (int i = 1; i <= n; ++i) {
            curmol->at(i).sy = i % 3 == 0 ? 1 : 6;
            crad[static_cast<size_t>(i)] = i % 3 == 0 ? 0.9 : 1.6;
            xyz[static_cast<size_t>(i - 1)] = {at(rng), at(rng), at(rng)};
        }
        if (far != 0.0) xyz[7][2] = far;
        const std::vector<int> d = perception::topdmax(3);
        double ratio = 1.0;
        int close = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = i + 1; j <= n; ++j) {
                if (d[static_cast<size_t>(i - 1) * n + static_cast<size_t>(j - 1)] <= 3) continue;
                const int ei = curmol->at(i).sy, ej = curmol->at(j).sy;
                double r = 0.75 * (vdwrad[ei] + vdwrad[ej]);
                if (ei == 1 || ej == 1) r *= 0.8;
                if (ei == 1 && ej == 1) r *= 0.8;
                const double dij = dist3(xyz[static_cast<size_t>(i - 1)], xyz[static_cast<size_t>(j - 1)]);
                ratio = std::min(ratio, dij / r);
                if (dij <= 0.75 * (crad[static_cast<size_t>(i)] + crad[static_cast<size_t>(j)])) ++close;
            }
        ASSERT_GT(close, 10) << far;
        badcont();
        EXPECT_EQ(ccratio, ratio) << far;
        EXPECT_EQ(ncontact(0.75), close) << far;
    }
}

TEST_F(Quality, BondLengthAndAngleLimits)
{
    struct {
        double len, angle;
        int distorted;
    } cases[] = {
        {1.95, 109.4712206, 1},  // 27 percent longer than standard
        {1.90, 109.4712206, 0},  // 24 percent
        {1.53, 39.0, 1},         // below 40 degrees whatever its standard
    };
    for (auto &c : cases) {
        chainmol(3, {{1, 2}, {2, 3}});
        hxtest::handtabs();
        xyz = {{0, 0, 0}, {0, 1.53, 0}, {0, 0, 0}};
        const double a = c.angle * degrad;
        xyz[2] = {std::sin(a) * c.len, 1.53 - std::cos(a) * c.len, 0};
        if (c.angle < 40) hxtest::handba(1, 2, 3, 39.0);
        EXPECT_EQ(chkgeom(), c.distorted) << c.len << " " << c.angle;
    }
}

TEST_F(Quality, AModelFailsWhenMoreThanHalfOfItsAnglesAreStrained)
{
    // A chain of ten carbons built with standard values has eight angles;
    // lowering the standard and default of some of them to 80 degrees makes
    // each of those deviate by 0.37 of its value (29.5 degrees, within every
    // single-angle limit). Not more than half strained passes.
    struct {
        int strained, distorted;
    } cases[] = {{0, 0}, {4, 0}, {5, 1}, {8, 1}};
    for (auto &c : cases) {
        chainmol(10, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 9}, {9, 10}});
        hxtest::handtabs();
        for (int i = 1; i + 3 <= 10; ++i) hxtest::handta(i, i + 1, i + 2, i + 3, 180);
        ASSERT_EQ(inttocar(), 1);
        for (int k = 0; k < c.strained; ++k) hxtest::handba(k + 1, k + 2, k + 3, 80.0);
        EXPECT_EQ(chkgeom(), c.distorted) << c.strained << " of 8";
        hxtest::said.clear();
        EXPECT_EQ(quality(0), 1 - c.distorted) << c.strained << " of 8";
        EXPECT_EQ(hxtest::said, c.distorted ? "ERROR quality(): Some internal coordinates are heavily distorted\n" : "")
            << c.strained << " of 8";
    }
}

// Turns atom r about the axis a-b so that the torsion q-a-b-r becomes deg.
void settorsion(int q, int a, int b, int r, double deg)
{
    mat3 m;
    ASSERT_EQ(rotaxis((deg - hxtest::xyztor(q, a, b, r)) * degrad, xyz[static_cast<size_t>(a - 1)],
                      xyz[static_cast<size_t>(b - 1)], m),
              1);
    rotpnt(xyz[static_cast<size_t>(r - 1)], xyz[static_cast<size_t>(b - 1)], m);
    ASSERT_NEAR(std::remainder(hxtest::xyztor(q, a, b, r) - deg, 360.0), 0.0, 1e-4);
}

TEST_F(Quality, CisTransOfDoubleBondsOutsideSmallRingsAndOutsideTheRightAngleBand)
{
    // Double bond a=b with the references ra (at a) and rb (at b), flagged
    // cis or trans, its references turned to the torsion tau.
    struct {
        const char *smiles;
        int a, b, ra, rb, flag;
        double tau;
        int violated;
    } cases[] = {
        {"CC=CC", 2, 3, 1, 4, bcis, 0, 0},
        {"CC=CC", 2, 3, 1, 4, bcis, 79, 0},
        {"CC=CC", 2, 3, 1, 4, bcis, 90, 0},       // between 80 and 100: no test
        {"CC=CC", 2, 3, 1, 4, bcis, 101, 1},
        {"CC=CC", 2, 3, 1, 4, bcis, -180, 1},
        {"CC=CC", 2, 3, 1, 4, btrans, 180, 0},
        {"CC=CC", 2, 3, 1, 4, btrans, -101, 0},
        {"CC=CC", 2, 3, 1, 4, btrans, -90, 0},
        {"CC=CC", 2, 3, 1, 4, btrans, 79, 1},
        {"CC=CC", 2, 3, 1, 4, btrans, 0, 1},
        {"CC=CC", 2, 3, 1, 4, 0, 0, 0},                    // no flag
        {"CC=CC", 2, 3, 1, 4, btrans | bctring, 0, 0},     // ring-fusion flag
        {"CC(C)=CC", 2, 4, 1, 5, btrans, 0, 0},            // equivalent neighbours at one end
        {"C1=CCCCCC1", 1, 2, 7, 3, btrans, 0, 0},          // seven-ring: never tested
        {"C1=CCCCCC1", 1, 2, 7, 3, bcis, 180, 0},
        {"C1=CCCCCCC1", 1, 2, 8, 3, btrans, 0, 1},         // eight-ring: tested
        {"C1=CCCCCCC1", 1, 2, 8, 3, bcis, 0, 0},
        {"C1=CCCCCCC1", 1, 2, 8, 3, bcis, 180, 1},
    };
    for (auto &c : cases) {
        const std::string what = std::string(c.smiles) + " flag " + std::to_string(c.flag) + " at " + std::to_string(c.tau);
        ASSERT_TRUE(hxtest::rawmodel(c.smiles)) << what;
        for (int end : {c.a, c.b}) {
            atom &x = curmol->at(end);
            for (int k = 0; k < maxnb; ++k)
                if (x.nb[k] == (end == c.a ? c.b : c.a)) x.blabel[k] &= ~(bcis | btrans | bctring);
        }
        core::setbflg(c.a, c.b, c.flag);
        settorsion(c.ra, c.a, c.b, c.rb, c.tau);
        EXPECT_EQ(qualcist(c.a, c.b), c.violated) << what;
        EXPECT_EQ(qualcist(c.b, c.a), c.violated) << what;
    }

    // The whole check names the violated bond.
    ASSERT_TRUE(hxtest::rawmodel("C/C=C/C"));
    hxtest::capture();
    ASSERT_EQ(quality(1), 1) << hxtest::said;
    for (int end : {2, 3}) {
        atom &x = curmol->at(end);
        for (int k = 0; k < maxnb; ++k)
            if (x.nb[k] == 5 - end) x.blabel[k] = (x.blabel[k] & ~btrans) | bcis;
    }
    EXPECT_EQ(quality(1), 0);
    EXPECT_EQ(hxtest::said, "ERROR quality: Violated cis/trans bond 2-3\n");
}

}  // namespace
