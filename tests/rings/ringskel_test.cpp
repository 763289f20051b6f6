// Ring skeletons from symbolic conformers: ring closure, placement of the
// ring atoms ring by ring, angle and torsion targets, pseudo atoms; and the
// configuration services of the ring builders: the stereo check of built
// centres and the inversion of pyramidal ring nitrogens.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "core/combinat.h"
#include "core/ctedit.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "rings/fusionster.h"
#include "rings/nflip.h"
#include "rings/ringrec.h"
#include "rings/ringskel.h"
#include "rings/ringstrain.h"
#include "rings/symconf.h"
#include "rings/symsearch.h"
#include "rings/templates.h"
#include "tests/rings/ringsys.h"

namespace {

using namespace hx;
using namespace hx::ringconf;
using builder::degrad;

struct Skeleton : ::testing::Test {
    void TearDown() override
    {
        freesym();
        drvopt = drvopt_t{};
        trace.r = 0;
    }
};

// The best symbolic conformer of the ring system applied to its records,
// the targets set and the skeleton built: the result of rskelet.
int skeleton(hxtest::ringsys &s, const std::string &smiles, int flag = 0)
{
    if (!hxtest::setupring(s, smiles) || allcis(0) == 0) return -1;
    alltrans();
    fuseoffs();
    ringstrain(s.full);
    symcap = drvopt.cachemax;
    if (!alltempl()) return -1;
    bool timedout = false;
    if (searchpasses(timedout) == 0) return -1;
    const symconf &c = *symconfs.front();
    size_t off = 0;
    for (auto &rp : ringrecs) {
        std::copy(c.ta.begin() + static_cast<std::ptrdiff_t>(off),
                  c.ta.begin() + static_cast<std::ptrdiff_t>(off) + rp->size, rp->ta);
        off += static_cast<size_t>(rp->size);
    }
    ringtarg();
    planrang();
    ringtorcon();
    return rskelet(flag);
}

double torsion(int a, int b, int c, int d)
{
    const auto p = [](int x) { return xyz[static_cast<size_t>(x - 1)]; };
    return torang(p(a), p(b), p(c), p(d)) / degrad;
}

// Torsions of ring r of the records, bond by bond.
std::vector<double> ringtors(const ringrec &r)
{
    std::vector<double> t;
    const int n = r.size;
    for (int k = 0; k < n; ++k)
        t.push_back(torsion(r.members[(k + n - 1) % n], r.members[k], r.members[k + 1], r.members[(k + 2) % n]));
    return t;
}

// Largest deviation of a ring bond from its standard length.
double worstbond()
{
    double worst = 0.0;
    for (const auto &rp : ringrecs)
        for (int k = 0; k < rp->size; ++k) {
            const int a = rp->members[k], b = rp->members[k + 1];
            const double d = dist3(xyz[static_cast<size_t>(a - 1)], xyz[static_cast<size_t>(b - 1)]);
            const double want = builder::getbl(curmol->at(a).la, curmol->at(b).la, builder::icstd);
            worst = std::max(worst, std::fabs(d - want));
        }
    return worst;
}

TEST_F(Skeleton, PlanarHexagonClosesAtOnce)
{
    const double bl[6] = {1.4, 1.4, 1.4, 1.4, 1.4, 1.4};
    double ba[6], ta[6] = {0, 0, 0, 0, 0, 0};
    const int fr[6] = {1, 1, 1, 1, 1, 1};
    for (double &a : ba) a = 120.0 * degrad;
    EXPECT_LT(ringclos(6, bl, ba, ta, fr, fr), 0.01);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(ba[i], 120.0 * degrad, 1e-12);
        EXPECT_NEAR(ta[i], 0.0, 1e-12);
    }
}

