// Big ring systems (a ring of more than nine atoms): macrocycles built
// through the engine call and measured on the written models (bond lengths
// against the standard values, contacts, ring double bonds), the circle
// layout of a single big ring, the division of big systems into fragments
// and their joining, and the secondary structure of big fragments.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "builder/confstore.h"
#include "builder/intcoord.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/mol.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "perception/ringperception.h"
#include "rings/bigjoin.h"
#include "rings/bigring.h"
#include "rings/bigmode.h"
#include "rings/bigsys.h"
#include "rings/fragdiv.h"
#include "rings/nflip.h"
#include "rings/pseudoff.h"
#include "rings/ringfrag.h"
#include "rings/secstruct.h"
#include "rings/templates.h"
#include "tests/gen3d/gen3d_support.h"
#include "tests/builder/sdrecords.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using hxtest::sdrecord;
using ::testing::HasSubstr;
using ::testing::Not;

std::vector<sdrecord> build(const std::string &smiles, std::string *msg = nullptr)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh", smiles + "\n");
    if (msg != nullptr) *msg = r.msg;
    return hxtest::sdrecords(r.out);
}

TEST(BigRings, MacrocyclesHaveStandardBondsAndNoContacts)
{
    for (const char *smi : {
             "C1CCCCCCCCCCC1",                                      // cyclododecane
             "C1COCCOCCOCCOCCOCCO1",                                // 18-crown-6
             "C1CCCCCCCCCCCCCCC1",                                  // cyclohexadecane
             "C1Cc2ccc(cc2)CCc2ccc1cc2",                            // [2.2]paracyclophane
             "c1cc2cc3ccc(cc4ccc(cc5ccc(cc1n2)[nH]5)n4)[nH]3",      // porphine
             "C1C(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)NCC(=O)N1",        // cyclo(Gly)6
             "CC[C@H](C)[C@@H]1NC(=O)[C@H](Cc2ccccc2)NC(=O)[C@@H](CC(C)C)NC(=O)[C@H](C)NC(=O)[C@H](CO)NC1=O",
             // erythromycin A, a cyclic hexapeptide, cyclosporin A
             "CC[C@@H]1[C@@]([C@@H]([C@H](C(=O)[C@@H](C[C@@]([C@@H]([C@H]([C@@H]([C@H](C(=O)O1)C)O[C@H]2C[C@@]([C@H]([C@@H](O2)C)O)(C)OC)C)O[C@H]3[C@@H]([C@H](C[C@H](O3)C)N(C)C)O)(C)O)C)C)O)(C)O",
             "CC(C)C[C@@H]1NC(=O)[C@H](Cc2ccccc2)NC(=O)[C@@H](C)NC(=O)[C@H](CO)NC(=O)[C@@H](CC(C)C)NC(=O)[C@H](C)NC1=O",
             "CC[C@H]1C(=O)N(CC(=O)N([C@H](C(=O)N[C@H](C(=O)N([C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N1)[C@@H]([C@H](C)C/C=C/C)O)C)C(C)C)C)CC(C)C)C)CC(C)C)C)C)C)CC(C)C)C)C(C)C)CC(C)C)C)C",
             "O=C1CCCCCCC/C=C/CCCCCO1",                             // E ring double bond
             "O=C1CCCCCCC/C=C\\CCCCCO1",                            // Z
             "C1CCCCCC2(CCCC2)CCCCC1",                              // spiro
             "C1Cc2cccc(c2)CCc2cccc1c2",                            // [2.2]metacyclophane
             "C12CCCCCC(CCCCC1)CCCCC2",                             // three bridges: secondary structure
             "C1CCCCCC2CCCCCCCCCC2CCCC1",                           // two fused big rings
             "C1CCCCCCc2ccccc2CCCCC1",                              // benzo-fused
         }) {
        const auto recs = build(smi);
        ASSERT_EQ(recs.size(), 1u) << smi;
        const double worst = hxtest::worststdbond(recs[0], smi);
        EXPECT_GE(worst, 0.0) << smi;
        EXPECT_LT(worst, 0.05) << smi;
        EXPECT_GE(hxtest::closestcontact(recs[0]), 2.2) << smi;
    }
}

