// Clash relief on models made crowded on purpose: the crowded pairs and the
// bonds chosen to relieve them, and the conformational analysis over the
// preferred torsions, measured on the coordinates it leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gen3d/clashrel.h"
#include "gen3d/refine.h"
#include "builder/torlib.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "perception/topdist.h"
#include "tests/gen3d/refine_support.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;

TEST(P6tab, SixthPowersOfTheDistanceToThreeDigits)
{
    EXPECT_FLOAT_EQ(gen3d::p6(0), 1e-9f);
    EXPECT_FLOAT_EQ(gen3d::p6(1), 1e-6f);
    EXPECT_FLOAT_EQ(gen3d::p6(5), 0.0156f);
    EXPECT_FLOAT_EQ(gen3d::p6(10), 1.0f);
    EXPECT_FLOAT_EQ(gen3d::p6(11), 1.77f);
    EXPECT_FLOAT_EQ(gen3d::p6(12), 2.99f);
    EXPECT_FLOAT_EQ(gen3d::p6(160), 1.68e7f);
    // Every entry is (k/10)^6 rounded once to three significant digits;
    // 34 (3.4^6 = 1544.8) is the entry of every carbon-carbon pair.
    EXPECT_FLOAT_EQ(gen3d::p6(34), 1540.0f);
    for (int k = 1; k <= 160; ++k) {
        const double x = std::pow(k / 10.0, 6), unit = std::pow(10.0, std::floor(std::log10(x)) - 2);
        EXPECT_FLOAT_EQ(gen3d::p6(k), static_cast<float>(std::round(x / unit) * unit)) << k;
    }
}

// An alkane chain of n carbons, hydrogens implicit, built in zigzag, with
// the torsions about the bonds from..to-1 to to..to+1 turned to 0, so that
// the atoms four bonds apart along that stretch come close.
void cischain(int n, int from, int to)
{
    ASSERT_TRUE(hxtest::rawmodel(std::string(static_cast<size_t>(n), 'C'), false));
    for (int k = from; k <= to; ++k) gen3d::rotbond(-hxtest::xyztor(k - 1, k, k + 1, k + 2) * builder::degrad, k, k + 1);
}

TEST(Rotbonds, NoCrowdedPairNoResult)
{
    ASSERT_TRUE(hxtest::rawmodel("CCCCCCCC"));
    EXPECT_FALSE(gen3d::rotbonds(0));
    EXPECT_FALSE(gen3d::rotbonds(1));
}

TEST(Rotbonds, AGroupKeepsItsSixBestScoredBonds)
{
    cischain(20, 2, 18);
    trace.y = 1;
    const auto group = gen3d::rotbonds(0);
    trace.y = 0;
    ASSERT_TRUE(group);
    // Scores and crowded pairs from the trace.
    std::map<std::pair<int, int>, long> score;
    const std::regex bondre(R"(\n +(\d+)-(\d+) +(\d+))"), pairre(R"(\n +(\d+)--(\d+))");
    const std::string &t = hxtest::said;
    for (std::sregex_iterator it(t.begin(), t.end(), bondre), end; it != end; ++it)
        score[{std::stoi((*it)[1]), std::stoi((*it)[2])}] = std::stol((*it)[3]);
    // The best bond of every pair on the chain between them (the first wins ties).
    std::set<std::pair<int, int>> candidates;
    for (std::sregex_iterator it(t.begin(), t.end(), pairre), end; it != end; ++it) {
        const int i = std::stoi((*it)[1]), j = std::stoi((*it)[2]);
        std::pair<int, int> best{0, 0};
        for (int p = i + 1; p + 1 < j; ++p)
            if (best.first == 0 || score[{p, p + 1}] > score[best]) best = {p, p + 1};
        if (score[best] > 0) candidates.insert(best);
    }
    ASSERT_GT(candidates.size(), 6u);
    std::set<std::pair<int, int>> kept;
    for (size_t r = 0; r < group->size(); ++r) {
        if ((*group)[r] == 0) continue;
        EXPECT_EQ((*group)[r], 1);
        kept.insert({bonds[r].a, bonds[r].b});
    }
    ASSERT_EQ(kept.size(), 6u);
    long lowest = -1;
    for (const auto &b : kept) {
        EXPECT_TRUE(candidates.count(b)) << b.first << "-" << b.second;
        lowest = lowest < 0 ? score[b] : std::min(lowest, score[b]);
    }
    for (const auto &b : candidates)
        if (!kept.count(b)) {
            EXPECT_LE(score[b], lowest) << b.first << "-" << b.second;
        }
    // Every searched bond is among the useful ones the optimisation gets.
    const auto useful = gen3d::rotbonds(1);
    ASSERT_TRUE(useful);
    for (size_t r = 0; r < group->size(); ++r)
        if ((*group)[r] != 0) {
            EXPECT_EQ((*useful)[r], 1);
        }
}

// The torsion refa-a-b-refd of the record of a-b, in 0..360 degrees.
double reftorsion(const builder::torrec &t)
{
    const double a = hxtest::xyztor(t.refa, t.a, t.b, t.refd);
    return a < 0.0 ? a + 360.0 : a;
}

