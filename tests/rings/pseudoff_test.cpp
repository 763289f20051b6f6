// The pseudo force field on small molecules, measured: ring shapes, bond
// lengths and angles, restraints, repulsion, the terms a molecule gets and
// their weights, working copies read through their labels, and the trace.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/intcoord.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "engine/options.h"
#include "perception/ringperception.h"
#include "rings/bigmode.h"
#include "rings/pseudoatom.h"
#include "rings/pseudoff.h"
#include "tests/rings/pffsupport.h"

namespace {

using namespace hx;
using namespace hx::ringconf;
using hxtest::angleof;
using hxtest::distof;
using hxtest::torsof;
using ::testing::AllOf;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr double deg = 0.0174532925199433;

class Pff : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::icinit();
        trace = {};
        bigmode = 0;
    }
    void TearDown() override
    {
        trace = {};
        bigmode = 0;
        rgeofree();
        freerstr();
    }
};

// Ring torsion targets as the ring builder sets them: about the bond from
// ring atom k to k+1 (atoms 1..n), standard and working value, fixed.
void ringtargets(const std::vector<double> &t)
{
    const int n = int(t.size());
    auto at = [n](int k) { return (k % n + n) % n + 1; };
    for (int k = 0; k < n; ++k) {
        const int a = at(k - 1), b = at(k), c = at(k + 1), d = at(k + 2);
        ASSERT_EQ(builder::setta(a, b, c, d, t[size_t(k)] * deg, builder::icboth), 1);
        builder::markta(a, b, c, d);
    }
}

// Ring atoms 1..n: bond lengths and 1-3 angles as the tables give them.
void expecttables(int n, double dl, double da)
{
    for (int k = 0; k < n; ++k) {
        const int a = k + 1, b = (k + 1) % n + 1, c = (k + 2) % n + 1;
        EXPECT_NEAR(distof(a, b), builder::getbl(a, b, builder::iccur), dl) << a << "-" << b;
        EXPECT_NEAR(angleof(a, b, c), builder::getba(a, b, c, builder::iccur) / deg, da) << a << "-" << b << "-" << c;
    }
}

TEST_F(Pff, CyclohexaneFromAFlatRingTakesTheChairOfItsTargets)
{
    for (double sign : {1.0, -1.0}) {
        hxtest::icsetup("C1CCCCC1");
        const double t = 55 * sign;
        ringtargets({t, -t, t, -t, t, -t});
        hxtest::layout(hxtest::ringat(6, 1.5, 0.0));
        rgeo(0);
        expecttables(6, 0.01, 1.5);
        // Torsion about the bond from ring atom k to k+1 has the sign of
        // its target.
        for (int k = 0; k < 6; ++k) {
            const int a = (k + 5) % 6 + 1, b = k + 1, c = (k + 1) % 6 + 1, d = (k + 2) % 6 + 1;
            const double target = k % 2 ? -t : t;
            EXPECT_GT(torsof(a, b, c, d) * target, 0) << sign << " bond " << b << "-" << c;
            EXPECT_NEAR(std::fabs(torsof(a, b, c, d)), 57.5, 7.5) << sign << " bond " << b << "-" << c;
        }
    }
}

TEST_F(Pff, BenzeneBecomesPlanar)
{
    hxtest::icsetup("C1=CC=CC=C1");
    hxtest::layout(hxtest::ringat(6, 1.4, 0.25));
    rgeo(0);
    expecttables(6, 0.01, 1.0);
    for (int k = 0; k < 6; ++k) {
        const int a = k + 1, b = (k + 1) % 6 + 1, c = (k + 2) % 6 + 1, d = (k + 3) % 6 + 1;
        EXPECT_LT(std::fabs(torsof(a, b, c, d)), 1.0) << a;
        // The hydrogen of atom b (atom 6 + b) lies in the ring plane.
        EXPECT_GT(std::fabs(torsof(a, b, c, 6 + c)), 179.0) << c;
    }
}

