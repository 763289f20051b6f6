// Small ring systems built through the engine call: SMILES in, SD records
// out, measured on the written models (ring torsions, fusions, bond lengths
// against the standard values, substituent positions), with multiple ring
// conformations and nitrogen inversions, the energy window, refused cumulene
// torsions and contacts, the fusion stereo error, the ring trace and the
// failures of the ring builder itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "builder/confstore.h"
#include "builder/fragments.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/prepgeom.h"
#include "builder/splitmol.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "rings/ringfrag.h"
#include "rings/ringfrag3d.h"
#include "rings/templates.h"
#include "tests/gen3d/gen3d_support.h"
#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"
#include "tests/support/molfrom.h"
#include "tests/support/pyscript.h"

namespace {

using namespace hx;
using hxtest::sdrecord;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<sdrecord> build(const std::string &opts, const std::string &smiles, std::string *msg = nullptr)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles " + opts, smiles + "\n");
    if (msg != nullptr) *msg = r.msg;
    return hxtest::sdrecords(r.out);
}

sdrecord buildone(const std::string &smiles)
{
    const auto recs = build("-d wh", smiles);
    EXPECT_EQ(recs.size(), 1u) << smiles;
    return recs.empty() ? sdrecord{} : recs[0];
}

// Torsions of the ring of the atoms given in ring order (from 1).
std::vector<double> ringtors(const sdrecord &r, const std::vector<int> &ring)
{
    std::vector<double> t;
    const size_t n = ring.size();
    for (size_t k = 0; k < n; ++k)
        t.push_back(hxtest::sdtorsion(r, ring[(k + n - 1) % n], ring[k], ring[(k + 1) % n], ring[(k + 2) % n]));
    return t;
}

// The first hydrogen bonded to atom a.
int hydrogen(const sdrecord &r, int a)
{
    for (const auto &b : r.bonds) {
        const int o = b.a == a ? b.b : b.b == a ? b.a : 0;
        if (o != 0 && r.atoms[static_cast<size_t>(o - 1)].el == "H") return o;
    }
    return 0;
}

TEST(RingShapes, SingleRingsTakeTheirPreferredShape)
{
    // chair: alternating 50..65; planar: all below 3.
    const struct {
        const char *smiles;
        std::vector<int> ring;
        double lo, hi;
    } cases[] = {
        {"C1CCCCC1", {1, 2, 3, 4, 5, 6}, 50, 65},
        {"c1ccccc1", {1, 2, 3, 4, 5, 6}, 0, 3},
        {"c1ccncc1", {1, 2, 3, 4, 5, 6}, 0, 3},
        {"c1ccc2ccccc2c1", {1, 2, 3, 4, 9, 10}, 0, 3},
        {"c1ccc2ccccc2c1", {4, 5, 6, 7, 8, 9}, 0, 3},
    };
    for (const auto &c : cases) {
        const auto t = ringtors(buildone(c.smiles), c.ring);
        for (size_t k = 0; k < t.size(); ++k) {
            EXPECT_GE(std::fabs(t[k]), c.lo) << c.smiles << " bond " << k;
            EXPECT_LE(std::fabs(t[k]), c.hi) << c.smiles << " bond " << k;
            if (c.lo > 0) {
                EXPECT_LT(t[k] * t[(k + 1) % t.size()], 0.0) << c.smiles;
            }
        }
    }
}

TEST(RingShapes, HalfChairAndEnvelopes)
{
    // Cyclohexene: the double bond flat, the opposite bond twisted most.
    const auto h = ringtors(buildone("C1=CCCCC1"), {1, 2, 3, 4, 5, 6});
    EXPECT_LT(std::fabs(h[0]), 3.0);
    EXPECT_GT(std::fabs(h[3]), 40.0);
    EXPECT_LT(std::fabs(h[1]), std::fabs(h[2]));
    EXPECT_LT(std::fabs(h[5]), std::fabs(h[4]));
    // Five-rings: one bond flat (the flap opposite), the others turned.
    for (const char *smi : {"C1CCCC1", "O=C1CCCC1"}) {
        const std::vector<int> ring = smi[0] == 'O' ? std::vector<int>{2, 3, 4, 5, 6} : std::vector<int>{1, 2, 3, 4, 5};
        int flat = 0;
        for (double t : ringtors(buildone(smi), ring)) {
            if (std::fabs(t) < 8.0) flat += 1;
            else EXPECT_GT(std::fabs(t), 15.0) << smi;
        }
        EXPECT_EQ(flat, 1) << smi;
    }
}

