// Hydrogens for given 3D structures ("-d no3d,wh"): every implicit hydrogen
// becomes an atom at its standard distance and angles while the given atoms
// keep their places; measured on the written models.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/builder/sdrecords.h"
#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"

namespace {

using hxtest::sdangle;
using hxtest::sddist;
using hxtest::sdrecord;
using hxtest::sdtorsion;
using ::testing::HasSubstr;

// Builds small 3D records from hand-placed heavy atoms, runs the engine on them with hydrogens
// switched on, and measures the model it writes. Each test passes its atoms and bonds through one
// record builder and usually one run helper, then uses the neighbour helpers to find the added
// hydrogens by atom number. Atom numbers count from 1 as in the bonds, while the atom vectors
// count from 0.
struct given {
    const char *sym;
    double x, y, z;
};

std::string record(const std::vector<given> &atoms, const std::vector<std::array<int, 3>> &bonds)
{
    std::vector<std::string> al, bl;
    for (const given &a : atoms) al.push_back(hxtest::atomline(a.x, a.y, a.z, a.sym));
    for (const auto &b : bonds) bl.push_back(hxtest::bondline(b[0], b[1], b[2]));
    return hxtest::sdrec("given", al, bl, "", "", "3D");
}

// The written model; fails the test unless there is exactly one.
sdrecord addh(const std::string &in, std::string *msg = nullptr)
{
    const hxtest::result r = hxtest::run("halvex -d no3d,wh", in);
    if (msg != nullptr) *msg = r.msg;
    const std::vector<sdrecord> recs = hxtest::sdrecords(r.out);
    // An ASSERT cannot be used in a function that returns a value, so the test goes on with an
    // empty record; callers must assert a count before they index atoms or hydrogens.
    EXPECT_EQ(recs.size(), 1u) << r.msg;
    return recs.empty() ? sdrecord{} : recs[0];
}

// The atoms bonded to a.
std::vector<int> bonded(const sdrecord &r, int a)
{
    std::vector<int> v;
    for (const hxtest::sdbond &b : r.bonds) {
        // A bond may name the atom at either end, so both ends are compared.
        if (b.a == a) v.push_back(b.b);
        if (b.b == a) v.push_back(b.a);
    }
    return v;
}

std::vector<int> hydrogens(const sdrecord &r, int a)
{
    std::vector<int> v;
    for (int b : bonded(r, a))
        if (r.atoms[static_cast<size_t>(b - 1)].el == "H") v.push_back(b);
    return v;
}

// Every angle at a that involves one of its hydrogens, within tol of want.
void anglesat(const sdrecord &r, int a, double want, double tol)
{
    const std::vector<int> nb = bonded(r, a), hs = hydrogens(r, a);
    for (int h : hs)
        for (int y : nb) {
            if (y == h) continue;
            EXPECT_NEAR(sdangle(r, h, a, y), want, tol) << "angle " << h << "-" << a << "-" << y;
        }
}

TEST(Addh3d, MethaneFromALoneCarbon)
{
    std::string msg;
    const sdrecord r = addh(record({{"C", 1, 2, 3}}, {}), &msg);
    EXPECT_THAT(msg, HasSubstr("   4 Hydrogen(s) added\n"));
    ASSERT_EQ(r.atoms.size(), 5u);
    const std::vector<int> hs = hydrogens(r, 1);
    ASSERT_EQ(hs.size(), 4u);
    // Equal lengths are held to 0.001, tighter than the length itself, which only has to be near
    // 1.09.
    for (int h : hs) EXPECT_NEAR(sddist(r, 1, h), sddist(r, 1, hs[0]), 1e-3);
    EXPECT_NEAR(sddist(r, 1, hs[0]), 1.09, 0.03);
    anglesat(r, 1, 109.47, 0.5);
    EXPECT_NEAR(r.atoms[0].p[0], 1.0, 1e-4);
}

TEST(Addh3d, EthanolKeepsItsAtomsAndPutsTheHydroxylHydrogenAnti)
{
    const std::vector<given> heavy = {{"C", 0, 0, 0.1}, {"C", 1.52, 0, 0.1}, {"O", 2.03, 1.35, 0.1}};
    const sdrecord r = addh(record(heavy, {{1, 2, 1}, {2, 3, 1}}));
    // Three given atoms plus 3, 2 and 1 hydrogens make 9.
    ASSERT_EQ(r.atoms.size(), 9u);
    for (size_t i = 0; i < heavy.size(); ++i) {
        EXPECT_EQ(r.atoms[i].el, heavy[i].sym);
        EXPECT_NEAR(r.atoms[i].p[0], heavy[i].x, 1e-4);
        EXPECT_NEAR(r.atoms[i].p[1], heavy[i].y, 1e-4);
        EXPECT_NEAR(r.atoms[i].p[2], heavy[i].z, 1e-4);
    }
    EXPECT_EQ(hydrogens(r, 1).size(), 3u);
    EXPECT_EQ(hydrogens(r, 2).size(), 2u);
    ASSERT_EQ(hydrogens(r, 3).size(), 1u);
    anglesat(r, 1, 109.47, 0.5);
    // The tolerance is wider here because the given C-C-O angle is fixed at about 110.7 degrees,
    // not 109.47.
    anglesat(r, 2, 109.47, 3.0);
    // The absolute value lets -180 and 180 both count as anti.
    EXPECT_NEAR(std::fabs(sdtorsion(r, 1, 2, 3, hydrogens(r, 3)[0])), 180.0, 1.0);
}

TEST(Addh3d, AmideHydrogensLieInThePlaneOfTheAmide)
{
    // Acetamide: C1, the carbonyl C2 with O3 and N4.
    const sdrecord r = addh(record({{"C", 0, 0, 0.1}, {"C", 1.5, 0, 0.1}, {"O", 2.1, 1.05, 0.1}, {"N", 2.2, -1.2, 0.1}},
                                   {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}}));
    const std::vector<int> hs = hydrogens(r, 4);
    ASSERT_EQ(hs.size(), 2u);
    for (int h : hs) {
        const double t = std::fabs(sdtorsion(r, 3, 2, 4, h));
        // Distance from the plane on either side: a torsion of 179.5 gives 0.5 and one of 0.4
        // gives 0.4, so cis and trans both pass.
        EXPECT_LT(std::fmin(t, 180.0 - t), 1.0) << "torsion O3-C2-N4-" << h;
    }
    // Also keeps the two hydrogens apart: both on the same side would make their angle near 0.
    anglesat(r, 4, 120.0, 3.0);
}