TEST_F(Pff, RestraintPullsTwoAtomsToItsDistance)
{
    hxtest::icsetup("CCCCCC");
    hxtest::layout({{0, 0, 0}, {1.5, 0, 0}, {2.2, 1.3, 0}, {3.7, 1.3, 0}, {4.4, 2.6, 0}, {5.9, 2.6, 0}});
    ASSERT_GT(distof(1, 6), 5.0);
    rstrtab = {{1, 6, 3.2, 50.34}};
    nrstr = 1;
    rgeo(0);
    EXPECT_NEAR(distof(1, 6), 3.2, 0.05);
    for (int a = 1; a < 6; ++a) EXPECT_NEAR(distof(a, a + 1), builder::getbl(a, a + 1, builder::iccur), 0.02);
    // Without the restraint nothing draws the ends together.
    freerstr();
    hxtest::layout({{0, 0, 0}, {1.5, 0, 0}, {2.2, 1.3, 0}, {3.7, 1.3, 0}, {4.4, 2.6, 0}, {5.9, 2.6, 0}});
    rgeo(0);
    EXPECT_GT(distof(1, 6), 5.0);
}

TEST_F(Pff, RepulsionSeparatesAtomsInContact)
{
    // Two methanes 2.0 apart: no term joins them unless repulsion is on.
    hxtest::icsetup("C.C");
    auto molof = [](int a) { return a == 1 || (a >= 3 && a <= 6) ? 1 : 2; };
    hxtest::layout({{0, 0, 0}, {2.0, 0, 0}});
    rgeoset(0);
    EXPECT_EQ(rgeoenergies().nvdw, 0);
    for (const distterm &t : rgeodists()) EXPECT_EQ(molof(t.a), molof(t.b));
    rgeofree();
    rgeoset(1);
    // The pairs in contact, each of one atom of either molecule.
    EXPECT_GT(rgeoenergies().nvdw, 1);
    bool cc = false;
    for (const vdwpair &p : rgeovdws()) {
        EXPECT_NE(molof(p.i), molof(p.j));
        cc = cc || (p.i == 1 && p.j == 2);
    }
    EXPECT_TRUE(cc);
    rgeofree();
    rgeo(1);
    EXPECT_GT(distof(1, 2), 3.0);
    for (int h = 3; h <= 10; ++h) EXPECT_NEAR(distof(h, molof(h)), builder::getbl(h, molof(h), 1), 0.02);
}

TEST_F(Pff, AtomsCloserThan07AreShakenApartAtTheSetUp)
{
    hxtest::icsetup("C.C");
    hxtest::layout({{0, 0, 0}, {0.3, 0, 0}});
    const std::vector<vec3> start = xyz;
    rgeoset(1);
    const std::span<double> x = rgeocoords();
    // The second atom of the pair moves, by at most 0.05 per coordinate.
    double moved = 0;
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(x[size_t(c)], start[0][size_t(c)]);
        EXPECT_LE(std::fabs(x[size_t(3 + c)] - start[1][size_t(c)]), 0.05);
        moved += std::fabs(x[size_t(3 + c)] - start[1][size_t(c)]);
    }
    EXPECT_GT(moved, 0.0);
}

TEST_F(Pff, PseudoAtomsTakeTheirGeometryFromTheCoordinatesAndNeverRepel)
{
    hxtest::icsetup("C.C");
    hxtest::layout({{0, 0, 0}, {2.5, 0, 0}});
    const int q = addpseudo(1);
    ASSERT_EQ(q, 11);
    EXPECT_EQ(curmol->at(q).la, 0);
    EXPECT_EQ(core::nconn(1), 4);
    ASSERT_EQ(xyz.size(), 11u);
    xyz[10] = {2.4, 0.1, 0.0};  // on the other carbon
    rgeoset(0);
    int bonded = 0, pairs13 = 0;
    for (const distterm &t : rgeodists()) {
        if (t.a != q && t.b != q) continue;
        const int o = t.a == q ? t.b : t.a;
        if (o == 1) {
            ++bonded;
            EXPECT_NEAR(t.target, distof(q, o) * distof(q, o), 1e-9);
            EXPECT_EQ(t.k, 25.17);
        } else {
            // Over the carbon: the pseudo atom's bond and the angle as they
            // stand, the C-H bond from the table.
            ++pairs13;
            const double r1 = distof(q, 1), r2 = builder::getbl(1, o, builder::iccur);
            const double c = std::cos(angleof(q, 1, o) * deg);
            EXPECT_NEAR(t.target, r1 * r1 + r2 * r2 - 2 * r1 * r2 * c, 1e-9) << o;
            EXPECT_EQ(t.k, 10.0);
        }
    }
    EXPECT_EQ(bonded, 1);
    EXPECT_EQ(pairs13, 4);
    rgeofree();
    rgeoset(1);
    EXPECT_GT(rgeoenergies().nvdw, 0);
    for (const vdwpair &p : rgeovdws()) EXPECT_TRUE(p.i != q && p.j != q);
}

