// Bond angles of whole molecules from the geometry set-up: ring rules, the
// BONDANG keys, geometry defaults, consistent angle sets at a centre,
// contact radii and the trace print-out.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "builder/bondang.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "core/elements.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "engine/options.h"
#include "tests/builder/icsetup.h"

namespace {

using namespace hx;
using namespace hx::builder;
using ::testing::HasSubstr;

class BondAngle : public ::testing::Test {
protected:
    void SetUp() override { hxtest::icinit(); }
};

int rowof(int a, int centre, int c)
{
    auto [f, e] = barange(centre);
    for (int r = f; r < e; ++r) {
        const barow &x = batab[static_cast<size_t>(r)];
        if (x.a == std::min(a, c) && x.c == std::max(a, c)) return r;
    }
    return -1;
}

struct angcase {
    const char *smiles;
    int a, centre, c;
    double angle;  // degrees, working value after the set-up
    int fixed;
    const char *key;  // the key that held the standard value, "" for a rule
    double stdang;    // its value in degrees
};

// Atoms: heavy atoms in skeleton order, then their hydrogens in turn.
const angcase angcases[] = {
    {"CC", 3, 1, 4, 109.47, 0, "CSP3", 109.47},
    {"CC", 2, 1, 3, 109.47, 0, "CSP3", 109.47},
    {"CN", 1, 2, 6, 106.7, 0, "NSP3", 106.7},
    {"CN", 6, 2, 7, 106.7, 0, "NSP3", 106.7},
    {"CO", 1, 2, 6, 106.8, 0, "OSP3", 106.8},
    {"C=C", 2, 1, 3, 120.0, 0, "CSP2", 120.0},
    {"C=C", 3, 1, 4, 120.0, 0, "CSP2", 120.0},
    {"C#C", 2, 1, 3, 180.0, 0, "CSP", 180.0},
    {"CS(C)=O", 1, 2, 4, 109.47, 0, "CSP3-SSP3=OSP2", 109.47},
    {"CS(C)=O", 1, 2, 3, 100.0, 0, "SSP3", 100.0},
    {"C1CC1", 2, 1, 3, 60.0, 1, "", 0.0},
    {"C1CCC1", 2, 1, 4, 90.0, 1, "", 0.0},
    {"C1CCCC1", 2, 1, 5, 108.0, 1, "", 0.0},
    {"C1=CCCC1", 2, 1, 5, 108.0, 1, "", 0.0},
    {"C1=CCCC1", 2, 1, 6, 126.0, 0, "CSP2", 120.0},
    {"C1=CCCC1", 5, 1, 6, 126.0, 0, "CSP2", 120.0},
    {"C=O", 3, 1, 4, 120.0, 0, "CSP2", 120.0},
    {"C1CCC#CCCC1", 3, 4, 5, 179.0, 1, "", 0.0},
    {"CC#CC", 1, 2, 3, 180.0, 0, "CSP", 180.0},
};

TEST_F(BondAngle, EveryAngleTakesTheValueOfItsRule)
{
    for (const angcase &t : angcases) {
        SCOPED_TRACE(std::string(t.smiles) + " " + std::to_string(t.a) + "-" + std::to_string(t.centre) + "-" +
                     std::to_string(t.c));
        hxtest::icsetup(t.smiles, false);
        const int r = rowof(t.a, t.centre, t.c);
        ASSERT_GE(r, 0);
        EXPECT_NEAR(getba(t.a, t.centre, t.c, iccur) / degrad, t.angle, 0.05);
        EXPECT_NEAR(getba(t.c, t.centre, t.a, icopt) / degrad, t.angle, 0.05);
        EXPECT_EQ(batab[static_cast<size_t>(r)].fixed, t.fixed);
        EXPECT_EQ(batab[static_cast<size_t>(r)].fixed0, t.fixed);
        if (*t.key != '\0') {
            std::string k3, k1;
            bakey(t.a, t.centre, t.c, k3);
            bakey2(t.centre, k1);
            EXPECT_TRUE(k3 == t.key || k1 == t.key) << k3 << " " << k1;
            EXPECT_FLOAT_EQ(batab[static_cast<size_t>(r)].std, static_cast<float>(t.stdang * degrad));
        }
    }
}

TEST_F(BondAngle, KeysPutTheLighterEndFirst)
{
    hxtest::icsetup("CS(C)=O", false);
    std::string k;
    bakey(4, 2, 1, k);
    EXPECT_EQ(k, "CSP3-SSP3=OSP2");
    bakey(1, 2, 3, k);
    EXPECT_EQ(k, "CSP3-SSP3-CSP3");
    hxtest::icsetup("CO", false);
    bakey(1, 2, 6, k);
    EXPECT_EQ(k, "H-OSP3-CSP3");
    bakey2(2, k);
    EXPECT_EQ(k, "OSP3");
}

TEST_F(BondAngle, RowsAreGroupedByCentreInSlotOrder)
{
    hxtest::icsetup("CC(C)O", false);
    EXPECT_EQ(bafirst.at(1), 0);
    // Terminal atoms have no rows; no lookup through them finds a row.
    for (int i = 1; i <= curmol->nat; ++i) {
        int k = 0;
        for (int b : curmol->at(i).nb) k += b != 0;
        auto [f, e] = barange(i);
        EXPECT_EQ(e - f, k * (k - 1) / 2) << i;
        if (k < 2) {
            EXPECT_EQ(bafirst.at(static_cast<size_t>(i)), banone);
        }
        const atom &x = curmol->at(i);
        int r = f;
        for (int s1 = 0; s1 < maxnb; ++s1)
            for (int s2 = s1 + 1; s2 < maxnb; ++s2) {
                if (x.nb[s1] == 0 || x.nb[s2] == 0) continue;
                const barow &row = batab.at(static_cast<size_t>(r++));
                EXPECT_EQ(row.centre, i);
                EXPECT_EQ(row.a, std::min(x.nb[s1], x.nb[s2]));
                EXPECT_EQ(row.c, std::max(x.nb[s1], x.nb[s2]));
            }
    }
    EXPECT_EQ(nba, static_cast<int>(batab.size()));
    EXPECT_EQ(getba(1, 5, 2, iccur), noba);  // not an angle
}

// Places the four ligands of a tetrahedral centre from five of their angles
// and measures the sixth: the angle set is consistent when it matches.
double sixth(double t12, double t13, double t14, double t23, double t24)
{
    auto place = [&](double a1, double a2, double side) {
        const double x = (std::cos(a2) - std::cos(t12) * std::cos(a1)) / std::sin(t12);
        const double z = std::cos(a1);
        return vec3{x, side * std::sqrt(std::max(0.0, 1.0 - x * x - z * z)), z};
    };
    const vec3 p3 = place(t13, t23, 1.0), p4 = place(t14, t24, -1.0);
    return angle3(p3, vec3{0, 0, 0}, p4);
}

TEST_F(BondAngle, OptangMakesTheAnglesOfACentreConsistent)
{
    // Cyclobutane: the ring angle is fixed at 90 degrees, the five others
    // start at the tetrahedral value, which no real centre can have.
    hxtest::icsetup("C1CCC1", false);
    // Ligands of C1: C2, C4, and its hydrogens 5 and 6.
    auto cur = [](int a, int c) { return getba(a, 1, c, iccur); };
    EXPECT_NEAR(cur(2, 4) / degrad, 90.0, 1e-4);
    EXPECT_NEAR(getba(2, 1, 5, icstd) / degrad, 109.47, 1e-4);
    EXPECT_GT(std::fabs(cur(2, 5) / degrad - 109.47), 0.5);
    const double measured = sixth(cur(2, 4), cur(2, 5), cur(2, 6), cur(4, 5), cur(4, 6));
    EXPECT_NEAR(measured / degrad, cur(5, 6) / degrad, 1.0);
    for (int r = barange(1).first; r < barange(1).second; ++r)
        EXPECT_EQ(batab[static_cast<size_t>(r)].opt, batab[static_cast<size_t>(r)].cur);

    // A consistent set stays as it is.
    hxtest::icsetup("CS(C)=O", false);
    EXPECT_NEAR(getba(1, 2, 3, iccur) / degrad, 100.0, 1e-4);
    EXPECT_NEAR(getba(1, 2, 4, iccur) / degrad, 109.47, 1e-4);
}

TEST_F(BondAngle, TrigonalCentreWithStrainedRingAnglesBecomesTetrahedral)
{
    // Bicyclobutane: the bridgehead C1 has two ring angles of 60 degrees.
    hxtest::icmol("C12CC1C2");
    hxtest::icperceive();
    geotyp.at(1) = 3;
    trace.a = 1;
    atrad();
    initbl();
    initba();
    EXPECT_EQ(geotyp.at(1), 4);
    EXPECT_THAT(hxtest::said, HasSubstr("\nWARNING initba(): Geometry type for atom  1 PLANAR --> TETRAEDER "
                                          "changed\n   Sum of 2 angles: 120.0\n"));
}

TEST_F(BondAngle, HigherCentresUseTheirLigandAxes)
{
    hxtest::icsetup("FS(F)(F)(F)(F)F", false);
    ASSERT_EQ(geotyp.at(2), 6);
    int *lig = curmol->at(2).lig;
    const int order[6] = {1, 3, 4, 5, 6, 7};
    std::copy(order, order + 6, lig);
    int fixed = 1;
    EXPECT_NEAR(defba(1, 2, 3, fixed), pi, 1e-12);
    EXPECT_EQ(fixed, 0);
    EXPECT_NEAR(defba(1, 2, 4, fixed) / degrad, 90.0, 1e-9);
    EXPECT_NEAR(defba(4, 2, 5, fixed) / degrad, 180.0, 1e-9);
    EXPECT_NEAR(defba(5, 2, 6, fixed) / degrad, 90.0, 1e-9);
    geotyp.at(2) = 5;
    EXPECT_NEAR(defba(1, 2, 3, fixed) / degrad, 180.0, 1e-9);
    EXPECT_NEAR(defba(1, 2, 4, fixed) / degrad, 90.0, 1e-9);
    EXPECT_NEAR(defba(4, 2, 5, fixed) / degrad, 120.0, 1e-9);
}

TEST_F(BondAngle, ContactRadiiCountHydrogens)
{
    hxtest::icsetup("CC(C)(C)C", false);
    // The central carbon has four heavy neighbours, a methyl carbon three
    // hydrogens.
    EXPECT_NEAR(crad.at(2), 0.75 * vdwrad[6] * 1.1, 1e-6);
    EXPECT_NEAR(crad.at(1), 0.75 * vdwrad[6] + 0.6, 1e-6);
    EXPECT_NEAR(crad.at(6), 0.75 * vdwrad[1], 1e-6);
    // With implicit hydrogens they count through ha.
    hxtest::skelmol("CO");
    atrad();
    EXPECT_NEAR(crad.at(1), 0.75 * vdwrad[6] + 0.2 * 3, 1e-6);
}

TEST_F(BondAngle, TracePrintsTheTableWithItsKeys)
{
    trace.a = 1;
    hxtest::icsetup("CO", false);
    EXPECT_THAT(hxtest::said, HasSubstr("\nBond angles\n"));
    EXPECT_THAT(hxtest::said, HasSubstr("    1- 2- 6    106.8 H-OSP3-CSP3 (OSP3)\n"));
}

}  // namespace
