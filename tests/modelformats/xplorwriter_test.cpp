// The XPLOR topology and parameter writers: the ethanol entries, amide
// dihedrals, chiral impropers, and the type names: unique, four characters
// at most (six with long type characters), the same in both files, MASS and
// NONBONDED once per type.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The second words of the lines that begin with key.
std::vector<std::string> words2(const std::string &text, const std::string &key)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + " ", 0) == 0) {
            std::istringstream w(line.substr(key.size()));
            std::string t;
            w >> t;
            out.push_back(t);
        }
    return out;
}

TEST(XplorWriter, EthanolTopologyAndParameters)
{
    // Hydrogens implicit: masses of the heavy atoms with their hydrogens;
    // no bond of ethanol is fixed, so no dihedrals.
    const hxtest::result top = hxtest::run("halvex -i t=smiles -o t=top,resnam=UNK", "CCO ethanol\n");
    EXPECT_THAT(top.out, StartsWith("Remarks halvex "));
    EXPECT_THAT(top.out, HasSubstr(
        "\nRemarks ethanol\n\nset echo=false end\n\n\n"
        "MASS CX0    15.0340 ! C + 3 H's\nMASS CX1    14.0260 ! C + 2 H's\nMASS OX0    17.0080 ! O + 1 H's\n\n"
        "autogenerate angles=true end\n\n\nRESIDUE UNK\n\n\nGROUP\n\n\n"
        "ATOM  C1    TYPE CX0    CHARGE 0.0 END ! 3 H's\n"
        "ATOM  C2    TYPE CX1    CHARGE 0.0 END ! 2 H's\n"
        "ATOM  O3    TYPE OX0    CHARGE 0.0 END ! 1 H's\n\n"
        "BOND  C1   C2 \nBOND  C2   O3 \n\n\n\nEND\n\n"));
    const hxtest::result par = hxtest::run("halvex -i t=smiles -o t=par", "CCO ethanol\n");
    EXPECT_THAT(par.out, HasSubstr(
        "\nset echo=false end\n\n\nBOND CX0 CX1 1000.0 1.530\nBOND CX1 OX0 1000.0 1.429\n\n"
        "ANGLE CX0 CX1 OX0 500.0 109.5\n\n\n\n"
        "NONBONDED CX0 0.1200  3.7418    0.1000  3.3854 ! assuming Carbon\n"
        "NONBONDED CX1 0.1200  3.7418    0.1000  3.3854 ! assuming Carbon\n"
        "NONBONDED OX0 0.1591  2.8509    0.1591  2.8509 ! assuming Oxygen\n\nset echo=true end\n\n"));
    // No 3D coordinates: nothing written, the record refused.
    const hxtest::result flat = hxtest::run("halvex -i t=smiles -d no3d -o t=par", "CCO ethanol\n");
    EXPECT_EQ(flat.out, "");
    EXPECT_THAT(flat.msg, HasSubstr("ERROR wxpar(): No 3D coordinates, record not written\n"));
}

TEST(XplorWriter, AmideDihedralsAndImpropers)
{
    const hxtest::result par = hxtest::run("halvex -i t=smiles -o t=par", "CC(=O)NC nma\n");
    EXPECT_THAT(par.out, HasSubstr("\nDIHEDRAL CX0 CX1 NX0 CX2 750.0 0 180.000 ! amide TA -180.0\n"
                                   "DIHEDRAL OX0 CX1 NX0 CX2 750.0 0 0.000 ! amide TA 0.0\n\n"
                                   "IMPROPER CX1 CX0 OX0 NX0  750.0 0 0.000 ! flat\n"));
    const hxtest::result top = hxtest::run("halvex -i t=smiles -o t=top", "C[C@H](N)C(=O)O ala\n");
    EXPECT_THAT(top.out, HasSubstr("\nIMPROPER  C5   C2   O6   O7   ! flat\nIMPROPER  C2   C1   H3   N4   ! chiral\n"));
    const hxtest::result apar = hxtest::run("halvex -i t=smiles -o t=par", "C[C@H](N)C(=O)O ala\n");
    EXPECT_THAT(apar.out, HasSubstr("\nIMPROPER CX1 CX0 HX0 NX0  750.0 0 37.342 ! chiral\n"));
}

