// Atom invariants, symmetry classes and topological distances on molecules
// built bond by bond.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/ctedit.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "perception/ringperception.h"
#include "perception/symmetry.h"
#include "perception/topdist.h"
#include "tests/perception/skelmol.h"

namespace {

using namespace hx;
namespace hp = hx::perception;

void build(const std::string &smi, bool implicit = true)
{
    hxtest::skelmol(smi, implicit);
}

// The atom partition by sym, as sorted groups of atom numbers.
std::set<std::vector<int>> classes()
{
    std::map<int, std::vector<int>> g;
    for (int i = 1; i <= curmol->nat; ++i) g[curmol->at(i).sym].push_back(i);
    std::set<std::vector<int>> out;
    for (auto &[k, v] : g) out.insert(v);
    return out;
}

int H(int a)
{
    return curmol->at(a).hash;
}

TEST(Symclass, PropaneEndsAndTheirHydrogensShareClasses)
{
    // C1 C2 C3, hydrogens 4-6 on C1, 7-8 on C2, 9-11 on C3.
    build("C(H)(H)(H)C(H)(H)C(H)(H)H", false);
    ASSERT_EQ(curmol->nat, 11);
    hp::symclass();
    EXPECT_EQ(classes(), (std::set<std::vector<int>>{{1, 8}, {5}, {2, 3, 4, 9, 10, 11}, {6, 7}}))
        << "atoms: C1 H2 H3 H4 C5 H6 H7 C8 H9 H10 H11";
}

// Equal neighbours must count as often as they occur: with each distinct
// neighbour code taken once, the methine carbons of these alkanes and their
// methyls fall together.
TEST(Symclass, BranchedAlkanesKeepNeighbourMultiplicity)
{
    build("CC(C)C(C)C(C)C");  // 2,3,4-trimethylpentane
    hp::symclass();
    EXPECT_EQ(classes(), (std::set<std::vector<int>>{{1, 3, 7, 8}, {2, 6}, {4}, {5}}));
    EXPECT_EQ(hp::nsymcls, 4);

    build("CC(C)C(C)C(C)C(C)C");  // 2,3,4,5-tetramethylhexane
    hp::symclass();
    EXPECT_EQ(classes(), (std::set<std::vector<int>>{{1, 3, 9, 10}, {5, 7}, {2, 8}, {4, 6}}));
    // C3 (atom 4) is a real stereocentre: its ligands C2, its methyl and C4
    // all differ.
    std::set<int> lig{H(2), H(5), H(6)};
    EXPECT_EQ(lig.size(), 3u);
}

TEST(Symclass, ClassesIgnoreNeighbourSlotOrder)
{
    // Neopentane with its bonds made in scrambled orders, and a ring whose
    // symmetric atoms list their neighbours in different slot orders.
    build("C(C)(C)(C)C");
    hp::symclass();
    EXPECT_EQ(classes(), (std::set<std::vector<int>>{{1}, {2, 3, 4, 5}}));

    build("C1CC(O)CC1");  // cyclopentanol: C2/C5 and C1/C4 are mirror images
    hp::symclass();
    EXPECT_EQ(classes(), (std::set<std::vector<int>>{{1, 6}, {2, 5}, {3}, {4}}));
}

TEST(Symclass, BenzeneAndOtherRingsByRingSize)
{
    build("C1=CC=CC=C1");
    hp::symclass();
    EXPECT_EQ(hp::nsymcls, 1);

    build("C1CC1CCC2CCCC2");  // ring size separates the two ring systems
    hp::symclass();
    EXPECT_NE(H(1), H(7));
    EXPECT_EQ(H(1), H(2));
}

TEST(Symclass, InitialInvariantIsAPrimeProduct)
{
    // Methanol: C with 3 H and 4 neighbours; O with 1 H and 2 neighbours.
    // Chlorocyclopropane ring carbons carry the ring prime 83, a 12-ring 113.
    struct row {
        const char *smi;
        int atom;
        uint32_t product;
    };
    const row rows[] = {
        {"CO", 1, 7u * 29u * 137u},
        {"CO", 2, 3u * 19u * 139u},
        {"ClC1CC1", 1, 2u * 17u * 163u},
        {"ClC1CC1", 2, 3u * 29u * 137u * 83u},
        {"C1CCCCCCCCCCC1", 5, 5u * 29u * 137u * 113u},
        {"C#N", 2, 2u * 17u * 131u},
    };
    for (const row &r : rows) {
        build(r.smi);
        std::vector<int> sense(static_cast<size_t>(curmol->nat) + 1, 0);
        hp::primeinv(0, sense);
        EXPECT_EQ(static_cast<uint32_t>(H(r.atom)), r.product) << r.smi << " atom " << r.atom;
    }
    // Silicon takes the slot of its element code plus 11: prime 30 + 25.
    build("C");
    curmol->at(1).sy = 14;
    curmol->at(1).ha = 4;
    std::vector<int> sense(2, 0);
    hp::primeinv(0, sense);
    EXPECT_EQ(static_cast<uint32_t>(H(1)), 11u * 29u * static_cast<uint32_t>(primes[55]));
    // A fixed sense multiplies in its prime; an unset mark leaves it out.
    sense[1] = -2;
    curmol->at(1).mark = 0;
    hp::primeinv(1, sense);
    EXPECT_EQ(static_cast<uint32_t>(H(1)), 11u * 29u * static_cast<uint32_t>(primes[55]));
    curmol->at(1).mark = 1;
    hp::primeinv(1, sense);
    EXPECT_EQ(static_cast<uint32_t>(H(1)), 11u * 29u * 59u * static_cast<uint32_t>(primes[55]));
}

TEST(Symclass, CisTransSenseRefinesBothEndsAlike)
{
    auto butene = [](int flag) {
        build("CC=CC");
        if (flag) core::setbflg(2, 3, flag);
        hp::symclass();
        return std::vector<int>{H(1), H(2), H(3), H(4)};
    };
    const auto plain = butene(0), cis = butene(bcis), trans = butene(btrans);
    for (const auto &h : {plain, cis, trans}) {
        EXPECT_EQ(h[1], h[2]);
        EXPECT_EQ(h[0], h[3]);
    }
    EXPECT_NE(cis[1], trans[1]);
    EXPECT_NE(cis[1], plain[1]);
    EXPECT_EQ(curmol->at(2).mark, 1);
    EXPECT_EQ(curmol->at(3).mark, 1);

    // In a ring the bond gives no sense.
    build("C1CCCC=C1");
    const int before = (hp::symclass(), H(5));
    core::setbflg(5, 6, bcis);
    hp::symclass();
    EXPECT_EQ(H(5), before);
}

TEST(Symclass, StereocentreSenseNeedsDistinctLigands)
{
    // Butan-2-ol: C2 has the distinct ligands C1, O, C4. Opposite parities
    // give different codes; the mirror pair's other atoms keep theirs.
    build("CC(O)CC");
    hp::symclass();
    const int none = H(2);
    curmol->at(2).st = 1;
    hp::symclass();
    const int plus = H(2);
    curmol->at(2).st = -1;
    hp::symclass();
    const int minus = H(2);
    EXPECT_NE(plus, minus);
    EXPECT_NE(plus, none);
    EXPECT_EQ(curmol->at(2).mark, 1);

    // Propan-2-ol: two equal methyls, the sense is never fixed.
    build("CC(O)C");
    hp::symclass();
    const int flat = H(2);
    curmol->at(2).st = 1;
    hp::symclass();
    EXPECT_EQ(H(2), flat);
    EXPECT_EQ(curmol->at(2).mark, 0);
}

TEST(Symclass, ChainAtomsMoreThanFifteenBondsFromBothEndsShareAClass)
{
    build(std::string(40, 'C'));
    hp::symclass();
    for (int i = 17; i <= 24; ++i) EXPECT_EQ(curmol->at(i).sym, curmol->at(17).sym) << i;
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(curmol->at(i).sym, curmol->at(41 - i).sym) << i;
        EXPECT_NE(curmol->at(i).sym, curmol->at(i + 1).sym) << i;
    }
    EXPECT_EQ(hp::nsymcls, 17);
}