TEST(BigRings, SaturatedCarbonsOfMacrocyclesKeepTheirBondLength)
{
    // The pseudo force field relaxes these rings by conjugate gradients; a
    // line search that misses the minimum of its cubic leaves bonds between
    // four-connected carbons from 1.43 to 1.65 A instead of 1.52 to 1.55.
    for (const char *smi : {
             // steroids bridged by a macrocycle (ChEMBL 68243, 68758)
             "CC(C)CCC[C@@H](C)[C@H]1CC[C@H]2c3ccc(C[C@@](C)(O)CCC(C)CCC[C@]12C)cc3C",
             "COC(=O)c1cc2CC(=O)CC\\C(=C/CC[C@]3(C)[C@H](CC[C@H]3c1cc2)[C@H](C)CCCC(C)C)\\C",
             // cyclosporin A
             "CC[C@H]1C(=O)N(CC(=O)N([C@H](C(=O)N[C@H](C(=O)N([C@H](C(=O)N[C@H](C(=O)N[C@@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N([C@H](C(=O)N1)[C@@H]([C@H](C)C/C=C/C)O)C)C(C)C)C)CC(C)C)C)CC(C)C)C)C)C)CC(C)C)C)C(C)C)CC(C)C)C)C",
         }) {
        const auto recs = build(smi);
        ASSERT_EQ(recs.size(), 1u) << smi;
        const sdrecord &r = recs[0];
        std::vector<int> degree(r.atoms.size() + 1, 0);
        for (const hxtest::sdbond &b : r.bonds) ++degree[static_cast<size_t>(b.a)], ++degree[static_cast<size_t>(b.b)];
        auto saturated = [&](int a) { return r.atoms[static_cast<size_t>(a - 1)].el == "C" && degree[static_cast<size_t>(a)] == 4; };
        int measured = 0;
        for (const hxtest::sdbond &b : r.bonds) {
            if (!saturated(b.a) || !saturated(b.b)) continue;
            const double d = hxtest::sddist(r, b.a, b.b);
            EXPECT_GT(d, 1.49) << smi << ", bond " << b.a << "-" << b.b;
            EXPECT_LT(d, 1.57) << smi << ", bond " << b.a << "-" << b.b;
            measured += 1;
        }
        EXPECT_GT(measured, 15) << smi;
    }
}

TEST(BigRings, RingDoubleBondsKeepTheirConfiguration)
{
    // O=C1CCCCCCC/C=C/CCCCCO1: the double bond is 10=11.
    const auto e = build("O=C1CCCCCCC/C=C/CCCCCO1");
    const auto z = build("O=C1CCCCCCC/C=C\\CCCCCO1");
    ASSERT_EQ(e.size(), 1u);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_GT(std::fabs(hxtest::sdtorsion(e[0], 9, 10, 11, 12)), 160.0);
    EXPECT_LT(std::fabs(hxtest::sdtorsion(z[0], 9, 10, 11, 12)), 20.0);
}

// The single ring of curmol laid out by onering3, returned in ring order.
struct circle {
    std::vector<int> ring;
    std::vector<double> radius, height;
};

circle laidout(const std::string &smiles)
{
    circle c;
    if (!hxtest::g3mol(smiles)) return c;
    perception::ringset(1);
    ringconf::onering3();
    const int n = rings[1];
    for (int k = 0; k < n; ++k) {
        const int a = rings[static_cast<size_t>(nring + 1 + k)];
        const vec3 &p = xyz[static_cast<size_t>(a - 1)];
        c.ring.push_back(a);
        c.radius.push_back(std::hypot(p[0], p[1]));
        c.height.push_back(p[2]);
    }
    return c;
}

TEST(BigRingCircle, ZigZagCircle)
{
    const circle c = laidout("C1CCCCCCCCCCC1");
    ASSERT_EQ(c.ring.size(), 12u);
    const double r0 = 1.5 * 12 / 2.0 / 3.141592653589793;
    EXPECT_NEAR(r0, 2.86, 0.01);
    for (size_t j = 0; j < 12; ++j) {
        const double sign = j % 2 == 0 ? 1.0 : -1.0;
        EXPECT_NEAR(c.radius[j], r0 + 0.05 * sign, 1e-9);
        EXPECT_NEAR(c.height[j], 0.5 * sign, 1e-9);
    }
}

