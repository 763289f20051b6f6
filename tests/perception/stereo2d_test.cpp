// Stereo descriptors and cis/trans flags from 2D drawings: wedges and
// hashes, the repairs of faulty drawings with their messages, collisions
// with a given parity, higher centres and their axes, and double bonds. A
// repaired drawing must describe the centre as the drawing without the fault
// does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/ctquery.h"
#include "core/fmtslots.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "tests/perception/stereo_support.h"

namespace {

using namespace hx;
using hxtest::drawatom;
using hxtest::drawbond;
using hxtest::perceived;
using hxtest::said;
using hxtest::st;
using ::testing::HasSubstr;

// The switches these tests set stay as the tests found them.
class Stereo2d : public ::testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override
    {
        restore();
        xy.clear();
        xyz.clear();
    }
    static void restore() { ow = sdignorect = st2dignorect = 0; }
};

// C1 with F2 up, Cl3 right, Br4 down and I5 left: a cross.
std::string cross(int istereo, int parity = 0, bool reversed = false)
{
    const drawbond wedge = reversed ? drawbond{5, 1, 1, istereo} : drawbond{1, 5, 1, istereo};
    return hxtest::drawing({{"C", 0, 0, 0, parity}, {"F", 0, 1}, {"Cl", 1, 0}, {"Br", 0, -1}, {"I", -1, 0}},
                           {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, wedge}, "2D");
}

TEST_F(Stereo2d, OneWedgeOnACrossGivesTheDescriptor)
{
    // Seen with I5 (the highest ligand) away, F-Cl-Br run clockwise when I5
    // lies behind the drawing (hashed): +1; a solid wedge brings it forward.
    struct row {
        int stereo, want;
    } rows[] = {{1, -1}, {6, 1}};
    for (const row &r : rows) {
        ASSERT_TRUE(perceived(cross(r.stereo)));
        EXPECT_EQ(st(1), r.want) << "bond stereo " << r.stereo;
        EXPECT_EQ(said, "") << said;
    }
}

TEST_F(Stereo2d, AWedgeWithItsBaseAtTheCentrePointsAway)
{
    ASSERT_TRUE(perceived(cross(1, 0, true)));
    EXPECT_EQ(said, "WARNING clcster2(): Wedge symbol(s) pointing with basis to the stereo center 1\n");
    EXPECT_EQ(st(1), 1);  // as hashed
    // Such a drawing looks suspicious: a given parity wins over it.
    ASSERT_TRUE(perceived(cross(1, 2, true)));
    EXPECT_THAT(said, HasSubstr("WARNING clcster2(): Collision of wedge symbol and stereo descriptor at atom 1\n"
                                "                    Stereo descriptor overrides the wedge symbol\n"
                                "                    (wedge symbol(s) looking suspicious)\n"));
    EXPECT_THAT(said, HasSubstr("WARNING clcster2(): Possibly stereo problem at atom 1\n"));
    EXPECT_EQ(st(1), -1);
}

TEST_F(Stereo2d, AProperWedgeWinsOverAGivenParityUnlessOw)
{
    // Parity 2 reads as -1, the hashed I5 gives +1.
    ASSERT_TRUE(perceived(cross(6, 2)));
    EXPECT_THAT(said, HasSubstr("WARNING clcster2(): Collision of wedge symbol and stereo descriptor at atom 1\n"
                                "                    Wedge symbol overrides the stereo descriptor\n"));
    EXPECT_EQ(st(1), 1);
    ow = 1;
    ASSERT_TRUE(perceived(cross(6, 2)));
    EXPECT_THAT(said, HasSubstr("Stereo descriptor overrides the wedge symbol\n"));
    EXPECT_EQ(st(1), -1);
}

// Four ligands with one wedge where the centre lies outside the triangle of
// the three plain ones: F2 left, Cl3 up, X4 right (all above the centre),
// I5 wedged below.
std::string ambiguous(const char *x4, int stereo13 = 0)
{
    return hxtest::drawing({{"C", 0, 0}, {"F", -1, 0.3}, {"Cl", 0, 1}, {x4, 1, 0.3}, {"I", 0, -1}},
                           {{1, 2, 1}, {1, 3, 1, stereo13}, {1, 4, 1}, {1, 5, 1, 1}}, "2D");
}

