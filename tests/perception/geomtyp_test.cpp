// Geometry types, valence states and pi systems on molecules built atom by
// atom: the linear-radical rule, pseudo atoms and element codes that no
// table row covers.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <utility>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "perception/aromaticity.h"
#include "perception/geometry.h"
#include "perception/mesomeric.h"
#include "perception/ringperception.h"

namespace {

using namespace hx;
using perception::geomtyp;
using perception::initgeom;

// curmol from element codes and {a, b, order} bonds, perceived as a reader
// leaves it: bond list, rings, implicit hydrogens and free electrons.
void build(const std::vector<int> &el, const std::vector<std::array<int, 3>> &bd)
{
    core::freecur();
    const int n = static_cast<int>(el.size());
    curmol = core::newmol(n);
    curmol->nat = n;
    curmol->nfrag = 1;
    curmol->ffirst = {1};
    curmol->flast = {n};
    curmol->implicih = 1;
    for (int i = 1; i <= n; ++i) curmol->at(i).sy = el[static_cast<size_t>(i - 1)];
    for (auto [a, b, o] : bd) ASSERT_EQ(core::setbond(a, b, o), 1);
    core::setlabel();
    core::bondlist();
    perception::ringset(1);
    core::implhall();
    core::fefromchg();
}

void setatom(int a, int ch, int ra, int ha, int fe)
{
    atom &x = curmol->at(a);
    x.ch = ch;
    x.ra = ra;
    x.ha = ha;
    x.fe = fe;
}

TEST(Geomtyp, StereoDescriptorsAboveSixAreOctahedral)
{
    build({6}, {});
    for (auto [st, want] : std::vector<std::pair<int, int>>{{7, 6}, {-8, 6}, {5, 5}, {-6, 6}, {1, 4}}) {
        curmol->at(1).st = st;
        EXPECT_EQ(geomtyp(1, 1), want) << "st " << st;
    }
}

TEST(Geomtyp, LinearRadicalRuleOnlyWithoutPlain)
{
    // A carbon radical between a methyl and a carbonyl carbon: steric
    // number 3, next to a trigonal atom without radical electrons.
    build({6, 6, 6, 8}, {{1, 2, 1}, {2, 3, 1}, {3, 4, 2}});
    setatom(2, 0, 1, 0, 1);
    EXPECT_EQ(geomtyp(2, 1), 3);
    EXPECT_EQ(geomtyp(2, 0), 2);
}

TEST(Geomtyp, ChargedRadicalNeighboursEnd)
{
    // Radical cations side by side and in a ring ask each other for their
    // type; each is asked once per chain and all stay trigonal.
    for (int n : {2, 3, 6}) {
        std::vector<std::array<int, 3>> bd;
        for (int i = 1; i < n; ++i) bd.push_back({i, i + 1, 1});
        if (n > 2) bd.push_back({1, n, 1});
        build(std::vector<int>(static_cast<size_t>(n), 6), bd);
        for (int i = 1; i <= n; ++i) setatom(i, 1, 1, n > 2 ? 0 : 1, 0);
        for (int i = 1; i <= n; ++i) EXPECT_EQ(geomtyp(i, 0), 3) << n << " atoms, atom " << i;
    }
}

TEST(Geomtyp, ElementCodesOutsideTheTables)
{
    // Carbon with a pseudo atom (code -10, not counted) and an R atom of
    // code 130; valence states of codes without a table row.
    build({6, -10, 130, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 2}});
    initgeom();
    EXPECT_EQ(geotyp[2], 1);
    EXPECT_EQ(geotyp[3], 1);
    EXPECT_EQ(npi[2], 0);
    EXPECT_EQ(npi[3], 0);
    perception::meso();
    EXPECT_EQ(perception::valstate(-10, 1, 0), 1);
    EXPECT_EQ(perception::valstate(131, 1, 0), 1);
    EXPECT_EQ(perception::valstate(130, 1, 0), 0);
    EXPECT_EQ(perception::valstate(105, 1, 0), 0);
    EXPECT_EQ(perception::valstate(6, 4, 0), 1);
    EXPECT_EQ(perception::valstate(6, 3, 2), 0) << "carbanion state refused";
    EXPECT_EQ(perception::valstate(8, 3, 3), 1) << "states beyond the mode counts are states";
    EXPECT_EQ(perception::valsumh(1), 3 + curmol->at(1).ha) << "the pseudo atom bond does not count";
}

