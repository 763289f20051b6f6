// The refinement driver: the biphenyl twist on planar biaryls, the rotation
// of one side of a bond, and the refinement of crowded acyclic models
// through the engine call, read from its trace and measured on its output.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gen3d/refine.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "tests/gen3d/refine_support.h"
#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;

// Two hexagons in the x-y plane joined by the bond 6-7 along x: atoms 1-6
// of the first ring (6 at the bond), 7-12 of the second (7 at the bond),
// each ring numbered around itself.
void planarbiaryl()
{
    constexpr double side = 1.39, link = 1.49;
    xyz.assign(12, vec3{0.0, 0.0, 0.0});
    const double ca = -link / 2 - side, cb = link / 2 + side;
    for (int k = 0; k < 6; ++k) {
        // Atom 6 points at the other ring, 1..5 follow around the hexagon.
        const double a = (k + 1) % 6 * hx::pi / 3;
        xyz[static_cast<size_t>(k)] = {ca + side * std::cos(a), side * std::sin(a), 0.0};
    }
    for (int k = 0; k < 6; ++k) {
        const double a = hx::pi - k * hx::pi / 3;
        xyz[static_cast<size_t>(6 + k)] = {cb + side * std::cos(a), side * std::sin(a), 0.0};
    }
}

// Smallest |torsion| between an ortho atom of each ring across 6-7.
double orthotorsion(int q1, int q2, int r1, int r2)
{
    double best = 180.0;
    for (int q : {q1, q2})
        for (int r : {r1, r2}) best = std::min(best, std::fabs(hxtest::xyztor(q, 6, 7, r)));
    return best;
}

TEST(Biphenyl, TwistsPlanarAndShallowBiarylsToFortyDegrees)
{
    struct twistcase {
        double start;  // torsion of the second ring before the rule
        double after;  // smallest ortho torsion after it
        const char *trace;
    };
    for (const twistcase &c : {twistcase{0.0, 40.0, ": 40.0\n"}, twistcase{30.0, 40.0, ": 10.0\n"},
                               twistcase{-20.0, 40.0, ": -20.0\n"}, twistcase{50.0, 50.0, ": 0.0\n"}}) {
        SCOPED_TRACE(c.start);
        ASSERT_TRUE(hxtest::g3mol("c1ccccc1-c1ccccc1"));
        planarbiaryl();
        gen3d::rotbond(c.start * builder::degrad, 6, 7);
        trace.y = 1;
        gen3d::biphenyl();
        trace.y = 0;
        EXPECT_NEAR(orthotorsion(1, 5, 8, 12), c.after, 0.01);
        EXPECT_THAT(hxtest::said, HasSubstr("INFORMATION biphenyl(): Applying the biphenyl rule to: "));
        EXPECT_THAT(hxtest::said, HasSubstr(c.trace));
        // The rings keep their shape.
        EXPECT_NEAR(hx::dist3(xyz[7], xyz[10]), 2 * 1.39, 1e-9);
    }
}

TEST(Biphenyl, ARingNitrogenOrthoToTheBondCountsAsUncrowded)
{
    struct hetcase {
        const char *smiles;
        double after;
    };
    // 2-phenylpyridine still has a CH ortho on each ring; 2-phenylpyrimidine
    // has nitrogen on both ortho positions of one ring and stays planar.
    for (const hetcase &c : {hetcase{"c1ccccc1-c1ccccn1", 40.0}, hetcase{"c1ccccc1-c1ncccn1", 0.0}}) {
        SCOPED_TRACE(c.smiles);
        ASSERT_TRUE(hxtest::g3mol(c.smiles));
        planarbiaryl();
        gen3d::biphenyl();
        EXPECT_NEAR(orthotorsion(1, 5, 8, 12), c.after, 0.01);
    }
}

