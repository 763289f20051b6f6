// The CIF monomer-library writer: entries of real ligands and built models
// read back by gemmi against the measured geometry; the CCP4 energy types;
// the atom tree; several entries in one output; the quoting of values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "modelformats/ciftext.h"
#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Rows of one loop (whitespace-split, quotes kept) of the n-th entry, n from 1,
// whatever its residue name.
std::vector<std::vector<std::string>> loop(const std::string &cif, int n, const std::string &lastitem)
{
    size_t at = 0;
    for (int k = 0; k < n; ++k)
        do at = cif.find("\ndata_comp_", at + 1);
        while (at != std::string::npos && cif.compare(at, 15, "\ndata_comp_list") == 0);
    at = cif.find("\n" + lastitem + "\n", at);
    std::vector<std::vector<std::string>> rows;
    if (at == std::string::npos) return rows;
    std::istringstream in(cif.substr(at + lastitem.size() + 2));
    for (std::string line; std::getline(in, line) && line != "loop_" && line.rfind("data_", 0) != 0;) {
        std::istringstream w(line);
        std::vector<std::string> row;
        for (std::string t; w >> t;) row.push_back(t);
        if (!row.empty() && row[0] != "#") rows.push_back(row);
    }
    return rows;
}

struct GemmiCase {
    const char *cmdline;  // without the output format
    std::string input;
    bool stereo = true;  // the set has torsions and chiral centres to restrain
};

class CifGemmi : public ::testing::TestWithParam<int> {};