TEST(Confanal, LeavesEveryBondAtAPreferredAngleAfterAtMost145Conformations)
{
    cischain(14, 4, 10);
    const auto group = gen3d::rotbonds(0);
    ASSERT_TRUE(group);
    gen3d::bondpairs list;
    for (size_t r = 0; r < group->size(); ++r)
        if ((*group)[r] == 1) list.push_back({bonds[r].a, bonds[r].b});
    ASSERT_GE(list.size(), 5u) << "more than 144 combinations of three angles";
    trace.y = 1;
    const int evaluated = gen3d::confanal(gen3d::cfnormal, list);
    trace.y = 0;
    EXPECT_THAT(hxtest::said, HasSubstr("WARNING confanal(): Too much conformations: "));
    EXPECT_GT(evaluated, 0);
    EXPECT_LE(evaluated, 145);
    for (const auto &[a, b] : list) {
        const builder::torrec *t = builder::getpair(a, b);
        ASSERT_NE(t, nullptr);
        const double got = reftorsion(*t);
        double off = 360.0;
        for (int k = 0; k < t->nmin; ++k) off = std::min(off, std::fabs(std::remainder(got - t->minang[k], 360.0)));
        EXPECT_LT(off, 1e-4) << a << "-" << b << " at " << got;
    }
    EXPECT_EQ(gen3d::rotbonds(0), std::nullopt) << "no pair is crowded any more";
}

TEST(Confanal, TwoBondsOfThreeAnglesGiveNineConformations)
{
    ASSERT_TRUE(hxtest::rawmodel("CCCCC", false));
    for (const auto &[a, b] : {std::pair{2, 3}, std::pair{3, 4}}) {
        const builder::torrec *t = builder::getpair(a, b);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->nmin, 3);
    }
    EXPECT_EQ(gen3d::confanal(gen3d::cfnormal, {{2, 3}, {3, 4}}), 9);
}

TEST(Confanal, KeepsTheGivenModelWhenNoCombinationScoresLower)
{
    // Every combination of the preferred angles of the amide bond and the
    // bond to the tri(trifluoromethyl)methyl group clashes.
    ASSERT_TRUE(hxtest::rawmodel("CCCCCCN(CCCCCC)C(=O)C(C(F)(F)F)(C(F)(F)F)C(F)(F)F"));
    const std::vector<vec3> given = xyz;
    ASSERT_EQ(gen3d::confanal(gen3d::cfnormal, {{7, 14}, {14, 16}}), 0);
    EXPECT_EQ(xyz, given);
}

// The repulsion of the conformational analysis over every pair more than
// three bonds apart: eps_i eps_j p6(R_i + R_j)^2 / p6(d^2), pairs from 4 A
// on left out. Pairs that no turn moves add the same to every combination.
double repulsion()
{
    const int n = curmol->nat;
    const std::vector<int> td = perception::topdist();
    double e = 0.0;
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            if (td[static_cast<size_t>(i - 1) * static_cast<size_t>(n) + static_cast<size_t>(j - 1)] <= 3) continue;
            const double d2 = sqdist3(xyz[static_cast<size_t>(i - 1)], xyz[static_cast<size_t>(j - 1)]);
            if (d2 >= 16.0) continue;
            const float r6 = gen3d::p6(static_cast<int>(std::floor(10.0 * (gen3d::hradius(i) + gen3d::hradius(j)))));
            const float coef = static_cast<float>(gen3d::repeps(i) * gen3d::repeps(j)) * r6 * r6;
            e += coef / gen3d::p6(static_cast<int>(std::floor(10.0 * d2)));
        }
    return e;
}

TEST(Confanal, TakesTheAngleOfLeastRepulsionPlusTorsionValue)
{
    // One bond at a time, every preferred angle tried: crowded heavy atoms
    // cost what their repulsion costs and no more. In the first three
    // records a fixed cost per crowded pair of heavy atoms takes another
    // angle of one bond or two.
    int tried = 0;
    for (const char *smi : {"C#CCOC(=O)NC(C(F)(F)F)(C(F)(F)F)C(F)(F)F", "CCOC(=O)C1CCCN(Cc2c(O)cc(C)c3c2OC(=C(C)C)C3=O)C1",
                            "COc1cc(/C=C2\\Oc3c(CN4CC[NH+](Cc5ccccc5)CC4)c(O)ccc3C2=O)cc(OC)c1OC", "CCCCCCCC"}) {
        SCOPED_TRACE(smi);
        ASSERT_TRUE(hxtest::rawmodel(smi));
        const std::vector<vec3> built = xyz;
        for (const builder::torrec &t : builder::torchain()) {
            if (t.nmin < 2) continue;
            xyz = built;
            int want = -1;
            double least = 0.0, next = 1e7;
            for (int k = 0; k < t.nmin; ++k) {
                gen3d::rotbond((t.minang[k] - hxtest::xyztor(t.refa, t.a, t.b, t.refd)) * builder::degrad, t.a, t.b);
                ASSERT_LT(std::fabs(std::remainder(reftorsion(t) - t.minang[k], 360.0)), 1e-3);
                // Atoms on top of each other (scored by their contacts) are
                // never the least.
                const double e = repulsion() + t.minval[k];
                if (e >= 1e7) continue;
                if (want < 0 || e < least) {
                    next = want < 0 ? next : least;
                    want = k, least = e;
                } else {
                    next = std::min(next, e);
                }
            }
            // Angles of (nearly) the same energy, as those of a methyl group,
            // may go either way.
            if (want < 0 || next - least < 1e-6 * (1.0 + least)) continue;
            xyz = built;
            ASSERT_EQ(gen3d::confanal(gen3d::cfnormal, {{t.a, t.b}}), t.nmin);
            EXPECT_LT(std::fabs(std::remainder(reftorsion(t) - t.minang[want], 360.0)), 1e-3)
                << t.a << "-" << t.b << " at " << reftorsion(t) << ", not " << t.minang[want];
            tried += 1;
        }
    }
    EXPECT_GE(tried, 10);
}

}  // namespace