TEST_F(Skeleton, ChairTorsionsAreAdjustedUntilTheRingCloses)
{
    // Fixed angles of 111.4 degrees close a chair at about 55 degrees, not
    // at 60 (tetrahedral ones would at 60).
    const double bl[6] = {1.53, 1.53, 1.53, 1.53, 1.53, 1.53};
    double ba[6], ta[6];
    const int fixed[6] = {0, 0, 0, 0, 0, 0}, fr[6] = {1, 1, 1, 1, 1, 1};
    for (int i = 0; i < 6; ++i) {
        ba[i] = 111.4 * degrad;
        ta[i] = (i % 2 ? 60.0 : -60.0) * degrad;
    }
    EXPECT_LT(ringclos(6, bl, ba, ta, fixed, fr), 0.05);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(std::fabs(ta[i]) / degrad, 55.0, 2.0) << i;
        EXPECT_DOUBLE_EQ(ba[i], 111.4 * degrad);
    }
}

TEST_F(Skeleton, SignedAngleAboutAnAxis)
{
    const vec3 u{0, 0, 1}, v{0, 0, 0};
    EXPECT_NEAR(sgntor(u, v, vec3{1, 0, 0}, vec3{0, 1, 0}), -M_PI / 2, 1e-12);
    EXPECT_NEAR(sgntor(u, v, vec3{0, 1, 5}, vec3{1, 0, -3}), M_PI / 2, 1e-12);
    EXPECT_NEAR(std::fabs(sgntor(u, v, vec3{1, 0, 0}, vec3{1, 1, 0})), M_PI / 4, 1e-12);
    EXPECT_EQ(asinc(1.5), asinc(1.0));
    EXPECT_EQ(asinc(-1.5), -asinc(1.0));
}

TEST_F(Skeleton, SingleRingsTakeTheirTemplateShape)
{
    const struct {
        const char *smiles;
        double lo, hi;  // range of |torsion|
        bool alternate;
    } cases[] = {
        {"C1CCCCC1", 50, 65, true},  // chair
        {"c1ccccc1", 0, 3, false},   // planar
        {"c1ccncc1", 0, 3, false},
    };
    for (const auto &c : cases) {
        hxtest::ringsys s;
        ASSERT_EQ(skeleton(s, c.smiles), 1) << c.smiles;
        const std::vector<double> t = ringtors(*ringrecs[0]);
        for (size_t k = 0; k < t.size(); ++k) {
            EXPECT_GE(std::fabs(t[k]), c.lo) << c.smiles << " bond " << k;
            EXPECT_LE(std::fabs(t[k]), c.hi) << c.smiles << " bond " << k;
            if (c.alternate) {
                EXPECT_LT(t[k] * t[(k + 1) % t.size()], 0.0) << c.smiles;
            }
        }
        EXPECT_LT(worstbond(), 0.03) << c.smiles;
    }
}

TEST_F(Skeleton, PlanarSixRingsGetHexagonAngles)
{
    hxtest::ringsys s;
    ASSERT_EQ(skeleton(s, "c1ccccc1"), 1);
    const ringrec &r = *ringrecs[0];
    for (int k = 0; k < 6; ++k) {
        const int a = curmol->at(r.members[(k + 5) % 6]).la, b = curmol->at(r.members[k]).la,
                  c = curmol->at(r.members[k + 1]).la;
        EXPECT_NEAR(builder::getba(a, b, c, builder::iccur) / degrad, 120.0, 1e-4);
    }
}

TEST_F(Skeleton, FusedAndBridgedSystemsClose)
{
    for (const char *smi : {"C1CCC2CCCCC2C1", "C1CCC2CCCC2C1", "C1CC2CCC1C2", "C1CCC2(CC1)CCCC2", "C1CCC2CC2C1",
                            "c1ccc2ccccc2c1"}) {
        hxtest::ringsys s;
        ASSERT_EQ(skeleton(s, smi), 1) << smi;
        // The closure of a ring reads the angle targets, not the angles its
        // partner was closed with: a bridge closes only roughly before the
        // force field refines it.
        EXPECT_LT(worstbond(), std::string(smi) == "C1CC2CCC1C2" ? 0.15 : 0.01) << smi;
    }
}