TEST(RingShapes, FusionsAreTransUnlessMarkedOrSmall)
{
    // H-C-C-H across the fusion bond (atoms a and b of the SMILES).
    const struct {
        const char *smiles;
        int a, b;
        bool trans;
    } cases[] = {
        {"C1CCC2CCCCC2C1", 4, 9, true},             // decalin
        {"C1CCC2CCCC2C1", 4, 8, true},              // hydrindane
        {"C1CCC2CC2C1", 4, 6, false},               // bicyclo[4.1.0]heptane
        {"[C@@H]12CCCC[C@@H]1CCCC2", 1, 7, false},  // cis-decalin (H atoms 2 and 8)
        {"[C@@H]12CCCC[C@H]1CCCC2", 1, 7, true},
        {"[C@@H]12CCC[C@@H]1CCCC2", 1, 6, false},
        {"[C@@H]12CCC[C@H]1CCCC2", 1, 6, true},
    };
    for (const auto &c : cases) {
        const sdrecord r = buildone(c.smiles);
        const int ha = hydrogen(r, c.a), hb = hydrogen(r, c.b);
        ASSERT_NE(ha * hb, 0) << c.smiles;
        const double t = std::fabs(hxtest::sdtorsion(r, ha, c.a, c.b, hb));
        if (c.trans) EXPECT_GT(t, 150.0) << c.smiles;
        else EXPECT_LT(t, 90.0) << c.smiles;
    }
}

TEST(RingShapes, BondLengthsAreTheStandardValues)
{
    for (const char *smi :
         {"C1CC2CCC1C2", "CC1(C)C2CCC1(C)C(=O)C2", "C1C2CC3CC1CC(C2)C3", "C1C2CC1C2", "C12C3C4C1C5C2C3C45",
          "C1CCC2(CC1)CCCC2", "C1CCCCCC1", "C1CCCCCCC1", "C1CCCCCCCC1",
          "CC(C)CCC[C@@H](C)[C@H]1CC[C@H]2[C@@H]3CC=C4C[C@@H](O)CC[C@]4(C)[C@H]3CC[C@]12C"}) {
        const double worst = hxtest::worststdbond(buildone(smi), smi);
        EXPECT_GE(worst, 0.0) << smi;
        EXPECT_LT(worst, 0.03) << smi;
    }
}

TEST(RingShapes, MethylcyclohexaneMethylIsEquatorial)
{
    const sdrecord r = buildone("CC1CCCCC1");
    EXPECT_GT(std::fabs(hxtest::sdtorsion(r, 1, 2, 3, 4)), 150.0);
    EXPECT_GT(std::fabs(hxtest::sdtorsion(r, 1, 2, 7, 6)), 150.0);
}

TEST(RingStereo, ImpossibleBridgeheadsFailTheRecord)
{
    std::string msg;
    EXPECT_TRUE(build("-d wh", "[C@H]12CC[C@H](C2)CC1 bad", &msg).empty());
    EXPECT_THAT(msg, HasSubstr("\nERROR allcis(): No suited stereo descriptors for bridge 1- -5 (half-defined)\n"
                               "                1-7-5\n"));
    EXPECT_THAT(msg, HasSubstr("ERROR gen3d(): Unable to build a 3D structure\n"));
    EXPECT_THAT(msg, HasSubstr("1 record(s) read, 0 converted\n"));
    EXPECT_EQ(build("-d wh", "[C@H]12CC[C@@H](C2)CC1 good", &msg).size(), 1u);
}

