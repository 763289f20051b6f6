// Every derivative of the pseudo force field against finite differences:
// the full gradient, the one-atom gradients and every atom's 3 x 3 block,
// for each term family alone (the other weights set to zero) and for all
// together, on a molecule that has every kind of term: bonds and 1-3 pairs,
// restraints, a pseudo atom, trigonal centres, double bonds, ring torsions,
// a cumulene torsion and repulsion pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/mol.h"
#include "rings/pseudoatom.h"
#include "rings/pseudoff.h"
#include "rings/pseudoff_state.h"
#include "tests/rings/pffsupport.h"

namespace {

using namespace hx;
using namespace hx::ringconf;

constexpr double h = 1e-6;

class PffDerivs : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::icinit();
        // Acetyl and a buta-1,2-dienyl on a cyclohexene.
        hxtest::icsetup("CC(=O)C1CC=CCC1C=C=CC");
        hxtest::layout({});
        // A pseudo atom on the carbonyl oxygen, and two restraints.
        const int o = 3;
        const int q = addpseudo(o);
        ASSERT_GT(q, 0);
        xyz[size_t(q - 1)] = {xyz[size_t(o - 1)][0] + 0.9, xyz[size_t(o - 1)][1] - 0.4, xyz[size_t(o - 1)][2] + 0.3};
        rstrtab = {{1, 14, 3.0, 50.34}, {q, 9, 2.5, 50.34}};
        nrstr = 2;
        rgeoset(1);
        // Off every target, planes and volumes included.
        hxtest::testrand r(11);
        for (double &c : rgeocoords()) c += 0.2 * (r() - 0.5);
    }
    void TearDown() override
    {
        rgeofree();
        freerstr();
    }
};

double energyat(std::vector<double> x)
{
    return rgeoener(x);
}

// Largest deviation of the analytic derivatives from central differences,
// relative to the largest derivative.
void checkall(const std::string &what)
{
    const std::span<double> xs = rgeocoords();
    const std::vector<double> x0(xs.begin(), xs.end());
    const size_t m = x0.size();
    const int n = int(m / 3);

    std::vector<double> g(m);
    rgeofg(g);
    double scale = 1e-12;
    for (double v : g) scale = std::max(scale, std::fabs(v));
    ASSERT_GT(scale, 1e-6) << what;
    for (size_t k = 0; k < m; ++k) {
        std::vector<double> xp = x0, xm = x0;
        xp[k] += h;
        xm[k] -= h;
        const double fd = (energyat(xp) - energyat(xm)) / (2 * h);
        EXPECT_NEAR(g[k], fd, 1e-6 * scale) << what << ": full gradient, coordinate " << k;
    }

    for (int i = 1; i <= n; ++i) {
        double a[3];
        rgeogat(i, a[0], a[1], a[2]);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[c], g[size_t(3 * (i - 1) + c)], 1e-9 * scale) << what << ": gradient of atom " << i;

        // Columns of the block by differences of the one-atom gradient.
        double fdh[3][3];
        for (int c = 0; c < 3; ++c) {
            double gp[3], gm[3];
            xs[size_t(3 * (i - 1) + c)] = x0[size_t(3 * (i - 1) + c)] + h;
            rgeogat(i, gp[0], gp[1], gp[2]);
            xs[size_t(3 * (i - 1) + c)] = x0[size_t(3 * (i - 1) + c)] - h;
            rgeogat(i, gm[0], gm[1], gm[2]);
            xs[size_t(3 * (i - 1) + c)] = x0[size_t(3 * (i - 1) + c)];
            for (int r = 0; r < 3; ++r) fdh[r][c] = (gp[r] - gm[r]) / (2 * h);
        }
        double b[3];
        rgeogat(i, b[0], b[1], b[2]);
        double H[6];
        rgeohess(i, H[0], H[1], H[2], H[3], H[4], H[5]);
        const double an[3][3] = {{H[0], H[1], H[2]}, {H[1], H[3], H[4]}, {H[2], H[4], H[5]}};
        double hs = 1e-12;
        for (auto &row : fdh)
            for (double v : row) hs = std::max(hs, std::fabs(v));
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(an[r][c], fdh[r][c], 1e-5 * hs) << what << ": block of atom " << i << " (" << r << ","
                                                           << c << ")";
    }
}

TEST_F(PffDerivs, EveryFamilyIsPresent)
{
    const rgeoenergy &e = rgeoenergies();
    EXPECT_GT(e.ndist, 0);
    EXPECT_GT(e.nplan, 0);
    EXPECT_GT(e.nvdw, 0);
    // Ring torsions and the cumulene torsion.
    int ring = 0, cumulene = 0;
    for (const planterm &t : rgeotorsions()) (t.k == 40.0 ? cumulene : ring) += 1;
    EXPECT_GT(ring, 0);
    EXPECT_EQ(cumulene, 1);
    // Restraints and the pseudo atom's terms.
    int restraints = 0, pseudo = 0;
    for (const distterm &t : rgeodists()) {
        restraints += t.k == 50.34;
        pseudo += curmol->at(t.a).sy == pseudoel || curmol->at(t.b).sy == pseudoel;
    }
    EXPECT_EQ(restraints, 2);
    EXPECT_GE(pseudo, 3);
}

TEST_F(PffDerivs, AllTermsTogether)
{
    checkall("all terms");
}

TEST_F(PffDerivs, EachFamilyAlone)
{
    // Weights of the other families to zero, one family at a time.
    auto &s = pff::st;
    const auto dist = s.dist;
    const auto plan = s.plan;
    const auto tors = s.tors;
    const auto vdw = s.vdw;
    for (int fam = 0; fam < 4; ++fam) {
        s.dist = dist, s.plan = plan, s.tors = tors, s.vdw = vdw;
        if (fam != 0)
            for (auto &t : s.dist) t.k = 0;
        if (fam != 1)
            for (auto &t : s.plan) t.k = 0;
        if (fam != 2)
            for (auto &t : s.tors) t.k = 0;
        if (fam != 3)
            for (auto &t : s.vdw) t.coef = 0;
        checkall(std::string("family ") + "dptv"[fam]);
    }
}

}  // namespace
