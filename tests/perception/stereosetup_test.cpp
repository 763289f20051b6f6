// Planarity classes and corrections, descriptor normalisation, missing
// descriptors and the cis rule for double bonds in small rings, on small
// molecules perceived as the geometry set-up does it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "core/workarrays.h"
#include "engine/options.h"
#include "perception/geometry.h"
#include "perception/hmo.h"
#include "perception/planarity.h"
#include "perception/stereosetup.h"
#include "perception/symmetry.h"
#include "perception/topdist.h"
#include "tests/perception/skelmol.h"
#include "tests/support/engine_run.h"
#include "tests/support/said.h"

namespace {

using namespace hx;
using perception::corrplan;
using perception::initster;
using perception::nclass;

using hxtest::said;

// curmol from a Kekule skeleton with distances, symmetry classes, labels,
// geometry types, pi systems and HMO bond orders: the geometry set-up up to
// the planarity corrections.
void perceive(const std::string &skeleton)
{
    hxtest::skelmol(skeleton);
    freework();
    tdist = perception::topdist();
    perception::symclass(1);
    core::setlabel();
    perception::initgeom();
    perception::hmoboord();
}

class Stereosetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        cpstdval();
        said.clear();
        tprintf = hxtest::keepsaid;
    }
};

TEST_F(Stereosetup, AcetamideBondIsPlanar)
{
    perceive("CC(=O)N");
    const size_t cn = static_cast<size_t>(core::bondidx(2, 4));
    ASSERT_EQ(bondtyp.at(cn), 10);
    EXPECT_NEAR(hmobo.at(cn), 0.484, 0.0005);
    EXPECT_EQ(nclass(4), perception::plamidn);
    EXPECT_EQ(nclass(2), perception::plamidc);
    said.clear();
    trace.x = 1;
    corrplan();
    EXPECT_EQ(said, "WARNING corrplan(): Correcting planarity of bond 2-4\n");
    EXPECT_EQ(bondtyp[cn], 15);
    EXPECT_EQ(hmobo[cn], 0.5);
    EXPECT_TRUE(core::getbflg(2, 4) & bamide);
    EXPECT_TRUE(core::getbflg(4, 2) & bamide);
    EXPECT_FALSE(core::getbflg(1, 2) & bamide);
    EXPECT_FALSE(core::getbflg(2, 3) & bamide);
    EXPECT_EQ(geotyp[4], 3);
    EXPECT_EQ(geotyp[2], 3);
}

struct nplan {
    const char *smiles;
    int atom;   // the N or P looked at (SMILES order)
    int sanpyr;
    int cls;    // its planarity class
    int geom;   // its geometry type after corrplan
};

TEST_F(Stereosetup, NitrogenAndPhosphorusPlanarity)
{
    const nplan cases[] = {
        {"CC(=O)N", 4, 0, 1, 3},                 // amide N
        {"CN(C)C(=O)C", 2, 0, 1, 3},             // tertiary amide N
        {"CN(C)S(=O)(=O)C", 2, 0, 2, 3},         // sulfonamide N made planar
        {"CN(C)S(=O)(=O)C", 2, 1, 8, 4},         // ... stays pyramidal under sanpyr
        {"NC1=CC=CC=C1", 1, 0, 6, 3},               // aniline
        {"CNC1=CC=CC=C1", 2, 0, 6, 3},              // one alkyl, no ortho substituent
        {"CNC1=C(C)C=CC=C1C", 2, 0, 7, 4},          // one alkyl, both ortho positions taken
        {"CN(C)C1=CC=CC=C1", 2, 0, 6, 3},           // N,N-dimethylaniline
        {"CN(C)C1=CC=CC=C1C", 2, 0, 7, 4},          // ... with one ortho substituent
        {"C1=CC=CC=C1N2CCCCC2", 7, 0, 7, 4},        // N-aryl piperidine
        {"C1=CC=CC=C1N2CCCCCCCC2", 7, 0, 6, 3},     // the same N in a ring of nine
        {"C1=CN2CCC1CC2", 3, 0, 10, 4},          // enamine N at a bridgehead
        {"C=CP(C)C", 3, 0, 9, 4},                // phosphine P
        {"CCN(C)C", 3, 0, 0, 4},                 // plain amine
    };
    for (const nplan &c : cases) {
        perceive(c.smiles);
        sanpyr = c.sanpyr;
        EXPECT_EQ(nclass(c.atom), c.cls) << c.smiles;
        corrplan();
        EXPECT_EQ(geotyp[static_cast<size_t>(c.atom)], c.geom) << c.smiles << " sanpyr " << c.sanpyr;
    }
}

struct ringdb {
    const char *smiles;
    int a, b;   // the ring double bond
    int given;  // its flag
    int after;  // its cis/trans flags after the set-up
};

