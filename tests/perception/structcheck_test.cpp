// Structure checks and clean-up on small molecules built directly.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "perception/structcheck.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using namespace hx::core;
using hx::perception::correct;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

void build(const std::vector<int> &el, const std::vector<std::array<int, 3>> &bd, int implicih = 1)
{
    freecur();
    const int n = static_cast<int>(el.size());
    curmol = newmol(n);
    curmol->nat = n;
    for (int i = 1; i <= n; ++i) curmol->at(i).sy = el[static_cast<size_t>(i - 1)];
    curmol->nfrag = 1;
    curmol->ffirst = {1};
    curmol->flast = {n};
    curmol->implicih = implicih;
    for (const auto &b : bd) ASSERT_EQ(setbond(b[0], b[1], b[2]), 1);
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

class Structcheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        msgs.clear();
        tprintf = capture;
    }
};

TEST_F(Structcheck, CorrectRefusals)
{
    build({6, -10}, {{1, 2, 1}});
    EXPECT_EQ(correct(0), 0);
    EXPECT_EQ(msgs, "ERROR correct(): Dummy atoms not allowed\n");

    msgs.clear();
    build({0, 6}, {{1, 2, 1}});
    EXPECT_EQ(correct(1), 1);  // a dummy atom of code 0 is fine
    EXPECT_EQ(curmol->at(2).ha, 3);
    EXPECT_EQ(msgs, "");

    // Five neighbours and two implicit hydrogens, explicit-hydrogen input.
    build({6, 9, 9, 9, 9, 9}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}}, 0);
    curmol->at(1).ha = 2;
    EXPECT_EQ(correct(0), 0);
    EXPECT_EQ(msgs, "ERROR correct(): Atom 1 has too much neighbors (max. 6)\n");

    // A pentavalent carbon passes unless the valence check is on.
    msgs.clear();
    build({6, 9, 9, 9, 9, 9}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}});
    EXPECT_EQ(correct(0), 1);
    EXPECT_EQ(msgs, "");
    EXPECT_EQ(correct(1), 0);
    EXPECT_EQ(msgs,
              "ERROR correct(): Unnormal valency at atom 1: bond order 5, charge 0\n"
              "ERROR correct(): Valency problem at atom 1\n");
}

TEST_F(Structcheck, ValcheckMessages)
{
    // HC#Cl: a triple bond to chlorine, explicit-hydrogen input; the
    // valence state the bond gives is tested too.
    build({6, 17}, {{1, 2, 3}}, 0);
    EXPECT_EQ(perception::valcheck(2), 1);
    EXPECT_EQ(msgs, "ERROR correct(): Bond type 3 not allowed for bond 2-1\n"
                    "ERROR correct(): Unnormal valency at atom 2: bond order 3, fe 0\n");

    // Explicit hydrogens: the free electrons decide.
    msgs.clear();
    build({8, 6}, {{1, 2, 1}}, 0);
    curmol->at(1).fe = 5;  // {1,5,0}: hydroxyl radical
    EXPECT_EQ(perception::valcheck(1), 0);
    curmol->at(1).fe = 3;
    EXPECT_EQ(perception::valcheck(1), 1);
    EXPECT_EQ(msgs, "ERROR correct(): Unnormal valency at atom 1: bond order 1, fe 3\n");
}

TEST_F(Structcheck, NeutraliseAcetate)
{
    // Acetate CH3-C(=O)-O-.
    build({6, 6, 8, 8}, {{1, 2, 1}, {2, 3, 2}, {2, 4, 1}});
    curmol->at(4).ch = -1;
    ASSERT_EQ(correct(0), 1);
    EXPECT_EQ(curmol->at(4).fe, 6);
    EXPECT_EQ(perception::neutral(), 1);
    const atom &o = curmol->at(4);
    EXPECT_EQ(o.ch, 0);
    EXPECT_EQ(o.ha, 1);
    EXPECT_EQ(o.fe, 4);
    EXPECT_EQ(curmol->implicih, 1);
    EXPECT_EQ(curmol->at(3).ch, 0);
}

TEST_F(Structcheck, NeutraliseAmmonium)
{
    // NH4+ with four explicit hydrogens; fe 0 given.
    build({7, 1, 1, 1, 1}, {{1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}}, 0);
    curmol->at(1).ch = 1;
    xyz = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    EXPECT_EQ(perception::neutral(), 1);
    ASSERT_EQ(curmol->nat, 4);
    EXPECT_EQ(curmol->at(1).ch, 0);
    EXPECT_EQ(curmol->at(1).fe, 2);
    EXPECT_EQ(nconn(1), 3);
    EXPECT_THAT(curmol->at(1).nb, ElementsAre(0, 2, 3, 4, 0, 0));
    ASSERT_EQ(xyz.size(), 4u);
    EXPECT_EQ(xyz[1][1], 1.0);  // the first hydrogen's row went with it
    EXPECT_THAT(curmol->flast, ElementsAre(4));

    // With implicit hydrogens an implicit one goes.
    build({7, 6}, {{1, 2, 1}});
    curmol->at(1).ch = 1;
    ASSERT_EQ(correct(0), 1);
    EXPECT_EQ(curmol->at(1).ha, 3);
    EXPECT_EQ(perception::neutral(), 1);
    EXPECT_EQ(curmol->at(1).ha, 2);
    EXPECT_EQ(curmol->nat, 2);
}

TEST_F(Structcheck, NeutraliseIminiumCarbon)
{
    // A carbocation next to an amine N: the charge moves to N over a new double bond.
    build({6, 7, 6, 6}, {{1, 2, 1}, {2, 3, 1}, {2, 4, 1}});
    curmol->at(1).ch = 1;
    ASSERT_EQ(correct(0), 1);
    EXPECT_EQ(perception::neutral(), 0);  // not counted
    EXPECT_EQ(curmol->at(1).ch, 0);
    EXPECT_EQ(curmol->at(2).ch, 1);
    EXPECT_EQ(bndord(1, 2), 2);
    EXPECT_EQ(bndord(2, 1), 2);
}

