// Lookups and updates of the internal-coordinate tables, their row indexes
// and sentinels, the ligand offset of torsion references and the print-out.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <string>

#include "builder/bondang.h"
#include "builder/bondlen.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "tests/builder/icsetup.h"

namespace {

using namespace hx;
using namespace hx::builder;
using ::testing::HasSubstr;

// The tables, their row counts and the message buffer are globals shared by the whole program, so
// each test starts from a reset engine and builds its own molecule before it looks anything up.
class IntCoord : public ::testing::Test {
protected:
    void SetUp() override { hxtest::icinit(); }
};

// Difference of two torsions brought into -180..180 degrees.
double tordiff(double a, double b)
{
    // Takes radians and gives degrees. The remainder goes to the nearest multiple of 360, so 300
    // against 60 degrees is -120, not 240.
    return std::remainder((a - b) / degrad, 360.0);
}

TEST_F(IntCoord, LookupsWithoutARowGiveTheirDefaults)
{
    // Butane: carbons 1 to 4, then hydrogens 5-7 on C1, 8-9 on C2, 10-11 on C3 and 12-14 on C4.
    hxtest::icsetup("CCCC");
    EXPECT_EQ(getbl(1, 3, iccur), noblen);
    // The bond exists here, but 7 is no known kind of value, which gives the same sentinel as a
    // missing row.
    EXPECT_EQ(getbl(1, 2, 7), noblen);
    // The centre is the middle argument, and atom 2 is a neighbour of 3 but 1 is not.
    EXPECT_EQ(getba(1, 3, 2, iccur), noba);
    EXPECT_NEAR(noba / degrad, 115.0, 1e-9);
    EXPECT_EQ(getba(1, 2, 3, 7), noba);
    hxtest::said.clear();
    EXPECT_EQ(getta(5, 1, 4, 12, iccur), 0.0);
    EXPECT_EQ(hxtest::said, "\nWARNING getta(): No TA 5-1-4-12, set 0.0\n");
    hxtest::said.clear();
    // The reversed call must print the same text, so the message shows the torsion with the lower
    // axis atom first.
    EXPECT_EQ(getta(12, 4, 1, 5, iccur), 0.0);
    EXPECT_EQ(hxtest::said, "\nWARNING getta(): No TA 5-1-4-12, set 0.0\n");
    EXPECT_EQ(gettaflag(5, 1, 4, 12), 0);
    // Setters report a missing row by returning 0.
    EXPECT_EQ(setbl(1, 3, 2.0, icboth), 0);
    EXPECT_EQ(setba(1, 3, 2, 2.0, icboth), 0);
    EXPECT_EQ(setta(5, 1, 4, 12, 2.0, icboth), 0);
}

TEST_F(IntCoord, ArgumentOrderDoesNotMatter)
{
    hxtest::icsetup("CCCC");
    EXPECT_EQ(getbl(2, 1, iccur), getbl(1, 2, iccur));
    EXPECT_EQ(getba(3, 2, 1, iccur), getba(1, 2, 3, iccur));
    EXPECT_EQ(getta(4, 3, 2, 1, iccur), getta(1, 2, 3, 4, iccur));
    EXPECT_NEAR(getta(12, 4, 3, 2, iccur), getta(2, 3, 4, 12, iccur), 1e-12);
    // Neither hydrogen is a reference of the row for axis 2-3, so both directions go through the
    // ligand offsets.
    EXPECT_NEAR(getta(11, 3, 2, 8, icstd), getta(8, 2, 3, 11, icstd), 1e-12);
}

TEST_F(IntCoord, SetAndGetWorkOnTheirKinds)
{
    hxtest::icsetup("CCCC");
    const double s = getbl(1, 2, icstd);
    setbl(2, 1, 1.6, iccur);
    EXPECT_FLOAT_EQ(getbl(1, 2, iccur), 1.6f);
    EXPECT_EQ(getbl(1, 2, icstd), s);
    // Writing the current value alone already marks the row as set.
    EXPECT_EQ(bltab[static_cast<size_t>(core::bondidx(1, 2))].set, 1);
    setbl(1, 2, 1.7, icstd);
    EXPECT_FLOAT_EQ(getbl(1, 2, iccur), 1.6f);
    EXPECT_FLOAT_EQ(getbl(1, 2, icstd), 1.7f);

    setba(3, 2, 1, 1.9, icstd);
    EXPECT_FLOAT_EQ(getba(1, 2, 3, icstd), 1.9f);
    // The rows of a centre form a half-open range, f up to but not including e.
    auto [f, e] = barange(2);
    bool fixed = false;
    for (int r = f; r < e; ++r)
        if (batab[static_cast<size_t>(r)].a == 1 && batab[static_cast<size_t>(r)].c == 3)
            fixed = batab[static_cast<size_t>(r)].fixed;
    // Writing only the standard value must not fix the angle.
    EXPECT_FALSE(fixed);
    setba(3, 2, 1, 2.0, icboth);
    EXPECT_FLOAT_EQ(getba(1, 2, 3, iccur), 2.0f);
    EXPECT_FLOAT_EQ(getba(1, 2, 3, icstd), 2.0f);

    EXPECT_EQ(gettaflag(1, 2, 3, 4), 0);
    markta(4, 3, 2, 1);
    EXPECT_EQ(gettaflag(1, 2, 3, 4), 1);
    // Atoms 8 and 9 both sit on C2, so this is no real torsion; the flag is still found because it
    // belongs to the axis bond, whatever the end atoms.
    EXPECT_EQ(gettaflag(9, 3, 2, 8), 1);
}

TEST_F(IntCoord, TorsionsForOtherReferencesRoundTrip)
{
    hxtest::icsetup("CCCC");
    // The row of the axis 2-3 refers to 1 and 4; ask for hydrogens instead.
    const int r = tarowof(3, 2);
    ASSERT_GE(r, 0);
    EXPECT_EQ(tatab[static_cast<size_t>(r)].a, 1);
    EXPECT_EQ(tatab[static_cast<size_t>(r)].d, 4);
    // The value has to be converted to the row's own references 1 and 4 and back again; the
    // tolerance below allows for storage as float.
    setta(8, 2, 3, 11, 1.0, icboth);
    EXPECT_NEAR(getta(8, 2, 3, 11, iccur), 1.0, 1e-5);
    EXPECT_NEAR(getta(11, 3, 2, 8, icstd), 1.0, 1e-5);
    // The two hydrogens of C2 lie 120 degrees to either side of C1.
    const double t1 = getta(1, 2, 3, 4, iccur), t8 = getta(8, 2, 3, 4, iccur), t9 = getta(9, 2, 3, 4, iccur);
    EXPECT_NEAR(std::fabs(tordiff(t8, t1)), 120.0, 0.5);
    EXPECT_NEAR(std::fabs(tordiff(t9, t1)), 120.0, 0.5);
    // With offsets of +120 and -120 the raw difference is 240, which folds to 120. The errors of
    // both hydrogens add up, hence the doubled tolerance.
    EXPECT_NEAR(std::fabs(tordiff(t9, t8)), 120.0, 1.0);
}

TEST_F(IntCoord, LigtorOfATrigonalCentreIsAHalfTurn)
{
    hxtest::icsetup("C=C");
    // Half a turn may come out as plus or minus pi, so only its size is compared.
    EXPECT_NEAR(std::fabs(ligtor(2, 1, 3, 4)), pi, 1e-6);
    EXPECT_EQ(ligtor(2, 1, 3, 3), 0.0);
    EXPECT_NEAR(ligtor(2, 1, 3, 4), -ligtor(2, 1, 4, 3), 1e-12);
}

TEST_F(IntCoord, IslinearNeedsBothValues)
{
    hxtest::icsetup("C#C", false);
    // The centre is the last argument here, unlike in setba, where it stands in the middle.
    EXPECT_EQ(islinear(2, 3, 1), 1);
    EXPECT_EQ(islinear(3, 2, 1), 1);
    setba(2, 1, 3, 178.0 * degrad, iccur);
    EXPECT_EQ(islinear(2, 3, 1), 0);
    setba(2, 1, 3, 179.5 * degrad, iccur);
    EXPECT_EQ(islinear(2, 3, 1), 1);
    // The current angle is still 179.5 and passes, so the standard value alone makes this fail.
    setba(2, 1, 3, 178.0 * degrad, icstd);
    EXPECT_EQ(islinear(2, 3, 1), 0);
}

TEST_F(IntCoord, PrintICListsAllThreeTables)
{
    hxtest::icsetup("CO");
    hxtest::said.clear();
    printic("gen3d()");
    const std::string &s = hxtest::said;
    EXPECT_THAT(s, HasSubstr("\ngen3d(): Internal coordinates\n\nBond lengths\n    1- 2  1.429\n"));
    EXPECT_THAT(s, HasSubstr("\nBond angles\n    2- 1- 3  109.5 ( 109.5) -- F\n"));
    // The longest path runs from hydrogen 5 to hydrogen 6, so 3-1-2-6 is gauche.
    EXPECT_THAT(s, HasSubstr("\nTorsional angles\n    3- 1- 2- 6  300.0\n"));
}

TEST_F(IntCoord, BondIndexMarksAtomsWithoutRowsByTheCount)
{
    hxtest::icmol("CCO");
    hxtest::icperceive();
    nbl = 2;  // left by a smaller molecule
    initbl();
    EXPECT_EQ(nbl, nbond);
    for (int i = 1; i <= curmol->nat; ++i) {
        const int f = blfirst.at(static_cast<size_t>(i));
        // An index equal to the row count means that the atom is the lower end of no bond. Marked
        // with the stale count 2, such atoms would point at a real row among the eight.
        if (f == nbl) continue;
        ASSERT_LT(f, nbl);
        EXPECT_EQ(bltab[static_cast<size_t>(f)].a, i);
        // The row before must belong to another atom, or f would not be the first row of i.
        EXPECT_TRUE(f == 0 || bltab[static_cast<size_t>(f - 1)].a != i);
    }
    // The hydrogens and the highest heavy atom never come first.
    EXPECT_EQ(blfirst.at(static_cast<size_t>(curmol->nat)), nbl);
    EXPECT_EQ(blrange(curmol->nat).first, blrange(curmol->nat).second);
}

TEST_F(IntCoord, ScansStayInsideTheirTables)
{
    hxtest::icsetup("CCCC");
    // Counts and indexes that disagree with the tables must not lead past
    // them.
    nbl += 10;
    nba += 10;
    nta += 10;
    // The bond 4-12 and the angle 2-3-4 do exist; only their start indexes now point past the
    // tables, so the lookups must end in the defaults.
    blfirst.at(4) = static_cast<int>(bltab.size()) + 3;
    bafirst.at(3) = static_cast<int>(batab.size()) + 3;
    EXPECT_EQ(getbl(4, 12, iccur), noblen);
    EXPECT_EQ(getba(2, 3, 4, iccur), noba);
    EXPECT_EQ(setbl(4, 12, 1.0, icboth), 0);
    EXPECT_EQ(setba(2, 3, 4, 1.0, icboth), 0);
    EXPECT_EQ(getbl(0, 1, iccur), noblen);
    EXPECT_EQ(getbl(-5, 1, iccur), noblen);
    EXPECT_EQ(getbl(1, 500, iccur), noblen);
    EXPECT_EQ(getbl(500, 501, iccur), noblen);
    EXPECT_EQ(getba(1, 500, 2, iccur), noba);
    EXPECT_EQ(getba(1, -1, 2, iccur), noba);
    EXPECT_EQ(getta(1, 500, 501, 2, iccur), 0.0);
    printic("x");
    freework();
    EXPECT_EQ(nbl, 0);
    EXPECT_EQ(nba, 0);
    EXPECT_EQ(nta, 0);
    EXPECT_EQ(getbl(1, 2, iccur), noblen);
    EXPECT_EQ(getba(1, 2, 3, iccur), noba);
}

TEST_F(IntCoord, AngleSentinelIsNoRowOfALargeMolecule)
{
    // Four oxygens (one angle each) and a long carbon chain (six angles per
    // carbon): more than 10000 angles, and carbon 1671 starts at row 10000.
    hxtest::icmol("OOOO" + std::string(1680, 'C'));
    const int n = curmol->nat;
    hxtest::icperceive();
    initba();
    ASSERT_GT(nba, 10000);
    // The oxygens take rows 0 to 3, and carbon a starts at 4 + 6 * (a - 5), which is 10000 for a =
    // 1671.
    EXPECT_EQ(bafirst.at(1671), 10000);
    auto [f, e] = barange(1671);
    EXPECT_EQ(f, 10000);
    EXPECT_EQ(e, 10006);
    // A lookup that took row 10000 for the sentinel would return the default of 115 degrees.
    EXPECT_NEAR(getba(1670, 1671, 1672, iccur) / degrad, 109.47, 0.05);
    for (int i = 1; i <= n; ++i) {
        if (curmol->at(i).sy != 1) continue;
        // A hydrogen has one neighbour and so no angle; its entry is the sentinel and its range is
        // empty.
        EXPECT_EQ(bafirst[static_cast<size_t>(i)], banone);
        EXPECT_EQ(barange(i).first, barange(i).second);
    }
}

}  // namespace