TEST(BigRingCircle, CrownEtherOxygensLieCloserToTheCentre)
{
    const circle c = laidout("C1COCCOCCOCCOCCOCCO1");
    ASSERT_EQ(c.ring.size(), 18u);
    const double r0 = 1.5 * 18 / 2.0 / 3.141592653589793;
    for (size_t j = 0; j < 18; ++j) {
        const double pull = curmol->at(c.ring[j]).sy == 8 ? 1.5 : 0.0;
        EXPECT_NEAR(c.radius[j], r0 + (j % 2 == 0 ? 0.05 : -0.05) - pull, 1e-9);
    }
    // A ring of 15 atoms keeps its oxygens on the circle.
    const circle d = laidout("C1COCCOCCOCCOCCO1");
    for (size_t j = 0; j < d.ring.size(); ++j) EXPECT_GT(d.radius[j], 2.0);
}

TEST(BigRingCircle, CisBondKeepsBothAtomsOnOneSide)
{
    // Heights alternate along the ring but over the cis bond 7=8 and, the
    // ring being even, over the closing bond of the layout.
    const circle c = laidout("C1CCCCC/C=C\\CCCC1");
    ASSERT_EQ(c.ring.size(), 12u);
    int level = 0;
    for (size_t j = 0; j < 12; ++j) {
        const size_t k = (j + 1) % 12;
        const bool same = c.height[j] == c.height[k];
        level += same;
        if (core::bndord(c.ring[j], c.ring[k]) == 2) {
            EXPECT_TRUE(same);
        }
    }
    EXPECT_EQ(level, 2);
}

TEST(BigRingCircle, OddRingDoesNotCloseOverATransBond)
{
    const circle c = laidout("C1CCCCC/C=C/CCCCC1");
    ASSERT_EQ(c.ring.size(), 13u);
    EXPECT_NE(core::bndord(c.ring[12], c.ring[0]), 2);
}

// The fragments of the ring skeleton of a molecule: their atom counts (the
// skeleton's atoms), big flags, in joining order.
struct division {
    std::vector<std::vector<int>> atoms;
    std::vector<int> big;
};

division divide(const std::string &smiles)
{
    division d;
    if (!hxtest::g3mol(smiles)) return d;
    mol *whole = curmol;
    curmol = core::dupmol(whole);
    ringconf::stripatm();
    ringconf::fragdiv();
    for (const auto &f : ringconf::fraglist) {
        d.atoms.emplace_back(f.map.begin() + 1, f.map.end());
        d.big.push_back(f.big);
    }
    ringconf::freefrag();
    core::freemol(curmol);
    curmol = whole;
    return d;
}

TEST(BigRingDivision, MacrocycleWithoutSmallRingsIsOneBigFragment)
{
    const division d = divide("C1CCCCCCCCCCCCC1");
    ASSERT_EQ(d.atoms.size(), 1u);
    EXPECT_EQ(d.big[0], 1);
    EXPECT_EQ(d.atoms[0].size(), 14u);
}

TEST(BigRingDivision, FusedBenzeneIsASmallFragmentAfterTheBigOne)
{
    // Benzene fused to a 14-membered ring at one bond.
    const division d = divide("C1CCCCCCc2ccccc2CCCCC1");
    ASSERT_EQ(d.atoms.size(), 2u);
    EXPECT_EQ(d.big, (std::vector<int>{1, 0}));
    EXPECT_EQ(d.atoms[0].size(), 14u);
    EXPECT_EQ(d.atoms[1].size(), 6u);
    int shared = 0;
    for (int a : d.atoms[0])
        for (int b : d.atoms[1]) shared += a == b;
    EXPECT_EQ(shared, 2);
}

TEST(BigRingDivision, SpiroJunctionSharesOneAtom)
{
    const division d = divide("C1CCCCCC2(CCCC2)CCCCC1");
    ASSERT_EQ(d.atoms.size(), 2u);
    EXPECT_EQ(d.big, (std::vector<int>{1, 0}));
    EXPECT_EQ(d.atoms[1].size(), 5u);
}

TEST(BigRingTrace, FragmentsAndTheCircleAreTraced)
{
    std::string msg;
    const hxtest::result r =
        hxtest::run("halvex -i t=smiles -d wh -# l -t s", "C1CCCCCCc2ccccc2CCCCC1 benzo\n");
    EXPECT_EQ(hxtest::sdrecords(r.out).size(), 1u);
    EXPECT_THAT(r.msg, HasSubstr("\nINFORMATION bigsys(): Trying to process big ring system\n"));
    EXPECT_THAT(r.msg, HasSubstr("\nFRAGMENT (14 atoms) "));
    EXPECT_THAT(r.msg, HasSubstr("\n   Big Ring System\n"));
    EXPECT_THAT(r.msg, HasSubstr("\nFRAGMENT (6 atoms) "));
}

