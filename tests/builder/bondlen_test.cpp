// Bond lengths of whole molecules from the geometry set-up, the fall-backs
// from the table to covalent radii and to 2.0 angstrom, symmetric
// averaging and the trace print-out.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "builder/bondlen.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "core/ctquery.h"
#include "core/workarrays.h"
#include "engine/options.h"
#include "tests/builder/icsetup.h"

namespace {

using namespace hx;
using namespace hx::builder;
using ::testing::HasSubstr;

class BondLength : public ::testing::Test {
protected:
    void SetUp() override { hxtest::icinit(); }
};

int row(int a, int b)
{
    const int r = core::bondidx(a, b);
    EXPECT_EQ(bonds.at(static_cast<size_t>(r)).a, std::min(a, b));
    EXPECT_EQ(bonds.at(static_cast<size_t>(r)).b, std::max(a, b));
    return r;
}

// Length of the HMOBL rule for a pi bond order p with the row's values.
double hmolen(const char *key, double p, int &type)
{
    double p1, p2, k1, k2, k3, r1, r2;
    EXPECT_TRUE(gethmobl(key, p1, p2, k1, k2, k3, r1, r2));
    const double k = p < p1 ? k1 : p >= p2 ? k3 : k2;
    type = p < p1 ? 10 : p >= p2 ? 20 : 15;
    return r1 - (r1 - r2) / ((1.0 - p) * k / p + 1.0);
}

struct lencase {
    const char *smiles;
    int a, b;
    const char *key;  // BONDLEN key, or the HMOBL key when hmo is set
    double len;       // the table value; with hmo set, 0 or the expected length
    bool hmo;
    int type;         // bond type an HMO rule leaves
};

// Atoms: heavy atoms in skeleton order, then their hydrogens in turn.
const lencase lencases[] = {
    {"CC", 1, 2, "CSP3-CSP3", 1.53, false, 0},
    {"CC", 1, 3, "H-CSP3", 1.09, false, 0},
    {"CC=C", 1, 2, "CSP3-CSP2", 1.507, false, 0},
    {"C=C", 1, 2, "C-C", 1.31, true, 20},
    {"C=C", 1, 3, "H-CSP2", 1.08, false, 0},
    {"C#C", 1, 2, "CSP#CSP", 1.174, false, 0},
    {"C#C", 1, 3, "H-CSP", 1.05, false, 0},
    {"C1=CC=CC=C1", 1, 2, "C-C", 1.3823, true, 15},
    {"C1=CC=CC=C1", 3, 4, "C-C", 1.3823, true, 15},
    {"C1=CC=CC=C1", 1, 7, "H-CSP2", 1.08, false, 0},
    {"CO", 1, 2, "CSP3-OSP3", 1.429, false, 0},
    {"CO", 2, 6, "H-OSP3", 0.967, false, 0},
    {"CC(C)=O", 2, 4, "C-O", 0.0, true, 20},
    {"CC(=O)N", 2, 3, "C-O", 0.0, true, 15},
    {"CC(=O)N", 2, 4, "C-N", 0.0, true, 15},
    {"CC(=O)N", 4, 8, "H-NSP2", 0.97, false, 0},
};

TEST_F(BondLength, EveryBondTakesTheValueOfItsRule)
{
    for (const lencase &t : lencases) {
        SCOPED_TRACE(std::string(t.smiles) + " " + std::to_string(t.a) + "-" + std::to_string(t.b));
        hxtest::icsetup(t.smiles);
        const int r = row(t.a, t.b);
        const double got = getbl(t.a, t.b, iccur);
        EXPECT_EQ(got, getbl(t.a, t.b, icstd));
        EXPECT_EQ(got, getbl(t.b, t.a, iccur));
        if (t.hmo) {
            const double p = hmobo.at(static_cast<size_t>(r));
            ASSERT_GT(p, 0.0);
            int type = 0;
            const double want = hmolen(t.key, p, type);
            // Equivalent bonds share the mean of their lengths.
            EXPECT_NEAR(got, want, 1e-3);
            if (t.len != 0.0) {
                EXPECT_NEAR(got, t.len, 5e-5);
            }
            EXPECT_EQ(type, t.type);
            EXPECT_EQ(bondtyp.at(static_cast<size_t>(r)), t.type);
        } else {
            std::string key;
            blkey(t.a, t.b, bonds[static_cast<size_t>(r)].bo, key);
            EXPECT_EQ(key, t.key);
            EXPECT_FLOAT_EQ(got, static_cast<float>(t.len));
        }
    }
}

TEST_F(BondLength, AmideBondIsConjugatedByItsPiOrder)
{
    hxtest::icsetup("CC(=O)N");
    const int r = row(2, 4);
    EXPECT_GE(hmobo.at(static_cast<size_t>(r)), 0.477);
    EXPECT_LT(getbl(2, 4, iccur), 1.40);
    EXPECT_GT(getbl(2, 4, iccur), 1.279);
}

TEST_F(BondLength, KeysOrderTheAtomsByElementThenGeometry)
{
    hxtest::icsetup("CC=C");
    std::string key;
    blkey(2, 1, 1, key);
    EXPECT_EQ(key, "CSP3-CSP2");
    blkey(1, 2, 4, key);
    EXPECT_EQ(key, "CSP3.CSP2");
    blkey(4, 1, 1, key);
    EXPECT_EQ(key, "H-CSP3");
    blkey(1, 2, 0, key);
    EXPECT_EQ(key, "CSP3CSP2");
}

TEST_F(BondLength, FallsBackToCovalentRadiiThenTwoAngstrom)
{
    hxtest::icsetup("ClCl");
    EXPECT_NEAR(getbl(1, 2, iccur), 1.98, 1e-6);

    // No BONDLEN row for C-Ge: covalent radii.
    hxtest::icmol("CC");
    hxtest::icperceive();
    curmol->at(2).sy = 32;
    ASSERT_NE(getcovrad(32), 0.0f);
    EXPECT_EQ(stdbl(1, 2, 1, 10), 0.0);
    const double ra = getcovrad(6), rb = getcovrad(32), xa = getcovren(6), xb = getcovren(32);
    const double dx = std::sqrt(xa) - std::sqrt(xb);
    EXPECT_NEAR(bondlen(1, 2, 1, 10, 0.0), ra + rb - ra * rb * dx * dx / (xa * ra + xb * rb), 1e-9);
    EXPECT_NEAR(covbl(1, 2, 2, 20), covbl(1, 2, 2, 0), 1e-12);
    EXPECT_NEAR(covbl(1, 2, 2, 20) - covbl(1, 2, 1, 10), -0.37 * std::log(2.0), 1e-9);

    // Nickel lengths from radii are scaled by 1.2.
    curmol->at(2).sy = 28;
    const double rn = getcovrad(28), xn = getcovren(28);
    const double dn = std::sqrt(xa) - std::sqrt(xn);
    EXPECT_NEAR(covbl(1, 2, 1, 10), 1.2 * (ra + rn - ra * rn * dn * dn / (xa * ra + xn * rn)), 1e-9);

    // An element without any value: 2.0, reported when warnings are on.
    int none = 0;
    for (int z = 1; z <= 104 && none == 0; ++z) {
        curmol->at(2).sy = z;
        if (getcovrad(z) == 0.0f && stdbl(1, 2, 1, 10) == 0.0) none = z;
    }
    ASSERT_NE(none, 0);
    hxtest::said.clear();
    trace.wrn = 0;
    EXPECT_EQ(bondlen(1, 2, 1, 10, 0.0), 2.0);
    EXPECT_EQ(hxtest::said, "");
    trace.wrn = 1;
    EXPECT_EQ(bondlen(1, 2, 1, 10, 0.0), 2.0);
    EXPECT_EQ(hxtest::said, "ERROR bondlen(): No bond length 1-2, set 2.0 A\n");
    hxtest::said.clear();
    curmol->at(2).sy = -10;  // pseudo atom of the ring assembly: no message
    EXPECT_EQ(bondlen(1, 2, 1, 10, 0.0), 2.0);
    EXPECT_EQ(hxtest::said, "");
}

TEST_F(BondLength, HmoRuleSkipsLinearAtomsAndSetsTheBondType)
{
    hxtest::icsetup("C=C=C");
    // The central carbon is linear: the table row with the bond order.
    EXPECT_FLOAT_EQ(getbl(1, 2, iccur), 1.307f);
    std::string key;
    blkey(1, 2, 2, key);
    EXPECT_EQ(key, "CSP2=CSP");

    hxtest::icsetup("CC");
    const int r = row(1, 2);
    EXPECT_EQ(hmobl(1, 2, 0.0), 0.0);
    EXPECT_NEAR(hmobl(1, 2, 0.6), 1.53 - 0.22 / (0.4 * 0.98 / 0.6 + 1.0), 1e-6);
    EXPECT_EQ(bondtyp.at(static_cast<size_t>(r)), 15);
    hmobl(1, 2, 0.7);
    EXPECT_EQ(bondtyp.at(static_cast<size_t>(r)), 20);
    hmobl(1, 2, 0.5);
    EXPECT_EQ(bondtyp.at(static_cast<size_t>(r)), 10);
    EXPECT_EQ(hmobl(1, 3, 0.5), 0.0);  // no HMOBL row for C-H
}

TEST_F(BondLength, SymmetricBondsShareTheirMean)
{
    // The two C-C bonds of propane are equivalent; give one of them a pi
    // bond order so that its rule yields another length.
    hxtest::icmol("CCC");
    hxtest::icperceive();
    ASSERT_EQ(curmol->at(1).hash, curmol->at(3).hash);
    hmobo.at(static_cast<size_t>(row(1, 2))) = 0.6;
    const double l12 = 1.53 - 0.22 / (0.4 * 0.98 / 0.6 + 1.0), mean = (l12 + 1.53f) / 2.0;
    trace.b = 1;
    initbl();
    EXPECT_FLOAT_EQ(getbl(1, 2, iccur), static_cast<float>(mean));
    EXPECT_FLOAT_EQ(getbl(2, 3, iccur), static_cast<float>(mean));
    EXPECT_FLOAT_EQ(getbl(2, 3, icstd), static_cast<float>(mean));
    EXPECT_FLOAT_EQ(getbl(1, 4, iccur), 1.09f);
    char line[100];
    std::snprintf(line, sizeof line, "   Symmetric bond length  1-2  %.3f --> %.3f\n", static_cast<float>(l12), mean);
    EXPECT_THAT(hxtest::said, HasSubstr(line));
    std::snprintf(line, sizeof line, "   Symmetric bond length  2-3  1.530 --> %.3f\n", mean);
    EXPECT_THAT(hxtest::said, HasSubstr(line));
    for (int i = 0; i < nbl; ++i) EXPECT_EQ(bltab[static_cast<size_t>(i)].set, 0);
}

TEST_F(BondLength, TracePrintsTheTableWithItsKeys)
{
    trace.b = 1;
    hxtest::icsetup("CO", false);
    EXPECT_THAT(hxtest::said, HasSubstr("\nBond lengths\n    1-2    1.429   CSP3-OSP3\n"));
    EXPECT_THAT(hxtest::said, HasSubstr("    2-6    0.967   H-OSP3\n"));
}

}  // namespace
