// Ring records: bond classes (the dioxine and quinone rules among them),
// search order, fusion records and the torsion offsets of fused bonds; the
// stereo descriptors at ring fusions; strain weights and substituent hashes
// of ring bonds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/optblocks.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "rings/fusionster.h"
#include "rings/ringrec.h"
#include "rings/ringstrain.h"
#include "tests/rings/ringsys.h"

namespace {

using namespace hx;
using ringconf::ringrec;
using ringconf::ringrecs;

const ringrec &ring(size_t i)
{
    return *ringrecs.at(i);
}

TEST(RingRecords, SmallAndAromaticRingsAreAllCis)
{
    for (const char *smi : {"C1CC1", "c1ccccc1", "c1ccncc1", "O=C1C=CC(=O)C=C1"}) {
        hxtest::ringsys s;
        ASSERT_TRUE(hxtest::setupring(s, smi)) << smi;
        ASSERT_EQ(ringrecs.size(), 1u) << smi;
        for (int k = 0; k < ring(0).size; ++k) EXPECT_EQ(ring(0).planarb[k], ringconf::rbcis) << smi << " bond " << k;
    }
}

TEST(RingRecords, QuinoneRuleIsTraced)
{
    trace.r = 1;
    hxtest::ringsys s;
    ASSERT_TRUE(hxtest::g3mol("O=C1C=CC(=O)C=C1"));
    s.full = curmol;
    s.work = curmol = core::dupmol(s.full);
    ringconf::stripatm();
    perception::ringset(1);
    ringconf::fillring();
    EXPECT_NE(hxtest::said.find("WARNING fillring(): Applying the quinone rule\n"), std::string::npos);
    trace.r = 0;
}

TEST(RingRecords, DioxineRuleFixesTheRingBondsToItsOxygens)
{
    // A six-ring of four aromatic carbons and two oxygens (dibenzo-p-dioxin)
    // is held planar: its bonds to the oxygens count as fixed, and so every
    // bond of the ring is cis. Rings that miss the rule keep those bonds free.
    const struct {
        const char *smiles;
        int hetero;  // an atom of the ring looked at
        const char *message;
        int cls;  // the class of the ring bonds to the atoms of hetero's element
    } cases[] = {
        {"c1ccc2c(c1)Oc1ccccc1O2", 7, "WARNING fillring(): Applying the dioxine rule\n", ringconf::rbcis},
        {"c1ccc2c(c1)Sc1ccccc1S2", 7, "", ringconf::rbfree},
        {"c1ccc2c(c1)OCCO2", 7, "", ringconf::rbfree},
        {"c1ccc2c(c1)Oc1ccccc1N2", 7, "", ringconf::rbfree},
    };
    for (const auto &c : cases) {
        hxtest::ringsys s;
        ASSERT_TRUE(hxtest::g3mol(c.smiles)) << c.smiles;
        s.full = curmol;
        s.work = curmol = core::dupmol(s.full);
        ringconf::stripatm();
        perception::ringset(1);
        trace.r = 1;
        ringconf::fillring();
        trace.r = 0;
        EXPECT_EQ(hxtest::said, c.message) << c.smiles;
        const int el = s.full->at(c.hetero).sy;
        int seen = 0;
        for (const auto &rp : ringrecs) {
            const ringrec &r = *rp;
            if (std::find(r.ids, r.ids + r.size, c.hetero) == r.ids + r.size) continue;
            for (int k = 0; k < r.size; ++k)
                if (s.full->at(r.ids[k]).sy == el || s.full->at(r.ids[k + 1]).sy == el) {
                    EXPECT_EQ(r.planarb[k], c.cls) << c.smiles << " bond " << r.ids[k] << "-" << r.ids[k + 1];
                    ++seen;
                }
        }
        EXPECT_GE(seen, 2) << c.smiles;
    }
}

TEST(RingRecords, EightRingDoubleBondFollowsItsFlag)
{
    // Atoms 5 and 6 carry the double bond.
    const struct {
        const char *smiles;
        int cls;
    } cases[] = {
        {"C1CCC/C=C\\CC1", ringconf::rbcis},
        {"C1CCCC=CCC1", ringconf::rbeither},
        {"C1CCC/C=C/CC1", ringconf::rbtrans},
    };
    for (const auto &c : cases) {
        hxtest::ringsys s;
        ASSERT_TRUE(hxtest::setupring(s, c.smiles));
        ASSERT_EQ(ringrecs.size(), 1u);
        EXPECT_EQ(hxtest::classof(ring(0), 5, 6), c.cls) << c.smiles;
        EXPECT_EQ(ring(0).planarb[0], c.cls) << "the ring starts with its fixed bond";
        for (int k = 1; k < 8; ++k) EXPECT_EQ(ring(0).planarb[k], ringconf::rbfree) << c.smiles;
    }
}

TEST(RingRecords, RingStartsAfterItsLongestRunOfFreeBonds)
{
    // The double bonds 1=2 and 3=4 are fixed, the four bonds from 4 round to
    // 1 free: the ring starts at 4=3.
    hxtest::ringsys s;
    ASSERT_TRUE(hxtest::setupring(s, "C1=CC=CCCC1"));
    const int want[7] = {1, 0, 1, 0, 0, 0, 0};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(ring(0).planarb[k], want[k]) << k;
    EXPECT_EQ(ring(0).ids[0], 4);
    EXPECT_EQ(ring(0).ids[1], 3);
    EXPECT_EQ(ring(0).members[7], ring(0).members[0]);
    EXPECT_EQ(ring(0).ids[7], ring(0).ids[0]);
}

TEST(RingRecords, DecalinHasOneFusionOnTheLaterRing)
{
    hxtest::ringsys s;
    ASSERT_TRUE(hxtest::setupring(s, "C1CCC2CCCCC2C1"));
    ASSERT_EQ(ringrecs.size(), 2u);
    EXPECT_EQ(ring(0).number, 1);
    EXPECT_EQ(ring(1).number, 2);
    EXPECT_TRUE(ring(0).fusion.empty());
    ASSERT_EQ(ring(1).fusion.size(), 1u);
    EXPECT_EQ(ring(1).nfused, 1);
    const ringconf::fusrec &f = ring(1).fusion[0];
    EXPECT_EQ(f.count, 2);
    EXPECT_EQ(f.partner, ringrecs[0].get());
    EXPECT_EQ(curmol->at(f.atoms[0]).la + curmol->at(f.atoms[1]).la, 4 + 9);
    EXPECT_EQ(ring(0).fused, 1);
    EXPECT_EQ(ring(1).fused, 1);
    // Equal weights: the first ring of the ring list leads.
    EXPECT_FLOAT_EQ(ring(0).cycd, ring(1).cycd);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ring(0).members[k], rings[static_cast<size_t>(nring) + 1 + k]);
}