// Weights of the torsion-volume terms of the ring bonds, by ring.
std::vector<double> ringtorsionweights(const char *smiles)
{
    hxtest::icsetup(smiles);
    hxtest::layout({});
    rgeoset(0);
    std::vector<double> k;
    for (const planterm &t : rgeotorsions()) k.push_back(t.k);
    rgeofree();
    return k;
}

TEST_F(Pff, RingTorsionTerms)
{
    using ::testing::Each;
    using ::testing::SizeIs;
    EXPECT_THAT(ringtorsionweights("C1CC1"), SizeIs(0));
    EXPECT_THAT(ringtorsionweights("C1CCC1"), AllOf(SizeIs(4), Each(0.4)));
    EXPECT_THAT(ringtorsionweights("C1CCCCC1"), AllOf(SizeIs(6), Each(0.4)));
    EXPECT_THAT(ringtorsionweights("C1CCCCCC1"), AllOf(SizeIs(7), Each(40.0)));
    EXPECT_THAT(ringtorsionweights("C1CCCCCCCC1"), AllOf(SizeIs(9), Each(40.0)));
    EXPECT_THAT(ringtorsionweights("C1CCCCCCCCC1"), SizeIs(0));
    // Decalin: the shared bond gets none.
    EXPECT_THAT(ringtorsionweights("C1CCC2CCCCC2C1"), AllOf(SizeIs(10), Each(0.4)));
    // Double bonds and the single bond between them neither.
    EXPECT_THAT(ringtorsionweights("C1=CC=CCC1"), SizeIs(3));
    // In a big ring system only the cumulene keeps its term.
    EXPECT_THAT(ringtorsionweights("C1CCCCC1C=C=CC"), AllOf(SizeIs(7), Contains(40.0)));
    bigmode = 1;
    EXPECT_THAT(ringtorsionweights("C1CCCCC1C=C=CC"), ElementsAre(40.0));
}