TEST_F(Stereo2d, AnAmbiguousCentreLeavesOutItsPlainHydrogen)
{
    ASSERT_TRUE(perceived(ambiguous("H")));
    EXPECT_EQ(said, "ERROR clcster2(): Ambiguous configuration of ligands at stereo center 1\n"
                    "WARNING clcster2(): Trying to ignore H-atom 4 at stereo center 1\n");
    const int repaired = st(1);
    EXPECT_NE(repaired, 0);
    // The plain reading: F2 and Cl3 in the plane, I5 in front, H4 behind.
    ASSERT_TRUE(perceived(hxtest::drawing({{"C", 0, 0}, {"F", -1, 0}, {"Cl", 0, 1}, {"H", 1, 0}, {"I", 0, -1}},
                                          {{1, 2, 1}, {1, 3, 1}, {1, 4, 1, 6}, {1, 5, 1, 1}}, "2D")));
    EXPECT_EQ(said, "");
    EXPECT_EQ(st(1), repaired);
}

TEST_F(Stereo2d, AnAmbiguousCentreWithoutHydrogenWedgesTheLigandOppositeTheWidestPair)
{
    ASSERT_TRUE(perceived(ambiguous("Br")));
    EXPECT_EQ(said, "ERROR clcster2(): Ambiguous configuration of ligands at stereo center 1\n"
                    "WARNING clcster2(): Trying to give a direction to bond 1-3\n");
    const int repaired = st(1);
    EXPECT_NE(repaired, 0);
    ASSERT_TRUE(perceived(ambiguous("Br", 1)));  // Cl3 wedged as well: nothing to repair
    EXPECT_EQ(said, "");
    EXPECT_EQ(st(1), repaired);
}

TEST_F(Stereo2d, ThreeLigandsOnAStraightLineMoveTheCentre)
{
    auto tshape = [](double cy) {
        return hxtest::drawing({{"C", 0, cy}, {"F", -1, 0}, {"Cl", 1, 0}, {"Br", 0, 1}},
                               {{1, 2, 1}, {1, 3, 1}, {1, 4, 1, 1}}, "2D");
    };
    ASSERT_TRUE(perceived(tshape(0)));
    EXPECT_EQ(said, "ERROR clcster2(): The 3 ligands at atom 1 don't span up a volume\n"
                    "WARNING clcster2(): Trying to correct by moving the central atom\n");
    const int moved = st(1);
    EXPECT_NE(moved, 0);
    ASSERT_TRUE(perceived(tshape(-0.5)));  // drawn where the repair puts it
    EXPECT_EQ(said, "");
    EXPECT_EQ(st(1), moved);
    ASSERT_TRUE(perceived(tshape(0.5)));
    const int bentup = st(1);
    EXPECT_EQ(bentup, -moved);
    // A line drawn slightly bent keeps the side of the centre it is drawn
    // on: the repair must not carry the centre across it.
    struct row {
        double cy;
        int want;
    } rows[] = {{0.02, bentup}, {-0.02, moved}, {0.00001, moved}};
    for (const row &w : rows) {
        ASSERT_TRUE(perceived(tshape(w.cy)));
        EXPECT_THAT(said, HasSubstr("WARNING clcster2(): Trying to correct by moving the central atom\n")) << w.cy;
        EXPECT_EQ(st(1), w.want) << w.cy;
    }
}

TEST_F(Stereo2d, AWedgeBetweenTwoCentresServesItsNarrowEnd)
{
    // F3-C1(Cl4)-C2(Br5)I6, the wedge 1-2 drawn from C1.
    ASSERT_TRUE(perceived(hxtest::drawing(
        {{"C", 0, 0}, {"C", 1.3, 0}, {"F", -0.7, 1}, {"Cl", -0.7, -1}, {"Br", 2, 1}, {"I", 2, -1}},
        {{1, 2, 1, 1}, {1, 3, 1}, {1, 4, 1}, {2, 5, 1}, {2, 6, 1}}, "2D")));
    EXPECT_NE(st(1), 0);
    EXPECT_EQ(st(2), 0);
    EXPECT_THAT(said, ::testing::Not(HasSubstr("pointing with basis")));
}

// Co1 with the axes F2-Cl3 (up, down), Br4-I5 (left, right) and N6-O7 on
// the diagonal, N6 and O7 marked as given.
std::string octahedron(int stereo6, int stereo7)
{
    return hxtest::drawing({{"Co", 0, 0}, {"F", 0, 1.5}, {"Cl", 0, -1.5}, {"Br", -1.5, 0}, {"I", 1.5, 0},
                            {"N", 0.9, 0.9}, {"O", -0.9, -0.9}},
                           {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1, stereo6}, {1, 7, 1, stereo7}}, "2D");
}

