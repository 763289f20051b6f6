// The connection tables the SMILES parser builds: atoms, bonds, charges,
// isotopes, hydrogens, aromatic flags, stereo descriptors, double-bond
// configurations, attachment points and record names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/linbuf.h"
#include "core/mol.h"
#include "engine/mtext.h"
#include "engine/registry.h"
#include "formats/formats.h"
#include "formats/smiles.h"
#include "tests/support/engine_run.h"
#include "tests/support/said.h"

namespace {

using namespace hx;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// An alias, not a copy: the tests read here what the message hook stores in hxtest::said.
std::string &messages = hxtest::said;

// Parses one SMILES into curmol; the messages are kept in `messages`.
int parse(const std::string &s)
{
    messages.clear();
    tprintf = hxtest::keepsaid;
    // The result is 2 for a usable record and 1 for a failed one; rsmiles adds 0 for the end of
    // the input.
    return formats::smilesct(s);
}

// Atoms count from 1 in the order they are written, bracket hydrogens included. The result belongs
// to the current curmol, so look atoms up again after each parse.
atom &A(int i) { return curmol->at(i); }

// Slot of a that names b, -1 when not bonded.
int slot(int a, int b)
{
    // 0 marks a free slot, so b must be a real atom number; asking for 0 would find the first free
    // slot.
    for (int k = 0; k < maxnb; ++k)
        if (A(a).nb[k] == b) return k;
    return -1;
}
int order(int a, int b) { return slot(a, b) < 0 ? 0 : A(a).bo[slot(a, b)]; }
// An unbonded pair gives 0 as well, so a check that a flag is absent does not show that the bond
// exists; order() has to confirm that.
int bflags(int a, int b) { return slot(a, b) < 0 ? 0 : A(a).blabel[slot(a, b)]; }

// Keeps slot order and does not sort, since the stereo tests depend on the order in which
// neighbours were entered.
std::vector<int> neighbours(int a)
{
    std::vector<int> v;
    for (int k = 0; k < maxnb; ++k)
        if (A(a).nb[k] != 0) v.push_back(A(a).nb[k]);
    return v;
}

int doublebonds(int a)
{
    int n = 0;
    for (int k = 0; k < maxnb; ++k)
        if (A(a).nb[k] > 0 && A(a).bo[k] == 2) ++n;
    return n;
}

TEST(SmilesParse, CyclohexaneHasTwoImplicitHydrogensPerCarbon)
{
    ASSERT_EQ(parse("C1CCCCC1"), 2);
    ASSERT_EQ(curmol->nat, 6);
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(A(i).sy, 6);
        EXPECT_EQ(A(i).ha, 2);
        EXPECT_EQ(neighbours(i).size(), 2u);
        EXPECT_TRUE(A(i).alabel & aring);
    }
    EXPECT_EQ(order(1, 6), 1);
    // Five bonds along the chain and the one that closes the ring between atoms 1 and 6.
    EXPECT_EQ(nbond, 6);
    EXPECT_EQ(curmol->implicih, 1);
}

TEST(SmilesParse, BenzeneGetsAlternatingOrdersAndAromaticBonds)
{
    ASSERT_EQ(parse("c1ccccc1"), 2);
    ASSERT_EQ(curmol->nat, 6);
    for (int i = 1; i <= 6; ++i) {
        const int j = i % 6 + 1;
        EXPECT_EQ(doublebonds(i), 1) << "atom " << i;
        // Two successive ring bonds must add up to 1 + 2 = 3. This accepts either Kekule form, so
        // the test does not fix which bond comes out double.
        EXPECT_EQ(order(i, j) + order(j, j % 6 + 1), 3) << "orders alternate at " << j;
        EXPECT_TRUE(bflags(i, j) & barom);
        EXPECT_TRUE(bflags(i, j) & baromin);
        EXPECT_TRUE(A(i).alabel & aarom);
        EXPECT_EQ(A(i).ha, 1);
    }
}

