// The writers' typing set-up: made anew when no build left its arrays,
// skipped when a build did, and the geometry types of typed input.
#include <gtest/gtest.h>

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
