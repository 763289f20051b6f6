// Geometry types, aromaticity, pi systems and mesomeric pi states of
// molecules read from SMILES, with the trace lines of the "g" and "x"
// switches.
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "engine/options.h"
#include "engine/runctl.h"
#include "perception/aromaticity.h"
#include "perception/geometry.h"
#include "perception/mesomeric.h"
#include "tests/support/molfrom.h"
#include "tests/support/said.h"

namespace {

using namespace hx;

using hxtest::said;

::testing::AssertionResult perceive(const std::string &smiles)
{
    if (hxtest::smilesmol(smiles) != 2) return ::testing::AssertionFailure() << "not read: " << smiles;
    freework();
    perception::initgeom();
    return ::testing::AssertionSuccess();
}

std::vector<int> column(const std::vector<int> &v)
{
    return std::vector<int>(v.begin() + 1, v.begin() + 1 + curmol->nat);
}

int atomswith(int bit)
{
    int n = 0;
    for (int i = 1; i <= curmol->nat; ++i) n += (curmol->at(i).alabel & bit) != 0;
    return n;
}

int bondswith(int bit)
{
    int n = 0;
    for (const bondrow &b : bonds) n += (core::getbflg(b.a, b.b) & bit) != 0;
    return n;
}

// Until the SMILES reader is built in, these tests have no molecules.
class Pisystems : public ::testing::Test {
protected:
    // Each test starts from a clean engine and an empty message log.
    void SetUp() override
    {
        engine::resetrecord();
        said.clear();
        if (hxtest::smilesmol("C") != 2) GTEST_SKIP() << "no SMILES reader";
    }
};

struct geocase {
    const char *smiles;
    std::vector<int> geotyp, npi, pinum;
};

TEST_F(Pisystems, GeometryTypes)
{
    const std::vector<geocase> cases = {
        {"O", {4}, {0}, {0}},
        {"CC(=O)C", {4, 3, 3, 4}, {0, 1, 1, 0}, {0, 1, 1, 0}},
        {"CC#N", {4, 2, 2}, {0, 1, 1}, {0, 1, 1}},
        // The carbon of two double bonds brings no pi electron and is not
        // trigonal, so each oxygen stands alone.
        {"O=C=O", {3, 2, 3}, {0, 0, 0}, {0, 0, 0}},
        // Sulfoxide S: one double bond but tetrahedral, so no pi atom.
        {"CS(=O)C", {4, 4, 3, 4}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Aniline N keeps its lone pair beside the ring and turns trigonal;
        // an amine N beside sp3 carbon has none.
        {"NC1=CC=CC=C1", {3, 3, 3, 3, 3, 3, 3}, {2, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1}},
        {"CNC", {4, 4, 4}, {0, 0, 0}, {0, 0, 0}},
        // A carbocation without pi neighbours belongs to no system (the
        // bracket hydrogens are atoms of their own).
        {"C[CH2+]", {4, 3, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const geocase &c : cases) {
        ASSERT_TRUE(perceive(c.smiles));
        EXPECT_EQ(column(geotyp), c.geotyp) << c.smiles;
        EXPECT_EQ(column(npi), c.npi) << c.smiles;
        EXPECT_EQ(column(pinum), c.pinum) << c.smiles;
    }
}

struct arocase {
    const char *smiles;
    int aromatoms, arombonds, antiatoms, systems;
};

TEST_F(Pisystems, AromaticAndAntiaromaticRings)
{
    const std::vector<arocase> cases = {
        {"C1=CC=CC=C1", 6, 6, 0, 1},
        {"c1cc[nH]c1", 5, 5, 0, 1},
        {"C1=CC=CN1", 5, 5, 0, 1},
        {"C1=CC=CO1", 5, 5, 0, 1},
        {"C1=CC=CS1", 5, 5, 0, 1},
        {"C1=CC=NC1", 0, 0, 0, 1},  // 2H-pyrrole: the sp3 carbon breaks the ring
        {"O=C1C=CC(=O)C=C1", 0, 0, 0, 1},
        {"C1=CC=CC=CC=C1", 0, 0, 8, 0},
        {"C1=CC=C1", 0, 0, 0, 1},  // four pi electrons are not antiaromatic
        {"C1=CC=C2C=CC=CC2=C1", 10, 11, 0, 1},
        // Biphenylene: two aromatic rings, and the fused 12-electron
        // system is antiaromatic as a whole.
        {"C1=CC=C2C(=C1)C3=CC=CC=C23", 12, 12, 12, 0},
        {"c1cc2ccc3cccc4ccc(c1)c2c34", 16, 19, 16, 0},  // pyrene: 16 pi electrons
    };
    for (const arocase &c : cases) {
        ASSERT_TRUE(perceive(c.smiles));
        EXPECT_EQ(atomswith(aarom), c.aromatoms) << c.smiles;
        EXPECT_EQ(bondswith(barom), c.arombonds) << c.smiles;
        EXPECT_EQ(atomswith(aanti), c.antiatoms) << c.smiles;
        EXPECT_EQ(npisys, c.systems) << c.smiles;
    }
}

TEST_F(Pisystems, AromaticQuinoneKeepsOnlyItsDoubleBondsAromatic)
{
    // Read from aromatic input, all six ring bonds come flagged.
    trace.g = 1;
    tprintf = hxtest::keepsaid;
    ASSERT_TRUE(perceive("O=c1ccc(=O)cc1"));
    EXPECT_EQ(atomswith(aarom), 0);
    EXPECT_EQ(bondswith(barom), 2);
    for (const bondrow &b : bonds) {
        if (core::getbflg(b.a, b.b) & barom) {
            EXPECT_EQ(b.bo, 2) << b.a << "-" << b.b;
        }
    }
    EXPECT_NE(said.find("INFORMATION initaro(): Nonaromatic Quinoline ring 2-8-7-5-4-3-\n"), std::string::npos)
        << said;
}

TEST_F(Pisystems, TraceLinesOfTheGeometrySwitch)
{
    trace.g = 1;
    tprintf = hxtest::keepsaid;
    ASSERT_TRUE(perceive("C1=CC=CC=C1C"));
    EXPECT_EQ(said,
              "INFORMATION initaro(): Aromatic ring 1-6-5-4-3-2-\n"
              "\nGeometry types, pi-electrons and pi-systems\n"
              "   No.   Geom  PiEl  PiSys\n"
              "    1     3      1      1\n"
              "    2     3      1      1\n"
              "    3     3      1      1\n"
              "    4     3      1      1\n"
              "    5     3      1      1\n"
              "    6     3      1      1\n"
              "    7     4      0      0\n");

    said.clear();
    ASSERT_TRUE(perceive("C1=CC=CC=CC=C1"));
    EXPECT_NE(said.find("INFORMATION initaro(): Antiaromatic system encountered: 8 pi e-\n"), std::string::npos)
        << said;

    // Sulfoxide drawn with separated charges: the S+-O- single bond counts
    // as a double bond.
    said.clear();
    ASSERT_TRUE(perceive("C[S+](C)[O-]"));
    EXPECT_NE(said.find("INFORMATION initgeom(): Localizing double bond 4=2\n"), std::string::npos) << said;

    // Without the switch nothing is said.
    trace.g = 0;
    said.clear();
    ASSERT_TRUE(perceive("C1=CC=CC=C1"));
    EXPECT_EQ(said, "");
}

// HMO key suffix of an atom from its pi-state flags.
std::string key(int a)
{
    const auto &f = picontr[static_cast<size_t>(a)];
    return f[2] ? "**" : f[1] ? "*" : f[0] ? "0" : "";
}

struct mesocase {
    const char *smiles;
    std::vector<std::string> keys;
};

TEST_F(Pisystems, MesomericPiStates)
{
    const std::vector<mesocase> cases = {
        // Carboxylate: moving the charge to the other O gains nothing.
        {"CC(=O)[O-]", {"", "*", "*", "**"}},
        // Guanidinium with the charge on C: the first amino N gives its
        // lone pair to the cation, the others keep theirs.
        {"[C+](N)(N)N", {"*", "*", "**", "**"}},
        // A zwitterion across a conjugated path is neutralised.
        {"[O-]C=C[CH2+]", {"*", "*", "*", "*", "", ""}},
        // Atoms outside pi systems get no flag.
        {"CC", {"", ""}},
    };
    for (const mesocase &c : cases) {
        ASSERT_TRUE(perceive(c.smiles));
        const std::vector<int> ch0 = [] {
            std::vector<int> v;
            for (int i = 1; i <= curmol->nat; ++i) v.push_back(curmol->at(i).ch);
            return v;
        }();
        perception::meso();
        std::vector<std::string> got;
        for (int i = 1; i <= curmol->nat; ++i) got.push_back(key(i));
        EXPECT_EQ(got, c.keys) << c.smiles;
        for (int i = 1; i <= curmol->nat; ++i)
            EXPECT_EQ(curmol->at(i).ch, ch0[static_cast<size_t>(i - 1)]) << c.smiles << ": molecule unchanged";
    }
}

TEST_F(Pisystems, MesomericTraceLine)
{
    trace.x = 1;
    tprintf = hxtest::keepsaid;
    ASSERT_TRUE(perceive("[O-]C=C[CH2+]"));
    perception::meso();
    EXPECT_EQ(said, "INFORMATION meso(): Reset path: source 1 goal 4: 1-2=3-4 \n");
}

// Seven-membered rings: six pi electrons on seven trigonal atoms make the
// ring aromatic (tropylium), an sp3 carbon in the ring or eight pi electrons
// do not.
TEST_F(Pisystems, SevenMemberedHueckelRings)
{
    const std::vector<arocase> cases = {
        {"C1=CC=C[CH+]C=C1", 7, 7, 0, 1},
        {"c1cc[cH+]ccc1", 7, 7, 0, 1},
        {"C1=CC=CCC=C1", 0, 0, 0, 1},  // cycloheptatriene: the CH2 breaks the ring
        {"C1=CC=C[CH-]C=C1", 0, 0, 7, 0},
    };
    for (const arocase &c : cases) {
        ASSERT_TRUE(perceive(c.smiles));
        EXPECT_EQ(atomswith(aarom), c.aromatoms) << c.smiles;
        EXPECT_EQ(bondswith(barom), c.arombonds) << c.smiles;
        EXPECT_EQ(atomswith(aanti), c.antiatoms) << c.smiles;
        EXPECT_EQ(npisys, c.systems) << c.smiles;
    }
}

// The quinone rule takes the aromatic flags off the single bonds of a
// six-membered ring flagged aromatic with two ring double bonds only when two
// exocyclic double bonds sit on it: the pyridone-type ring with one keeps
// all its flags. The rings come flagged as aromatic input leaves them.
TEST_F(Pisystems, QuinoneRuleCountsTheExocyclicDoubleBonds)
{
    struct quincase {
        const char *smiles;
        int aromatoms, arombonds;
    };
    const std::vector<quincase> cases = {
        {"O=C1C=CC(=O)C=C1", 0, 2},
        {"O=C1C=CC=CN1", 6, 6},
        {"S=C1C=CC=CN1", 6, 6},
        {"C=C1C=CC(=C)C=C1", 0, 2},
    };
    for (const quincase &c : cases) {
        ASSERT_EQ(hxtest::smilesmol(c.smiles), 2) << c.smiles;
        for (const bondrow &b : bonds)
            if (core::getbflg(b.a, b.b) & bring) {
                core::setbflg(b.a, b.b, barom);
                curmol->at(b.a).alabel |= aarom;
                curmol->at(b.b).alabel |= aarom;
            }
        ASSERT_EQ(bondswith(barom), 6) << c.smiles;
        perception::aroquin();
        EXPECT_EQ(atomswith(aarom), c.aromatoms) << c.smiles;
        EXPECT_EQ(bondswith(barom), c.arombonds) << c.smiles;
    }
}

}  // namespace