// The secondary structure of the ring skeleton of a molecule, built on the
// skeleton as the fragment.
struct secondary {
    int nodes = 0, chainatoms = 0, atoms = 0;
    std::vector<int> ringnodes;  // nodes of every ring of the secondary structure
    std::vector<ringconf::sschain> chains;
};

secondary secstruct(const std::string &smiles)
{
    secondary s;
    if (!hxtest::g3mol(smiles)) return s;
    mol *whole = curmol;
    curmol = core::dupmol(whole);
    ringconf::stripatm();
    s.atoms = curmol->nat;
    ringconf::buildss();
    s.chains = ringconf::sschains;
    for (const auto &c : s.chains) s.chainatoms += static_cast<int>(c.atoms.size());
    mol *frag = curmol;
    curmol = ringconf::ssmol;
    s.nodes = curmol->nat;
    core::bondlist();
    perception::ringset(1);
    for (int r = 1; r <= nring; ++r) s.ringnodes.push_back(rings[static_cast<size_t>(r)]);
    curmol = frag;
    ringconf::freess();
    core::freemol(curmol);
    curmol = whole;
    return s;
}

TEST(BigRingSecondary, NodesCutEveryRingIntoChains)
{
    // Bicyclo[5.5.5]: bridgeheads 1 and 7, three chains of five atoms.
    const secondary s = secstruct("C12CCCCCC(CCCCC1)CCCCC2");
    EXPECT_EQ(s.nodes + s.chainatoms, s.atoms);
    ASSERT_FALSE(s.ringnodes.empty());
    for (int n : s.ringnodes) {
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 8);
    }
    // Every chain runs between two nodes of the secondary structure.
    for (const auto &c : s.chains) {
        EXPECT_NE(c.node1, c.node2);
        EXPECT_FALSE(c.atoms.empty());
    }
}

TEST(BigRingSecondary, SecondaryStructureIsBuiltAndChainsPlaced)
{
    std::string msg;
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -# l -t s", "C12CCCCCC(CCCCC1)CCCCC2 b555\n");
    EXPECT_EQ(hxtest::sdrecords(r.out).size(), 1u);
    EXPECT_THAT(r.msg, HasSubstr("\nBond lengths\n"));
    EXPECT_THAT(r.msg, Not(HasSubstr("Unable to build the secondary structure")));
}

TEST(BigRingSecondary, DroppedAtomLeavesNoLigand)
{
    ASSERT_TRUE(hxtest::g3mol("C[C@H](O)CN"));
    const atom before = curmol->at(2);
    ASSERT_NE(before.st, 0);
    const int n = curmol->nat, gone = 3, next = curmol->at(4).sy;
    ringconf::dropatom(gone);
    ASSERT_EQ(curmol->nat, n - 1);
    const atom &x = curmol->at(2);
    EXPECT_EQ(x.st, before.st);
    for (int k = 0; k < maxnb; ++k) {
        const int was = before.lig[k];
        EXPECT_EQ(x.lig[k], was == gone ? 0 : was > gone ? was - 1 : was) << k;
    }
    for (int b : x.nb) EXPECT_NE(b, n) << "numbers above the dropped atom move down";
    EXPECT_EQ(curmol->at(3).sy, next);
}

TEST(BigRingSecondary, ReplacedNeighbourKeepsTheDescriptorValid)
{
    // C[C@H](O)CN: neighbours of 2 sorted 1, 3, 4. Replacing 1 by 5 moves it
    // two places (even, sign kept); replacing 3 by 5 one place (odd).
    ASSERT_TRUE(hxtest::g3mol("C[C@H](O)CNC"));
    const int st = curmol->at(2).st;
    ASSERT_NE(st, 0);
    mol *kept = core::dupmol(curmol);
    ringconf::fixsternbr(2, 1, 5);
    EXPECT_EQ(curmol->at(2).st, st);
    core::copymol(curmol, kept);
    ringconf::fixsternbr(2, 3, 5);
    EXPECT_EQ(curmol->at(2).st, -st);
    core::freemol(kept);
}