TEST(Geomtyp, WorkArraysMadeWhenMissing)
{
    freework();
    build({6, 6}, {{1, 2, 2}});
    initgeom();
    ASSERT_EQ(geotyp.size(), 3u);
    EXPECT_EQ(npisys, 1);
    EXPECT_EQ(pinum[1], 1);
    EXPECT_EQ(pinum[2], 1);
}

TEST(Geomtyp, BrokenRingListEndsAromaticityPasses)
{
    // Hexatriene with a ring list that closes it: the ring passes the
    // pi-electron rule but its closing bond does not exist, so it can never
    // be all aromatic; the passes still end.
    build({6, 6, 6, 6, 6, 6}, {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}});
    initgeom();
    rings = {1, 6, 1, 2, 3, 4, 5, 6};
    nring = 1;
    perception::arohueck();
    EXPECT_TRUE(curmol->at(1).alabel & aarom);
    EXPECT_TRUE(core::getbflg(1, 2) & barom);
}

TEST(Geomtyp, ArbitraryStructuresEnd)
{
    // Random graphs of odd atoms: pseudo atoms, R atoms, charged radicals,
    // triple bonds and dense rings; every routine must come back.
    std::mt19937 rnd(2677);
    const int codes[] = {-10, 1, 5, 6, 6, 6, 7, 8, 12, 13, 15, 16, 26, 53, 105, 129, 130};
    for (int round = 0; round < 300; ++round) {
        const int n = 2 + static_cast<int>(rnd() % 24);
        std::vector<int> el;
        for (int i = 0; i < n; ++i) el.push_back(codes[rnd() % std::size(codes)]);
        std::vector<std::array<int, 3>> bd;
        for (int e = 0; e < 2 * n; ++e) {
            const int a = 1 + static_cast<int>(rnd() % static_cast<unsigned>(n));
            const int b = 1 + static_cast<int>(rnd() % static_cast<unsigned>(n));
            if (a == b) continue;
            bool dup = false;
            for (auto &x : bd) dup = dup || (x[0] == a && x[1] == b) || (x[0] == b && x[1] == a);
            if (!dup) bd.push_back({a, b, 1 + static_cast<int>(rnd() % 3)});
        }
        core::freecur();
        curmol = core::newmol(n);
        curmol->nat = n;
        curmol->nfrag = 1;
        curmol->ffirst = {1};
        curmol->flast = {n};
        curmol->implicih = 1;
        for (int i = 1; i <= n; ++i) curmol->at(i).sy = el[static_cast<size_t>(i - 1)];
        for (auto [a, b, o] : bd) core::setbond(a, b, o);
        core::bondlist();
        perception::ringset(1);
        for (int i = 1; i <= n; ++i) {
            setatom(i, static_cast<int>(rnd() % 5) - 2, static_cast<int>(rnd() % 2), static_cast<int>(rnd() % 3),
                    static_cast<int>(rnd() % 7));
            if (rnd() % 4 == 0) curmol->at(i).alabel |= aarom;
        }
        for (auto &b : bonds)
            if (rnd() % 3 == 0) core::setbflg(b.a, b.b, barom);
        initgeom();
        perception::meso();
        for (int i = 1; i <= n; ++i) {
            const int g = geomtyp(i, 0);
            EXPECT_TRUE(g >= 0 && g <= 6) << g;
        }
    }
}

TEST(Geomtyp, LongConjugatedZwitterionNeutralised)
{
    // -O-C=C-C=C- ... -C=C-CH2+ over ten thousand atoms: the lone pair of
    // the O travels the whole chain to the cation.
    constexpr int k = 5000;
    const int last = 2 * k + 2;
    std::vector<int> el(static_cast<size_t>(last), 6);
    el[0] = 8;
    std::vector<std::array<int, 3>> bd;
    for (int a = 1; a < last; ++a) bd.push_back({a, a + 1, a % 2 == 0 ? 2 : 1});
    build(el, bd);
    curmol->at(1).ch = -1;
    curmol->at(last).ch = 1;
    core::implhall();
    core::fefromchg();
    initgeom();
    ASSERT_EQ(npisys, 1);
    perception::meso();
    EXPECT_EQ(picontr[1], (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(picontr[static_cast<size_t>(last)], (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(curmol->at(1).ch, -1) << "the molecule keeps its charges";
}

}  // namespace