TEST(RingStereo, BicyclononaneBridgeheadsBuildOnlyWhenBothPointOutOfTheCage)
{
    // Bicyclo[3.3.1] systems with a nitrogen in or beside a bridge: each pair
    // is the closable configuration and the one that would turn a bridgehead
    // ligand into the cage (an in,out bicycle), the latter given by records
    // like the benzomorphans below.
    const struct {
        const char *good, *bad;
        std::vector<int> cage, heads;
        const char *error;
    } cases[] = {
        // pentazocine (2R,6R,11R); the bad one is its 6S epimer
        {"C[C@H]1[C@H]2Cc3ccc(O)cc3[C@]1(C)CCN2CC=C(C)C", "C[C@H]1[C@H]2Cc3ccc(O)cc3[C@@]1(C)CCN2CC=C(C)C",
         {2, 3, 4, 5, 11, 12, 14, 15, 16}, {3, 12}, "bridge 4- -14 (half-defined)\n                4-2-14\n"},
        {"C[C@@H]1[C@@H]2Cc3ccc(O)cc3[C@@]1(C)CCN2CCNCc4ccccc4", "C[C@@H]1[C@@H]2Cc3ccc(O)cc3[C@]1(C)CCN2CCNCc4ccccc4",
         {2, 3, 4, 5, 11, 12, 14, 15, 16}, {3, 12}, "bridge 4- -14 (half-defined)\n                4-2-14\n"},
        {"C[C@@H]1[C@@H]2Cc3ccc(O)cc3[C@@]1(C)CCN2CCN4CCCCCC4", "C[C@@H]1[C@@H]2Cc3ccc(O)cc3[C@]1(C)CCN2CCN4CCCCCC4",
         {2, 3, 4, 5, 11, 12, 14, 15, 16}, {3, 12}, "bridge 4- -14 (half-defined)\n                4-2-14\n"},
        // 2-aza, 3-aza and 9-aza (the nitrogen is the one-atom bridge)
        {"C[C@]12NCC[C@@H](C2)CCC1", "C[C@]12NCC[C@H](C2)CCC1", {2, 3, 4, 5, 6, 7, 8, 9, 10}, {2, 6},
         "bridge 2- -6 (half-defined)\n                2-8-6\n"},
        {"C[C@@]12CNC[C@H](C2)CCC1", "C[C@@]12CNC[C@@H](C2)CCC1", {2, 3, 4, 5, 6, 7, 8, 9, 10}, {2, 6},
         "bridge 2- -6 (half-defined)\n                2-8-6\n"},
        {"C[C@H]1C[C@H]2CCC[C@@H]1N2C", "C[C@H]1C[C@@H]2CCC[C@@H]1N2C", {2, 3, 4, 5, 6, 7, 8, 9}, {4, 8},
         "bridge 5- -10 (half-defined)\n                5-12-10\n"},
    };
    for (const auto &c : cases) {
        std::string msg;
        const auto recs = build("-d wh", std::string(c.good) + " good", &msg);
        ASSERT_EQ(recs.size(), 1u) << c.good << msg;
        const sdrecord &r = recs[0];
        // The relaxed cage may stretch a bond a little off its standard length.
        EXPECT_GE(hxtest::worststdbond(r, c.good), 0.0) << c.good;
        EXPECT_LT(hxtest::worststdbond(r, c.good), 0.05) << c.good;
        // The table counts heavy atoms in SMILES order; the record puts the
        // hydrogens of bracket atoms among them.
        std::vector<int> heavy;
        for (size_t i = 0; i < r.atoms.size(); ++i)
            if (r.atoms[i].el != "H") heavy.push_back(static_cast<int>(i) + 1);
        std::vector<int> cage;
        for (int a : c.cage) cage.push_back(heavy.at(static_cast<size_t>(a - 1)));
        std::array<double, 3> mid{0.0, 0.0, 0.0};
        for (int a : cage)
            for (int k = 0; k < 3; ++k) mid[k] += r.atoms[static_cast<size_t>(a - 1)].p[k] / static_cast<double>(cage.size());
        for (int n : c.heads) {
            const int h = heavy.at(static_cast<size_t>(n - 1));
            // The ligand off the cage at each bridgehead points away from its middle.
            int exo = 0;
            for (const auto &b : r.bonds) {
                const int o = b.a == h ? b.b : b.b == h ? b.a : 0;
                if (o != 0 && std::find(cage.begin(), cage.end(), o) == cage.end()) exo = o;
            }
            ASSERT_NE(exo, 0) << c.good;
            const auto &p = r.atoms[static_cast<size_t>(h - 1)].p;
            const auto u = hxtest::sdsub(r.atoms[static_cast<size_t>(exo - 1)].p, p), v = hxtest::sdsub(mid, p);
            EXPECT_LT(hxtest::sddot(u, v) / std::sqrt(hxtest::sddot(u, u) * hxtest::sddot(v, v)), -0.8)
                << c.good << " bridgehead " << n;
        }
        EXPECT_TRUE(build("-d wh", std::string(c.bad) + " bad", &msg).empty()) << c.bad;
        EXPECT_THAT(msg, HasSubstr(std::string("\nERROR allcis(): No suited stereo descriptors for ") + c.error)) << c.bad;
        EXPECT_THAT(msg, HasSubstr("1 record(s) read, 0 converted\n")) << c.bad;
    }
}
// Largest distance of an atom of r from the plane through its first three
// atoms: 0 for a flat drawing.
double offplane(const sdrecord &r)
{
    const auto n = hxtest::sdcross(hxtest::sdsub(r.atoms[1].p, r.atoms[0].p), hxtest::sdsub(r.atoms[2].p, r.atoms[0].p));
    const double len = std::sqrt(hxtest::sddot(n, n));
    double worst = 0.0;
    for (const auto &a : r.atoms) worst = std::fmax(worst, std::fabs(hxtest::sddot(n, hxtest::sdsub(a.p, r.atoms[0].p))) / len);
    return worst;
}

