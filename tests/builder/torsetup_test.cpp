// The torsion table of whole molecules: rows past linear chains, default
// torsions, cumulated chains, the longest-path stretching and the
// predefined values of an INTCOORD block.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/longpaths.h"
#include "builder/torlib.h"
#include "builder/torpot.h"
#include "builder/torsetup.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "engine/options.h"
#include "perception/parity.h"
#include "tests/builder/chainmol.h"
#include "tests/builder/icsetup.h"

namespace {

using namespace hx;
using namespace hx::builder;
using ::testing::HasSubstr;

class TorSetup : public ::testing::Test {
protected:
    void SetUp() override { hxtest::icinit(); }
};

// A torsion in degrees, brought into -180..180.
double degs(double rad)
{
    return std::remainder(rad / degrad, 360.0);
}

// How far a torsion (radians) lies from an angle in degrees, -180..180.
double off(double rad, double want)
{
    return std::remainder(rad / degrad - want, 360.0);
}

struct rowwant {
    std::array<int, 4> atoms;  // a, b, c, d
    int bnext, cnext;
    double value;  // degrees
    int set, chain;
};

void expectrows(const std::vector<rowwant> &want)
{
    ASSERT_EQ(nta, static_cast<int>(want.size()));
    ASSERT_EQ(tatab.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const tarow &r = tatab[i];
        EXPECT_EQ((std::array<int, 4>{r.a, r.b, r.c, r.d}), want[i].atoms);
        EXPECT_EQ(r.bnext, want[i].bnext);
        EXPECT_EQ(r.cnext, want[i].cnext);
        EXPECT_NEAR(off(r.cur, want[i].value), 0.0, 1e-3);
        EXPECT_EQ(r.cur, r.std);
        EXPECT_EQ(r.set, want[i].set);
        EXPECT_EQ(r.set0, want[i].set);
        EXPECT_EQ(r.fixed, 0);
        EXPECT_EQ(r.chain, want[i].chain);
    }
}

// Atoms: heavy atoms in skeleton order, then their hydrogens in turn.
TEST_F(TorSetup, ButaneHasOneRowPerInnerBond)
{
    hxtest::icsetup("CCCC", false);
    expectrows({{{5, 1, 2, 3}, 2, 1, 180.0, 0, 0}, {{1, 2, 3, 4}, 3, 2, 180.0, 0, 0}, {{2, 3, 4, 12}, 4, 3, 180.0, 0, 0}});
    EXPECT_EQ(tatab[1].bo, 1);
    EXPECT_EQ(tadup(1, 2, 3, 4), 1);
    EXPECT_EQ(tadup(4, 3, 2, 1), 0);

    // The longest path runs between a hydrogen of each methyl group, of the
    // nine pairs that tie the one quicksrt leaves first; its torsions are
    // written as set values.
    hxtest::said.clear();
    trace.t = 1;
    stretch();
    for (const tarow &r : tatab) EXPECT_EQ(r.set, 1);
    EXPECT_NEAR(off(getta(1, 2, 3, 4, iccur), 180.0), 0.0, 1e-3);
    EXPECT_NEAR(off(getta(7, 1, 2, 3, icstd), 180.0), 0.0, 1e-3);
    EXPECT_NEAR(off(getta(2, 3, 4, 14, iccur), 180.0), 0.0, 1e-3);
    EXPECT_THAT(hxtest::said, HasSubstr("\nstretch(): initial torsional angles: \n"
                                          "    5- 1( 2)-( 1) 2- 3    300.0\n"));
    EXPECT_THAT(hxtest::said, HasSubstr("\n7-1-2-3-4-14-\n"));
}

TEST_F(TorSetup, EthaneHasOneRow)
{
    hxtest::icsetup("CC", false);
    expectrows({{{3, 1, 2, 6}, 2, 1, 180.0, 0, 0}});
}

TEST_F(TorSetup, StretchExtendsDecane)
{
    hxtest::icsetup("CCCCCCCCCC");
    for (int i = 1; i + 3 <= 10; ++i) EXPECT_NEAR(off(getta(i, i + 1, i + 2, i + 3, iccur), 180.0), 0.0, 1e-3) << i;
    // The ends continue the zigzag with a hydrogen: the path runs from
    // hydrogen 12 to hydrogen 30.
    EXPECT_NEAR(off(getta(12, 1, 2, 3, iccur), 180.0), 0.0, 1e-3);
    EXPECT_NEAR(off(getta(8, 9, 10, 30, iccur), 180.0), 0.0, 1e-3);
    for (const tarow &r : tatab) EXPECT_EQ(r.set, 1);
}

TEST_F(TorSetup, LongestPathsExcludeUsedPairs)
{
    // Two chains crossing at atom 3: 1-2-3-4-5 and 6-7-3-8-9, all arm ends
    // four bonds apart. Of the six pairs that tie, quicksrt leaves 6-9
    // first; the second path may pass through atom 3 but use no pair of the
    // first.
    hxtest::chainmol(9, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {6, 7}, {7, 3}, {3, 8}, {8, 9}});
    std::vector<int> d = perception::topdist();
    crad.assign(10, 1.0);
    std::vector<int> out;
    ASSERT_EQ(lpaths(9, 3, d, out), 2);
    EXPECT_EQ(out, (std::vector<int>{2, 5, 5, 6, 7, 3, 8, 9, 1, 2, 3, 4, 5}));
    EXPECT_EQ(d[0 * 9 + 4], -99);  // 1-5 used
    EXPECT_EQ(d[2 * 9 + 5], -99);  // 3-6 used
    EXPECT_EQ(d[1 * 9 + 6], 2);    // 2-7 in neither path
}