TEST(BigRingJoin, ASmallFragmentIsPutOnItsTwoAnchorsWithRestraintsAndItsAnchorsRepaired)
{
    // A six- or five-ring fused to a macrocycle at one bond, its fusion
    // atoms cis or trans: the ring skeleton's fragments built as the
    // assembly builds them and joined. The small fragment lands on the two
    // atoms it shares with the macrocycle and adds three restraints (the
    // anchors, and the outer neighbours of each anchor) at their distances
    // as joined. An anchor built against its descriptor is turned onto its
    // mirror image, the first anchor and then the second; the second turn
    // may spoil the first, and the refinement of the assembly mends what is
    // left: the anchors still against their descriptors after the join
    // (without the repair, both anchors of each trans fusion here).
    const struct {
        const char *smiles;
        int violated;
    } cases[] = {
        {"[C@@H]12CCCC[C@H]1CCCCCCCCCC2", 1},  {"[C@@H]12CCCC[C@@H]1CCCCCCCCCC2", 1},
        {"[C@@H]12CCC[C@H]1CCCCCCCCCC2", 0},   {"[C@@H]12CCC[C@@H]1CCCCCCCCCC2", 1},
        {"C[C@]12CCCC[C@H]1CCCCCCCCCC2", 1},   {"[C@@H]12CCCC[C@H]1CCCCCCCCCCCCC2", 0},
    };
    if (ringconf::ntmpl == 0) ringconf::cptmpl();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.smiles);
        ASSERT_TRUE(hxtest::g3mol(c.smiles));
        mol *whole = curmol;
        mol *skel = curmol = core::dupmol(whole);
        ringconf::stripatm();
        ringconf::fragdiv();
        ASSERT_EQ(ringconf::fraglist.size(), 2u);
        ASSERT_EQ(ringconf::fraglist[1].big, 0);
        ringconf::bigmode = 1;
        for (auto &f : ringconf::fraglist) {
            curmol = f.mol.get();
            if (f.big) {
                ASSERT_EQ(ringconf::bigring(), 1);
            } else {
                ASSERT_GE(ringconf::ringfrag(0), 1) << hxtest::said;
                xyz = builder::pconflist->xyz;
                builder::freepconf(builder::pconflist);
            }
            xyz.resize(static_cast<size_t>(curmol->nat));
            f.coords = xyz;
        }
        curmol = skel;
        xyz.clear();
        ringconf::joinfrags();
        ringconf::bigmode = 0;
        EXPECT_EQ(ringconf::unjoined(), 0);
        // The anchors: the two atoms of the small fragment in the big one.
        const auto &big = ringconf::fraglist[0].map, &small = ringconf::fraglist[1].map;
        std::vector<int> anchors;
        for (size_t i = 1; i < small.size(); ++i)
            if (std::find(big.begin() + 1, big.end(), small[i]) != big.end()) anchors.push_back(small[i]);
        ASSERT_EQ(anchors.size(), 2u);
        EXPECT_EQ(ringconf::chkster(anchors[0]) + ringconf::chkster(anchors[1]), c.violated);
        ASSERT_EQ(ringconf::nrstr, 3);
        const int a1 = curmol->at(anchors[0]).la, a2 = curmol->at(anchors[1]).la;
        EXPECT_TRUE((ringconf::rstrtab[0].a == a1 && ringconf::rstrtab[0].b == a2) ||
                    (ringconf::rstrtab[0].a == a2 && ringconf::rstrtab[0].b == a1));
        for (const auto &r : ringconf::rstrtab) {
            const int a = core::atbynum(r.a), b = core::atbynum(r.b);
            ASSERT_NE(a, 0);
            ASSERT_NE(b, 0);
            EXPECT_NEAR(r.dist, dist3(xyz[static_cast<size_t>(a - 1)], xyz[static_cast<size_t>(b - 1)]), 1e-9);
            EXPECT_EQ(r.k, ringconf::joinrstrk);
        }
        // Each anchor's outer neighbours: those of the small ring, not placed
        // before it (restraints 2 and 3 stand for them).
        for (int k = 1; k <= 2; ++k) {
            const int a = core::atbynum(ringconf::rstrtab[static_cast<size_t>(k)].a);
            const int b = core::atbynum(ringconf::rstrtab[static_cast<size_t>(k)].b);
            const int anchor = anchors[static_cast<size_t>(k - 1)];
            EXPECT_NE(core::bndord(a, anchor), 0);
            EXPECT_NE(core::bndord(b, anchor), 0);
        }
        ringconf::freefrag();
        ringconf::freerstr();
        core::freemol(curmol);
        curmol = whole;
        xyz.clear();
    }
}