// Signed volume at heavy atom c (from 1) of three of its neighbours.
double handedness(const sdrecord &r, int c, int a, int b, int d)
{
    const auto &p = r.atoms[static_cast<size_t>(c - 1)].p;
    const auto u = hxtest::sdsub(r.atoms[static_cast<size_t>(a - 1)].p, p);
    const auto v = hxtest::sdsub(r.atoms[static_cast<size_t>(b - 1)].p, p);
    const auto w = hxtest::sdsub(r.atoms[static_cast<size_t>(d - 1)].p, p);
    return hxtest::sddot(u, hxtest::sdcross(v, w));
}

TEST(RingStereo, CagesChooseTheCentresTheInputLeavesOpen)
{
    // Cages in which not every fused bond can be cis: a bridge must close,
    // so one fused bond of the bridged ring is trans. ZINC02091168, its
    // skeleton without the ester and the methyl groups, the skeleton with a
    // carbon for each nitrogen and a cyclohexane for the benzene, and the
    // skeleton with one centre given, either way round (both with no
    // hydrogen in the SMILES, so the written atoms keep its order).
    const char *cages[] = {
        "COC(=O)C1CC23CCC[N+]4(C)CCC5(c6ccccc6NC15C2C)C34",
        "C1CC23CCCN4CCC5(c6ccccc6NC15C2)C34",
        "C1CC23CCCC4CCC5(C6CCCCC6CC15C2C)C34",
        "c1ccc2c(c1)NC13CCC4(CCCN5CC[C@@]21C54)C3",
        "c1ccc2c(c1)NC13CCC4(CCCN5CC[C@]21C54)C3",
    };
    std::vector<sdrecord> built;
    for (const char *smi : cages) {
        std::string msg;
        const auto recs = build("-d wh", std::string(smi) + " cage", &msg);
        ASSERT_EQ(recs.size(), 1u) << smi << msg;
        EXPECT_THAT(msg, Not(HasSubstr("ERROR"))) << smi;
        const sdrecord &r = recs[0];
        EXPECT_GT(offplane(r), 1.5) << smi;
        // The relaxed cage stretches a bond by a few hundredths of an Angstrom,
        // as much as when all its centres are given.
        const double worst = hxtest::worststdbond(r, smi);
        EXPECT_GE(worst, 0.0) << smi;
        EXPECT_LT(worst, 0.06) << smi;
        EXPECT_GE(hxtest::closestcontact(r), 2.2) << smi;
        built.push_back(r);
    }
    // The given centre (atom 18, bonded to 4, 8, 17 and 19) keeps its
    // handedness in each.
    const double a = handedness(built[3], 18, 4, 8, 17), b = handedness(built[4], 18, 4, 8, 17);
    EXPECT_GT(std::fabs(a), 1.0);
    EXPECT_LT(a * b, 0.0);
}