TEST_F(TorSetup, ButyneRowsLookPastTheTripleBond)
{
    hxtest::icsetup("CC#CC", false);
    expectrows({{{5, 1, 4, 8}, 2, 3, 180.0, 0, 0},
                {{5, 1, 2, 3}, 2, 1, 180.0, 0, 0},
                {{1, 2, 3, 4}, 3, 2, 180.0, 0, 0},
                {{2, 3, 4, 8}, 4, 3, 180.0, 0, 0}});
}

TEST_F(TorSetup, AlleneRowIsTwistedAndSet)
{
    hxtest::icsetup("C=C=C", false);
    expectrows({{{4, 1, 3, 6}, 2, 2, 270.0, 1, 2}, {{4, 1, 2, 3}, 2, 1, 180.0, 0, 0}, {{1, 2, 3, 6}, 3, 2, 180.0, 0, 0}});
    curmol->at(1).st = -1;
    initta();
    EXPECT_NEAR(off(tatab[0].cur, 90.0), 0.0, 1e-3);
    EXPECT_NEAR(off(tatab[1].cur, 0.0), 0.0, 1e-3);
    EXPECT_EQ(tatab[1].set, 1);
}

TEST_F(TorSetup, DoubleBondConfigurationGivesTheTorsion)
{
    // But-2-ene: C2=C3, smallest ligands 1 and 4.
    hxtest::icmol("CC=CC");
    core::setbflg(2, 3, btrans);
    hxtest::icperceive();
    atrad();
    initbl();
    initba();
    initta();
    int r = tarowof(2, 3);
    ASSERT_GE(r, 0);
    EXPECT_EQ(tatab[static_cast<size_t>(r)].a, 1);
    EXPECT_EQ(tatab[static_cast<size_t>(r)].d, 4);
    EXPECT_NEAR(off(tatab[static_cast<size_t>(r)].cur, 180.0), 0.0, 1e-3);
    EXPECT_EQ(tatab[static_cast<size_t>(r)].set, 1);
    // A reference other than the smallest ligand turns the sense over.
    EXPECT_EQ(perception::dbsign(8, 2, 3, 4), -1);
    EXPECT_NEAR(off(deftor(8, 2, 3, 4, 0.0), 0.0), 0.0, 1e-9);
    // Without a flag: 180 and not set.
    hxtest::icsetup("CC=CC", false);
    r = tarowof(2, 3);
    EXPECT_NEAR(off(tatab[static_cast<size_t>(r)].cur, 180.0), 0.0, 1e-3);
    EXPECT_EQ(tatab[static_cast<size_t>(r)].set, 0);
}