TEST(Symclass, SymRanksAreDenseFromOne)
{
    build("OCC(N)C(=O)O");
    hp::symclass();
    std::vector<int> codes, syms;
    for (int i = 1; i <= curmol->nat; ++i) codes.push_back(H(i));
    for (int i = 1; i <= curmol->nat; ++i)
        for (int j = 1; j <= curmol->nat; ++j)
            EXPECT_EQ(H(i) < H(j), curmol->at(i).sym < curmol->at(j).sym) << i << " " << j;
    std::set<int> distinct(codes.begin(), codes.end());
    EXPECT_EQ(hp::nsymcls, static_cast<int>(distinct.size()));
    int maxsym = 0;
    for (int i = 1; i <= curmol->nat; ++i) maxsym = std::max(maxsym, curmol->at(i).sym);
    EXPECT_EQ(maxsym, hp::nsymcls);
}

TEST(Symclass, StepWrapsAt32Bits)
{
    struct row {
        int32_t x, y;
    };
    const row rows[] = {
        {5, 10}, {0, 1}, {-3, -4}, {-2, -2}, {INT32_MAX, -2}, {INT32_MIN, 2}, {1 << 30, INT32_MIN}, {-(1 << 30), INT32_MIN + 2},
    };
    for (const row &r : rows) EXPECT_EQ(hp::hashstep(r.x), r.y) << r.x;
}