TEST_F(Stereosetup, TransDoubleBondsInSmallRingsBecomeCis)
{
    const int mask = bcis | btrans | bctring;
    const ringdb cases[] = {
        {"C1=CC1", 1, 2, btrans, bcis | bctring},
        {"C1=CCCCC1", 1, 2, btrans, bcis | bctring},
        {"C1=CCCCC1", 1, 2, bcis, bcis},
        {"C1=CCCCCC1", 1, 2, btrans, bcis | bctring},
        // The methyl is the lowest ligand: cis to it puts the ring atoms trans.
        {"CC1=CCCCC1", 2, 3, bcis, btrans | bctring},
        {"CC1=CCCCC1", 2, 3, btrans, btrans},
        {"C1=CCCCCCC1", 1, 2, btrans, btrans},   // eight-membered rings keep their flags
        {"C1=CCCCCCCC1", 1, 2, btrans, btrans},  // larger rings are not looked at
    };
    for (const ringdb &c : cases) {
        perceive(c.smiles);
        core::setbflg(c.a, c.b, c.given);
        said.clear();
        initster(0);
        EXPECT_EQ(core::getbflg(c.a, c.b) & mask, c.after) << c.smiles;
        EXPECT_EQ(core::getbflg(c.b, c.a) & mask, c.after) << c.smiles;
        if (c.after & bctring)
            EXPECT_THAT(said, ::testing::MatchesRegex("ERROR initster\\(\\): Resetting a trans double bond in a small "
                                                      "ring to cis: ([0-9]+)-([0-9]+)\n"))
                << c.smiles;
        else
            EXPECT_EQ(said, "") << c.smiles;
    }
}

TEST_F(Stereosetup, CentresWithoutDescriptorAreReported)
{
    perceive("OC(N)C");
    initster(1);
    EXPECT_EQ(said, "WARNING initster(): Stereo atom 2 without stereo descriptor\n");
    said.clear();
    perceive("OC(N)C");
    initster(0);
    EXPECT_EQ(said, "");
    perceive("OC(N)C");
    curmol->at(2).st = 1;
    initster(1);
    perceive("OC(C)C");  // two equal ligands
    initster(1);
    EXPECT_EQ(said, "");
}

TEST_F(Stereosetup, DescriptorsAndAxes)
{
    // A tetrahedral centre keeps its descriptor; its ligands come in ascending order.
    perceive("OC(N)C");
    curmol->at(2).st = -1;
    initster(0);
    EXPECT_EQ(curmol->at(2).st, -1);
    EXPECT_THAT(stertab[2], ::testing::ElementsAre(-1, 1, 3, 4, 0, 0, 0));

    // Octahedral S without descriptor: +6, its ligands paired in ascending
    // order, except that the two O of the five-membered ring are no axis.
    perceive("FS1(F)(F)(F)OCCO1");
    ASSERT_EQ(geotyp[2], 6);
    initster(0);
    EXPECT_THAT(stertab[2], ::testing::ElementsAre(6, 1, 3, 4, 6, 5, 9));
    EXPECT_THAT(curmol->at(2).lig, ::testing::ElementsAre(1, 3, 4, 6, 5, 9));
    perceive("FS(F)(F)(F)(F)F");
    initster(0);
    EXPECT_THAT(stertab[2], ::testing::ElementsAre(6, 1, 3, 4, 5, 6, 7));

    // An atom without neighbours takes the size of its descriptor as its
    // geometry type, also when it has none.
    perceive("S");
    geotyp[1] = 6;
    initster(0);
    EXPECT_EQ(geotyp[1], 0);
    EXPECT_EQ(stertab[1][0], 0);
}

TEST_F(Stereosetup, BipyramidLigandsGivenInPart)
{
    // PF5 with a bipyramidal descriptor: given ligands keep their places
    // and only a centre without given ligands has the rest filled in.
    struct Case {
        std::array<int, 6> given, expect;
    };
    const Case cases[] = {
        {{3, 1, 0, 0, 0, 0}, {1, 3, 0, 0, 0, 0}},
        {{0, 0, 0, 0, 0, 0}, {1, 3, 4, 5, 6, 0}},
    };
    for (const Case &c : cases) {
        perceive("FP(F)(F)(F)F");
        curmol->at(2).st = 5;
        std::copy(c.given.begin(), c.given.end(), curmol->at(2).lig);
        initster(0);
        EXPECT_EQ(geotyp[2], 5);
        EXPECT_THAT(curmol->at(2).lig, ::testing::ElementsAreArray(c.expect)) << c.given[0];
    }
}

TEST_F(Stereosetup, DescriptorsBeyondFourOfAnySizeMakeOctahedralCentres)
{
    // Neopentane's centre with a descriptor read as any number outside
    // -4..4, the most negative int included: an octahedral centre whose
    // sign the descriptor keeps.
    for (const int st : {-7, 9, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        perceive("CC(C)(C)C");
        ASSERT_EQ(geotyp[2], 4);
        curmol->at(2).st = st;
        trace.g = 1;
        said.clear();
        initster(0);
        trace.g = 0;
        EXPECT_EQ(geotyp[2], 6) << st;
        EXPECT_EQ(stertab[2][0], st < 0 ? -6 : 6) << st;
        EXPECT_THAT(said, ::testing::HasSubstr("\nNew Geometry type for atom 2: 6\n")) << st;
    }
}

TEST_F(Stereosetup, DescriptorsOfLinearAtomsAreDroppedSilently)
{
    // The nitrile carbon and the alkyne carbon lose their descriptors
    // without a message; only an allene centre is reported (below).
    for (const char *skeleton : {"CC#N", "CC#CC"}) {
        perceive(skeleton);
        ASSERT_EQ(geotyp[2], 2) << skeleton;
        curmol->at(2).st = 1;
        said.clear();
        initster(0);
        EXPECT_EQ(curmol->at(2).st, 0) << skeleton;
        EXPECT_EQ(said, "") << skeleton;
    }
}

TEST(StereosetupRun, AnAlleneDescriptorThatCannotBeBuiltIsReported)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles", "CC=[C@AL1]=CC allene\n");
    EXPECT_THAT(r.msg, ::testing::HasSubstr("WARNING initster(): Allene stereo descriptor at atom 3 ignored\n"));
}

}  // namespace