TEST(XplorWriter, TypeNames)
{
    struct Case {
        const char *options;
        std::string smiles;
        std::vector<std::string> types;  // of the atoms in order, a prefix
        size_t longest = 4;              // characters of a type name at most
    };
    const std::string si11 = "[Si][Si][Si][Si][Si][Si][Si][Si][Si][Si][Si]";
    const Case cases[] = {
        {",typchr=X", "ClCCl", {"CLX0", "CX0", "CLX1"}},
        // Two-letter names cut to four characters: the 11th silicon is IX10,
        // so the 11th iodine takes its position.
        {",typchr=X", si11 + ".I" + std::string(10, 'I'),
         {"SIX0", "SIX1", "SIX2", "SIX3", "SIX4", "SIX5", "SIX6", "SIX7", "SIX8", "SIX9", "IX10", "IX0", "IX1", "IX2",
          "IX3", "IX4", "IX5", "IX6", "IX7", "IX8", "IX9", "X22"}},
        // The type characters make the first name too long (they stay for
        // the next engine calls until given again).
        {",typchr=XYZ", "CO", {"XYZ1", "XYZ2"}},
        // The position makes a name of five characters from the tenth atom
        // on, which the six-column fields hold.
        {",typchr=XYZ", "CCCCCCCCCCC", {"XYZ1", "XYZ2", "XYZ3", "XYZ4", "XYZ5", "XYZ6", "XYZ7", "XYZ8", "XYZ9", "XYZ10",
                                        "XYZ11"}, 5},
        // Six columns hold every name, and the parameters name the same
        // types: the type characters are cut where the position would not
        // fit with them, and a name met already takes the next free number.
        {",typchr=ABCDE -d wh", "CCCO", {"ABCDE1", "ABCDE2", "ABCDE3", "ABCDE4", "ABCDE5", "ABCDE6", "ABCDE7", "ABCDE8",
                                         "ABCDE9", "ABCD10", "ABCD11", "ABCD12"}, 6},
        {",typchr=ABCD1", "CCCCCCCCCCC", {"ABCD11", "ABCD12", "ABCD13", "ABCD14", "ABCD15", "ABCD16", "ABCD17", "ABCD18",
                                          "ABCD19", "ABCD10", "ABCD20"}, 6},
        {",typchr=X", "CO", {"CX0", "OX0"}},
        {",typchr=X -# xplhalo", "ClC(Cl)Br", {"CL", "CX0", "CL", "BR"}},
    };
    for (const Case &c : cases) {
        const hxtest::result top = hxtest::run(std::string("halvex -i t=smiles -o t=top") + c.options,
                                               c.smiles + " m\n");
        std::vector<std::string> types;
        std::istringstream in(top.out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("ATOM ", 0) == 0) types.push_back(line.substr(17, 6).substr(0, line.substr(17, 6).find(' ')));
        ASSERT_GE(types.size(), c.types.size()) << c.smiles << top.msg;
        EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + static_cast<long>(c.types.size())), c.types)
            << c.smiles;
        // Each name four characters at most (or as given); MASS and NONBONDED
        // once per type, with the names of the topology.
        const std::set<std::string> distinct(types.begin(), types.end());
        for (const std::string &t : types) EXPECT_LE(t.size(), c.longest) << t;
        const std::vector<std::string> mass = words2(top.out, "MASS");
        EXPECT_EQ(std::set<std::string>(mass.begin(), mass.end()), distinct) << c.smiles;
        EXPECT_EQ(mass.size(), distinct.size()) << c.smiles;
        const hxtest::result par = hxtest::run(std::string("halvex -i t=smiles -o t=par") + c.options,
                                               c.smiles + " m\n");
        const std::vector<std::string> nonb = words2(par.out, "NONBONDED");
        EXPECT_EQ(std::set<std::string>(nonb.begin(), nonb.end()), distinct) << c.smiles;
        EXPECT_EQ(nonb.size(), distinct.size()) << c.smiles;
    }
}

}  // namespace