TEST(Symclass, SwapCountAndElementSlots)
{
    struct row {
        std::vector<int> list;
        int swaps;
    };
    for (row r : {row{{1, 2, 3}, 0}, row{{2, 1}, 1}, row{{3, 1, 2}, 2}, row{{4, 3, 2, 1}, 6}, row{{5, 5, 1}, 2}, row{{}, 0}}) {
        std::vector<int> sorted = r.list;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(hp::swapcnt(r.list.data(), static_cast<int>(r.list.size())), r.swaps);
        EXPECT_EQ(r.list, sorted);
    }
    const std::map<int, int> slots{{1, 0}, {7, 1}, {6, 2}, {8, 3}, {9, 4}, {15, 5}, {16, 6}, {17, 7}, {35, 8}, {53, 9}, {14, 25}, {0, 11}, {130, 141}};
    for (auto [z, s] : slots) EXPECT_EQ(hp::elemslot(z), s) << z;
}

TEST(Symclass, EmptyMoleculeAndSingleAtom)
{
    build("");
    hp::symclass();
    EXPECT_EQ(hp::nsymcls, 0);
    build("O");
    hp::symclass();
    EXPECT_EQ(curmol->at(1).sym, 1);
    EXPECT_EQ(hp::nsymcls, 1);
}

TEST(Topdist, ShortestPathBondCounts)
{
    // Methylcyclohexane plus a separate water molecule.
    build("CC1CCCCC1.O");
    const int n = curmol->nat;
    tdist = hp::topdist();
    ASSERT_EQ(tdist.size(), static_cast<size_t>(n * n));
    auto D = [&](int i, int j) { return tdist[static_cast<size_t>((i - 1) * n + (j - 1))]; };
    EXPECT_EQ(D(1, 2), 1);
    EXPECT_EQ(D(2, 5), 3);  // across the ring
    EXPECT_EQ(D(1, 5), 4);
    EXPECT_EQ(D(3, 7), 2);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(D(i, i), 0);
        for (int j = 1; j <= n; ++j) EXPECT_EQ(D(i, j), D(j, i));
    }
    for (int i = 1; i < n; ++i) EXPECT_EQ(D(i, n), 0) << "other fragment";
}

TEST(Topdist, TinyMolecules)
{
    build("");
    EXPECT_EQ(hp::topdist(), std::vector<int>{0});
    build("C");
    EXPECT_EQ(hp::topdist(), std::vector<int>{0});
    build("C.C");
    EXPECT_EQ(hp::topdist(), (std::vector<int>{0, 0, 0, 0}));
    build("CO");
    EXPECT_EQ(hp::topdist(), (std::vector<int>{0, 1, 1, 0}));
}

TEST(Topdist, LongChainIsLinear)
{
    const int n = 400;
    build(std::string(n, 'C'));
    const std::vector<int> d = hp::topdist();
    for (int i = 1; i <= n; i += 37)
        for (int j = 1; j <= n; j += 41) EXPECT_EQ(d[static_cast<size_t>((i - 1) * n + (j - 1))], std::abs(i - j));
}

}  // namespace