TEST(Rotbond, TurnsTheFarSideRightHandedAndLeavesMarksAloneForZero)
{
    ASSERT_TRUE(hxtest::rawmodel("CCCC", false));
    for (int i = 1; i <= curmol->nat; ++i) curmol->at(i).mark = 7;
    const std::vector<vec3> before = xyz;
    gen3d::rotbond(0.0, 2, 3);
    EXPECT_EQ(xyz, before);
    for (int i = 1; i <= curmol->nat; ++i) EXPECT_EQ(curmol->at(i).mark, 7);
    const double tau = hxtest::xyztor(1, 2, 3, 4);
    gen3d::rotbond(30.0 * builder::degrad, 2, 3);
    EXPECT_NEAR(std::remainder(hxtest::xyztor(1, 2, 3, 4) - tau - 30.0, 360.0), 0.0, 1e-4);
    for (int a : {1, 2, 3}) EXPECT_EQ(xyz[static_cast<size_t>(a - 1)], before[static_cast<size_t>(a - 1)]);
}

TEST(Rrefine, AModelWithoutCrowdedAtomsIsLeftAsBuilt)
{
    ASSERT_TRUE(hxtest::rawmodel("CCCCCC"));
    const std::vector<vec3> before = xyz;
    trace.y = 1;
    EXPECT_EQ(gen3d::rrefine(1), 1);
    trace.y = 0;
    EXPECT_EQ(xyz, before);
    EXPECT_EQ(hxtest::said, "");
}

// Numbers after a text in every line of the trace that holds it.
std::vector<double> traced(const std::string &msg, const std::string &re)
{
    std::vector<double> v;
    const std::regex r(re);
    for (std::sregex_iterator it(msg.begin(), msg.end(), r), end; it != end; ++it) v.push_back(std::stod((*it)[1]));
    return v;
}

TEST(Rrefine, CrowdedAcyclicModelsAreRelievedWithinTheirLimits)
{
    const std::string smi = hxtest::fixture("gen3d/fixtures/crowded.smi");
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -# y", smi);
    const auto recs = hxtest::sdrecords(r.out);
    EXPECT_EQ(recs.size(), static_cast<size_t>(std::count(smi.begin(), smi.end(), '\n')));
    EXPECT_THAT(r.msg, ::testing::Not(HasSubstr("Bad contacts detected")));
    const std::vector<double> sys = traced(r.msg, R"(System \d+: (\d+) bond\(s\) to be rotated)");
    const std::vector<double> evals = traced(r.msg, R"(\n   (\d+) conformer\(s\))");
    ASSERT_FALSE(sys.empty());
    ASSERT_EQ(sys.size(), evals.size());
    for (double n : sys) EXPECT_LE(n, 6.0);
    for (double n : evals) EXPECT_LE(n, 145.0);
    const std::vector<double> begin = traced(r.msg, R"(Begin opttor\(\): (\S+))");
    const std::vector<double> end = traced(r.msg, R"(\nEnd (\S+))");
    ASSERT_EQ(begin.size(), end.size());
    ASSERT_GE(begin.size(), recs.size() / 2);
    for (size_t k = 0; k < begin.size(); ++k) EXPECT_LE(end[k], begin[k]) << k;
    // Without the torsion optimisation only the analysis runs.
    const hxtest::result o = hxtest::run("halvex -i t=smiles -d wh -# y,o", smi);
    EXPECT_THAT(o.msg, HasSubstr("bond(s) to be rotated"));
    EXPECT_THAT(o.msg, ::testing::Not(HasSubstr("Begin opttor()")));
}

TEST(Rrefine, HeavyAtomsAreCrowdedOnlyBelowSevenTenthsOfTheirRadii)
{
    // Built with both ether torsions gauche, the ring oxygens of an acetal
    // link come to 2.13 A, four bonds apart: with the hydrogens as atoms
    // each oxygen's radius is 1.5, the pair is crowded only below 2.1 A, and
    // the model is left as built.
    struct pair {
        const char *smiles;
        int a, b;
    };
    for (const pair &p : {pair{"C1CO[C@@H](O[C@H]2OCCCC2)CC1", 3, 9},
                          pair{"COC(=O)C1=CO[C@@H](O[C@H]2O[C@@H](O)[C@@H](O)[C@@H](O)[C@H]2CO)CC1", 7, 13}}) {
        const auto built = hxtest::sdrecords(hxtest::run("halvex -i t=smiles -d wh -# q", std::string(p.smiles) + "\n").out);
        const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -# y", std::string(p.smiles) + "\n");
        const auto refined = hxtest::sdrecords(r.out);
        ASSERT_EQ(built.size(), 1u);
        ASSERT_EQ(refined.size(), 1u);
        const double d = hxtest::sddist(built[0], p.a, p.b);
        EXPECT_GT(d, 0.7 * (1.5 + 1.5)) << p.smiles;
        EXPECT_LT(d, 2.2) << p.smiles;
        // Other pairs of the model may be crowded; this one is not.
        const std::string listed = " " + std::to_string(p.a) + "--" + std::to_string(p.b) + " ";
        EXPECT_THAT(r.msg, ::testing::Not(HasSubstr(listed))) << p.smiles;
        EXPECT_NEAR(hxtest::sddist(refined[0], p.a, p.b), d, 1e-3) << p.smiles;
    }
}