TEST(Addh3d, TheAmineOfACyanamideGetsItsHydrogens)
{
    // N1#C2-N3: nothing beyond the straight chain gives N3's hydrogens a
    // torsion reference.
    const sdrecord r =
        addh(record({{"N", 0, 0, 0.1}, {"C", 1.16, 0, 0.1}, {"N", 2.5, 0, 0.1}}, {{1, 2, 3}, {2, 3, 1}}));
    const std::vector<int> hs = hydrogens(r, 3);
    ASSERT_EQ(hs.size(), 2u);
    for (int h : hs) {
        EXPECT_NEAR(sddist(r, 3, h), 1.0, 0.06);
        EXPECT_GT(sdangle(r, 2, 3, h), 100.0);
    }
    // With N-H lengths of 1.0, a distance of 1.4 means an H-N-H angle of about 89 degrees, so
    // coinciding hydrogens fail.
    EXPECT_GT(sddist(r, hs[0], hs[1]), 1.4);
}

TEST(Addh3d, HydrogensFollowTheirFragment)
{
    // Methanol and a water molecule: each fragment's hydrogens come right
    // after its atoms.
    const sdrecord r = addh(record({{"C", 0, 0, 0.1}, {"O", 1.43, 0, 0.1}, {"O", 5, 5, 5}}, {{1, 2, 1}}));
    std::string order;
    for (const hxtest::sdatom &a : r.atoms) order += a.el;
    EXPECT_EQ(order, "COHHHHOHH");
    // The water oxygen, third in the input, is atom 7 because methanol's four hydrogens come
    // before it.
    anglesat(r, 7, 104.5, 5.0);
}

TEST(Addh3d, AStructureWithoutImplicitHydrogensStaysAsItIs)
{
    const std::string in = record({{"C", 0, 0, 0.1}, {"Cl", 1.77, 0, 0.1}, {"Cl", -0.59, 1.67, 0.1},
                                   {"Cl", -0.59, -0.83, 1.55}, {"Cl", -0.59, -0.83, -1.35}},
                                  {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
    const hxtest::result r = hxtest::run("halvex -d no3d,wh", in);
    // The message must be absent altogether; a line reporting 0 hydrogens would fail too.
    EXPECT_THAT(r.msg, ::testing::Not(HasSubstr("Hydrogen(s) added")));
    const std::vector<sdrecord> recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].atoms.size(), 5u);
}

}  // namespace
