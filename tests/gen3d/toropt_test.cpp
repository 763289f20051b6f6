// The torsion-space optimisation on real crowded molecules: its analytic
// gradient against finite differences of its energy, its seeded start, and
// the energy and contacts of the models it leaves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "gen3d/clashrel.h"
#include "gen3d/toropt.h"
#include "builder/quality.h"
#include "tests/gen3d/refine_support.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;

std::vector<std::string> crowded()
{
    std::vector<std::string> v;
    std::istringstream in(hxtest::fixture("gen3d/fixtures/crowded.smi"));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) v.push_back(line.substr(0, line.find(' ')));
    return v;
}

// The bonds the refinement would optimise in the unrefined model.
gen3d::bondpairs usefulbonds()
{
    gen3d::bondpairs list;
    if (const auto u = gen3d::rotbonds(1))
        for (size_t r = 0; r < u->size(); ++r)
            if ((*u)[r]) list.push_back({bonds[r].a, bonds[r].b});
    return list;
}

TEST(Toropt, PairsFoundThroughTheGridSumAsTheList)
{
    // The same energies and derivatives, to the last bit, whether the pairs
    // across the bonds are listed or found through the grid.
    int checked = 0;
    for (const std::string &smi : crowded()) {
        SCOPED_TRACE(smi);
        ASSERT_TRUE(hxtest::rawmodel(smi));
        const gen3d::bondpairs list = usefulbonds();
        if (list.empty()) continue;
        const std::vector<gen3d::tornode> chain = gen3d::torlist(list);
        std::vector<vec3> listed = xyz, gridded = xyz;
        gen3d::torspace tl(curmol->nat, listed, chain), tg(curmol->nat, gridded, chain, 0);
        const size_t n = static_cast<size_t>(tl.nvar());
        std::vector<double> x(n, 0.0), gl, gg;
        for (int step = 0; step < 4; ++step) {
            for (size_t v = 0; v < n; ++v) x[v] = 0.4 * step * std::sin(1.0 + static_cast<double>(v + step));
            EXPECT_EQ(tg.tortarget(x), tl.tortarget(x)) << step;
            tl.torgrad(x, gl);
            tg.torgrad(x, gg);
            EXPECT_EQ(gg, gl) << step;
            EXPECT_EQ(gridded, listed);
            checked += 1;
        }
    }
    EXPECT_GT(checked, 8);
}

TEST(Toropt, AnalyticGradientAgreesWithFiniteDifferences)
{
    // Steps far above the 1e-9 below which a torsion change moves nothing.
    constexpr double h = 1e-5;
    int checked = 0;
    for (const std::string &smi : crowded()) {
        SCOPED_TRACE(smi);
        ASSERT_TRUE(hxtest::rawmodel(smi));
        const gen3d::bondpairs list = usefulbonds();
        if (list.empty()) continue;
        const std::vector<gen3d::tornode> chain = gen3d::torlist(list);
        std::vector<vec3> coords = xyz;
        gen3d::torspace ts(curmol->nat, coords, chain);
        const size_t n = static_cast<size_t>(ts.nvar());
        // Away from x = 0, where every variable has turned its side already.
        std::vector<double> x(n), g;
        for (size_t v = 0; v < n; ++v) x[v] = 0.3 * std::sin(1.0 + static_cast<double>(v));
        ts.torgrad(x, g);
        ASSERT_EQ(g.size(), n);
        // Beside the truncation the differences carry the rounding of the
        // energy, some 1e-13 of it over the step: where atoms nearly meet
        // (energies of 1e7) that is all they can resolve.
        const double rounding = 1e-13 * std::fabs(ts.tortarget(x)) / h;
        for (size_t v = 0; v < n; ++v) {
            std::vector<double> xp = x, xm = x;
            xp[v] += h;
            xm[v] -= h;
            const double fd = (ts.tortarget(xp) - ts.tortarget(xm)) / (2 * h);
            ts.torgrad(x, g);
            EXPECT_NEAR(g[v], fd, 1e-5 * (std::fabs(fd) + 1.0) + rounding) << "variable " << v;
            checked += 1;
        }
    }
    EXPECT_GT(checked, 50);
}

TEST(Toropt, TheSeededStartRepeatsAndTheOptimumHasFewerContacts)
{
    for (const std::string &smi : crowded()) {
        SCOPED_TRACE(smi);
        ASSERT_TRUE(hxtest::rawmodel(smi));
        const gen3d::bondpairs list = usefulbonds();
        if (list.empty()) continue;
        const std::vector<vec3> start = xyz;
        const int before = builder::ncontact(0.75);
        gen3d::toropt(list);
        const std::vector<vec3> first = xyz;
        EXPECT_LE(builder::ncontact(0.75), before);
        xyz = start;
        gen3d::toropt(list);
        EXPECT_EQ(xyz, first);
        // Bond lengths stay as built: only torsions change.
        for (const bondrow &b : bonds)
            EXPECT_NEAR(hx::dist3(xyz[static_cast<size_t>(b.a - 1)], xyz[static_cast<size_t>(b.b - 1)]),
                        hx::dist3(start[static_cast<size_t>(b.a - 1)], start[static_cast<size_t>(b.b - 1)]), 1e-9);
    }
}

TEST(Toropt, ASeventhNeighbourEndsTheProcessThroughTheExitRoutine)
{
    // A record holds six neighbours an atom; a chain that gives one atom a
    // seventh bond is refused by the set-up before it overruns its lists.
    std::vector<gen3d::tornode> chain;
    for (int b = 1; b <= 7; ++b) chain.push_back({0, b, 0, {}});
    std::vector<vec3> coords(8, vec3{0.0, 0.0, 0.0});
    for (size_t k = 1; k < coords.size(); ++k) coords[k][k % 3] = static_cast<double>(k);
    EXPECT_EXIT(gen3d::torspace(8, coords, chain), ::testing::ExitedWithCode(255),
                ::testing::HasSubstr("FATAL ERROR opttor(): Maximum number of neighbors exceeded\n"));
}

}  // namespace
