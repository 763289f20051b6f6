// The DYANA library writer: pseudo atoms, the tree walk and its torsions,
// ring opening, the linker residue, atoms with more than four bonds, and
// records with more tree numbers than the columns hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(DyanaWriter, EthanolWithExplicitHydrogens)
{
    // The walk starts at the first atom with one neighbour (H4); the methyl
    // hydrogens share one pseudo atom, the CH2 hydrogens another; two
    // torsions, about C-C and C-O.
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=dyana,resnam=UNK,resno=1", hxtest::ethanol3d("ethanol"));
    EXPECT_THAT(r.out, StartsWith("COMMENT   halvex "));
    EXPECT_THAT(r.out, HasSubstr("\n          compound name ethanol\n          residue UNK 1\n"));
    EXPECT_THAT(r.out, HasSubstr("\n#ATOMTYPES     5\n#   1 XPSEU    -10.00    0    0\n#   2 XC         1.40    0    6\n"
                                 "#   3 XOAC       1.20   -1    8\n#   4 XH         1.00    0    1\n#   5 XHDO       1.00    1    1\n#\n"));
    EXPECT_THAT(r.out, HasSubstr("\nRESIDUE   UNK      2   11    1   11\n"
                                 "   1 TA1                          1    3    4    5    9\n"
                                 "   2 TA2                          3    4    5    6    6\n"));
    // Side branches first: from C1 the walk goes to C2 and on, then to the
    // other hydrogens of C1.
    EXPECT_THAT(r.out, HasSubstr("\n   1 H4   XH                     -0.8284    1.1587   -0.4831    3    0    0    0    2\n"
                                 "   2 Q2   XPSEU                  -1.2360    0.3466   -0.0339    0    0    0    0    0\n"
                                 "   3 C1   XC                     -0.8883    0.1670   -0.0273    4    1   10   11    0\n"
                                 "   4 C2   XC                      0.4658   -0.5116   -0.0368    3    5    7    9    0\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("\nlink ")));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR wdyana")));
    // The linker holds copies of the first three tree numbers.
    EXPECT_THAT(r.out, HasSubstr("\n   4 H4   XPSEU                  -0.8284    1.1587   -0.4831    0    0    0    0    0\n"
                                 "   5 Q2   XPSEU                  -1.2360    0.3466   -0.0339    0    0    0    0    0\n"
                                 "   6 C1   XPSEU                  -0.8883    0.1670   -0.0273    0    0    0    0    0\n\n"));
}

TEST(DyanaWriter, RingsOpenedAndCut)
{
    // Cyclohexane has no terminal atom: the walk starts at atom 1 and cuts
    // its first ring bond; the walk then runs round the ring and closes no
    // further bond, so one bond is cut. The ring is flexible and opened.
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=dyana,resnam=UNK,resno=1", "C1CCCCC1 cyclohexane\n");
    EXPECT_THAT(r.out, HasSubstr("\nlink C1       1 C6       1\n\n"));
    EXPECT_EQ(r.out.find("\nlink ", r.out.find("\nlink ") + 1), std::string::npos);
    EXPECT_THAT(r.out, HasSubstr("\n   1 UNK   C1         1 UNK   C6            1.53   10.0\n"
                                 "   1 UNK   C6         1 UNK   C2            2.50   10.0\n"
                                 "   1 UNK   C1         1 UNK   C5            2.50   10.0\n\n"));
    // Five tree bonds, three with two neighbours beyond each end.
    EXPECT_THAT(r.out, HasSubstr("\nRESIDUE   UNK      3    6    1    6\n"));
    // Neighbours in slot order: C1's first slot is the ring closure to C6.
    EXPECT_THAT(r.out, HasSubstr("\n   1 C1   XC                     -0.0187    1.5258    0.0104    6    2    0    0    0\n"));
    // Benzene: no openable ring bond, no ring section; its six hydrogens
    // are alike in one ring system and share one pseudo atom.
    const hxtest::result b = hxtest::run("halvex -i t=smiles -d wh -o t=dyana", "c1ccccc1 benzene\n");
    EXPECT_THAT(b.out, Not(HasSubstr("Some of the rings")));
    EXPECT_THAT(b.out, HasSubstr("\nRESIDUE   UNK      0   13    1   13\n"));
    EXPECT_THAT(b.msg, Not(HasSubstr("ERROR")));
}

TEST(DyanaWriter, SmallResiduesAndAtomsWithMoreThanFourBonds)
{
    // One atom: the linker holds it alone.
    const hxtest::result w = hxtest::run("halvex -i t=smiles -o t=dyana", "O water\n");
    EXPECT_THAT(w.out, HasSubstr("\n   4 O1   XPSEU                  -0.0110    0.9628    0.0073    0    0    0    0    0\n\n"));
    EXPECT_THAT(w.out, HasSubstr("\nRESIDUE   UNK      0    1    1    1\n"));
    // Sulfur hexafluoride: the sulfur's line names four of its six fluorines.
    const hxtest::result s = hxtest::run("halvex -i t=smiles -o t=dyana", "FS(F)(F)(F)(F)F sf6\n");
    EXPECT_THAT(s.msg, HasSubstr("WARNING wdyana(): Atom S2 has 6 bonded atoms, its line holds 4: the bonds to"));
    EXPECT_THAT(s.msg, Not(HasSubstr("ERROR")));
}

// Atom and torsion lines open with their tree number in four columns, and
// the tree numbers count the pseudo atoms: a record that would need more
// than 9999 of them is refused, not written with lines shifted.
TEST(DyanaWriter, RecordsWithMoreTreeNumbersThanTheColumnsHoldAreRefused)
{
    const hxtest::result ok = hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana", hxtest::watergrid(2499));
    EXPECT_THAT(ok.out, HasSubstr("\nRESIDUE   UNK      0 9996    1 9996\n"));
    EXPECT_THAT(ok.out, HasSubstr("\n9996 H7497XHDO                   53.7600   12.9300   18.0000 9995    0    0    0 9994\n"));
    EXPECT_THAT(ok.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    const hxtest::result more = hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana", hxtest::watergrid(2500));
    EXPECT_EQ(more.out, "");
    EXPECT_THAT(more.msg, HasSubstr("ERROR wdyana(): 10000 atoms and pseudo atoms do not fit into the atom numbers, "
                                    "record not written\n"));
    EXPECT_THAT(more.msg, HasSubstr("\n1 record(s) read, 0 converted\n"));
    const hxtest::result atoms = hxtest::run("halvex -d no3d -i t=mol2 -o t=dyana", hxtest::watergrid(3334));
    EXPECT_EQ(atoms.out, "");
    EXPECT_THAT(atoms.msg, HasSubstr("ERROR wdyana(): 10002 atoms do not fit into the atom numbers, record not written\n"));
}

}  // namespace