TEST(RingStereo, CagesThatCannotCloseNameTheirBridge)
{
    // The skeleton above with all its centres given: a closable set builds;
    // one whose given bridgeheads cannot close the bridge fails at them. A
    // cage that no choice closes fails at a bridge whose descriptors were
    // inferred, or at one of whose two only one was given (atom 9).
    const struct {
        const char *smiles, *error;
    } cases[] = {
        {"c1ccc2c(c1)N[C@]13CC[C@@]4(CCCN5CC[C@@]21[C@@H]54)C3", nullptr},
        {"c1ccc2c(c1)N[C@]13CC[C@]4(CCCN5CC[C@@]21[C@@H]54)C3", "bridge 8- -11 (pre-defined)\n                8-21-11\n"},
        {"C1CC2CCC3(C1)CC2C3", "bridge 9- -6 (inferred)\n                9-8-6\n"},
        {"C1CC2CCC3(C1)C[C@H]2C3", "bridge 9- -6 (half-defined)\n                9-8-6\n"},
    };
    for (const auto &c : cases) {
        std::string msg;
        const auto recs = build("-d wh", std::string(c.smiles) + " cage", &msg);
        if (c.error == nullptr) {
            EXPECT_EQ(recs.size(), 1u) << c.smiles << msg;
            continue;
        }
        EXPECT_TRUE(recs.empty()) << c.smiles;
        EXPECT_THAT(msg, HasSubstr(std::string("\nERROR allcis(): No suited stereo descriptors for ") + c.error)) << c.smiles;
        EXPECT_THAT(msg, HasSubstr("1 record(s) read, 0 converted\n")) << c.smiles;
    }
}

TEST(RingStereo, RdkitReadsTheMarkedConfigurations)
{
    HXTEST_PEERS("RDKit reads the stereo of built ring systems from their 3D models as that of their SMILES", ::hxtest::peer::rdkit);
    const std::string cmd = "/usr/bin/python3 " + std::string(HALVEX_SOURCE_DIR) + "/tests/rings/ringstereo_rdkit.py " +
                            std::string(HALVEX_BINARY) + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out.rfind("0 of ", 0), 0u) << out;
}

TEST(RingConformations, CyclohexaneListsTheChairFirst)
{
    std::string msg;
    const auto recs = build("-d wh,rc,mc=5", "C1CCCCC1", &msg);
    ASSERT_GE(recs.size(), 2u);
    EXPECT_LE(recs.size(), 5u);
    for (double t : ringtors(recs[0], {1, 2, 3, 4, 5, 6})) EXPECT_NEAR(std::fabs(t), 57.5, 7.5);
    // No two records are the same model.
    for (size_t i = 0; i < recs.size(); ++i)
        for (size_t j = i + 1; j < recs.size(); ++j) {
            const auto a = ringtors(recs[i], {1, 2, 3, 4, 5, 6}), b = ringtors(recs[j], {1, 2, 3, 4, 5, 6});
            double d = 0.0;
            for (size_t k = 0; k < 6; ++k) d = std::fmax(d, std::fabs(a[k] - b[k]));
            EXPECT_GT(d, 10.0) << i << " and " << j;
        }
}