TEST(SmilesParse, AromaticFlagOnlyInAllAromaticRings)
{
    // The bond between the rings was written aromatic but lies in no ring.
    ASSERT_EQ(parse("c1ccccc1c1ccccc1"), 2);
    EXPECT_FALSE(bflags(6, 7) & barom);
    EXPECT_EQ(order(6, 7), 1);
    EXPECT_TRUE(bflags(1, 2) & barom);
    EXPECT_TRUE(bflags(7, 8) & barom);
    // Pyrrole: the bracket hydrogen is an explicit atom on the nitrogen.
    ASSERT_EQ(parse("c1cc[nH]c1"), 2);
    // Five ring atoms and the hydrogen, which takes number 5 and moves the last carbon to 6.
    ASSERT_EQ(curmol->nat, 6);
    EXPECT_EQ(A(4).sy, 7);
    EXPECT_EQ(A(5).sy, 1);
    EXPECT_EQ(order(4, 5), 1);
    EXPECT_EQ(doublebonds(4), 0);
    // Each double bond is counted at both of its ends, so 4 means two double bonds in the ring.
    EXPECT_EQ(doublebonds(1) + doublebonds(2) + doublebonds(3) + doublebonds(6), 4);
}

TEST(SmilesParse, IsotopeOnBracketHydrogen)
{
    ASSERT_EQ(parse("[2H]C"), 2);
    ASSERT_EQ(curmol->nat, 2);
    EXPECT_EQ(A(1).sy, 1);
    EXPECT_EQ(A(1).isotope, 2);
    EXPECT_EQ(A(1).ha, 0);
    // The deuterium is an atom of its own and uses one of the carbon's four valences, leaving
    // three implicit hydrogens.
    EXPECT_EQ(A(2).ha, 3);
    EXPECT_EQ(order(1, 2), 1);
}