TEST(RingRecords, HeavierRingLeadsTheSearchOrder)
{
    // Perhydroanthracene: the middle ring holds the four fusion atoms; each
    // outer ring shares two atoms with it.
    hxtest::ringsys s;
    ASSERT_TRUE(hxtest::setupring(s, "C1CCC2CC3CCCCC3CC2C1"));
    ASSERT_EQ(ringrecs.size(), 3u);
    int branched = 0;
    for (int k = 0; k < 6; ++k)
        if (core::nconn(ring(0).members[k]) == 3) branched += 1;
    EXPECT_EQ(branched, 4);
    EXPECT_GT(ring(0).cycd, ring(1).cycd);
    for (size_t i = 1; i < 3; ++i) {
        ASSERT_EQ(ring(i).fusion.size(), 1u);
        EXPECT_EQ(ring(i).fusion[0].partner, ringrecs[0].get());
    }
}

TEST(RingRecords, PyramidalCentres)
{
    const struct {
        const char *smiles;
        int atom, want;
    } cases[] = {
        {"CN1CCCCC1", 2, 1},  // N-alkyl ring nitrogen
        {"N1CCCCC1", 1, 0},   // two connections
        {"CCN(CC)CC", 3, 1},  // no ring
        {"C1CN2CCC1CC2", 3, 0},  // three ring bonds
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(hxtest::g3mol(c.smiles)) << c.smiles;
        EXPECT_EQ(ringconf::ispyrn(c.atom), c.want) << c.smiles;
    }
}

// Ring records with the fusion stereo settled and the offsets set.
void fusedsetup(hxtest::ringsys &s, const std::string &smiles, int swap = 0, int *cis = nullptr)
{
    ASSERT_TRUE(hxtest::setupring(s, smiles)) << smiles;
    const int r = ringconf::allcis(swap);
    if (cis != nullptr) *cis = r;
    if (r == 0) return;
    ringconf::alltrans();
    ringconf::fuseoffs();
}

