// Stereo descriptors and cis/trans flags from 3D coordinates: real records
// against the parities RDKit wrote from the same coordinates, collisions
// with a given parity under -d 3dst or not, centres that are none without
// -# allster, the hand of an octahedron, centres with too few ligand axes,
// trigonal bipyramids from coordinates and from drawings, and double and
// amide bonds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ctquery.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "tests/perception/stereo_support.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using hxtest::perceived;
using hxtest::said;
using hxtest::st;

// The switches these tests set are per-call options that the engine call
// resets; direct calls must leave them as they found them.
class Stereo3d : public ::testing::Test {
protected:
    void SetUp() override { ster3d = allster = amide = 0; }
    void TearDown() override
    {
        ster3d = allster = amide = 0;
        xyz.clear();
        xy.clear();
    }
};

// Element and parity column of the atom lines of every record of a text.
std::vector<std::vector<std::pair<std::string, int>>> parities(const std::string &text)
{
    std::vector<std::vector<std::pair<std::string, int>>> recs;
    const std::vector<std::string> l = hxtest::lines(text);
    for (size_t i = 0; i + 3 < l.size();) {
        const int n = std::atoi(l[i + 3].substr(0, 3).c_str());
        std::vector<std::pair<std::string, int>> r;
        for (int k = 0; k < n && i + 4 + k < l.size(); ++k) {
            const std::string &a = l[i + 4 + static_cast<size_t>(k)];
            r.emplace_back(a.substr(31, 3), std::atoi(a.substr(39, 3).c_str()));
        }
        recs.push_back(r);
        while (i < l.size() && l[i].rfind("$$$$", 0) != 0) ++i;
        ++i;
    }
    return recs;
}

TEST_F(Stereo3d, RealCentresGetTheParitiesOfTheirCoordinates)
{
    // MMFF94 structures, with their hydrogens shuffled among the heavy atoms
    // and without them; the parities were written by RDKit.
    const std::string in = hxtest::fixture("formats/data/stereo3d.sdf");
    const hxtest::result r = hxtest::run("halvex -d no3d,3dst -o mdl3dparity", in);
    const auto want = parities(in), got = parities(r.out);
    ASSERT_EQ(got.size(), want.size());
    int centres = 0, same = 0;
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(got[i].size(), want[i].size()) << "record " << i + 1;
        for (size_t k = 0; k < want[i].size(); ++k) {
            if (want[i][k].second == 0) continue;
            ++centres;
            if (got[i][k] == want[i][k]) {
                ++same;
                continue;
            }
            // The S(+2)=O of the sulfoxides as this file draws them has no
            // lone pair left: it is trigonal, no centre.
            EXPECT_EQ(got[i][k], std::make_pair(std::string("S  "), 0)) << "record " << i + 1 << " atom " << k + 1;
        }
    }
    EXPECT_GE(centres, 40);
    EXPECT_GE(same, centres - 2);
}

// C1 with F2, Cl3 and Br4 (and its hydrogen implicit); the vectors to F2,
// Cl3, Br4 have a positive triple product: descriptor -1, parity 2.
std::string chfclbr(int parity)
{
    return hxtest::drawing({{"C", 0, 0, 0, parity}, {"F", 0, 0, 1.4}, {"Cl", 1.6, 0, -0.5}, {"Br", -0.9, 1.5, -0.6}},
                           {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}, "3D");
}

TEST_F(Stereo3d, AGivenParityThatTheCoordinatesContradictWinsUnless3dst)
{
    ASSERT_TRUE(perceived(chfclbr(0)));
    EXPECT_EQ(st(1), -1);
    EXPECT_EQ(said, "");
    const std::string collision =
        "WARNING clcster3(): Collision of implicit stereo descriptor and 3D coordinates at atom 1\n";
    ASSERT_TRUE(perceived(chfclbr(1)));
    EXPECT_EQ(said, collision + "                    atomic stereo descriptor overrides 3D-configuration\n");
    EXPECT_EQ(st(1), 1);
    ster3d = 1;
    ASSERT_TRUE(perceived(chfclbr(1)));
    EXPECT_EQ(said, collision + "                    3D-configuration overrides atomic stereo descriptor\n");
    EXPECT_EQ(st(1), -1);
}

TEST_F(Stereo3d, ACentreWithTwoEqualLigandsIsNoneUnlessAllster)
{
    // 2-chloropropane: C1 with Cl2 and the methyls C3 and C4; even a given
    // parity is dropped.
    auto rec = [](int parity) {
        return hxtest::drawing(
            {{"C", 0, 0, 0, parity}, {"Cl", 0, 0, 1.8}, {"C", 1.45, 0, -0.5}, {"C", -0.7, 1.3, -0.5}},
            {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}}, "3D");
    };
    ASSERT_TRUE(perceived(rec(1)));
    EXPECT_EQ(st(1), 0);
    allster = 1;
    ASSERT_TRUE(perceived(rec(0)));
    EXPECT_EQ(st(1), -1);
}