TEST_P(CifGemmi, ReadsAtomsBondsAnglesTorsionsChiralitiesAndPlanesOfTheModel)
{
    // Platinum ligands as bound in their proteins, and models built here
    // from SMILES (rings, fused rings, charged groups, stereo centres).
    const GemmiCase cases[] = {
        {"halvex -d no3d", hxtest::fixture("modelformats/data/platinum_sample.sdf")},
        {"halvex -i t=smiles -d wh",
         "c1ccc2[nH]ccc2c1 indole\nCC(=O)[O-] acetate\nNC(=[NH2+])c1ccccc1 benzamidinium\n"
         "C[C@H](N)C(=O)O alanine\nO=C1CC[C@@H](C(=O)N)N1 pyroglutamide\nC1CCCCC1 cyclohexane\n"
         "OP(=O)([O-])OC[C@H]1O[C@@H](n2cnc3c2ncnc3N)[C@H](O)[C@@H]1O AMP\n"},
        // Names kept from the input: Open Babel's MOL2 names atoms by
        // element alone, MacroModel's fill four columns with blanks.
        {"halvex -i t=mol2 -d no3d", hxtest::fixture("modelformats/data/aspirin_obabel.mol2"), false},
        // (Not the ions at the end of the sample, whose MacroModel types
        // give no element.)
        {"halvex -i t=mmod -d no3d",
         hxtest::run("halvex -d no3d -n t=42 -o t=mmod", hxtest::fixture("modelformats/data/mmff_sample.sdf")).out},
    };
    HXTEST_PEERS("gemmi reads the written CIF monomer entries with the atoms, bonds, angles, torsions, chiralities and planes of the model", ::hxtest::peer::gemmi);
    const GemmiCase &c = cases[GetParam()];
    const hxtest::result sd = hxtest::run(std::string(c.cmdline) + " -o t=sdf", c.input);
    const hxtest::result cif = hxtest::run(std::string(c.cmdline) + " -o t=cif", c.input);
    ASSERT_EQ(hxtest::counts(cif.msg), hxtest::counts(sd.msg));
    int status = 0;
    const std::string report = hxtest::checkwith("tests/modelformats/cif_gemmi.py", "cif", sd.out, cif.out, status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_THAT(report, HasSubstr(" checked, 0 problems\n"));
    if (!c.stereo) return;
    EXPECT_THAT(report, Not(HasSubstr("torsions 0,")));
    EXPECT_THAT(report, Not(HasSubstr("chiralities 0,")));
}

std::string gemminame(const ::testing::TestParamInfo<int> &i)
{
    static const char *const names[] = {"Platinum", "Models", "Mol2Names", "MacroModel"};
    return names[i.param];
}

INSTANTIATE_TEST_SUITE_P(Sets, CifGemmi, ::testing::Values(0, 1, 2, 3), gemminame);

TEST(CifWriter, EnergyTypes)
{
    struct Case {
        const char *smiles;
        std::vector<std::string> types;  // of the atoms in order, hydrogens last
    };
    const Case cases[] = {
        {"c1ccccc1", {"CR16", "CR16", "CR16", "CR16", "CR16", "CR16", "HCR"}},
        {"c1ccc2ccccc2c1", {"CR16", "CR16", "CR16", "CR66", "CR16", "CR16", "CR16", "CR16", "CR66", "CR16"}},
        {"c1ccc2[nH]ccc2c1", {"CR16", "CR16", "CR16", "CR56", "NR15", "HNR5", "CR15", "CR15", "CR56"}},
        {"CC(=O)[O-]", {"CH3", "C", "OC", "OC", "HCH"}},
        {"NC(=[NH2+])C", {"NC2", "C", "NC2", "HNC2", "HNC2", "CH3"}},
        {"CN(C)CCO", {"CH3", "NT", "CH3", "CH2", "CH2", "OH1"}},
        {"COc1ccncc1", {"CH3", "O2", "CR6", "CR16", "CR16", "NRD6"}},
        {"CS", {"CH3", "SH1"}},
        // A hydrogen bonded to a hydrogen: no parent type to follow.
        {"[H][H]", {"H", "H"}},
    };
    for (const Case &c : cases) {
        const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -o t=cif", std::string(c.smiles) + " m\n");
        const auto atoms = loop(r.out, 1, "_chem_comp_atom.partial_charge");
        ASSERT_GE(atoms.size(), c.types.size()) << c.smiles << r.msg;
        for (size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(atoms[i][3], c.types[i]) << c.smiles << " atom " << i + 1;
    }
}

TEST(CifWriter, TreeRingClosuresAndFragments)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=cif,resnam=UNK",
                                         "CC.O two\nC1CCCCC1 cyclohexane\nCl.OC(=O)CCN salt\nCCO after\n");
    // A record of several fragments has no tree that joins its atoms: it
    // is refused and counts as failed, and the output goes on with the
    // next record as if it had not been there.
    size_t said = 0;
    for (size_t at = 0; (at = r.msg.find("ERROR wdic2(): Not all atoms in tree--more than one fragment?\n", at)) !=
                        std::string::npos;
         ++at)
        said += 1;
    EXPECT_EQ(said, 2u) << r.msg;
    EXPECT_EQ(hxtest::counts(r.msg), "4 record(s) read, 2 converted");
    EXPECT_THAT(r.msg, HasSubstr("\n   2 halvex error(s)\n"));
    EXPECT_EQ(r.out.find("global_\n"), 0u);
    EXPECT_THAT(r.out, HasSubstr("\nUNK   UNK   'cyclohexane' non-polymer     6   6 .\n#\n# --- DESCRIPTION OF MONOMERS --- \n"
                                 "#\ndata_comp_UNK\n"));
    EXPECT_THAT(r.out, HasSubstr("\ndata_comp_list_2\nloop_"));
    EXPECT_THAT(r.out, HasSubstr("\nUNK   UNK   'after' non-polymer"));
    for (const char *absent : {"'two'", "'salt'", "data_comp_list_3", "# Not all atoms"})
        EXPECT_THAT(r.out, Not(HasSubstr(absent))) << absent;
    // Cyclohexane: six rows from START to END along the first free slots
    // (the ring closure of the SMILES comes first at atom 1), one ring
    // closure, no torsions (no planar bond).
    const auto tree = loop(r.out, 1, "_chem_comp_tree.connect_type");
    ASSERT_EQ(tree.size(), 7u);
    EXPECT_EQ(tree[0], (std::vector<std::string>{"UNK", "'C1'", "n/a", "'C6'", "START"}));
    EXPECT_EQ(tree[5].back(), "END");
    EXPECT_EQ(tree[6], (std::vector<std::string>{"UNK", "'C1'", "'C2'", ".", "ADD"}));
    EXPECT_TRUE(loop(r.out, 1, "_chem_comp_tor.period").empty());
    const auto tree2 = loop(r.out, 2, "_chem_comp_tree.connect_type");
    ASSERT_EQ(tree2.size(), 3u);
    EXPECT_EQ(tree2.back().back(), "END");
}

