// Connection-table editing and queries on small molecules built directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/atomclass.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/datafile.h"
#include "core/elements.h"
#include "core/exchange.h"
#include "core/keytext.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/rounding.h"
#include "core/sorting.h"
#include "core/textcopy.h"
#include "core/workarrays.h"

namespace {

using namespace hx;
using namespace hx::core;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// curmol from element codes and bonds {a, b, order}, as one fragment.
void build(const std::vector<int> &el, const std::vector<std::array<int, 3>> &bd)
{
    freecur();
    const int n = static_cast<int>(el.size());
    curmol = newmol(n);
    curmol->nat = n;
    for (int i = 1; i <= n; ++i) curmol->at(i).sy = el[static_cast<size_t>(i - 1)];
    curmol->nfrag = 1;
    curmol->ffirst = {1};
    curmol->flast = {n};
    for (const auto &b : bd) ASSERT_EQ(setbond(b[0], b[1], b[2]), 1);
}

// The ring list from atom cycles, with the ring flags of atoms and bonds.
void setrings(const std::vector<std::vector<int>> &rs)
{
    nring = static_cast<int>(rs.size());
    rings.assign(1, 0);
    for (const auto &r : rs) rings.push_back(static_cast<int>(r.size()));
    for (const auto &r : rs) {
        for (size_t i = 0; i < r.size(); ++i) {
            rings.push_back(r[i]);
            curmol->at(r[i]).alabel |= aring;
            setbflg(r[i], r[(i + 1) % r.size()], bring);
        }
    }
}

std::vector<int> labels()
{
    std::vector<int> v;
    for (int i = 1; i <= curmol->nat; ++i) v.push_back(curmol->at(i).la);
    return v;
}

// Naphthalene: fusion atoms 1 and 6.
void naphthalene()
{
    build(std::vector<int>(10, 6), {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1},
                                    {6, 7, 1}, {7, 8, 1}, {8, 9, 1}, {9, 10, 1}, {10, 1, 1}});
    setrings({{1, 2, 3, 4, 5, 6}, {1, 6, 7, 8, 9, 10}});
}

TEST(Ctedit, BondListRowsAndLookups)
{
    // Propene C1=C2-C3 with a hydrogen on C1.
    build({6, 6, 6, 1}, {{1, 2, 2}, {2, 3, 1}, {1, 4, 1}});
    bondlist();
    ASSERT_EQ(nbond, 3);
    EXPECT_EQ(bonds[0].a, 1);
    EXPECT_EQ(bonds[0].b, 2);
    EXPECT_EQ(bonds[0].bo, 2);
    EXPECT_EQ(bonds[1].b, 4);
    EXPECT_EQ(bonds[2].a, 2);
    EXPECT_EQ(bondidx(3, 2), 2);
    EXPECT_EQ(bondidx(1, 3), 0);  // absent reads like the first row
    EXPECT_EQ(bndord(2, 1), 2);
    EXPECT_EQ(bndord(1, 3), 0);

    setbond(1, 2, 1);  // an existing bond changes order in both slots
    EXPECT_EQ(bndord(1, 2), 1);
    EXPECT_EQ(bndord(2, 1), 1);
    setbflg(1, 2, barom);
    setbflg1(2, 3, bring);
    EXPECT_EQ(getbflg(2, 1), barom);
    EXPECT_EQ(getbflg(2, 3), bring);
    EXPECT_EQ(getbflg(3, 2), 0);
    EXPECT_EQ(getbflg(1, 3), 0);

    EXPECT_EQ(setbond1(2, 2, 1), 0);
    build(std::vector<int>(8, 6), {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}, {1, 7, 1}});
    EXPECT_EQ(setbond(1, 8, 1), 0);  // six slots filled
}

TEST(Ctedit, DelatomRenumbersAndFlipsParity)
{
    // Centre 1 with ligands 2, 3, 4, 5 in its stereo order.
    for (int victim : {2, 3}) {
        build({6, 9, 17, 35, 1}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}});
        atom &c = curmol->at(1);
        c.st = 1;
        c.lig[0] = 2, c.lig[1] = 3, c.lig[2] = 4, c.lig[3] = 5;
        delatom(victim);
        EXPECT_EQ(curmol->nat, 4);
        EXPECT_EQ(curmol->at(1).st, victim == 2 ? -1 : 1) << victim;
        EXPECT_THAT(curmol->at(1).lig, ElementsAre(victim == 2 ? 0 : 2, victim == 2 ? 2 : 0, 3, 4, 0, 0));
        EXPECT_EQ(nconn(1), 3);
        EXPECT_EQ(curmol->at(4).sy, 1);
        EXPECT_EQ(curmol->at(4).nb[0], 1);
    }

    // Two fragments {1,2} and {3,4}: deleting atom 2 moves the second one down.
    build({6, 8, 7, 7}, {{1, 2, 1}, {3, 4, 3}});
    curmol->nfrag = 2;
    curmol->ffirst = {1, 3};
    curmol->flast = {2, 4};
    xyz = {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {6, 0, 0}};
    delatomc(2);
    EXPECT_THAT(curmol->ffirst, ElementsAre(1, 2));
    EXPECT_THAT(curmol->flast, ElementsAre(1, 3));
    EXPECT_EQ(curmol->at(2).nb[0], 3);
    ASSERT_EQ(xyz.size(), 3u);
    EXPECT_EQ(xyz[1][0], 5.0);
    EXPECT_EQ(curmol->at(1).nb[0], 0);  // the slot to the deleted atom is cleared
    EXPECT_EQ(curmol->at(1).bo[0], 0);

    delfrag(0);
    EXPECT_EQ(curmol->nat, 2);
    EXPECT_EQ(curmol->nfrag, 1);
    EXPECT_THAT(curmol->ffirst, ElementsAre(1));
    EXPECT_THAT(curmol->flast, ElementsAre(2));
    EXPECT_EQ(bndord(1, 2), 3);
    ASSERT_EQ(xyz.size(), 2u);
    EXPECT_EQ(xyz[0][0], 5.0);
    delfrag(3);  // out of range: nothing
    EXPECT_EQ(curmol->nat, 2);
}