TEST_F(Skeleton, TransDecalinPutsTheFusedTorsionsOpposite)
{
    hxtest::ringsys s;
    ASSERT_EQ(skeleton(s, "C1CCC2CCCCC2C1"), 1);
    const ringrec &r = *ringrecs[1];
    int k = 0;
    while (r.partta[k] == nullptr) ++k;
    const ringrec &p = *r.fusion[0].partner;
    const int a = r.members[k], b = r.members[k + 1];
    const double tr = torsion(ringnbr(r, a, b), a, b, ringnbr(r, b, a));
    const double tp = torsion(ringnbr(p, a, b), a, b, ringnbr(p, b, a));
    EXPECT_LT(tr * tp, 0.0);
    EXPECT_GT(std::fabs(tr), 45.0);
    EXPECT_GT(std::fabs(tp), 45.0);
}

TEST_F(Skeleton, PseudoAtomsSitBesideTheirParents)
{
    // Cyclohexane skeleton with a pseudo atom on a ring atom of two ring
    // neighbours: it stands 1.5 A from its parent, away from the ring.
    hxtest::ringsys s;
    ASSERT_EQ(skeleton(s, "C1CCCCC1"), 1);
    const int parent = ringrecs[0]->members[0];
    core::addatom(-10);
    const int q = curmol->nat;
    core::setbond(q, parent, 1);
    xyz.push_back(vec3{0, 0, 0});
    putpseudo(1.0, 0.2);
    ASSERT_EQ(xyz.size(), static_cast<size_t>(curmol->nat));
    const vec3 &pp = xyz[static_cast<size_t>(parent - 1)], &pq = xyz[static_cast<size_t>(q - 1)];
    EXPECT_NEAR(dist3(pp, pq), 1.5, 1e-9);
    int nbr[2], n = 0;
    for (int b : curmol->at(parent).nb)
        if (b != 0 && b != q) nbr[n++] = b;
    ASSERT_EQ(n, 2);
    vec3 m;
    for (int i = 0; i < 3; ++i) m[i] = (xyz[static_cast<size_t>(nbr[0] - 1)][i] + xyz[static_cast<size_t>(nbr[1] - 1)][i]) / 2;
    EXPECT_GT(dist3(pq, m), dist3(pp, m)) << "on the far side of the parent";
}

TEST_F(Skeleton, StarredConformerRepeatingItsTwinIsIllegal)
{
    hxtest::ringsys s;
    ASSERT_EQ(skeleton(s, "C1CCC2CCCCC2C1"), 1);
    const symconf &chair = *symconfs.front();
    ASSERT_STREQ(chair.tmpls[1]->ident, "chair");
    const tmpl *star = nullptr;
    for (int i = 0; i < ntmpl; ++i)
        if (tmpls[i].twin == chair.tmpls[1]) star = &tmpls[i];
    ASSERT_NE(star, nullptr);
    symconf k = chair;
    k.tmpls[1] = star;
    EXPECT_EQ(illtmpl(k), 1);
    // Another sign pattern on the fused ring is no repeat.
    const size_t off = static_cast<size_t>(ringrecs[0]->size);
    for (int j = 0; j < ringrecs[1]->size; ++j) k.ta[off + static_cast<size_t>(j)] *= -1;
    EXPECT_EQ(illtmpl(k), 0);
    EXPECT_EQ(illtmpl(chair), 0);
}

// Fixed, non-degenerate coordinates for every atom of curmol.
void spread()
{
    xyz.assign(static_cast<size_t>(curmol->nat), vec3{0, 0, 0});
    for (int i = 1; i <= curmol->nat; ++i)
        xyz[static_cast<size_t>(i - 1)] = {0.7 * i, 0.5 * ((i * i) % 7), 0.3 * ((i * i * i) % 11)};
}