TEST(RingFusion, OneBondFusionsAreCisOrTransByRingSizesAndMarks)
{
    // Trans fusions turn the partner's torsion by about 120 degrees at the
    // shared bond, cis fusions leave it.
    const struct {
        const char *smiles;
        bool trans;
    } cases[] = {
        {"C1CCC2CCCCC2C1", true},              // decalin: 6 + 6
        {"[C@@H]12CCCC[C@@H]1CCCC2", false},   // cis-decalin keeps its marks
        {"[C@@H]12CCCC[C@H]1CCCC2", true},     // trans-decalin
        {"C1CCC2CCCC2C1", true},               // hydrindane: 6 + 5
        {"[C@@H]12CCC[C@@H]1CCCC2", false},    // cis-hydrindane
        {"[C@@H]12CCC[C@H]1CCCC2", true},      // trans-hydrindane
        {"C1CCC2CC2C1", false},                // bicyclo[4.1.0]heptane
        {"C1CC2CCCC2C1", false},               // bicyclo[3.3.0]octane: 5 + 5
        {"C1CCC2CCC2C1", false},               // bicyclo[4.2.0]octane: 6 + 4
    };
    for (const auto &c : cases) {
        hxtest::ringsys s;
        fusedsetup(s, c.smiles);
        ASSERT_EQ(ringrecs.size(), 2u) << c.smiles;
        const ringrec &r = ring(1);
        int fusedbonds = 0;
        for (int k = 0; k < r.size; ++k) {
            if (r.partta[k] == nullptr) {
                EXPECT_EQ(r.taoff[k], 0);
                continue;
            }
            fusedbonds += 1;
            EXPECT_EQ(std::abs(r.taoff[k]) > 100, c.trans) << c.smiles << " offset " << r.taoff[k];
            EXPECT_LT(std::abs(std::abs(r.taoff[k]) - (c.trans ? 120 : 0)), 15) << c.smiles;
        }
        EXPECT_EQ(fusedbonds, 1) << c.smiles;
        // Both junction atoms have a descriptor now.
        for (int k = 0; k < 2; ++k)
            EXPECT_NE(stertab[static_cast<size_t>(curmol->at(r.fusion[0].atoms[k]).la)][0], 0) << c.smiles;
    }
}

TEST(RingFusion, PartnerTorsionPointsIntoTheEarlierRing)
{
    hxtest::ringsys s;
    fusedsetup(s, "C1CCC2CCCCC2C1");
    const ringrec &r = ring(1), &p = ring(0);
    for (int k = 0; k < r.size; ++k) {
        if (r.partta[k] == nullptr) continue;
        const std::ptrdiff_t j = r.partta[k] - p.ta;
        ASSERT_TRUE(j >= 0 && j < p.size);
        const int a = r.members[k], b = r.members[k + 1];
        EXPECT_TRUE((p.members[j] == a && p.members[j + 1] == b) || (p.members[j] == b && p.members[j + 1] == a));
    }
}

TEST(RingFusion, NorbornaneBridgeheads)
{
    // Undefined: the second bridgehead is set to suit the first.
    {
        hxtest::ringsys s;
        int r = -1;
        fusedsetup(s, "C1CC2CCC1C2", 0, &r);
        EXPECT_NE(r, 0);
        EXPECT_EQ(hxtest::said, "");
        ASSERT_EQ(ringrecs.size(), 2u);
        const ringconf::fusrec &f = ring(1).fusion.at(0);
        EXPECT_EQ(f.count, 3);
        const ringrec &p = *f.partner;
        const int d = f.count - 1;
        EXPECT_LT(ringconf::bridgesgn(ring(1), p, f.atoms[0], f.atoms[1]) *
                      ringconf::bridgesgn(ring(1), p, f.atoms[d], f.atoms[d - 1]),
                  0);
    }
    // Defined both ways: one pair closes the bridge, the other cannot; the
    // second bridgehead cannot be changed, so the fault is reported at it.
    int ok = 0, failed = 0;
    for (const char *smi : {"[C@H]12CC[C@H](C2)CC1", "[C@H]12CC[C@@H](C2)CC1"}) {
        hxtest::ringsys s;
        int r = -1;
        fusedsetup(s, smi, 0, &r);
        if (r != 0) {
            ok += 1;
            continue;
        }
        failed += 1;
        // Atoms 2 and 6 are the hydrogens of the bracket atoms.
        EXPECT_EQ(hxtest::said,
                  "\nERROR allcis(): No suited stereo descriptors for bridge 1- -5 (half-defined)\n"
                  "                1-7-5\n")
            << smi;
    }
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(failed, 1);
}

TEST(RingFusion, SwapAllowsChangingADefinedBridgehead)
{
    for (const char *smi : {"[C@H]12CC[C@H](C2)CC1", "[C@H]12CC[C@@H](C2)CC1"}) {
        hxtest::ringsys s;
        int r = -1;
        trace.r = 1;
        fusedsetup(s, smi, 1, &r);
        trace.r = 0;
        EXPECT_NE(r, 0) << smi;
    }
}