TEST_F(Structcheck, RmfragKeepsLargestFragment)
{
    // Na, Cl and benzene as three fragments.
    std::vector<int> el = {11, 17, 6, 6, 6, 6, 6, 6};
    std::vector<std::array<int, 3>> bd;
    for (int i = 0; i < 6; ++i) bd.push_back({3 + i, 3 + (i + 1) % 6, i % 2 ? 1 : 2});
    build(el, bd);
    curmol->nfrag = 3;
    curmol->ffirst = {1, 2, 3};
    curmol->flast = {1, 2, 8};
    curmol->at(1).ch = 1;
    curmol->at(2).ch = -1;
    ASSERT_EQ(correct(0), 1);
    EXPECT_EQ(perception::rmfrag(), 2);
    ASSERT_EQ(curmol->nat, 6);
    EXPECT_EQ(curmol->nfrag, 1);
    EXPECT_THAT(curmol->ffirst, ElementsAre(1));
    EXPECT_THAT(curmol->flast, ElementsAre(6));
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(curmol->at(i).sy, 6);
    EXPECT_EQ(bndord(6, 1), 1);

    // Of two equally large fragments (implicit hydrogens count) the first stays.
    build({8, 6}, {});
    curmol->nfrag = 2;
    curmol->ffirst = {1, 2};
    curmol->flast = {1, 2};
    curmol->at(1).ha = 4;
    curmol->at(2).ha = 4;
    EXPECT_EQ(perception::rmfrag(), 1);
    EXPECT_EQ(curmol->at(1).sy, 8);
    build({8}, {});
    EXPECT_EQ(perception::rmfrag(), 0);
}

TEST_F(Structcheck, NewtypesForgetsAromaticity)
{
    build({6, 6}, {{1, 2, 1}});
    curmol->at(1).alabel = aarom | aring;
    setbflg(1, 2, barom | bring);
    perception::newtypes();
    EXPECT_EQ(curmol->at(1).alabel, aring);
    EXPECT_EQ(getbflg(1, 2), bring);
    EXPECT_EQ(getbflg(2, 1), bring);
}

struct flexxcase {
    const char *input;  // SMILES lines
    const char *reason;  // nullptr: the record passes
};

// The FlexX restrictions end the run with exit code 1 and the reason, once
// on the standard error stream and once in the trace file.
TEST(Restrict, FlexxViolationsEndTheRun)
{
    const std::vector<flexxcase> cases = {
        {"C1CCCCC1 a\nC1CCCCC1 b\n", "Only one input structure allowed"},
        {"CCCC a\n", "At least one ring required"},
        {"C1CCCCCCCCC1 a\n", "No rings > 9 allowed"},
        {"c1ccccc1-c1ccccc1 a\n", "Only one ring system allowed"},
        {"CCCC1CCCCC1 a\n", "Only chains with less than three bonds allowed"},
        {"CC(C)C1CCCCC1 a\n", nullptr},
        {"C1CC1C1CC1 a\n", nullptr},  // three-membered rings may be joined
        {"c1ccccc1Oc1ccccc1 a\n", "Only chains with less than three bonds allowed"},
        {"c1ccccc1[NH]c1ccccc1 a\n", nullptr},  // a bracket atom is flagged, not examined
    };
    const std::string mark = "[halvex.trc]\n";
    for (const flexxcase &c : cases) {
        std::string out, err;
        // flexx chooses MOL2 for both sides: the SMILES reader and SD writer
        // come after it. The trace file follows the output.
        const int code = hxtest::runcommand("-d flexx,no3d -i t=smiles -o t=sdf; rc=$?; echo '[halvex.trc]' >> out; "
                                            "cat halvex.trc >> out; exit $rc",
                                            c.input, out, err);
        const size_t at = out.find(mark);
        ASSERT_NE(at, std::string::npos) << out;
        const std::string trc = out.substr(at + mark.size());
        if (c.reason == nullptr) {
            EXPECT_EQ(code, 0) << c.input << err;
            EXPECT_EQ(err.find("restrict()"), std::string::npos) << err;
            EXPECT_EQ(trc, "");
            continue;
        }
        EXPECT_EQ(code, 1) << c.input;
        const std::string line = std::string("ERROR restrict(): FlexX restriction violated. ") + c.reason + ".\n";
        const size_t first = err.find(line);
        ASSERT_NE(first, std::string::npos) << err;
        EXPECT_EQ(err.find(line, first + 1), std::string::npos) << "twice: " << err;
        EXPECT_EQ(trc, line);
    }
    // The SYBYL readers flag every atom: MOL2 input is not chain-checked.
    const std::string mol2 = hxtest::run("halvex -i t=smiles -o t=mol2 -d wh", "C1CCCCC1CCCC a\n").out;
    std::string mout, merr;
    EXPECT_EQ(hxtest::runcommand("-d flexx,no3d", mol2, mout, merr), 0) << merr;
    EXPECT_EQ(merr.find("restrict()"), std::string::npos) << merr;
    EXPECT_THAT(merr, HasSubstr("\n1 record(s) read, 1 converted\n"));
    // Traced to the standard error stream, it is said there once.
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-d flexx,no3d -i t=smiles -o t=sdf -t s", "CCCC a\n", out, err), 1);
    const std::string line = "ERROR restrict(): FlexX restriction violated. At least one ring required.\n";
    EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << err;
    EXPECT_NE(err.find(line), std::string::npos) << err;
}

}  // namespace
