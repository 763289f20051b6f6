// HMO bond orders and bond types of small conjugated molecules built bond by
// bond, and the trace print-outs of the calculation.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "core/tracefile.h"
#include "core/workarrays.h"
#include "engine/help.h"
#include "engine/options.h"
#include "formats/ctxwrite.h"
#include "perception/geometry.h"
#include "perception/hmo.h"
#include "perception/prepare.h"
#include "perception/symmetry.h"
#include "perception/topdist.h"
#include "tests/perception/skelmol.h"
#include "tests/support/said.h"

namespace {

using namespace hx;

using hxtest::said;

// The perception steps of the 3D build up to the bond orders.
void prep()
{
    freework();
    tdist = perception::topdist();
    perception::symclass(1);
    core::setlabel();
    perception::initgeom();
    perception::hmoboord();
}

void perceive(const std::string &smi)
{
    hxtest::skelmol(smi);
    prep();
}

class Hmo : public ::testing::Test {
protected:
    void SetUp() override
    {
        cpstdval();
        said.clear();
        tprintf = hxtest::keepsaid;
    }
};

double P(int a, int b)
{
    const int r = core::bondidx(a, b);
    return hmobo.at(static_cast<size_t>(r));
}

int T(int a, int b)
{
    return bondtyp.at(static_cast<size_t>(core::bondidx(a, b)));
}

struct bondcase {
    int a, b;
    double p;
    int type;
};

struct molcase {
    const char *smi;
    std::vector<bondcase> bonds;
};

TEST_F(Hmo, BondOrdersAndTypes)
{
    const std::vector<molcase> cases = {
        // Orders within 0.0015 of their exact values (the solver's threshold).
        // Kekule benzene: the order marks of the betas (1.001, 0.999) are too
        // small to be averaged; the degenerate levels fill 2 + 2.
        {"C1=CC=CC=C1", {{1, 2, 0.668, 15}, {2, 3, 0.666, 15}, {3, 4, 0.668, 15}, {4, 5, 0.666, 15}, {5, 6, 0.668, 15}, {1, 6, 0.666, 15}}},
        {"C=CC=C", {{1, 2, 0.895, 20}, {2, 3, 0.447, 10}, {3, 4, 0.895, 20}}},
        {"C=C", {{1, 2, 1.000, 20}}},
        // Furan: the O lone pair takes part in the ring.
        {"C1=CC=CO1", {{1, 2, 0.812, 15}, {3, 4, 0.812, 15}, {4, 5, 0.384, 10}, {1, 5, 0.384, 10}, {2, 3, 0.0, 15}}},
        // Two separate systems.
        {"C=CCC=O", {{1, 2, 1.000, 20}, {2, 3, 0.0, 0}, {3, 4, 0.0, 0}, {4, 5, 0.0, 20}}},
        // Methyl vinyl ether: hardly any pi bonding to the O.
        {"C=COC", {{1, 2, 0.0, 20}, {2, 3, 0.273, 10}, {3, 4, 0.0, 0}}},
    };
    for (const molcase &c : cases) {
        perceive(c.smi);
        ASSERT_EQ(hmobo.size(), bonds.size()) << c.smi;
        for (const bondcase &b : c.bonds) {
            if (b.p != 0.0) {
                EXPECT_NEAR(P(b.a, b.b), b.p, 0.0015) << c.smi << " " << b.a << "-" << b.b;
            }
            EXPECT_EQ(T(b.a, b.b), b.type) << c.smi << " " << b.a << "-" << b.b;
        }
    }
}

TEST_F(Hmo, LonePairAtomsWithoutPiBondingBecomeTetrahedral)
{
    perceive("C=COC");
    EXPECT_EQ(geotyp[3], 4) << "vinyl ether O";
    perceive("C1=CC=CO1");
    EXPECT_EQ(geotyp[5], 3) << "furan O";
}

TEST_F(Hmo, OccupationFillsDegenerateLevelsOneByOne)
{
    std::vector<int> occ;
    // Levels -2, -1, -1, 1, 1, 2 out of eigenvector order, 6 electrons.
    perception::hmoocc(6, 6, {1.0, -1.0, 2.0, -2.0, -1.0, 1.0}, occ);
    EXPECT_EQ(occ, (std::vector<int>{0, 2, 0, 2, 2, 0}));
    // 4 electrons: the degenerate pair gets one each.
    perception::hmoocc(6, 4, {1.0, -1.0, 2.0, -2.0, -1.0, 1.0}, occ);
    EXPECT_EQ(occ, (std::vector<int>{0, 1, 0, 2, 1, 0}));
    // Odd count: the last level is half filled.
    perception::hmoocc(3, 3, {-1.4, 0.0, 1.4}, occ);
    EXPECT_EQ(occ, (std::vector<int>{2, 1, 0}));
    // More electrons than the levels hold stops at the last level.
    perception::hmoocc(2, 7, {-1.0, 1.0}, occ);
    EXPECT_EQ(occ, (std::vector<int>{2, 2}));
}

TEST_F(Hmo, KeysOfNitroAndPiStates)
{
    hxtest::skelmol("CN(=O)O");
    curmol->at(2).ch = 1;
    curmol->at(4).ch = -1;
    core::implhall();
    core::fefromchg();
    prep();
    std::string k;
    perception::hmoakey(2, k);
    EXPECT_EQ(k, "N(NITRO)");
    perception::hmoakey(3, k);
    EXPECT_EQ(k, "O(NITRO)");
    perception::hmoakey(4, k);
    EXPECT_EQ(k, "O(NITRO)");

    perceive("C=COC");
    perception::hmoakey(1, k);
    EXPECT_EQ(k, "C*");
    perception::hmoakey(3, k);
    EXPECT_EQ(k, "O**");
    perception::hmobkey(3, 2, k);
    EXPECT_EQ(k, "C*-O**");
}

TEST_F(Hmo, MissingConstantsAreReportedAndReplaced)
{
    perceive("C=C");
    // No table has a constant for these keys.
    alphastd.clear();
    betastd.clear();
    perception::hmoboord();
    EXPECT_NE(said.find("\nWARNING hmoboord(): No HMO constant for atom 1: C*\n"), std::string::npos) << said;
    EXPECT_NE(said.find("\nWARNING hmoboord(): No HMO constant for bond 1-2: C*-C*\n"), std::string::npos) << said;
    EXPECT_NEAR(P(1, 2), 1.0, 1e-9);
    EXPECT_EQ(T(1, 2), 20);
}

// Levels in eigenvector order. The Jacobi solver stops at a threshold of
// 0.001 of the matrix norm, so the third decimals of the orders are within
// 0.001 of the exact values (0.8948, 0.4465).
TEST_F(Hmo, TracePrintOfButadiene)
{
    trace.x = 1;
    perceive("C=CC=C");
    const std::string want =
        "\nPI-System no.:  1 ( 4 atoms):   0 sec\n"
        "Energy levels and population\n"
        "    1.618  0    -1.618  2     0.619  0    -0.619  2 \n"
        "\nHMO atom types and alpha's (PiEl012) -- density\n"
        "     1: C*              0.00 (010) -- 1.000\n"
        "     2: C*              0.00 (010) -- 1.000\n"
        "     3: C*              0.00 (010) -- 1.000\n"
        "     4: C*              0.00 (010) -- 1.000\n"
        "\nHMO bond orders, bond types, and beta's\n"
        "    1- 2  0.895      DOUBLE     C*-C*                    1.00\n"
        "    2- 3  0.446      SINGLE     C*-C*                    1.00\n"
        "    3- 4  0.895      DOUBLE     C*-C*                    1.00\n";
    EXPECT_EQ(said, want);
}

TEST_F(Hmo, SymmetricAtomsWithDifferentKeysShareTheirMeanAlpha)
{
    trace.x = 1;
    perceive("C=CC=C");
    // Give one end a different pi state: both ends stay one class.
    std::vector<perception::hmoatom> atoms;
    std::vector<perception::hmobond> bl;
    for (int a = 1; a <= 4; ++a) {
        perception::hmoatom r{curmol->at(a).hash, a, a - 1, 1, a == 1 ? 0.5f : 0.0f, "C*"};
        atoms.push_back(r);
    }
    said.clear();
    perception::hmosym(atoms, bl);
    EXPECT_EQ(said, "\nSymmetric atoms\n     1: C*          0.50 ->  0.25\n     4: C*          0.00 ->  0.25\n");
    for (const auto &r : atoms)
        if (r.atom == 1 || r.atom == 4) {
            EXPECT_FLOAT_EQ(r.alpha, 0.25f);
            EXPECT_EQ(r.key, "C* sym");
        } else {
            EXPECT_EQ(r.key, "C*");
        }
}

TEST_F(Hmo, BondPropertyDumpToTheTraceFile)
{
    FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    core::trcfp = f;
    trace.x = 1;
    trace.f = 1;
    tprintf = core::nolog;
    // The set-up writes the dump right after the bond orders.
    hxtest::skelmol("C=CC=C");
    perception::prepperc(formats::wctxhmo);
    std::rewind(f);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f) != nullptr) text += buf;
    core::trcfp = nullptr;
    std::fclose(f);
    const size_t at = text.find(" /BONPROP ");
    ASSERT_NE(at, std::string::npos) << text;
    // The record's own blocks come first.
    for (const char *block : {" /IDENT", " /MOLECULS", " /ATOMS", " /BONDS"}) {
        const size_t b = text.find(block);
        EXPECT_LT(b, at) << block << "\n" << text;
    }
    EXPECT_EQ(text.substr(at),
              " /BONPROP      4    4\nHMOBOORD\n[e]\nHMO bond electron density\nR\n"
              " /HMOBOORD     6    6\n"
              "0.8949\n0.8949\n0.4463\n0.4463\n0.8949\n0.8949\n"
              " /END          0    0\n");
}

// Acetate: the two O atoms are one class but get the pi states 1 and 2
// (keys O* and O**, alpha 1 and 2); both get the mean alpha and " sym".
TEST_F(Hmo, CarboxylateOxygensShareTheirMeanAlpha)
{
    trace.x = 1;
    hxtest::skelmol("CC(=O)O");
    curmol->at(4).ch = -1;
    core::implhall();
    core::fefromchg();
    prep();
    EXPECT_NE(said.find("\nSymmetric atoms\n     3: O*          1.00 ->  1.50\n     4: O**         2.00 ->  1.50\n"), std::string::npos) << said;
    EXPECT_NE(said.find("     3: O* sym          1.50 (010) -- 1.754\n     4: O** sym         1.50 (001) -- 1.754\n"), std::string::npos)
        << said;
    EXPECT_NE(said.find("    2- 3  0.609      AROMATIC   C*-O* sym                0.90\n"), std::string::npos) << said;
    EXPECT_NEAR(P(2, 3), P(2, 4), 0.002);
}

}  // namespace