TEST_F(Pff, FixedTwistOfAConjugatedRingBondMakesItATorsionBond)
{
    // Cyclohexa-1,3-diene: the single bond 2-3 between the double bonds is
    // conjugated (bond type 10). Fixed at 20 degrees by the ring builder it
    // gets a ring torsion term instead of its planarity term; at 5 degrees,
    // or not fixed, it stays planar.
    auto terms = [](double fixdeg, bool fix) {
        hxtest::icsetup("C1=CC=CCC1");
        EXPECT_EQ(bondtyp[size_t(builder::blrowof(2, 3))], 10);
        builder::setta(1, 2, 3, 4, fixdeg * deg, builder::icboth);
        if (fix) builder::markta(1, 2, 3, 4);
        hxtest::layout({});
        rgeoset(0);
        int plan23 = 0, tors23 = 0;
        for (const planterm &t : rgeoplans()) plan23 += t.atoms[0] == 2 && t.atoms[1] == 3;
        for (const planterm &t : rgeotorsions()) tors23 += t.atoms[0] == 2 && t.atoms[1] == 3;
        rgeofree();
        return std::pair<int, int>{plan23, tors23};
    };
    EXPECT_EQ(terms(20, true), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(terms(-170, true), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(terms(5, true), (std::pair<int, int>{1, 0}));
    EXPECT_EQ(terms(175, true), (std::pair<int, int>{1, 0}));
    EXPECT_EQ(terms(20, false), (std::pair<int, int>{1, 0}));
}

TEST_F(Pff, PlanarityTerms)
{
    struct row {
        const char *smiles;
        std::vector<double> k;  // trigonal centres first, then double bonds
    };
    const std::vector<row> rows = {
        {"C=C", {5.0, 5.0, 4.54}},
        {"CC(=O)C", {5.0}},  // the oxygen is terminal
        {"C=CC=C", {5.0, 5.0, 5.0, 5.0, 4.54, 0.67, 4.54}},
        {"C=C=C", {5.0, 5.0}},  // the centre has two neighbours
        {"CCC", {}},
    };
    for (const row &r : rows) {
        hxtest::icsetup(r.smiles);
        hxtest::layout({});
        rgeoset(0);
        std::vector<double> k;
        for (const planterm &t : rgeoplans()) k.push_back(t.k);
        EXPECT_EQ(k, r.k) << r.smiles;
        rgeofree();
    }
}

TEST_F(Pff, DistanceTermWeights)
{
    hxtest::icsetup("CCC");
    hxtest::layout({});
    auto k12 = [](double len) {
        builder::setbl(1, 2, len, builder::iccur);
        rgeoset(0);
        double k = 0;
        for (const distterm &t : rgeodists())
            if (t.a == 1 && t.b == 2) {
                k = t.k;
                EXPECT_NEAR(t.target, len * len, 1e-5);
            }
        rgeofree();
        return k;
    };
    EXPECT_EQ(k12(2.8), 25.17);
    EXPECT_EQ(k12(2.81), 2.517);
    // 1-3 pairs through the middle carbon, by its geometry type.
    auto k13 = [](int geo) {
        geotyp[2] = geo;
        rgeoset(0);
        double k = 0;
        for (const distterm &t : rgeodists())
            if (t.a == 1 && t.b == 3) k = t.k;
        rgeofree();
        return k;
    };
    EXPECT_EQ(k13(4), 2.79);
    EXPECT_EQ(k13(5), 0.558);
    EXPECT_EQ(k13(6), 0.558);
}

TEST_F(Pff, WorkingCopyReadsTheTablesThroughItsLabels)
{
    // Toluene with its methyl and hydrogens deleted: ring atoms 1..6 carry
    // labels 2..7, so the bond rows of the copy differ from the molecule's.
    hxtest::icsetup("CC1=CC=CC=C1");
    hxtest::layout(hxtest::ringat(7, 1.4, 0.1));
    auto ringk = [] {
        std::vector<double> k;
        for (const planterm &t : rgeoplans())
            if (t.k != 5.0) k.push_back(t.k);  // the double bonds
        return k;
    };
    rgeoset(0);
    const std::vector<double> whole = ringk();
    rgeofree();
    ASSERT_THAT(whole, AllOf(::testing::SizeIs(6), ::testing::Each(2.53)));
    mol *m = curmol;
    curmol = core::dupmol(m);
    std::vector<char> del(size_t(curmol->nat) + 1, 0);
    for (int a = 1; a <= curmol->nat; ++a) del[size_t(a)] = !(curmol->at(a).alabel & aring);
    core::delmarked(del);
    xyz.erase(xyz.begin());
    xyz.resize(6);
    perception::ringset(1);
    ASSERT_EQ(curmol->nat, 6);
    ASSERT_EQ(curmol->at(1).la, 2);
    rgeoset(0);
    EXPECT_EQ(ringk(), whole);
    for (const distterm &t : rgeodists()) {
        if (core::bndord(t.a, t.b) == 0) continue;
        EXPECT_NEAR(t.target, std::pow(builder::getbl(t.a + 1, t.b + 1, builder::iccur), 2), 1e-5);
    }
    rgeofree();
    rgeo(0);
    for (int k = 0; k < 6; ++k) EXPECT_LT(std::fabs(torsof(k + 1, (k + 1) % 6 + 1, (k + 2) % 6 + 1, (k + 3) % 6 + 1)), 1.0);
    core::freemol(curmol);
    curmol = m;
}

TEST_F(Pff, RunsRepeatExactly)
{
    // Close atoms are shaken and the runs restart from the same seed.
    hxtest::icsetup("C1CCCCC1.C");
    auto once = [] {
        hxtest::layout(hxtest::ringat(6, 1.5, 0.2));
        xyz[6] = {0.2, 0.1, 0.3};  // the methane carbon inside the ring
        rgeo(1);
        return xyz;
    };
    const std::vector<vec3> first = once();
    EXPECT_EQ(once(), first);
}

TEST_F(Pff, MoleculeWithoutTermsOnlyTriesTheNewtonStart)
{
    hxtest::icsetup("C.C");
    core::freecur();
    curmol = core::newmol(1);
    curmol->nat = 1;
    curmol->at(1).sy = 54;
    curmol->at(1).la = 1;
    xyz = {{1.0, 2.0, 3.0}};
    trace.p = 1;
    rgeo(1);
    EXPECT_EQ(xyz[0], (vec3{1.0, 2.0, 3.0}));
    std::string said = hxtest::said;
    const std::string timeline = "Optimization time: 0 sec\n";
    for (size_t at = said.find("Optimization time: "); at != std::string::npos; at = said.find("Optimization time: ", at + 1))
        said.replace(at, said.find('\n', at) + 1 - at, timeline);
    const std::string table = "INFORMATION rgeo(): Pseudo Force Field Energies\n"
                              "                           (energy, gnorm, count)\n"
                              "    0.0000    0.0000    0   TOTAL ENERGY\n"
                              "    0.0000    0.0000    0   COMPRESS + BENDING\n"
                              "    0.0000    0.0000    0   PLANAR\n"
                              "    0.0000    0.0000    0   TORSION 4-9 RINGS/CUMULENES\n"
                              "    0.0000    0.0000    0   VANDERWAALS\n" + timeline;
    EXPECT_EQ(said, "\nINFORMATION rgeo(): Starting with 0 interactions\n"
                    "   Initial energy     0.0000\n" + table +
                    "   Starting the initial matrix optimization to avoid problems\n"
                    "INFORMATION blkdiag(): Initial function value     0.0000\n"
                    "ERROR blkdiag(): dxx = 0 (point 1)\n"
                    "      Energy now     0.0000\n"
                    "   Starting Fletcher/Reeves optimization to improve convergence\n"
                    "      Energy now     0.0000\n" + table);
}

TEST_F(Pff, OptimiserTrace)
{
    hxtest::icsetup("C1CCCCC1");
    hxtest::layout(hxtest::ringat(6, 1.5, 0.3));
    rgeo(0);
    EXPECT_EQ(hxtest::said, "");
    const std::vector<vec3> quiet = xyz;
    trace.p = 1;
    hxtest::layout(hxtest::ringat(6, 1.5, 0.3));
    rgeo(0);
    EXPECT_EQ(xyz, quiet);
    const std::string &s = hxtest::said;
    // 18 bonds, 36 1-3 pairs, 6 ring torsions.
    EXPECT_THAT(s, StartsWith("\nINFORMATION rgeo(): Starting with 60 interactions\n   Initial energy "));
    EXPECT_THAT(s, HasSubstr("   Starting the initial Fletcher/Reeves optimization\n"));
    EXPECT_THAT(s, HasSubstr("   Starting the block diagonal matrix optimization\n"));
    EXPECT_THAT(s, HasSubstr("INFORMATION blkdiag(): Initial function value "));
    EXPECT_THAT(s, ::testing::ContainsRegex("   60   TOTAL ENERGY\n"));
    EXPECT_THAT(s, ::testing::ContainsRegex("   54   COMPRESS \\+ BENDING\n"));
    EXPECT_THAT(s, ::testing::ContainsRegex("    6   TORSION 4-9 RINGS/CUMULENES\n"));
    EXPECT_THAT(s, HasSubstr("Optimization time: "));
}

}  // namespace