TEST(RingStrain, CyclohexaneWithoutSubstituentsHasNoStrain)
{
    hxtest::ringsys s;
    fusedsetup(s, "C1CCCCC1");
    ringconf::ringstrain(s.full);
    for (int k = 0; k < 6; ++k) {
        const ringrec &r = ring(0);
        EXPECT_EQ(r.pitzp[k] | r.pitzm[k] | r.pitzp2[k] | r.pitzm2[k] | r.pitz0[k], 0);
    }
}

TEST(RingStrain, MethylWeighsOnBothBondsOfItsAtomByRingSize)
{
    // A methyl carbon has the increment 1.8 (18 in tenths): the two bonds at
    // its ring atom get it on opposite sides, and an eighth of it at 0/120,
    // all divided by 4 in a four-ring and by 2 in a five-ring.
    const struct {
        const char *smiles;
        int side, zero;
    } cases[] = {
        {"CC1CCCCC1", 18, 2},
        {"CC1CCCC1", 9, 1},
        {"CC1CCC1", 4, 0},
    };
    for (const auto &c : cases) {
        hxtest::ringsys s;
        fusedsetup(s, c.smiles);
        ringconf::ringstrain(s.full);
        const ringrec &r = ring(0);
        int plus = 0, minus = 0, withzero = 0;
        for (int k = 0; k < r.size; ++k) {
            const bool atme = r.ids[k] == 2 || r.ids[k + 1] == 2;
            if (!atme) {
                EXPECT_EQ(r.pitzp[k] | r.pitzm[k] | r.pitz0[k], 0) << c.smiles;
                continue;
            }
            EXPECT_EQ(r.pitzp[k] + r.pitzm[k], c.side) << c.smiles;
            if (r.pitzp[k] != 0) plus += 1;
            if (r.pitzm[k] != 0) minus += 1;
            if (r.pitz0[k] == c.zero) withzero += 1;
            EXPECT_EQ(r.pitzp2[k] | r.pitzm2[k], 0);
        }
        EXPECT_EQ(plus, 1) << c.smiles;
        EXPECT_EQ(minus, 1) << c.smiles;
        EXPECT_EQ(withzero, 2) << c.smiles;
    }
}

TEST(RingStrain, FixedBondsHaveNoWeights)
{
    hxtest::ringsys s;
    fusedsetup(s, "Cc1ccccc1");
    ringconf::ringstrain(s.full);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ring(0).pitzp[k] | ring(0).pitzm[k] | ring(0).pitz0[k], 0);
}

TEST(RingStrain, TrigonalAtomBeyondTheBondDividesByThree)
{
    // 3-methylcyclohexanone: the methyl on C4 counts a third on the bond
    // C4-C3, beyond which stands the carbonyl carbon C2, and fully on C4-C6.
    hxtest::ringsys s;
    fusedsetup(s, "O=C1CC(C)CCC1");
    ringconf::ringstrain(s.full);
    const ringrec &r = ring(0);
    int seen = 0;
    for (int k = 0; k < r.size; ++k) {
        const int x = std::min(r.ids[k], r.ids[k + 1]), y = std::max(r.ids[k], r.ids[k + 1]);
        if (x == 3 && y == 4) EXPECT_EQ(r.pitzp[k] + r.pitzm[k], 18 / 3);
        else if (x == 4 && y == 6) EXPECT_EQ(r.pitzp[k] + r.pitzm[k], 18);
        else continue;
        seen += 1;
    }
    EXPECT_EQ(seen, 2);
}

TEST(RingStrain, XorSpreadDoublesRepeats)
{
    uint32_t a[3] = {5, 5, 5};
    EXPECT_EQ(ringconf::xorspread(a, 3), 5u ^ 10u ^ 20u);
    uint32_t b[2] = {0, 0};
    EXPECT_EQ(ringconf::xorspread(b, 2), 0u);
    uint32_t c[2] = {0x80000000u, 0x80000000u};
    EXPECT_EQ(ringconf::xorspread(c, 2), 0x80000000u) << "the doubled repeat wraps to 0";
}

TEST(RingStrain, SubstituentHashesSplitByTheSide)
{
    hxtest::ringsys s;
    fusedsetup(s, "CC1CCCCC1");
    ringconf::ringhash(s.full);
    const ringrec &r = ring(0);
    const uint32_t me = static_cast<uint32_t>(s.full->at(1).hash);
    int found = 0;
    for (int k = 0; k < r.size; ++k) {
        if (r.ids[k] != 2 && r.ids[k + 1] != 2) {
            EXPECT_EQ(r.hashp[k] | r.hashm[k], 0u);
            continue;
        }
        EXPECT_TRUE((r.hashp[k] == me && r.hashm[k] == 0) || (r.hashm[k] == me && r.hashp[k] == 0));
        found += 1;
    }
    EXPECT_EQ(found, 2);
}

}  // namespace
