// The MacroModel atom types and the Maestro and MacroModel writers: types
// by element, hydrogens, charge and geometry; the records as written; the
// file head once per process; strings that cannot break the file; and what
// RDKit and Open Babel read from them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "data/mmodtab.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "modelformats/mmodtypes.h"
#include "perception/prepare.h"
#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"
#include "tests/support/molfrom.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The text file and the compiled table are walked side by side, row by row, so a change to one
// needs the same change to the other, in the same order.
TEST(MmodTab, EqualsItsTextFile)
{
    std::ifstream f(std::string(HALVEX_SOURCE_DIR) + "/data/mmodtab.txt");
    std::string line;
    int row = 0;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        mmodtype t{};
        std::string name;
        in >> t.element >> t.type >> name >> t.hydrogens >> t.geometry >> t.charge;
        // This stops the test before a text file with too many rows can index past the table; the
        // count after the loop catches one with too few, or one that could not be opened.
        ASSERT_LT(row, nmmodtab);
        const mmodtype &r = mmodtab[row++];
        EXPECT_EQ(std::tie(r.element, r.type, r.hydrogens, r.geometry, r.charge),
                  std::tie(t.element, t.type, t.hydrogens, t.geometry, t.charge))
            << line;
        // The name is compared apart from the other fields because it was read into a string of
        // its own, not into t.
        EXPECT_EQ(r.name, name);
    }
    EXPECT_EQ(row, nmmodtab);
    // The table has one more entry after its counted rows, and its type is 0.
    EXPECT_EQ(mmodtab[nmmodtab].type, 0);
}

// Atoms are numbered from 1 in the order of the SMILES. In "CC(=O)[O-]" atom 3 is the carbonyl
// oxygen and atom 4 the charged one; in "[H]OC" the hydrogen written out is atom 1.
struct TypeCase {
    const char *smiles;
    int atom, type;
};

TEST(MmodTyp, ByElementHydrogensChargeAndGeometry)
{
    const TypeCase cases[] = {
        {"C", 1, 6},              // methane: CC scores 1, before CB 2, CA 3, C3 4
        {"CC(=O)[O-]", 3, 15},    // carbonyl oxygen
        {"CC(=O)[O-]", 4, 18},    // carboxylate oxygen
        {"CC(=O)[O-]", 2, 2},     // trigonal carbon without hydrogens
        {"COC", 2, 16},           // ether oxygen
        {"CO", 2, 17},            // hydroxy oxygen
        {"[H]SC", 1, 41},         // a hydrogen on sulfur, as on carbon
        {"[H]OC", 1, 42},
        {"[H]NC", 1, 43},
        {"[CH3]", 1, 12},         // a carbon radical
        {"[Fe]", 1, 61},          // no row for iron
        {"C[NH3+]", 2, 32},       // its hydrogens are atoms of their own
        {"CC#N", 3, 24},
    };
    // All cases go through the one current molecule. It has to be built and perceived before the
    // types are asked for, and freework() ends each round before the next SMILES is set up.
    for (const TypeCase &c : cases) {
        ASSERT_EQ(hxtest::smilesmol(c.smiles), 2) << c.smiles;
        perception::perceive(curmol);
        EXPECT_EQ(perception::maetyp(), 1);
        EXPECT_EQ(modelformats::mmodtyp(c.atom), c.type) << c.smiles << " atom " << c.atom;
        freework();
    }
}