TEST(Ctedit, BlockfragGroupsFragments)
{
    // Atoms 1 and 3 form fragment A (C-O), atom 2 fragment B (N).
    build({6, 7, 8}, {{1, 3, 1}});
    xyz = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(reordcoo(), 1);
    EXPECT_THAT(labels(), ElementsAre(1, 3, 2));
    EXPECT_EQ(curmol->at(2).sy, 8);
    EXPECT_EQ(curmol->at(1).nb[0], 2);
    EXPECT_EQ(curmol->at(2).nb[0], 1);
    EXPECT_EQ(curmol->nfrag, 2);
    EXPECT_THAT(curmol->ffirst, ElementsAre(1, 3));
    EXPECT_THAT(curmol->flast, ElementsAre(2, 3));
    EXPECT_EQ(xyz[1][0], 3.0);
    EXPECT_EQ(xyz[2][0], 2.0);

    // Already blocked: result 0, order kept.
    EXPECT_EQ(blockfrag(), 0);
    EXPECT_THAT(labels(), ElementsAre(1, 2, 3));
    build({6, 6}, {{1, 2, 1}});
    curmol->nfrag = 0;
    curmol->ffirst.clear();
    curmol->flast.clear();
    EXPECT_EQ(blockfrag(), 0);
    EXPECT_THAT(curmol->flast, ElementsAre(2));
}

TEST(Ctedit, AddatomExtendsLastFragment)
{
    freecur();
    addatom(6);
    ASSERT_NE(curmol, nullptr);
    EXPECT_EQ(curmol->nat, 1);
    EXPECT_THAT(curmol->flast, ElementsAre(1));
    xyz = {{1, 2, 3}};
    xy.clear();
    addatomc(1);
    EXPECT_EQ(curmol->nat, 2);
    EXPECT_EQ(curmol->at(2).sy, 1);
    EXPECT_TRUE(curmol->at(2).alabel & ahadd);
    EXPECT_THAT(curmol->flast, ElementsAre(2));
    ASSERT_EQ(xyz.size(), 2u);
    EXPECT_EQ(xyz[1][2], 0.0);
    EXPECT_TRUE(xy.empty());
}

TEST(Ctedit, ElemnoMatchesTwoCharacters)
{
    struct {
        const char *text;
        int code;
    } cases[] = {{"C", 6}, {"C ", 6}, {"Cl", 17}, {"cl", 0}, {"Cx", 0}, {"H", 1}, {"**", 114},
                 {"*", 112}, {"R", 106}, {"Du", 0}, {"", 0}, {"Ku", 104}};
    for (const auto &c : cases) EXPECT_EQ(elemno(c.text), c.code) << c.text;
}

TEST(Ctedit, RankvalsIsDense)
{
    const int v[] = {5, 3, 5, 9};
    int r[4];
    EXPECT_EQ(rankvals(4, v, r), 4);
    EXPECT_THAT(r, ElementsAre(2, 1, 2, 3));
}

TEST(Ctedit, RingQueries)
{
    naphthalene();
    EXPECT_EQ(ringsize(3), 6);
    EXPECT_EQ(inring(2, 1, 6), 6);
    EXPECT_EQ(inring(3, 3, 4, 5), 6);
    EXPECT_EQ(inring(2, 3, 5), 0);  // not a ring bond
    EXPECT_EQ(insamring(3, 8), 0);
    EXPECT_EQ(insamers(3, 8), 1);
    EXPECT_EQ(isbridgh(1), 0);  // fusion atom: two shared atoms

    // Benzene with all six ring bonds aromatic, and a methyl group.
    build({6, 6, 6, 6, 6, 6, 6},
          {{1, 2, 2}, {2, 3, 1}, {3, 4, 2}, {4, 5, 1}, {5, 6, 2}, {6, 1, 1}, {1, 7, 1}});
    setrings({{1, 2, 3, 4, 5, 6}});
    for (int i = 1; i <= 6; ++i) setbflg(i, i % 6 + 1, barom);
    EXPECT_EQ(inaroring(6, 1), 1);
    EXPECT_EQ(inaroring(1, 7), 0);
    EXPECT_EQ(ringsize(7), 0);
    curmol->at(4).blabel[1] &= ~barom;  // the ring bond 4-5 no longer aromatic
    curmol->at(5).blabel[0] &= ~barom;
    EXPECT_EQ(inaroring(1, 2), 0);
}

