// The writers' typing set-up: made anew when no build left its arrays,
// skipped when a build did, and the geometry types of typed input.
#include <gtest/gtest.h>

#include "core/ctquery.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "perception/prepare.h"
#include "tests/support/molfrom.h"

namespace {

using namespace hx;

TEST(typsetup, RunsWithoutWorkArraysAndIsSkippedWhileABuildsArraysStand)
{
    ASSERT_EQ(hxtest::smilesmol("CC(=O)OC1=CC=CC=C1"), 2);
    perception::perceive(curmol);
    freework();
    EXPECT_EQ(perception::sybtyp(), 1);
    ASSERT_FALSE(geotyp.empty());
    ASSERT_FALSE(hmobo.empty());
    EXPECT_EQ(geotyp[2], 3);  // the carbonyl carbon is trigonal
    EXPECT_EQ(geotyp[1], 4);
    // The stereo set-up is no part of the writers' typing.
    EXPECT_TRUE(stertab[2] == (std::array<int, 7>{}));
    EXPECT_EQ(perception::sybtyp2(), 0);
    // Every per-atom array of the set-up is there, the auxiliary one too.
    for (const size_t size : {geotyp.size(), npi.size(), pinum.size(), hashcp.size(), taaux.size()})
        EXPECT_EQ(size, static_cast<size_t>(curmol->nat) + 1);
    freework();
    EXPECT_TRUE(taaux.empty());
    EXPECT_EQ(perception::typsetup(0, 0), 1);
    EXPECT_EQ(perception::typsetup(0, 0), 1);  // without the test it always runs
    freework();
}

// Every writer's set-up is the whole perception: topological distances,
// symmetry classes and the bond orders of every pi system, also of one whose
// result no SYBYL type reads.
TEST(typsetup, EveryWriterGetsDistancesClassesAndEveryPiSystem)
{
    int (*const setups[])() = {perception::sybtyp, perception::sybtyp2, perception::maetyp,
                               perception::dyntyp,  perception::dictyp,  perception::odbtyp};
    for (int (*setup)() : setups) {
        ASSERT_EQ(hxtest::smilesmol("CC1=CC=CC=C1"), 2);  // toluene
        perception::perceive(curmol);
        freework();
        ASSERT_EQ(setup(), 1);
        const size_t n = static_cast<size_t>(curmol->nat);
        ASSERT_EQ(tdist.size(), n * n);
        EXPECT_EQ(tdist[0 * n + 4], 4);  // the methyl carbon to the para carbon
        EXPECT_EQ(hashcp[3], hashcp[7]);  // the two ortho carbons
        EXPECT_NE(hashcp[3], hashcp[4]);
        for (int a = 2; a <= 7; ++a) {
            const int b = a == 7 ? 2 : a + 1;
            const int k = core::bondidx(a, b);
            ASSERT_GE(k, 0);
            EXPECT_NEAR(hmobo[static_cast<size_t>(k)], 0.667, 0.01) << a << "-" << b;
        }
        freework();
    }
}

TEST(typsetup, TypedInputGivesItsGeometryTypes)
{
    ASSERT_EQ(hxtest::smilesmol("CN"), 2);
    perception::perceive(curmol);
    curmol->intypset = 1;
    curmol->at(2).intyp = 19;  // N.pl3: trigonal
    freework();
    EXPECT_EQ(perception::typsetup(1, 0), 1);
    EXPECT_EQ(geotyp[2], 4);
    EXPECT_EQ(perception::sybtyp(), 0);
    freework();
    EXPECT_EQ(perception::sybtyp(), 1);
    EXPECT_EQ(geotyp[2], 3);
    freework();
}

}  // namespace