// Co1 with F2/Cl3 on x, Br4/I5 on y and N6/O7 on z; mirrored puts N6 and O7
// the other way round.
std::string octahedron(bool mirrored)
{
    const double z = mirrored ? -2 : 2;
    return hxtest::drawing({{"Co", 0, 0, 0}, {"F", 2, 0, 0}, {"Cl", -2, 0, 0}, {"Br", 0, 2, 0}, {"I", 0, -2, 0},
                            {"N", 0, 0, z}, {"O", 0, 0, -z}},
                           {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1}}, "3D");
}

TEST_F(Stereo3d, AnOctahedronAndItsMirrorImageHaveOppositeHands)
{
    ASSERT_TRUE(perceived(octahedron(false)));
    const int hand = st(1);
    EXPECT_EQ(std::abs(hand), 6);
    EXPECT_EQ(std::vector<int>(curmol->at(1).lig, curmol->at(1).lig + maxnb), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    ASSERT_TRUE(perceived(octahedron(true)));
    EXPECT_EQ(st(1), -hand);
}

// The lines of said that name the routine.
std::string linesof(const std::string &text, const std::string &routine)
{
    std::string out;
    for (const std::string &l : hxtest::lines(text))
        if (l.find(routine) != std::string::npos) out += l;
    return out;
}

TEST_F(Stereo3d, CentresWithTooFewAxesAreSaid)
{
    // An octahedron wants three axes of ligand pairs at least 120 degrees
    // apart that share no ligand, a bipyramid one.
    const std::string few = "WARNING clcster3(): Number of possible axes at atom 1 insufficient\n";
    const std::string none = "ERROR clcster3(): Insufficient number of axes at atom 1\n";
    const double c = 2 * std::cos(0.4 * 3.14159265358979), s = 2 * std::sin(0.4 * 3.14159265358979);
    const double cc = 2 * std::cos(0.8 * 3.14159265358979), ss = 2 * std::sin(0.8 * 3.14159265358979);
    const struct {
        const char *what;
        std::vector<hxtest::drawatom> atoms;
        std::string messages;
    } cases[] = {
        {"a regular octahedron",
         {{"Co", 0, 0, 0}, {"F", 2, 0, 0}, {"Cl", -2, 0, 0}, {"Br", 0, 2, 0}, {"I", 0, -2, 0}, {"N", 0, 0, 2}, {"O", 0, 0, -2}},
         ""},
        {"two axes, two ligands close together",
         {{"Co", 0, 0, 0}, {"F", 2, 0, 0}, {"Cl", -2, 0, 0}, {"Br", 0, 2, 0}, {"I", 0, -2, 0}, {"N", 0.4, 0.4, 2},
          {"O", -0.4, 0.4, 2}},
         few},
        {"all six ligands on one side",
         {{"Co", 0, 0, 0}, {"F", 2, 0, 2}, {"Cl", -2, 0, 2}, {"Br", 0, 2, 2}, {"I", 0, -2, 2}, {"N", 1, 1, 2}, {"O", -1, -1, 2}},
         few + none},
        {"five candidate axes that all hold F2",
         {{"Co", 0, 0, 0}, {"F", 0, 0, 2}, {"Cl", 2, 0, -1.2}, {"Br", c, s, -1.2}, {"I", cc, ss, -1.2}, {"N", cc, -ss, -1.2},
          {"O", c, -s, -1.2}},
         none},
        {"a bipyramid with all ligands on one side",
         {{"P", 0, 0, 0}, {"F", 2, 0, 2}, {"Cl", -2, 0, 2}, {"Br", 0, 2, 2}, {"I", 0, -2, 2}, {"N", 0, 0, 2}}, few + none},
    };
    for (const auto &x : cases) {
        std::vector<hxtest::drawbond> bonds;
        for (int k = 2; k <= static_cast<int>(x.atoms.size()); ++k) bonds.push_back({1, k, 1});
        ASSERT_TRUE(perceived(hxtest::drawing(x.atoms, bonds, "3D"))) << x.what;
        EXPECT_EQ(linesof(said, "clcster3()"), x.messages) << x.what;
        xyz.clear();
    }
}

TEST_F(Stereo3d, DoubleAndAmideBondsTakeTheirSenseFromTheTorsion)
{
    auto butene = [](double x4, double y4, double z4) {
        return hxtest::drawing({{"C", 0.5, 0, 0.1}, {"C", 1.8, 0, 0.1}, {"C", 0, 0.8, 0.1}, {"C", x4, y4, z4}},
                               {{1, 2, 2}, {1, 3, 1}, {2, 4, 1}}, "3D");
    };
    struct row {
        const char *what;
        std::string rec;
        int bits;
    } rows[] = {
        {"cis", butene(2.3, 0.8, 0.1), bcis},
        {"trans", butene(2.3, -0.8, 0.1), btrans},
        {"twisted past 90 degrees", butene(2.3, -0.1, 0.9), btrans},
        // On the line of the double bond, or nearly so (the end of an
        // azide or a cumulene), there is no torsion: no configuration, not
        // trans.
        {"on a line", butene(3.3, 0, 0.1), 0},
        {"nearly on a line (176 degrees)", butene(3.3, 0.1, 0.1), 0},
    };
    for (const row &r : rows) {
        ASSERT_TRUE(perceived(r.rec)) << r.what;
        EXPECT_EQ(core::getbflg(1, 2) & (bcis | btrans), r.bits) << r.what;
    }
    // N-methylacetamide, C1 and C5 on either side of the C2-N4 bond.
    const std::string nma = hxtest::drawing(
        {{"C", 0, 0, 0.1}, {"C", 1.5, 0, 0.1}, {"O", 2.1, 1.0, 0.1}, {"N", 2.2, -1.2, 0.1}, {"C", 3.65, -1.25, 0.1}},
        {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}, {4, 5, 1}}, "3D");
    ASSERT_TRUE(perceived(nma));
    EXPECT_EQ(core::getbflg(2, 4) & (bcis | btrans), 0);
    amide = 1;
    ASSERT_TRUE(perceived(nma));
    EXPECT_EQ(core::getbflg(2, 4) & (bcis | btrans), btrans);
}