TEST(BigRingSecondary, PseudoBondsStandForTheirChainsAndTheLongestOfARingIsCapped)
{
    // Bicyclo[5.5.5]: five nodes, six pseudo bonds of chains of three bonds
    // (4.0 each), in two rings of four pseudo bonds. One chain is lengthened
    // here by atoms it does not hold: m bonds give 1.2 m + 0.4, and the
    // longest bond of a ring is held to 0.7 times the sum of the others
    // (0.7 x 12.0 = 8.4). The lengths as the ring trace lists them.
    const struct {
        int extra;     // atoms added to the first chain
        double first;  // the length of its pseudo bond
    } cases[] = {{0, 4.0}, {1, 5.2}, {3, 7.6}, {4, 8.4}, {17, 8.4}};
    if (ringconf::ntmpl == 0) ringconf::cptmpl();
    for (const auto &c : cases) {
        ASSERT_TRUE(hxtest::g3mol("C12CCCCCC(CCCCC1)CCCCC2"));
        mol *whole = curmol;
        curmol = core::dupmol(whole);
        ringconf::stripatm();
        ringconf::buildss();
        ASSERT_EQ(ringconf::sschains.size(), 6u);
        for (const auto &ch : ringconf::sschains) ASSERT_EQ(ch.atoms.size(), 2u);
        for (int k = 0; k < c.extra; ++k) ringconf::sschains[0].atoms.push_back(1000 + k);
        const int n1 = ringconf::sschains[0].node1, n2 = ringconf::sschains[0].node2;
        ringconf::bigmode = 1;
        trace.l = 1;
        hxtest::said.clear();
        ASSERT_EQ(ringconf::ss3d(), 1) << c.extra << hxtest::said;
        trace.l = 0;
        ringconf::bigmode = 0;
        const size_t at = hxtest::said.find("\nBond lengths\n");
        ASSERT_NE(at, std::string::npos) << c.extra;
        std::istringstream lines(hxtest::said.substr(at + 14));
        int bonds = 0, others = 0;
        for (std::string l; std::getline(lines, l) && l.rfind("   ", 0) == 0;) {
            int a = 0, b = 0;
            double len = 0;
            ASSERT_EQ(std::sscanf(l.c_str(), "%d-%d %lf", &a, &b, &len), 3) << l;
            const int la = ringconf::sslabel[static_cast<size_t>(a - 1)], lb = ringconf::sslabel[static_cast<size_t>(b - 1)];
            if ((la == n1 && lb == n2) || (la == n2 && lb == n1)) {
                EXPECT_NEAR(len, c.first, 1e-9) << c.extra;
            } else {
                EXPECT_NEAR(len, 4.0, 1e-9) << c.extra << ": " << l;
                ++others;
            }
            ++bonds;
        }
        EXPECT_EQ(bonds, 6) << c.extra;
        EXPECT_EQ(others, 5) << c.extra;
        ringconf::freess();
        core::freemol(curmol);
        curmol = whole;
        xyz.clear();
    }
}

TEST(BigRingFaults, RingAtomsOfAFragmentLeftOutOfTheChainAreReported)
{
    ASSERT_TRUE(hxtest::g3mol("C1CCCCCCc2ccccc2CCCCC1"));
    mol *whole = curmol;
    curmol = core::dupmol(whole);
    ringconf::stripatm();
    ringconf::fragdiv();
    ASSERT_EQ(ringconf::fraglist.size(), 2u);
    for (auto &f : ringconf::fraglist) f.coords.assign(f.map.size() - 1, vec3{0.0, 0.0, 0.0});
    ringconf::joinfrags();
    EXPECT_EQ(ringconf::unjoined(), 0);
    // Without the benzene fragment its four atoms outside the big ring have
    // no position.
    ringconf::fraglist.pop_back();
    ringconf::joinfrags();
    const int lost = ringconf::unjoined();
    EXPECT_GE(lost, 9);
    EXPECT_LE(lost, 12);
    ringconf::freefrag();
    ringconf::freerstr();
    core::freemol(curmol);
    curmol = whole;
}