TEST_F(TorSetup, DefaultRulesByGeometry)
{
    hxtest::icsetup("CC=CC(C)C", false);
    // sp3-sp3 and sp2-sp2 bonds without library rows or flags: 180.
    EXPECT_NEAR(off(deftor(3, 4, 5, 13, 0.0), 180.0), 0.0, 1e-9);
    EXPECT_NEAR(off(deftor(1, 2, 3, 4, 0.0), 180.0), 0.0, 1e-9);
    // Not bonded: 180.
    EXPECT_NEAR(off(deftor(1, 2, 4, 5, 0.0), 180.0), 0.0, 1e-9);
    // sp2-sp3: the hydrogen of the sp3 atom eclipses the double bond, so the
    // carbon on the far side lies 60 degrees off the near side's carbon.
    const double t = deftor(2, 3, 4, 5, 0.0);
    EXPECT_NEAR(std::fabs(degs(t)), 60.0, 1.0);
    EXPECT_NEAR(t, sp2sp3tor(2, 3, 4, 5), 1e-12);
    EXPECT_NEAR(sp2sp3tor(5, 4, 3, 2), t, 1e-12);
    // An octahedral end: 135 degrees.
    geotyp.at(4) = 6;
    EXPECT_NEAR(deftor(2, 3, 4, 5, 0.0) / degrad, 135.0, 1e-9);
    geotyp.at(4) = 5;
    EXPECT_NEAR(deftor(2, 3, 4, 5, 0.0) / degrad, 180.0, 1e-9);
}

TEST_F(TorSetup, DefaultsReadTheTorsionRecordsOfTheMolecule)
{
    // 3-Methylbutan-1-ol: each row's default is its record's preferred
    // angle seen from the row's pair (C1-C2-C4-C5 comes out gauche), not
    // the plain 180 degrees of a bond without a record.
    hxtest::icsetup("CC(C)CCO", false);
    goodtor();
    initta();
    int fromlib = 0;
    for (const tarow &x : tatab) {
        double want = 0.0;
        if (!reftor(x.a, x.b, x.c, x.d, want, 0.0)) continue;
        EXPECT_NEAR(off(x.cur, want / degrad), 0.0, 1e-3) << x.a << "-" << x.b << "-" << x.c << "-" << x.d;
        if (std::fabs(off(x.cur, 180.0)) > 1.0) fromlib += 1;
    }
    EXPECT_GT(fromlib, 0);
}

TEST_F(TorSetup, StrbondsTurnsExocyclicBonds)
{
    hxtest::icsetup("C1CCCCC1CO");
    // Ring atom 6 with its exocyclic neighbour 7: the reference at 6 is a
    // ring neighbour, at 7 the oxygen.
    const int r = tarowof(6, 7);
    ASSERT_GE(r, 0);
    EXPECT_EQ(tatab[static_cast<size_t>(r)].set, 1);
    EXPECT_NEAR(std::fabs(degs(getta(5, 6, 7, 8, iccur))), 180.0, 1.0);
    const std::vector<float> conn = core::extconn();
    EXPECT_EQ(farnb(7, 6, conn), 8);
    EXPECT_TRUE(farnb(6, 7, conn) == 1 || farnb(6, 7, conn) == 5);
}

TEST_F(TorSetup, LinearChainThatClosesOnItselfIsReported)
{
    hxtest::icsetup("C1CCC1", false);
    for (auto t : {std::array<int, 3>{4, 1, 2}, {1, 2, 3}, {2, 3, 4}, {3, 4, 1}}) setba(t[0], t[1], t[2], pi, icboth);
    int axis = 4, centre = 1, ref = 2;
    hxtest::said.clear();
    lintrip(axis, centre, ref);
    EXPECT_EQ(ref, 0);
    EXPECT_EQ(hxtest::said, "WARNING lintrip(): The snake bites himself into the tail at atom 1\n");
}

