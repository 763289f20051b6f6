// The O datablock writer: head, bond and angle lines, fixed torsions about
// aromatic and amide bonds, flexible ones about single bonds, impropers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(OdbWriter, BenzeneEntry)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=odb,resnam=BEN", "c1ccccc1 benzene\n");
    EXPECT_THAT(r.out, StartsWith("! halvex "));
    EXPECT_THAT(r.out, HasSubstr(
        "\n! benzene\n!\n!!!!! ADD THIS FILE TO YOUR .bonds_angles DATABLOCK !!!!!\n"
        "!!!!! THEN UPDATE .bonds_angles DATABLOCK HEADER !!!!!\n!\n\nresidue BEN\n"
        "!\n! Bond lengths\n!\nbond_distance  C1   C6  1.382 0.020\nbond_distance  C1   C2  1.382 0.020\n"));
    EXPECT_THAT(r.out, HasSubstr("\n!\n! Bond angles\n!\nbond_angle  C6   C1   C2  120.00 2.00\n"));
    // Every ring torsion is fixed at 0 with the class of its bond.
    EXPECT_THAT(r.out, HasSubstr("\n!\n! Dihedral angles (fixed and flexible)\n!\n"
                                 "torsion_fixed  C2   C1   C6   C5  0.00 2.00\n! aromatic \n"));
    EXPECT_THAT(r.out, Not(HasSubstr("torsion_flexible")));
    EXPECT_THAT(r.out, HasSubstr("\n!\n! Improper torsions\n!\n"));
    // The residue name stays for the next engine calls: back to the default.
    hxtest::run("halvex -i t=smiles -o t=odb,resnam=UNK", "C m\n");
}

TEST(OdbWriter, FlexibleTorsionsFlatCentresAndEmptyName)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=odb", "CCC(=O)C\n");
    // No name: no second comment line.
    EXPECT_THAT(r.out, HasSubstr(" IBM/PC\n!\n!!!!! ADD THIS FILE"));
    EXPECT_THAT(r.out, HasSubstr("\ntorsion_flexible  C1   C2   C3   O4  "));
    EXPECT_THAT(r.out, HasSubstr(" 20.00\n"));
    // The carbonyl carbon: four names, each followed by a blank.
    EXPECT_THAT(r.out, HasSubstr("\ntorsion_fixed  C3   C2   O4   C5   0.00 2.00\n! flat\n"));
    const hxtest::result amide = hxtest::run("halvex -i t=smiles -o t=odb", "CC(=O)NC\n");
    EXPECT_THAT(amide.out, HasSubstr("\ntorsion_fixed  C1   C2   N4   C5  180.00 2.00\n! amide \n"
                                     "torsion_fixed  O3   C2   N4   C5  0.00 2.00\n! amide \n"));
}

}  // namespace