TEST_F(Skeleton, NitrogenInversionsComeInAllCombinations)
{
    const struct {
        const char *smiles;
        int centres;
    } cases[] = {{"C1CCCCC1", 0}, {"CN1CCCCC1", 1}, {"CN1CN(C)CN(C)C1", 3},
                 // The bridge nitrogen lies in both rings: one centre.
                 {"CN1C2CCC1CC2", 1}};
    for (const auto &c : cases) {
        hxtest::ringsys s;
        ASSERT_TRUE(hxtest::setupring(s, c.smiles));
        curmol = s.full;
        spread();
        const std::vector<vec3> start = xyz;
        double e = -1.0;
        int n = 0;
        std::vector<double> energies;
        for (int first = 1; FlapAllNitrogens(first, e); first = 0) {
            energies.push_back(e);
            n += 1;
            xyz = start;
        }
        EXPECT_EQ(n, (1 << c.centres) - 1) << c.smiles;
        // A methyl carbon weighs 1.8 per inverted nitrogen.
        if (c.centres == 3) {
            const double want[7] = {1.8, 1.8, 3.6, 1.8, 3.6, 3.6, 5.4};
            for (int i = 0; i < 7; ++i) EXPECT_NEAR(energies[static_cast<size_t>(i)], want[i], 1e-9) << i;
        }
    }
}

TEST_F(Skeleton, InversionReflectsTheSubstituentSide)
{
    hxtest::ringsys s;
    ASSERT_TRUE(hxtest::setupring(s, "CN1CCCCC1"));
    curmol = s.full;
    spread();
    const int n = 2, me = 1;
    int ring[2], k = 0;
    for (int b : curmol->at(n).nb)
        if (b != 0 && b != me) ring[k++] = b;
    auto side = [&] {
        vec3 u, v, w;
        vecdiff(xyz[static_cast<size_t>(ring[0] - 1)], xyz[n - 1], u);
        vecdiff(xyz[static_cast<size_t>(ring[1] - 1)], xyz[n - 1], v);
        vecdiff(xyz[me - 1], xyz[n - 1], w);
        return tripprod(u, v, w);
    };
    const double before = side(), bond = dist3(xyz[n - 1], xyz[me - 1]);
    ASSERT_EQ(invertn(n), 1);
    EXPECT_LT(before * side(), 0.0);
    EXPECT_NEAR(dist3(xyz[n - 1], xyz[me - 1]), bond, 1e-9);
}

TEST_F(Skeleton, StereoCheckFindsTheMirrorImage)
{
    ASSERT_TRUE(hxtest::g3mol("C[C@H](N)O"));
    ASSERT_EQ(builder::inttocar(nullptr), 1);
    const int c = 2;
    EXPECT_EQ(chkster(c), 0);
    for (vec3 &p : xyz) p[0] = -p[0];
    EXPECT_EQ(chkster(c), 1);
    EXPECT_EQ(chkster(1), 0) << "a methyl carbon is examined and consistent";
}

TEST_F(Skeleton, FlapNitrogenSuitsTheRingTorsions)
{
    hxtest::ringsys s;
    ASSERT_TRUE(hxtest::setupring(s, "CN1CCCCC1"));
    ringrec &r = *ringrecs[0];
    curmol = s.full;
    int j = 0;
    while (r.ids[j] != 2) ++j;
    const int n = r.size;
    int &t1 = r.ta[(j + n - 1) % n], &t2 = r.ta[j];
    int &desc = stertab[2][0];
    // Same signs: nothing to do.
    t1 = 50;
    t2 = 40;
    desc = 0;
    EXPECT_EQ(FlapNitrogen(), 0);
    EXPECT_EQ(desc, 0);
    // Opposite signs: one of the two hands is set, and a second call keeps it.
    t1 = 55;
    t2 = -55;
    for (int start : {1, -1}) {
        desc = start;
        FlapNitrogen();
        EXPECT_NE(desc, 0);
        const int settled = desc;
        EXPECT_EQ(FlapNitrogen(), 0);
        EXPECT_EQ(desc, settled);
    }
}

}  // namespace