TEST_F(TorSetup, LinearChainInAWorkingCopyIsFollowedByLabel)
{
    // HO-CH2-C#C-CH2-OH set up whole; the copy without the first oxygen keeps
    // the whole-molecule numbers as labels, one above each position.
    hxtest::icsetup("OCC#CCO", false);
    mol *whole = curmol;
    curmol = core::dupmol(whole);
    core::delatom(1);
    ASSERT_EQ(curmol->at(1).la, 2);
    ASSERT_EQ(curmol->at(5).la, 6);
    // From the first carbon over the triple bond: the chain ends at the
    // second CH2 carbon, whose next angle (towards the oxygen) is bent.
    int axis = 1, centre = 2, ref = 3;
    lintrip(axis, centre, ref);
    EXPECT_EQ(axis, 3);
    EXPECT_EQ(centre, 4);
    EXPECT_EQ(ref, 5);
    core::freemol(curmol);
    curmol = whole;
}

TEST_F(TorSetup, PredefinedValuesAreAppliedAndKept)
{
    hxtest::icsetup("COC", false);
    predbl = {{1, 2, 1.5f}, {1, 3, 9.0f}};
    predba = {{1, 2, 3, static_cast<float>(178.0 * degrad)}, {1, 5, 3, 1.0f}};
    predta = {{4, 1, 2, 3, static_cast<float>(60.0 * degrad)}};
    cppredef();
    EXPECT_FLOAT_EQ(getbl(1, 2, iccur), 1.5f);
    EXPECT_FLOAT_EQ(getbl(1, 2, icstd), 1.5f);
    EXPECT_EQ(bltab[static_cast<size_t>(core::bondidx(1, 2))].set, 1);
    EXPECT_NEAR(getba(1, 2, 3, iccur) / degrad, 178.0, 1e-4);
    EXPECT_EQ(geotyp.at(2), 2);
    EXPECT_EQ(hxtest::said, "WARNING cppredef(): Linear atom 2\n");
    EXPECT_NEAR(off(getta(4, 1, 2, 3, iccur), 60.0), 0.0, 1e-3);
    EXPECT_NEAR(off(getta(4, 1, 2, 3, icstd), 60.0), 0.0, 1e-3);
    // The values belong to the record: a second set-up of it gets them too.
    EXPECT_EQ(predbl.size(), 2u);
    EXPECT_EQ(predba.size(), 2u);
    EXPECT_EQ(predta.size(), 1u);
    hxtest::icsetup("COC", false);
    cppredef();
    EXPECT_NEAR(off(getta(4, 1, 2, 3, iccur), 60.0), 0.0, 1e-3);
    // A tetrahedral centre with four connections stays as it is.
    hxtest::icsetup("CCC", false);
    hxtest::said.clear();
    predba = {{1, 2, 3, static_cast<float>(178.0 * degrad)}};
    cppredef();
    EXPECT_EQ(geotyp.at(2), 4);
    EXPECT_EQ(hxtest::said, "");
}

TEST_F(TorSetup, SetUpDependsOnlyOnTheMoleculeItself)
{
    // The same molecule set up after another one, and on its own.
    hxtest::icsetup("CC(C)C=CCO");
    const std::vector<tarow> alone = tatab;
    hxtest::icsetup("CCCCCC(C)C");
    hxtest::icsetup("CC(C)C=CCO");
    ASSERT_EQ(tatab.size(), alone.size());
    for (size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ((std::array<int, 6>{tatab[i].a, tatab[i].b, tatab[i].c, tatab[i].d, tatab[i].set, tatab[i].chain}),
                  (std::array<int, 6>{alone[i].a, alone[i].b, alone[i].c, alone[i].d, alone[i].set, alone[i].chain}));
        EXPECT_EQ(tatab[i].cur, alone[i].cur);
    }
}

}  // namespace