TEST(CifWriter, AtomIdsUniqueAndWithoutBlanks)
{
    // Kept names: one that no other atom has stays; blanks at the ends are
    // cut; names shared by atoms, or holding a blank, give way to element
    // and label, and those to element and number where a kept name holds
    // them already (atom 1 keeps "C2", so atom 2 is C2_1).
    const std::string mol2 =
        "@<TRIPOS>MOLECULE\nm\n 6 5 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n"
        "      1 C2          0.0000    0.0000    0.0000 C.3     1  UNL1        0.0000\n"
        "      2 X           1.5000    0.0000    0.0000 C.3     1  UNL1        0.0000\n"
        "      3 X           2.0000    1.4000    0.0000 O.3     1  UNL1        0.0000\n"
        "      4 N           3.5000    1.4000    0.0000 C.3     1  UNL1        0.0000\n"
        "      5 C'          4.0000    2.8000    0.0000 C.3     1  UNL1        0.0000\n"
        "      6 O1          5.5000    2.8000    0.0000 O.3     1  UNL1        0.0000\n"
        "@<TRIPOS>BOND\n     1     1     2    1\n     2     2     3    1\n     3     3     4    1\n"
        "     4     4     5    1\n     5     5     6    1\n";
    const hxtest::result r = hxtest::run("halvex -i t=mol2 -d no3d -o t=cif,resnam=UNK", mol2);
    const auto atoms = loop(r.out, 1, "_chem_comp_atom.partial_charge");
    std::vector<std::string> ids;
    for (const auto &row : atoms) ids.push_back(row[1]);
    EXPECT_EQ(ids, (std::vector<std::string>{"C2", "'C2_1'", "'O3'", "N", "C'", "O1"})) << r.out;
    const auto bonds = loop(r.out, 1, "_chem_comp_bond.value_dist_esd");
    ASSERT_EQ(bonds.size(), 5u);
    EXPECT_EQ(bonds[0][1] + " " + bonds[0][2], "'C2' 'C2_1'");
}

TEST(CifWriter, SeveralEntriesInOneOutputAndQuotedNames)
{
    // Two records and a compound name with blanks and both quotes: block
    // names stay unique, the name is quoted so that it reads back whole.
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -o t=cif,resnam=LIG",
                                         "CCO ethanol\nCCN N,N'-di 5' end \"x\"\n");
    EXPECT_EQ(r.out.find("global_"), 0u);
    EXPECT_EQ(r.out.find("global_", 1), std::string::npos);
    EXPECT_THAT(r.out, HasSubstr("\ndata_comp_list\n"));
    EXPECT_THAT(r.out, HasSubstr("\ndata_comp_LIG\n"));
    EXPECT_THAT(r.out, HasSubstr("\ndata_comp_list_2\n"));
    EXPECT_THAT(r.out, HasSubstr("\ndata_comp_LIG_2\n"));
    EXPECT_THAT(r.out, HasSubstr("\nLIG   LIG   'ethanol' non-polymer     9   3 .\n"));
    EXPECT_THAT(r.out, HasSubstr("\nLIG   LIG   \"N,N'-di 5' end \"x\"\" non-polymer    10   3 .\n"));
    // A new engine call starts its output with the first block names
    // again; the residue name stays until given anew.
    const hxtest::result again = hxtest::run("halvex -i t=smiles -d wh -o t=cif", "C m\n");
    EXPECT_EQ(again.out.find("global_"), 0u);
    EXPECT_THAT(again.out, HasSubstr("\ndata_comp_LIG\n"));
}

TEST(CifText, ValuesByTheQuotingRules)
{
    struct Case {
        const char *text, *value, *quoted;
    };
    const Case cases[] = {
        {"C1", "C1", "'C1'"},
        {"C1'", "C1'", "'C1''"},
        {"C 1", "'C 1'", "'C 1'"},
        {"_C", "'_C'", "'_C'"},
        {"#1", "'#1'", "'#1'"},
        {"data_x", "'data_x'", "'data_x'"},
        {".", "'.'", "'.'"},
        {"?", "'?'", "'?'"},
        {"it' s", "\"it' s\"", "\"it' s\""},
        {"a' \"b\" c", "\n;a' \"b\" c\n;\n", "\n;a' \"b\" c\n;\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hx::modelformats::cifvalue(c.text), c.value) << c.text;
        EXPECT_EQ(hx::modelformats::cifquoted(c.text), c.quoted) << c.text;
    }
}

}  // namespace