TEST(MmodWriter, RecordLines)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=mmod", hxtest::ethanol3d("ethanol"));
    const std::string blanks(7, ' ');
    // The title is padded to 70 columns, 7 for "ethanol" and 63 blanks. An atom line starts with
    // the type and six pairs of neighbour and bond order; this carbon has four neighbours, so the
    // last two pairs are zeros.
    EXPECT_THAT(r.out, StartsWith("     9  ethanol" + std::string(63, ' ') + "\n"
                                  "   3     2 1     4 1     5 1     6 1     0 0     0 0   -0.888300    0.167000   -0.027300"
                                  "     1X    0  0.00000  0.00000 UNK   C1 \n"));
    // Oxygen 3: an ether-like hydroxy oxygen with its hydrogen given.
    EXPECT_THAT(r.out, HasSubstr("\n  16     2 1     9 1     0 0     0 0     0 0     0 0    1.431100    0.322900    0.586700"
                                 "     1X    0  0.00000  0.00000 UNK   O3 \n"));
    EXPECT_THAT(r.out, HasSubstr("\n  41     1 1     0 0"));
    // Sulfur hexafluoride lists all six pairs; a lone ion six pairs of zeros.
    const hxtest::result sf6 = hxtest::run("halvex -i t=smiles -d wh -o t=mmod", "FS(F)(F)(F)(F)F.[Na+] sf6\n");
    // The sulfur is atom 2 of the SMILES, after the first fluorine, so its neighbours are 1 and 3
    // to 7.
    EXPECT_THAT(sf6.out, HasSubstr("\n  49     1 1     3 1     4 1     5 1     6 1     7 1 "));
    EXPECT_THAT(sf6.out, HasSubstr("\n  61     0 0     0 0     0 0     0 0     0 0     0 0 "));
}

TEST(MaeWriter, HeadOnceThenBlocks)
{
    // The head belongs to the process and not to the call, so the check on the start of the output
    // needs this to be the first Maestro output of the process.
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=mae", hxtest::ethanol3d("ethanol") + hxtest::ethanol3d("second"));
    EXPECT_THAT(r.out, StartsWith("# halvex     3.10 0090  09.03.2004  WinNT     DD. MM. YYYY hh:mm  IBM/PC #\n"
                                  "{\n  s_m_m2io_version\n  :::\n  1.0.0\n}\n\n"
                                  "f_m_ct {\n  s_m_title\n  :::\n  \"ethanol\"\n  m_atom[9] {\n"
                                  "    # First column is atom index #\n    i_m_mmod_type\n"));
    EXPECT_THAT(r.out, HasSubstr("    s_m_atom_name\n    :::\n"
                                 "     1   3   -0.888300    0.167000   -0.027300    1 \" \" X \" \" 0 0.0 0.0 \"UNK \" \" C1 \" \" \"   6  0 \"\"\n"));
    // Each bond is written from both of its atoms: ethanol has 9 atoms and 8 bonds, which makes 16
    // rows. The last one, from atom 9 to atom 3, is the reverse of a bond already listed at the
    // oxygen.
    EXPECT_THAT(r.out, HasSubstr("    :::\n  }\n  m_bond[16] {\n    # First column is bond index #\n    i_m_from\n    i_m_to\n"
                                 "    i_m_order\n    :::\n      1   1   2 1\n"));
    EXPECT_THAT(r.out, HasSubstr("     16   9   3 1\n    :::\n  }\n}\nf_m_ct {\n  s_m_title\n  :::\n  \"second\"\n"));
    // A later engine call of the process writes no head.
    const hxtest::result again = hxtest::run("halvex -d no3d -o t=mae", hxtest::ethanol3d("ethanol"));
    EXPECT_THAT(again.out, StartsWith("f_m_ct {\n"));
}

TEST(MaeWriter, AStructureWithoutBondsHasNoBondBlock)
{
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -o t=mae", "[Na+].[Cl-] salt\nO water\n");
    // The search for the next "f_m_ct" starts at the title, since the record's own "f_m_ct" stands
    // before it. The cut keeps the bond block of the water record out of the check.
    const std::string salt = r.out.substr(0, r.out.find("f_m_ct", r.out.find("\"salt\"")));
    EXPECT_THAT(salt, Not(HasSubstr("m_bond")));
    EXPECT_THAT(salt, HasSubstr("\"CL2 \" \" \"  17 -1 \"\"\n    :::\n  }\n}\n"));
    // Water has two bonds, each listed from both atoms.
    EXPECT_THAT(r.out, HasSubstr("  m_bond[4] {\n"));
    // The written text goes back through the reader, which must accept the salt without a bond
    // block and keep both charges.
    const hxtest::result back = hxtest::run("halvex -d no3d -i t=mae", r.out);
    EXPECT_EQ(hxtest::counts(back.msg), "2 record(s) read, 2 converted");
    EXPECT_THAT(back.out, HasSubstr("M  CHG  2   1   1   2  -1\n"));
}