TEST(BigRingFaults, ExocyclicAtomsWithoutPositionAreReported)
{
    // Methylcyclododecane: the methyl 1 Angstrom out on the bisector at C2.
    ASSERT_TRUE(hxtest::g3mol("CC1CCCCCCCCCCC1"));
    perception::ringset(1);
    ringconf::onering3();
    std::vector<char> have(static_cast<size_t>(curmol->nat) + 1, 1);
    have[1] = 0;
    EXPECT_EQ(ringconf::exoput(have), 0);
    EXPECT_NEAR(dist3(xyz[0], xyz[1]), 1.0, 1e-9);
    EXPECT_NEAR(angle3(xyz[0], xyz[1], xyz[2]), angle3(xyz[0], xyz[1], xyz[12]), 1e-9);
    // Neopentane: the centre has no inner neighbours to place a methyl by.
    ASSERT_TRUE(hxtest::g3mol("CC(C)(C)C"));
    xyz.assign(static_cast<size_t>(curmol->nat), vec3{0.0, 0.0, 0.0});
    std::vector<char> none(static_cast<size_t>(curmol->nat) + 1, 0);
    none[2] = 1;
    EXPECT_EQ(ringconf::exoput(none), curmol->at(1).la);
}

TEST(BigRingVariants, OtherLayoutsOnlyForAConfigurationBuiltAgainstItsFlag)
{
    // A big ring system is assembled once with the plain layout, crowded or
    // not, and centres without a descriptor have no configuration to keep.
    for (const char *smi : {"C1CCCCCCCCCCC1 c12",
                            "CC[C@H](C)[C@@H]1NC(=O)[C@H](Cc2ccccc2)NC(=O)[C@@H](CC(C)C)NC(=O)[C@H](C)NC(=O)[C@H](CO)NC1=O p5",
                            "C1CCCCCC2COCC2CCCC1 ZINC02116081"}) {
        const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -# l -t s", std::string(smi) + "\n");
        EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted\n")) << smi;
        EXPECT_THAT(r.msg, Not(HasSubstr("Layout variant"))) << smi;
    }
    // A brefeldin A analogue of ChEMBL: the plain layout builds a ring
    // double bond cis against its trans flag, and the single assembly fails
    // the record ("Violated cis/trans bond"); the first other layout builds
    // both trans.
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -# l -t s",
                                         "C[C@H]1CCC\\C=C\\[C@@H]2C[C@H](O)C[C@H]2[C@H](O)\\C=C\\C(=O)O1 24642\n");
    EXPECT_THAT(r.msg, HasSubstr("\nINFORMATION bigsys(): Layout variant 0: 1 violated\n"));
    EXPECT_THAT(r.msg, HasSubstr("\nINFORMATION bigsys(): Layout variant 1: 0 violated\n"));
    EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted\n"));
    const auto recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 1u);
    const sdrecord &m = recs[0];
    auto heavy = [&](int a, int other) {
        for (const auto &b : m.bonds) {
            const int o = b.a == a ? b.b : b.b == a ? b.a : 0;
            if (o != 0 && o != other && m.atoms[static_cast<size_t>(o - 1)].el != "H") return o;
        }
        return 0;
    };
    int trans = 0;
    for (const auto &b : m.bonds) {
        if (b.order != 2 || m.atoms[static_cast<size_t>(b.a - 1)].el != "C" || m.atoms[static_cast<size_t>(b.b - 1)].el != "C")
            continue;
        EXPECT_GT(std::fabs(hxtest::sdtorsion(m, heavy(b.a, b.b), b.a, b.b, heavy(b.b, b.a))), 150.0) << b.a << "=" << b.b;
        trans += 1;
    }
    EXPECT_EQ(trans, 2);
}

}  // namespace

namespace {

// (b - a) . ((c - a) x (d - a)) on a written model: the sense of the
// centre a with the neighbours b, c, d.
double chirality(const sdrecord &r, int a, int b, int c, int d)
{
    const auto &p = r.atoms;
    const auto at = [&](int i) { return p[static_cast<size_t>(i - 1)].p; };
    return hxtest::sddot(hxtest::sdsub(at(b), at(a)),
                         hxtest::sdcross(hxtest::sdsub(at(c), at(a)), hxtest::sdsub(at(d), at(a))));
}

TEST(BigRingVariants, WedgedCentreOfAFusedMacrocycleIsBuiltAsDrawn)
{
    // A 2D drawing of a twelve-membered ring with fused aromatics and one
    // wedged centre (atom 5: methyl 1 up, ring oxygen 4 and aryl carbon 28
    // in the plane).
    const hxtest::result r =
        hxtest::run("halvex -i t=sdf -d wh", hxtest::fixture("rings/data/macrocycle_wedge.sdf"));
    EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted\n"));
    const auto recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 1u);
    ASSERT_GE(recs[0].atoms.size(), 31u);
    ASSERT_EQ(recs[0].atoms[4].el, "C");
    EXPECT_LT(chirality(recs[0], 5, 1, 4, 28), 0.0);
    EXPECT_GE(hxtest::closestcontact(recs[0]), 2.2);
}