TEST(SmilesParse, BracketHydrogenIsNumberedAfterItsAtomAndComesFirstInSlotOrder)
{
    ASSERT_EQ(parse("[C@H](F)(Cl)Br"), 2);
    ASSERT_EQ(curmol->nat, 5);
    EXPECT_EQ(A(2).sy, 1);
    EXPECT_THAT(neighbours(1), ElementsAre(2, 3, 4, 5));
    // Neighbours 2, 3, 4, 5 already ascend, so the sign follows the mark directly: -1 for @ and 1
    // for @@.
    EXPECT_EQ(A(1).st, -1);
    ASSERT_EQ(parse("[C@@H](F)(Cl)Br"), 2);
    EXPECT_EQ(A(1).st, 1);
    // Slot order from ring labels that is not ascending: parity is taken
    // relative to ascending neighbour numbers (three exchanges here).
    ASSERT_EQ(parse("F[C@@]12CC2C1"), 2);
    // Label 1 closes at atom 5 and label 2 at atom 4, and both hold their slots before atom 3 is
    // bonded. Sorting 5, 4, 3 takes an odd number of exchanges, which turns the 1 of @@ into -1.
    EXPECT_THAT(neighbours(2), ElementsAre(1, 5, 4, 3));
    EXPECT_EQ(A(2).st, -1);
    EXPECT_THAT(std::vector<int>(A(2).lig, A(2).lig + maxnb), ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST(SmilesParse, HigherChiralityClassesSetLigandOrder)
{
    // In the cases below lig puts opposite ligands side by side: OH2 gives the pairs 2/7, 3/5 and
    // 4/6, and TB1 the axis 2/6 before the three equatorial atoms. In QP1 the 0 after atom 2 is
    // the empty place opposite the apex.
    auto lig = [](int a) { return std::vector<int>(A(a).lig, A(a).lig + maxnb); };
    ASSERT_EQ(parse("[S@TB1](F)(Cl)(Br)(I)C"), 2);
    EXPECT_EQ(A(1).st, -5);
    EXPECT_THAT(lig(1), ElementsAre(2, 6, 3, 4, 5, 0));
    ASSERT_EQ(parse("[S@@](F)(Cl)(Br)(I)C"), 2);  // plain mark with five ligands
    EXPECT_EQ(A(1).st, 5);
    ASSERT_EQ(parse("[S@OH2](F)(Cl)(Br)(I)(N)C"), 2);
    EXPECT_EQ(A(1).st, 6);
    EXPECT_THAT(lig(1), ElementsAre(2, 7, 3, 5, 4, 6));
    ASSERT_EQ(parse("[Pt@SP3](F)(Cl)(Br)I"), 2);
    EXPECT_EQ(A(1).st, 7);
    EXPECT_TRUE(A(1).alabel & aaltgeo);
    EXPECT_THAT(lig(1), ElementsAre(2, 5, 3, 4, 0, 0));
    ASSERT_EQ(parse("[S@QP1](F)(Cl)(Br)(I)C"), 2);
    EXPECT_EQ(A(1).st, -8);
    EXPECT_THAT(lig(1), ElementsAre(2, 0, 3, 5, 4, 6));
    // An allene centre takes the mark with two neighbours.
    ASSERT_EQ(parse("CC=[C@]=CC"), 2);
    EXPECT_EQ(A(3).st, -1);
    // Two hydrogens: the mark is ignored with a warning.
    ASSERT_EQ(parse("F[C@@H2]Cl"), 2);
    EXPECT_EQ(A(2).st, 0);
    EXPECT_THAT(messages, HasSubstr("Ignoring chirality"));
}

TEST(SmilesParse, DoubleBondConfigurationsFromSlashes)
{
    ASSERT_EQ(parse("F/C=C/F"), 2);
    EXPECT_TRUE(bflags(2, 3) & btrans);
    EXPECT_FALSE(bflags(2, 3) & bcis);
    // The flags are stored in the slots of both atoms and have to agree whichever end is asked.
    EXPECT_EQ(bflags(3, 2), bflags(2, 3));
    ASSERT_EQ(parse("F/C=C\\F"), 2);
    EXPECT_TRUE(bflags(2, 3) & bcis);
    // Stored for the lowest-numbered substituents: F3 and F5 are cis, so Cl1
    // and F5 are trans.
    ASSERT_EQ(parse("ClC(/F)=C/F"), 2);
    EXPECT_TRUE(bflags(2, 4) & btrans);
    // Marks at ring labels: written at the opening unchanged, at the closing
    // reversed.
    ASSERT_EQ(parse("F/C=C/1.Br1"), 2);
    EXPECT_TRUE(bflags(2, 3) & btrans);
    ASSERT_EQ(parse("F/C=C1.Br/1"), 2);
    // The closing mark is read from Br towards the carbon; seen from the carbon it is a backslash,
    // as in F/C=C\Br, hence cis.
    EXPECT_TRUE(bflags(2, 3) & bcis);
    // One end marked: no configuration.
    ASSERT_EQ(parse("CC=C/F"), 2);
    EXPECT_FALSE(bflags(2, 3) & (bcis | btrans));
    // The direction marks and the parse flags are gone afterwards.
    ASSERT_EQ(parse("F/C=C/F"), 2);
    for (int i = 1; i <= curmol->nat; ++i) {
        EXPECT_FALSE(A(i).alabel & (aslash | ahcnt));
        for (int k = 0; k < maxnb; ++k) EXPECT_EQ(A(i).blabel[k] & bdir, 0);
    }
}

TEST(SmilesParse, OpenLabelBecomesAttachmentPoint)
{
    ASSERT_EQ(parse("C1CC"), 2);
    EXPECT_STREQ(A(1).aname, "APO1");
    // Label 1 is recorded in the aapo bits as well as in the name. The open label uses no valence:
    // the carbon has one neighbour and keeps three hydrogens.
    EXPECT_EQ(A(1).alabel & aapo, 1 << 20);
    EXPECT_EQ(A(1).ha, 3);
    // No negative placeholder may remain in a neighbour slot once the open label has been settled.
    for (int k = 0; k < maxnb; ++k) EXPECT_GE(A(1).nb[k], 0);
    ASSERT_EQ(parse("C%12CC%12"), 2);
    EXPECT_EQ(order(1, 3), 1);
    EXPECT_EQ(nring, 1);
    ASSERT_EQ(parse("C0CC0"), 2);  // label 0 is a label like any other
    EXPECT_EQ(order(1, 3), 1);
    ASSERT_EQ(parse("C7C"), 2);
    EXPECT_STREQ(A(1).aname, "APO7");
    // Label 7 appears in the name only; the aapo bits stay empty.
    EXPECT_EQ(A(1).alabel & aapo, 0);
}

TEST(SmilesParse, ChargesHydrogenCountsAndFragments)
{
    ASSERT_EQ(parse("[NH4+]"), 2);
    // Bracket hydrogens are real atoms, so nitrogen plus four makes 5 and the implicit count ha is
    // 0.
    ASSERT_EQ(curmol->nat, 5);
    EXPECT_EQ(A(1).ch, 1);
    EXPECT_EQ(A(1).ha, 0);
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(A(i).sy, 1);
    ASSERT_EQ(parse("[Na+].[Cl-]"), 2);
    EXPECT_EQ(curmol->nfrag, 2);
    EXPECT_EQ(A(1).sy, 11);
    EXPECT_EQ(A(1).ch, 1);
    EXPECT_EQ(A(2).ch, -1);
    ASSERT_EQ(parse("[Fe+++]"), 2);
    EXPECT_EQ(A(1).ch, 3);
    ASSERT_EQ(parse("[O-2]"), 2);
    EXPECT_EQ(A(1).ch, -2);
    ASSERT_EQ(parse("[N+-]"), 2);  // the last charge wins
    EXPECT_EQ(A(1).ch, -1);
    ASSERT_EQ(parse("C{++}"), 2);
    EXPECT_EQ(A(1).ch, 2);
    ASSERT_EQ(parse("C{-2}"), 2);
    EXPECT_EQ(A(1).ch, -2);
    ASSERT_EQ(parse("C{+}"), 2);
    EXPECT_EQ(A(1).ch, 1);
    EXPECT_EQ(A(1).ha, 3);  // a carbocation, like B
    ASSERT_EQ(parse("[CH2-]C"), 2);
    EXPECT_EQ(A(1).ch, -1);
    // Two carbons and the two bracket hydrogens; the three hydrogens of the second carbon are only
    // counted in its ha.
    EXPECT_EQ(curmol->nat, 4);
}

TEST(SmilesParse, ImplicitHydrogensFromOrganicValences)
{
    // Phosphorus has 3 + 2 = 5 bonds here and the sulfone sulfur 1 + 2 + 2 + 1 = 6, so neither
    // needs hydrogens, while the sulfur in CS is filled up to 2. Bracket atoms get no implicit
    // hydrogens.
    ASSERT_EQ(parse("CP(C)(C)=O"), 2);
    EXPECT_EQ(A(2).ha, 0);
    ASSERT_EQ(parse("CS(=O)(=O)C"), 2);
    EXPECT_EQ(A(2).ha, 0);
    ASSERT_EQ(parse("CS"), 2);
    EXPECT_EQ(A(2).ha, 1);
    ASSERT_EQ(parse("C[N+](C)(C)C"), 2);
    EXPECT_EQ(A(2).ha, 0);
    ASSERT_EQ(parse("C[O-]"), 2);
    EXPECT_EQ(A(2).ha, 0);
    ASSERT_EQ(parse("BrCCl"), 2);
    EXPECT_EQ(A(1).sy, 35);
    EXPECT_EQ(A(2).ha, 2);
    EXPECT_EQ(A(3).sy, 17);
}

TEST(SmilesParse, PentavalentNitrogenBecomesChargeSeparated)
{
    ASSERT_EQ(parse("CN(=O)=O"), 2);
    EXPECT_EQ(A(2).ch, 1);
    // One N=O becomes a single bond with -1 on its oxygen. Either oxygen may be chosen, so the
    // test checks sums: charges 0 - 1 and orders 1 + 2.
    EXPECT_EQ(A(3).ch + A(4).ch, -1);
    EXPECT_EQ(order(2, 3) + order(2, 4), 3);
    ASSERT_EQ(parse("C=N#N"), 2);
    EXPECT_EQ(A(2).ch, 1);
    EXPECT_EQ(A(3).ch, -1);
    // The nitrogen had 2 + 3 = 5 bonds; lowering the triple bond to a double one gives
    // C=[N+]=[N-].
    EXPECT_EQ(order(2, 3), 2);
    EXPECT_EQ(A(1).ha, 2);
}

TEST(SmilesParse, FiveNeighboursThenRingLabelInLastSlot)
{
    ASSERT_EQ(parse("FS(F)(F)(F)(F)1.C1"), 2);
    // Atoms 1 and 3 to 6 fill slots 0 to 4, so the label takes slot 5, the last one, until atom 7
    // closes it.
    EXPECT_EQ(A(2).nb[5], 7);
    EXPECT_EQ(order(2, 7), 1);
}

TEST(SmilesParse, FailedParseLeavesRecordUnusable)
{
    EXPECT_EQ(parse("CC(C"), 1);
    EXPECT_THAT(messages, HasSubstr("Too many ('s"));
    // Outside brackets sodium is not accepted as an element; the same symbol in brackets is.
    EXPECT_EQ(parse("Na"), 1);
    EXPECT_EQ(parse("[Na+]"), 2);
    EXPECT_EQ(A(1).sy, 11);
}

// The reader through the line slot: names, blank lines, and lines longer
// than one piece of the line reader.
struct reader {
    // The text is a member so that the buffer handed to opentxt lives as long as the reader.
    std::string text;
    explicit reader(std::string t) : text(std::move(t))
    {
        engine::freetxt();
        engine::opentxt(text.data());
        bgets = engine::mbgets;
        tprintf = hxtest::keepsaid;
        messages.clear();
    }
    ~reader() { engine::freetxt(); }
};

TEST(SmilesReader, NameIsTheRestOfTheLine)
{
    reader r("\n  \t\n   CCO  \t ethanol, 95%  \r\n[Na+]\nc1ccccc1\tbenzene\n");
    ASSERT_EQ(formats::rsmiles(1, 0), 2);
    // The name begins after the blanks that follow the SMILES. Commas and trailing blanks belong
    // to it, the line end with its carriage return does not.
    EXPECT_STREQ(curmol->name, "ethanol, 95%  ");
    EXPECT_EQ(curmol->nat, 3);
    ASSERT_EQ(formats::rsmiles(1, 0), 2);
    // A record without a name must not keep the name of the record before it.
    EXPECT_STREQ(curmol->name, "");
    ASSERT_EQ(formats::rsmiles(0, 0), 1);  // passed over, but consumed
    EXPECT_EQ(formats::rsmiles(1, 0), 0);
}

TEST(SmilesReader, LongLinesAreReadWhole)
{
    // 40000 atoms in a chain, the name after them.
    std::string s(40000, 'C');
    reader r(s + " longchain\nCCO after\n");
    ASSERT_EQ(formats::rsmiles(1, 0), 2);
    EXPECT_EQ(curmol->nat, 40000);
    EXPECT_STREQ(curmol->name, "longchain");
    // The end carbon has one neighbour and three hydrogens, an inner one two and two, so the chain
    // was not broken where pieces of the line were joined.
    EXPECT_EQ(A(40000).ha, 3);
    EXPECT_EQ(A(20000).ha, 2);
    ASSERT_EQ(formats::rsmiles(1, 0), 2);
    EXPECT_STREQ(curmol->name, "after");
}

TEST(SmilesReader, NameIsCutAt1024Characters)
{
    reader r("C " + std::string(2000, 'x') + "\n");
    ASSERT_EQ(formats::rsmiles(1, 0), 2);
    // The excess is dropped without failing the record.
    EXPECT_EQ(std::strlen(curmol->name), 1024u);
}

TEST(SmilesReader, DummyAtomsOnlyWhenAllowed)
{
    const hxtest::result off = hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles -d no3d", "[*]C\n");
    EXPECT_THAT(off.msg, HasSubstr("ERROR smilesct(): Unknown element"));
    const hxtest::result on = hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles,dummies -d no3d", "[*]C\n[Xx]C\n");
    EXPECT_THAT(on.msg, HasSubstr("   allowing dummy atoms\n"));
    EXPECT_THAT(on.msg, HasSubstr("*** RECORD no.:  1 read"));
    EXPECT_THAT(on.msg, HasSubstr("*** RECORD no.:  2 read"));
}

TEST(SmilesReader, DummyCodes)
{
    // This switch is global, so it is set back at the end; otherwise later parses would accept
    // dummy atoms too.
    smidummies = 1;
    ASSERT_EQ(parse("[*]C"), 2);
    EXPECT_EQ(A(1).sy, 112);
    ASSERT_EQ(parse("[Xx]C"), 2);
    EXPECT_EQ(A(1).sy, 0);
    smidummies = 0;
}

}  // namespace

namespace {

TEST(SmilesReader, ConnectionTableTraceDump)
{
    // An old dump is removed first, so the text checked below can only come from this run.
    std::remove("smiles_ct.trc");
    hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles -d no3d -# c -t tracefile=smiles_ct.trc", "c1ccccc1O phenol\n");
    std::FILE *f = std::fopen("smiles_ct.trc", "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f) != nullptr) text += buf;
    std::fclose(f);
    EXPECT_THAT(text, HasSubstr("smilesct(): CT after conversion\n\n -----"));
    // Oxygen is atom 7, after the six ring carbons.
    EXPECT_THAT(text, HasSubstr("\n  7  | O  |  0 |  0 |  0 |  7  | 1 |  4 |"));
}

}  // namespace