TEST(MaeWriter, QuotesAndBackslashesInStringsAreEscaped)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=mae", hxtest::ethanol3d("say \"hi\" \\ bye"));
    EXPECT_THAT(r.out, HasSubstr("\n  \"say \\\"hi\\\" \\\\ bye\"\n"));
}

struct PeerCase {
    const char *format;
    const char *cmdline;  // without the output format
    const char *fixture;
};

// GoogleTest uses this to print the parameter of a case, which would otherwise appear as raw
// bytes.
std::ostream &operator<<(std::ostream &os, const PeerCase &c)
{
    return os << c.format << " of " << c.fixture;
}

class ModelPeers : public ::testing::TestWithParam<PeerCase> {};

TEST_P(ModelPeers, ReadTheSameAtomsCoordinatesBondsAndCharges)
{
    const PeerCase &c = GetParam();
    if (std::string(c.format) == "mae") {
        HXTEST_PEERS("RDKit and Open Babel read the written Maestro files with the atoms, coordinates, bonds and charges of the SD records", ::hxtest::peer::rdkit, ::hxtest::peer::obabel);
    } else {
        // RDKit reads the SD records the MacroModel files are held against.
        HXTEST_PEERS("Open Babel reads the written MacroModel files with the atoms, coordinates and bonds of the SD records", ::hxtest::peer::rdkit, ::hxtest::peer::obabel);
    }
    const std::string input = hxtest::fixture(c.fixture);
    // The SD output of the same input and options is the reference. Equal counts are asserted
    // first, because records lost on one side would leave the comparison without matching
    // partners.
    const hxtest::result sd = hxtest::run(std::string(c.cmdline) + " -o t=sdf", input);
    const hxtest::result model = hxtest::run(std::string(c.cmdline) + " -o t=" + c.format, input);
    ASSERT_EQ(hxtest::counts(model.msg), hxtest::counts(sd.msg));
    int status = 0;
    const std::string report = hxtest::peercheck(c.format, sd.out, model.out, status);
    EXPECT_EQ(status, 0) << report;
    // The report has to say that a check took place, so a zero status alone is not enough to pass.
    EXPECT_THAT(report, HasSubstr(" checked, 0 problems\n"));
}

INSTANTIATE_TEST_SUITE_P(Sets, ModelPeers,
                         ::testing::Values(PeerCase{"mae", "halvex -d no3d", "modelformats/data/mmff_sample.sdf"},
                                           PeerCase{"mmod", "halvex -d no3d", "modelformats/data/mmff_sample.sdf"},
                                           PeerCase{"mae", "halvex -i t=smiles -d wh", "driver/data/acyclic.smi"},
                                           PeerCase{"mmod", "halvex -i t=smiles -d wh", "driver/data/acyclic.smi"},
                                           // Ions and loose atoms among structures with bonds.
                                           PeerCase{"mae", "halvex -i t=smiles", "modelformats/data/bondless.smi"}),
                         [](const ::testing::TestParamInfo<PeerCase> &info) {
                             // The names come from the position in the list: 0 and 1 give maeMmff
                             // and mmodMmff, 2 and 3 maeModels and mmodModels, 4 maeWithoutBonds.
                             // A case put in between shifts these ranges, and names must stay
                             // unique within the suite.
                             return std::string(info.param.format) +
                                    (info.index < 2 ? "Mmff" : info.index < 4 ? "Models" : "WithoutBonds");
                         });

}  // namespace