TEST(Rrefine, AModelCrowdedOnlyByHydrogensGoesThroughTheSystematicSearch)
{
    // Built planar, the methine hydrogen touches an ortho hydrogen of the
    // quinolinone: the conformational analysis over the preferred torsions
    // runs first, then the torsion-space optimisation, and the contact is
    // relieved.
    const std::string sd = hxtest::fixture("gen3d/fixtures/arylether.sdf");
    const auto built = hxtest::sdrecords(hxtest::run("halvex -i t=sdf -d wh -# q", sd).out);
    const hxtest::result r = hxtest::run("halvex -i t=sdf -d wh -# y", sd);
    const auto refined = hxtest::sdrecords(r.out);
    ASSERT_EQ(built.size(), 1u);
    ASSERT_EQ(refined.size(), 1u);
    const size_t search = r.msg.find("INFORMATION rrefine(): System 1: 1 bond(s) to be rotated");
    ASSERT_NE(search, std::string::npos);
    EXPECT_EQ(r.msg.rfind("Begin opttor()", search), std::string::npos);
    EXPECT_NE(r.msg.find("Begin opttor()", search), std::string::npos);
    EXPECT_GT(hxtest::sddist(refined[0], 32, 41), hxtest::sddist(built[0], 32, 41));
}

TEST(Rrefine, HeavyAtomsNoTorsionSeparatesComeApart)
{
    // Records whose models keep heavy atoms that no turn of a bond
    // separates too close. Without the relaxation the fluorinated carbon
    // of the bridged ring stands 1.53 A from a carbon of the aryl group
    // ("Bad contacts detected": the record fails), sulfonamide oxygens
    // 1.99 A from a peri nitro group and a ring carbon 1.85 A from the
    // nitrogen of the neighbouring ring. The urea oxygen against the
    // fluorines of a crowded carbon is crowded only below 0.7 (1.5 + 1.4) A.
    std::istringstream in(hxtest::fixture("gen3d/fixtures/heavycontact.smi"));
    const std::map<std::string, double> apart = {
        {"46911", 2.2}, {"ZINC08585017", 2.2}, {"ZINC12603198", 2.2}, {"ZINC68573540", 0.7 * (1.5 + 1.4)}};
    int seen = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        SCOPED_TRACE(line);
        const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh", line + "\n");
        EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted\n"));
        EXPECT_THAT(r.msg, ::testing::Not(HasSubstr("Bad contacts detected")));
        const auto recs = hxtest::sdrecords(r.out);
        ASSERT_EQ(recs.size(), 1u);
        ASSERT_GT(recs[0].atoms.size(), 0u);
        EXPECT_GT(hxtest::closestcontact(recs[0]), apart.at(line.substr(line.find(' ') + 1)));
        seen += 1;
    }
    EXPECT_EQ(seen, 4);
}