TEST(BigRingDivision, AbsorbedSmallRingsFallBackFragmentsAndSpiroJoins)
{
    // Fragments of the ring skeleton in joining order (atom count, big),
    // what the build says, and the model. The benzene of the tripodal
    // cyclophane holds three junction atoms and goes into the big fragment;
    // the bicycle with a bridgehead double bond has no template combination
    // and is laid out as a big ring instead; the five-ring on the spiro atom
    // stands across the macrocycle, turned away from it.
    struct {
        const char *smiles;
        std::vector<std::pair<size_t, int>> frags;
        size_t shared;  // atoms the last fragment shares with the first
        const char *said;
        double bondtol;  // largest deviation from the standard bond lengths
        int spiro;       // the spiro atom; its big-ring and its small-ring neighbours
        int m1, m2, u1, u2;
    } cases[] = {
        {"c14cc5cc(c1)CCCCC(CCCCC4)CCCCC5", {{21, 1}}, 21, "", 0.05, 0, 0, 0, 0, 0},
        {"C12=CCC(C2)C3CCCCCCCCCCC31", {{12, 1}, {7, 0}}, 2,
         "ERROR ringfrag(): Can't combine the templates.\n                  Probably erroneous stereo descriptors.\n"
         "ERROR procfrag(): Can't process small ring system\n                  Calling bigring()\n",
         0.1, 0, 0, 0, 0, 0},  // the strain of the bridgehead double bond stretches some bonds
        {"C1CCCCCC2(CCCC2)CCCCC1", {{12, 1}, {5, 0}}, 1, "", 0.05, 7, 6, 12, 8, 11},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.smiles);
        const division d = divide(c.smiles);
        ASSERT_EQ(d.atoms.size(), c.frags.size());
        for (size_t k = 0; k < c.frags.size(); ++k) {
            EXPECT_EQ(d.atoms[k].size(), c.frags[k].first) << k;
            EXPECT_EQ(d.big[k], c.frags[k].second) << k;
        }
        size_t shared = 0;
        for (int a : d.atoms.front())
            for (int b : d.atoms.back()) shared += a == b;
        EXPECT_EQ(shared, c.shared);

        std::string msg;
        const auto recs = build(c.smiles, &msg);
        ASSERT_EQ(recs.size(), 1u) << msg;
        EXPECT_THAT(msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
        if (*c.said != 0) {
            EXPECT_THAT(msg, HasSubstr(c.said));
        }
        EXPECT_THAT(msg, Not(HasSubstr("ERROR bigsys()")));
        const double worst = hxtest::worststdbond(recs[0], c.smiles);
        EXPECT_GE(worst, 0.0);
        EXPECT_LT(worst, c.bondtol);
        if (c.spiro == 0) continue;
        const sdrecord &r = recs[0];
        auto at = [&](int a) {
            const auto &x = r.atoms[static_cast<size_t>(a - 1)].p;
            return vec3{x[0], x[1], x[2]};
        };
        vec3 e1, e2;
        vecdiff(at(c.m1), at(c.m2), e1);
        vecdiff(at(c.u1), at(c.u2), e2);
        EXPECT_NEAR(std::acos(vdot(e1, e2) / (vlen(e1) * vlen(e2))) / builder::degrad, 90.0, 10.0);
        // The centroids of the two rings lie on opposite sides of the spiro atom.
        vec3 big{}, small{};
        for (int a : {1, 2, 3, 4, 5, 6, 7, 12, 13, 14, 15, 16})
            for (int k = 0; k < 3; ++k) big[static_cast<size_t>(k)] += at(a)[static_cast<size_t>(k)] / 12.0;
        for (int a : {7, 8, 9, 10, 11})
            for (int k = 0; k < 3; ++k) small[static_cast<size_t>(k)] += at(a)[static_cast<size_t>(k)] / 5.0;
        EXPECT_GT(angle3(big, at(c.spiro), small) / builder::degrad, 150.0);
    }
}

}  // namespace