TEST(RingConformations, FlappedNitrogensGiveEveryInversionOfTheBestRing)
{
    // 1-ethyl-4-methylpiperazine: in the best chair each N-alkyl group
    // stands axial or equatorial, four forms.
    const auto recs = build("-d wh,rc,flapn,mc=8", "CCN1CCN(C)CC1");
    ASSERT_GE(recs.size(), 4u);
    int chairs = 0;
    std::vector<std::pair<bool, bool>> seen;
    for (const sdrecord &r : recs) {
        bool chair = true;
        for (double t : ringtors(r, {3, 4, 5, 6, 8, 9})) chair = chair && std::fabs(t) > 40 && std::fabs(t) < 75;
        if (!chair) continue;
        chairs += 1;
        // Equatorial: the substituent anti to a ring bond beyond the nitrogen.
        const bool eq1 = std::fabs(hxtest::sdtorsion(r, 2, 3, 4, 5)) > 150;
        const bool eq2 = std::fabs(hxtest::sdtorsion(r, 7, 6, 5, 4)) > 150;
        seen.push_back({eq1, eq2});
    }
    EXPECT_EQ(chairs, 4);
    for (bool a : {false, true})
        for (bool b : {false, true}) EXPECT_EQ(std::count(seen.begin(), seen.end(), std::pair{a, b}), 1) << a << b;
}

TEST(RingConformers, CumulenesContactsAndTheEnergyWindow)
{
    // A skeleton whose cumulene torsion has the other sign than its target
    // is refused. No ring piece of an input holds such a torsion (a cumulene
    // in a ring has plain ring torsions, the far atoms of an exocyclic one
    // lie outside the piece), so cyclohexane gets one here: from C1 over C2
    // and C4 to C6, 90 degrees or -90. The best chair has the torsion at -35.
    const struct {
        double target;
        size_t refused;
    } cumulenes[] = {{90.0, 1}, {-90.0, 0}};
    if (ringconf::ntmpl == 0) ringconf::cptmpl();
    for (const auto &c : cumulenes) {
        ASSERT_TRUE(hxtest::g3mol("C1CCCCC1"));
        builder::atincr();
        const float t = static_cast<float>(c.target * builder::degrad);
        tatab.push_back({1, 2, 4, 6, 3, 3, 1, t, t, 1, 1, 0, 2});
        nta = static_cast<int>(tatab.size());
        trace.r = 1;
        const int built = ringconf::ringfrag(0);
        trace.r = 0;
        EXPECT_EQ(built, 1) << c.target;
        size_t refused = 0;
        for (size_t at = hxtest::said.find("INFORMATION getconf(): Tetrahedral cumulene violated\n");
             at != std::string::npos; at = hxtest::said.find("INFORMATION getconf(): Tetrahedral cumulene violated\n", at + 1))
            ++refused;
        EXPECT_EQ(refused, c.refused) << c.target;
        ASSERT_NE(builder::pconflist, nullptr) << c.target;
        const std::vector<vec3> &p = builder::pconflist->xyz;
        EXPECT_GT(torang(p[0], p[1], p[3], p[5]) * c.target, 0.0) << c.target;
        builder::freepconf(builder::pconflist);
    }

    // Contacts a conformer may keep: of the pairs more than four bonds
    // apart none within 0.4, and none within 0.9 whose atoms both have
    // increments above 9. Hexane, every atom 10 A from the next on a line
    // but for the pair given.
    const struct {
        int a, b;
        double apart;
        int incra, incrb;
        int ok;
    } contacts[] = {
        {1, 6, 0.3, 0, 0, 0}, {1, 6, 0.5, 0, 0, 1}, {1, 6, 0.8, 10, 10, 0},
        {1, 6, 0.8, 10, 9, 1}, {1, 6, 0.95, 10, 10, 1}, {1, 5, 0.3, 10, 10, 1},
    };
    for (const auto &c : contacts) {
        ASSERT_TRUE(hxtest::g3mol("CCCCCC"));
        xyz.assign(6, vec3{0, 0, 0});
        for (int k = 1; k <= 6; ++k) xyz[static_cast<size_t>(k - 1)] = {10.0 * k, 0, 0};
        xyz[static_cast<size_t>(c.b - 1)] = {10.0 * c.a, c.apart, 0};
        builder::incrtab.assign(7, 0);
        builder::incrtab[static_cast<size_t>(c.a)] = c.incra;
        builder::incrtab[static_cast<size_t>(c.b)] = c.incrb;
        EXPECT_EQ(ringconf::contactok(), c.ok) << c.a << "-" << c.b << " at " << c.apart;
        xyz.clear();
    }
    builder::incrtab.clear();

    // The energy window (engine calls last: they leave their options set):
    // cyclohexane's conformers have the energies 27, 50, 50 and 56; a
    // conformer more than de above the best one stored ends the loop.
    const struct {
        const char *de;
        int conformations;
    } windows[] = {{"22", 1}, {"23", 3}, {"28", 3}, {"29", 4}};
    for (const auto &w : windows) {
        std::string msg;
        const auto recs = build(std::string("-d wh,rc,mc=20,de=") + w.de, "C1CCCCC1", &msg);
        EXPECT_EQ(recs.size(), static_cast<size_t>(w.conformations)) << w.de;
        EXPECT_THAT(msg, HasSubstr("INFORMATION gen3d(): " + std::to_string(w.conformations) + " conformation(s) generated\n"))
            << w.de;
    }
}