TEST_F(Stereo2d, AnOctahedronTakesItsAxesAndHandFromTheDrawing)
{
    ASSERT_TRUE(perceived(octahedron(1, 0)));
    EXPECT_EQ(std::abs(st(1)), 6);
    const std::vector<int> axes(curmol->at(1).lig, curmol->at(1).lig + maxnb);
    EXPECT_EQ(axes, (std::vector<int>{2, 3, 4, 5, 6, 7}));
    const int front = st(1);
    ASSERT_TRUE(perceived(octahedron(6, 0)));
    EXPECT_EQ(st(1), -front);
    // A hashed second ligand of an axis lifts the first one forward.
    ASSERT_TRUE(perceived(octahedron(0, 6)));
    EXPECT_EQ(st(1), front);
}

TEST_F(Stereo2d, CentresWithTooFewAxesAreSaid)
{
    // In a drawing two ligands at least 90 degrees apart make an axis
    // candidate; an octahedron wants three axes that share no ligand, a
    // bipyramid one. Ligands are drawn 2 A from the centre at the angles
    // given (degrees).
    const std::string few = "WARNING clcster2(): Number of axes at atom 1 not sufficient\n";
    const std::string none = "ERROR clcster2(): Insufficient number of axes at atom 1\n";
    const struct {
        const char *what;
        const char *centre;
        std::vector<double> angles;
        std::string messages;
    } cases[] = {
        {"a regular octahedron", "Co", {0, 180, 60, 240, 120, 300}, ""},
        {"one axis", "Co", {0, 100, 20, 40, 60, 75}, few},
        {"all six ligands in a fan of 75 degrees", "Co", {0, 15, 30, 45, 60, 75}, few + none},
        {"five candidate axes that all hold F2", "Co", {180, 0, 20, 40, 60, 80}, none},
        {"a bipyramid in a fan of 80 degrees", "P", {0, 20, 40, 60, 80}, few + none},
    };
    const char *const ligands[] = {"F", "Cl", "Br", "I", "N", "O"};
    for (const auto &c : cases) {
        std::vector<drawatom> atoms{{c.centre, 0, 0}};
        std::vector<drawbond> bonds;
        for (size_t k = 0; k < c.angles.size(); ++k) {
            const double a = c.angles[k] * 3.14159265358979 / 180;
            atoms.push_back({ligands[k], 2 * std::cos(a), 2 * std::sin(a)});
            bonds.push_back({1, static_cast<int>(k) + 2, 1});
        }
        ASSERT_TRUE(perceived(hxtest::drawing(atoms, bonds, "2D"))) << c.what;
        std::string said2;
        for (const std::string &l : hxtest::lines(said))
            if (l.find("clcster2()") != std::string::npos) said2 += l;
        EXPECT_EQ(said2, c.messages) << c.what;
        xy.clear();
    }
}

// C1=C2 with C3 on C1 and C4 on C2: 2-butene, C4 drawn at y4.
std::string butene(double y4, double x4 = 2.3)
{
    return hxtest::drawing({{"C", 0.5, 0}, {"C", 1.8, 0}, {"C", 0, 0.8}, {"C", x4, y4}},
                           {{1, 2, 2}, {1, 3, 1}, {2, 4, 1}}, "2D");
}

TEST_F(Stereo2d, DoubleBondsTakeTheirSenseFromTheDrawing)
{
    struct row {
        const char *what;
        std::string rec;
        int bits;
    } rows[] = {
        {"cis", butene(0.8), bcis},
        {"trans", butene(-0.8), btrans},
        // A substituent on the line of the double bond gives no torsion:
        // no configuration, not trans.
        {"on a line", butene(0, 2.8), 0},
        {"CH2 end", hxtest::drawing({{"C", 0.5, 0}, {"C", 1.8, 0}, {"C", 0, 0.8}}, {{1, 2, 2}, {1, 3, 1}}, "2D"), 0},
    };
    for (const row &r : rows) {
        ASSERT_TRUE(perceived(r.rec)) << r.what;
        EXPECT_EQ(core::getbflg(1, 2) & (bcis | btrans), r.bits) << r.what;
        EXPECT_EQ(core::getbflg(2, 1) & (bcis | btrans), r.bits) << r.what;
    }
    // -i sdfict: neither the reader nor the perception reads the drawing.
    sdignorect = st2dignorect = 1;
    ASSERT_TRUE(perceived(butene(0.8)));
    EXPECT_EQ(core::getbflg(1, 2) & (bcis | btrans), 0) << "-i sdfict";
}

}  // namespace