TEST(Ctedit, BridgeheadsOfNorbornane)
{
    // Bicyclo[2.2.1]heptane: bridgeheads 1 and 4, bridge atom 7.
    build(std::vector<int>(7, 6),
          {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 5, 1}, {5, 6, 1}, {6, 1, 1}, {1, 7, 1}, {7, 4, 1}});
    setrings({{1, 2, 3, 4, 7}, {1, 6, 5, 4, 7}});
    EXPECT_EQ(isbridgh(1), 1);
    EXPECT_EQ(isbridgh(4), 1);
    EXPECT_EQ(isbridgh(7), 0);
    EXPECT_EQ(isbridgh(2), 0);
}

TEST(Ctedit, InsamersSeparatesRingSystems)
{
    // Biphenyl: two ring systems joined by the chain bond 1-7.
    std::vector<std::array<int, 3>> bd;
    for (int i = 0; i < 6; ++i) bd.push_back({1 + i, 1 + (i + 1) % 6, 1});
    for (int i = 0; i < 6; ++i) bd.push_back({7 + i, 7 + (i + 1) % 6, 1});
    bd.push_back({1, 7, 1});
    build(std::vector<int>(12, 6), bd);
    setrings({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    EXPECT_EQ(insamers(2, 5), 1);
    EXPECT_EQ(insamers(3, 9), 0);
    EXPECT_EQ(insamers(1, 7), 0);
}

TEST(Ctedit, InsamersTakesAMoleculeOfAnySize)
{
    // From 16383 atoms on the system table takes 65536 bytes and more: a
    // record may be that large, and the run must not end on it.
    build(std::vector<int>(20000, 6), {});
    setrings({{1, 2, 3}, {4, 5, 6}, {19994, 19995, 19996, 19997}, {19996, 19997, 19998, 19999}});
    EXPECT_EQ(insamers(1, 4), 0);
    EXPECT_EQ(insamers(19994, 19999), 1);
    EXPECT_EQ(insamers(1, 19999), 0);
}

TEST(Ctedit, AtomClassesUseGeometryTypes)
{
    // Formamide O=C-N with the carbon trigonal.
    build({8, 6, 7}, {{1, 2, 2}, {2, 3, 1}});
    setlabel();
    curmol->at(3).fe = 2;
    geotyp = {0, 1, 3, 4};
    EXPECT_EQ(isamidn(3), 1);
    geotyp[2] = 4;
    EXPECT_EQ(isamidn(3), 0);
    std::string t;
    EXPECT_EQ(catgeom(t, 2), 0);
    EXPECT_EQ(catgeom(t, 1), 1);
    catelem(t, 3);
    catbond(t, 3);
    catlabel(t, 3);
    EXPECT_EQ(t, "SP3N#3");

    // Trimethylamine N: tetrahedral, three connections, not in a ring.
    build({7, 6, 6, 6}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}});
    setlabel();
    geotyp = {0, 4, 4, 4, 4};
    EXPECT_EQ(isinvn(1), 1);
    curmol->at(1).ch = 1;
    EXPECT_EQ(isinvn(1), 0);
}

TEST(Ctedit, Utilities)
{
    int rec[] = {1, 2, 3, 4};
    rotrec(rec, 4, sizeof rec[0]);
    EXPECT_THAT(rec, ElementsAre(4, 1, 2, 3));
    std::vector<double> big(1000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<double>(i);
    rotrec(big.data(), 1000, sizeof(double));  // 8000 bytes: heap buffer
    EXPECT_EQ(big[0], 999.0);
    EXPECT_EQ(big[999], 998.0);

    EXPECT_EQ(rndhalf(2.5), 3.0);
    EXPECT_EQ(rndhalf(2.49), 2.0);
    EXPECT_EQ(rndhalf(-2.5), -2.0);
    char buf[8] = "abcdef";
    cpbuf(buf, buf + 2);
    EXPECT_STREQ(buf, "cdef");
    strcpyn(buf, "halvex", 3);
    EXPECT_STREQ(buf, "hal");

    std::vector<float> ec;
    build({6, 6, 6}, {{1, 2, 1}, {2, 3, 1}});
    ec = extconn();
    ASSERT_EQ(ec.size(), 4u);
    EXPECT_EQ(ec[1], ec[3]);
    EXPECT_GT(ec[2], ec[1]);
}

std::string msgs;
int capture(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    msgs += buf;
    return n;
}

TEST(Ctedit, PfopenReportsBothPaths)
{
    tprintf = capture;
    EXPECT_EQ(pfopen("no-such-data-file.ctx", "r"), nullptr);
    EXPECT_THAT(msgs, ::testing::StartsWith("ERROR pfopen(): Can't open no-such-data-file.ctx("));
    EXPECT_THAT(msgs, ::testing::EndsWith("no-such-data-file.ctx)\n"));
}

}  // namespace