TEST(Rrefine, SnapshotsOfEveryEvaluatedAndEveryTakenConformation)
{
    std::istringstream in(hxtest::fixture("gen3d/fixtures/crowded.smi"));
    std::string smi, line;
    for (int k = 0; k < 3 && std::getline(in, line); ++k) smi += line + "\n";
    std::remove("snapshots.trc");
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -# y,f -t tracefile=snapshots.trc", smi);
    std::ifstream f("snapshots.trc");
    std::stringstream trc;
    trc << f.rdbuf();
    const std::string t = trc.str();
    auto count = [&](const std::string &title) {
        int n = 0;
        for (size_t at = t.find("\n" + title); at != std::string::npos; at = t.find("\n" + title, at + 1)) n += 1;
        return n;
    };
    double evaluated = 0.0;
    for (double n : traced(r.msg, R"(\n   (\d+) conformer\(s\))")) evaluated += n;
    EXPECT_GT(evaluated, 0.0);
    EXPECT_EQ(count("CONFORMER_energy_"), static_cast<int>(evaluated));
    EXPECT_EQ(count("CONFORMER_taken: energy "), static_cast<int>(traced(r.msg, R"(System \d+: (\d+) bond)").size()));
    EXPECT_EQ(count("Before refine()"), 3);
    std::remove("snapshots.trc");
}

// Pairs of atoms more than three bonds apart within f times the sum of
// their contact radii, counted on a written model of carbons and
// hydrogens: 0.75 of the van der Waals radius (C 1.7, H 1.2), 0.2 more per
// hydrogen neighbour, a tenth more for a carbon with four heavy neighbours.
int crowdedpairs(const hxtest::sdrecord &r, double f)
{
    const size_t n = r.atoms.size();
    const auto d = hxtest::bondcounts(r);
    std::vector<double> rad(n + 1);
    for (size_t i = 1; i <= n; ++i) {
        int h = 0, heavy = 0;
        for (size_t j = 1; j <= n; ++j)
            if (d[i][j] == 1) (r.atoms[j - 1].el == "H" ? h : heavy) += 1;
        const bool carbon = r.atoms[i - 1].el == "C";
        EXPECT_TRUE(carbon || r.atoms[i - 1].el == "H") << r.atoms[i - 1].el;
        rad[i] = 0.75 * (carbon ? 1.7 : 1.2) + 0.2 * h;
        if (h + heavy == 4 && h == 0) rad[i] *= 1.1;
    }
    int count = 0;
    for (size_t i = 1; i <= n; ++i)
        for (size_t j = i + 1; j <= n; ++j)
            if ((d[i][j] < 0 || d[i][j] > 3) &&
                hxtest::sddist(r, static_cast<int>(i), static_cast<int>(j)) <= f * (rad[i] + rad[j]))
                count += 1;
    return count;
}

TEST(Rrefine, AModelThatStaysCrowdedIsWrittenWithAWarningThatCountsItsPairs)
{
    // Four tert-butyl groups on one carbon, six on a benzene ring: no turn
    // of a bond gives their methyls room. Hexane has room for all.
    const struct {
        const char *smiles;
        bool crowded;
    } cases[] = {{"CC(C)(C)C(C(C)(C)C)(C(C)(C)C)C(C)(C)C tetra-tert-butylmethane", true},
                 {"CC(C)(C)c1c(C(C)(C)C)c(C(C)(C)C)c(C(C)(C)C)c(C(C)(C)C)c1C(C)(C)C hexa-tert-butylbenzene", true},
                 {"CCCCCC hexane", false}};
    const std::regex warning(R"(\nWARNING rrefine\(\): (\d+) pair\(s\) of crowded atoms\n)");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.smiles);
        const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh", std::string(c.smiles) + "\n");
        EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted\n"));
        const auto recs = hxtest::sdrecords(r.out);
        ASSERT_EQ(recs.size(), 1u);
        std::smatch m;
        if (!c.crowded) {
            EXPECT_FALSE(std::regex_search(r.msg, m, warning)) << r.msg;
            EXPECT_EQ(crowdedpairs(recs[0], 0.75), 0);
            continue;
        }
        ASSERT_TRUE(std::regex_search(r.msg, m, warning)) << r.msg;
        EXPECT_EQ(r.msg.find("WARNING rrefine()", static_cast<size_t>(m.position(0) + m.length(0))), std::string::npos);
        // The written model holds the pairs the warning counts; the slack
        // covers the four decimals of the written coordinates.
        const int said = std::stoi(m[1]);
        EXPECT_GE(said, crowdedpairs(recs[0], 0.75 - 1e-3));
        EXPECT_LE(said, crowdedpairs(recs[0], 0.75 + 1e-3));
        EXPECT_GT(said, 0);
    }
}

}  // namespace