TEST(RingTrace, RingRecordsAndConformersArePrinted)
{
    std::string msg;
    build("-d wh -# r", "CC1CCCCC1", &msg);
    EXPECT_THAT(msg, HasSubstr("\nINFORMATION ringfrag(): Starting with a small ring system\n"));
    EXPECT_THAT(msg, HasSubstr("\nRING structure: **1**\n   size: 6   CYCD "));
    EXPECT_THAT(msg, HasSubstr("   planarb                         \n"));
    EXPECT_THAT(msg, HasSubstr("\nINFORMATION ringfrag(): TAERR: 7\n"));
    EXPECT_THAT(msg, HasSubstr("\nINFORMATION: CONFORMERS\nCONFORMER "));
    EXPECT_THAT(msg, HasSubstr("(energy 27, delta_ta 0, pitzer_strain 0, hash "));
    EXPECT_THAT(msg, HasSubstr("                    chair "));
    EXPECT_THAT(msg, HasSubstr("   3D structure OK\n"));
    EXPECT_THAT(msg, HasSubstr("INFORMATION getconf(): Ring fragment built from conformer no. "));
}

TEST(RingFailures, TimeOutBeforeTheSearchIsNoCombinationError)
{
    // A time limit already passed when the search begins (as a short one
    // can be on a slow machine): set in the driver block before the first
    // engine call, which keeps it as the default, since the option takes no
    // limit below 1 ms.
    drvopt.toon = 1;
    drvopt.timeout = -1;
    std::string msg;
    EXPECT_TRUE(build("-d wh", "C1CCCCC1", &msg).empty());
    EXPECT_THAT(msg, HasSubstr("ERROR ringfrag(): Time out\n"));
    EXPECT_THAT(msg, Not(HasSubstr("Can't combine")));
}

TEST(RingFailures, PiecesTheRingBuilderRefuses)
{
    const struct {
        const char *smiles, *error;
    } cases[] = {
        {"CCCC", "\nERROR ringfrag(): No rings.\n"},
        {"C1CCCCCCCCC1", "\nERROR ringfrag(): Fragment containes ring(s) > 9\n"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(hxtest::g3mol(c.smiles));
        EXPECT_EQ(ringconf::ringfrag(0), 0);
        EXPECT_THAT(hxtest::said, HasSubstr(c.error));
    }
}

TEST(RingRecords, OutputDoesNotDependOnEarlierRecords)
{
    const std::string last = "CC1CCC2CCCCC2C1 last\n";
    for (const char *cmd : {"halvex -i t=smiles -d wh", "halvex -i t=smiles -d wh,rc,mc=4"}) {
        const std::string alone = hxtest::run(cmd, last).out;
        ASSERT_FALSE(alone.empty());
        const std::string all = hxtest::run(cmd, "c1ccccc1 a\nC1CCC2CC2C1 b\n" + last).out;
        EXPECT_EQ(all.substr(all.find("last\n")), alone) << cmd;
    }
}

}  // namespace