TEST_F(Stereo3d, TrigonalBipyramidsTakeTheirAxisAndHandFromCoordinatesAndDrawings)
{
    // P1 with five different ligands. The same configuration given as 3D
    // coordinates and as a drawing (axis up and down the page, viewer on +z,
    // an equatorial ligand wedged towards the viewer or hashed away from it)
    // has the same descriptor; its mirror image the opposite one. The ligand
    // order is the axial pair, then the equatorial ligands ascending.
    using hxtest::drawatom;
    const double r3 = 1.7320508075688772;
    struct {
        const char *what;
        std::vector<drawatom> atoms;
        int stereo5, stereo6;  // MDL bond stereo of P1-I5 and P1-N6 in the drawings
        const char *dim;
        int st;
        std::vector<int> lig;
    } cases[] = {
        {"3D, N6 in front", {{"P", 0, 0, 0}, {"F", 0, 2, 0}, {"Cl", 0, -2, 0}, {"Br", 2, 0, 0}, {"I", -1, 0, -r3}, {"N", -1, 0, r3}},
         0, 0, "3D", -5, {2, 3, 4, 5, 6, 0}},
        {"3D, I5 in front", {{"P", 0, 0, 0}, {"F", 0, 2, 0}, {"Cl", 0, -2, 0}, {"Br", 2, 0, 0}, {"I", -1, 0, r3}, {"N", -1, 0, -r3}},
         0, 0, "3D", 5, {2, 3, 4, 5, 6, 0}},
        {"3D, axis Br4-I5", {{"P", 0, 0, 0}, {"F", 2, 0, 0}, {"Cl", -1, r3, 0}, {"Br", 0, 0, 2}, {"I", 0, 0, -2}, {"N", -1, -r3, 0}},
         0, 0, "3D", -5, {4, 5, 2, 3, 6, 0}},
        {"2D, N6 wedged, I5 hashed", {{"P", 0, 0}, {"F", 0, 2}, {"Cl", 0, -2}, {"Br", 2, 0}, {"I", -1, -0.5}, {"N", -1, 0.5}},
         6, 1, "2D", -5, {2, 3, 4, 5, 6, 0}},
        {"2D, N6 hashed, I5 wedged", {{"P", 0, 0}, {"F", 0, 2}, {"Cl", 0, -2}, {"Br", 2, 0}, {"I", -1, -0.5}, {"N", -1, 0.5}},
         1, 6, "2D", 5, {2, 3, 4, 5, 6, 0}},
        {"2D, only I5 hashed", {{"P", 0, 0}, {"F", 0, 2}, {"Cl", 0, -2}, {"Br", 2, 0}, {"I", -1, -0.5}, {"N", -1, 0.5}},
         6, 0, "2D", -5, {2, 3, 4, 5, 6, 0}},
        {"2D, only N6 hashed", {{"P", 0, 0}, {"F", 0, 2}, {"Cl", 0, -2}, {"Br", 2, 0}, {"I", -1, -0.5}, {"N", -1, 0.5}},
         0, 6, "2D", 5, {2, 3, 4, 5, 6, 0}},
    };
    for (auto &c : cases) {
        const std::string rec = hxtest::drawing(
            c.atoms, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1, c.stereo5}, {1, 6, 1, c.stereo6}}, c.dim);
        ASSERT_TRUE(perceived(rec)) << c.what;
        EXPECT_EQ(st(1), c.st) << c.what << "\n" << said;
        EXPECT_EQ(std::vector<int>(curmol->at(1).lig, curmol->at(1).lig + maxnb), c.lig) << c.what;
        xyz.clear();
        xy.clear();
    }
}

}  // namespace
