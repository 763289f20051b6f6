// The PDB writer and the atom names of the modelling formats: names by
// element and label, unique in every molecule; the entry with its header,
// atom and CONECT lines; its switches; the Ludi variant; records it cannot
// write; and what RDKit, gemmi and Open Babel read from it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "modelformats/atomnames.h"
#include "modelformats/modelformats.h"
#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"
#include "tests/support/said.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;
using ::testing::Not;

// curmol of n atoms, all of element sy, labelled 1..n.
void makemol(int n, int sy)
{
    curmol = core::newmol(n);
    curmol->nat = n;
    for (int i = 1; i <= n; ++i) {
        curmol->at(i).sy = sy;
        curmol->at(i).la = i;
    }
}

struct NameCase {
    int sy, la;
    const char *aname;  // with names kept
    const char *name;
};

TEST(PdbName, ByElementAndLabel)
{
    const NameCase cases[] = {
        {6, 7, "", " C7 "},     {17, 12, "", "CL12"},   {1, 99, "", " H99"},   {6, 100, "", "C100"},
        {6, 999, "", "C999"},   {6, 1000, "", "0C00"},  {6, 1037, "", "0C11"}, {17, 100, "", "CLA0"},
        {17, 136, "", "CLB0"},  {20, 5, "", "CA5 "},    {0, 3, "", " X"},    {105, 150, "", " X"},
        {6, 0, "", " C"},     {6, 7, "CA1", "CA1"},   {6, 7, "ABCDEFG", "ABCD"},
    };
    for (const NameCase &c : cases) {
        makemol(1, c.sy);
        curmol->at(1).la = c.la;
        std::snprintf(curmol->at(1).aname, sizeof curmol->at(1).aname, "%s", c.aname);
        wkeepnames = c.aname[0] != '\0';
        EXPECT_STREQ(modelformats::pdbname(1), c.name) << c.sy << " " << c.la;
        wkeepnames = 0;
        // Without names kept the atom's own name is not used.
        if (c.aname[0] != '\0') {
            EXPECT_STREQ(modelformats::pdbname(1), " C7 ");
        }
        core::freemol(curmol);
        curmol = nullptr;
    }
}

TEST(PdbName, UniqueOverElementsAndLabels)
{
    // Names of atoms of different elements, one- and two-letter symbols
    // that begin alike among them, never meet (dummy atoms are all " X").
    std::set<std::string> names;
    const int elems[] = {6, 20, 17, 1, 80, 53};
    const int labels = 1035;
    for (int sy : elems) {
        makemol(labels, sy);
        for (int i = 1; i <= labels; ++i) {
            const std::string name = modelformats::pdbname(i);
            EXPECT_LE(name.size(), 4u);
            names.insert(name);
        }
        core::freemol(curmol);
    }
    EXPECT_EQ(names.size(), std::size(elems) * static_cast<size_t>(labels));
    // A one-letter element keeps its names apart up to label 13959.
    names.clear();
    makemol(13959, 6);
    for (int i = 1; i <= curmol->nat; ++i) names.insert(modelformats::pdbname(i));
    EXPECT_EQ(names.size(), 13959u);
    core::freemol(curmol);
    curmol = nullptr;
}

TEST(PdbWriter, EntryOfA3DRecord)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=pdb", hxtest::ethanol3d("ethanol"));
    EXPECT_EQ(r.out,
              "HEADER    UNK                                     YY-MM-DD    1UNK\n"
              "COMPND    ethanol                                                     \n"
              "REMARK   1 halvex 3.10 0090  09.03.2004                               \n"
              "HETATM    1  C1  UNK     1      -0.888   0.167  -0.027  1.00 20.00           C\n"
              "HETATM    2  C2  UNK     1       0.466  -0.512  -0.037  1.00 20.00           C\n"
              "HETATM    3  O3  UNK     1       1.431   0.323   0.587  1.00 20.00           O\n"
              "HETATM    4  H4  UNK     1      -0.828   1.159  -0.483  1.00 20.00           H\n"
              "HETATM    5  H5  UNK     1      -1.604  -0.419  -0.607  1.00 20.00           H\n"
              "HETATM    6  H6  UNK     1      -1.276   0.300   0.988  1.00 20.00           H\n"
              "HETATM    7  H7  UNK     1       0.801  -0.696  -1.062  1.00 20.00           H\n"
              "HETATM    8  H8  UNK     1       0.366  -1.491   0.440  1.00 20.00           H\n"
              "HETATM    9  H9  UNK     1       1.532   1.169   0.124  1.00 20.00           H\n"
              "CONECT    1    2    4    5    6\n"
              "CONECT    2    1    3    7    8\n"
              "CONECT    3    2    9\n"
              "CONECT    4    1\nCONECT    5    1\nCONECT    6    1\nCONECT    7    2\nCONECT    8    2\nCONECT    9    3\n"
              "END\n");
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    EXPECT_THAT(r.msg, Not(HasSubstr("not available")));
}

TEST(PdbWriter, Switches)
{
    // ATOM lines, no CONECT, a residue name cut to three letters, a
    // residue number; a record without a name has no COMPND line.
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=pdb,pdbatom,pdbnoconect,resnam=LIGAND,resno=42", hxtest::ethanol3d(""));
    EXPECT_THAT(r.out, Not(HasSubstr("HETATM")));
    EXPECT_THAT(r.out, Not(HasSubstr("CONECT")));
    EXPECT_THAT(r.out, Not(HasSubstr("COMPND")));
    EXPECT_THAT(r.out, HasSubstr("\nATOM      3  O3  LIG    42       1.431   0.323   0.587  1.00 20.00           O\n"));
    EXPECT_THAT(r.out, HasSubstr("\nEND\n"));
}

TEST(PdbWriter, ConectLinesHoldFourPartnersAndIsolatedAtomsTheirOwnNumber)
{
    // Sulfur hexafluoride and a lone sodium ion, built with hydrogens.
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -o t=pdb", "FS(F)(F)(F)(F)F.[Na+] sf6\n");
    EXPECT_THAT(r.out, HasSubstr("\nCONECT    2    1    3    4    5\nCONECT    2    6    7\n"));
    EXPECT_THAT(r.out, HasSubstr("\nCONECT    8\nEND\n"));
    EXPECT_THAT(r.out, HasSubstr("NA8  UNK     1"));
    EXPECT_THAT(r.out, HasSubstr("          NA1+\n"));
}

TEST(PdbWriter, LudiVariant)
{
    // 20 carbons with hydrogens: 62 atoms, more than a Ludi fragment holds.
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh -o t=pdb,pdbludi,pdbludilabel",
                                         std::string(20, 'C') + " icosane\nCCO ethanol\n");
    EXPECT_THAT(r.msg, HasSubstr("WARNING wpdb(): More than 50 atoms\n"));
    EXPECT_THAT(r.msg, HasSubstr("INFORMATION wpdb(): Ludi label AAA generated\n"));
    EXPECT_THAT(r.msg, HasSubstr("INFORMATION wpdb(): Ludi label AAB generated\n"));
    EXPECT_EQ(r.out.substr(0, 80), "AAA  62  icosane" + std::string(63, ' ') + "\n");
    EXPECT_THAT(r.out, HasSubstr("\nAAB   9  ethanol"));
    EXPECT_THAT(r.out, HasSubstr("\nATOM      1  C1  UNK     1"));
    EXPECT_THAT(r.out, Not(HasSubstr("CONECT")));
    EXPECT_THAT(r.out, Not(HasSubstr("END")));
    EXPECT_THAT(r.out, Not(HasSubstr("HEADER")));
}

TEST(PdbWriter, LudiLabels)
{
    // Three base-62 digits label 238328 records; the next one overflows
    // them and the labels start again (a call that long is driven here
    // through the label routine, not through as many records).
    const std::string overflow = "ERROR wpdb(): Ludi label overflow (max. 238328 records)\n";
    const struct {
        unsigned long record;
        const char *label;
        std::string message;
    } cases[] = {
        {0, "AAA", ""}, {1, "AAA", ""}, {2, "AAB", ""}, {63, "ABA", ""}, {238328, "999", ""},
        {238329, "AAA", overflow}, {238330, "AAB", overflow}, {2 * 238328 + 1, "AAA", overflow},
    };
    const tprintf_t kept = tprintf;
    tprintf = hxtest::keepsaid;
    for (const auto &c : cases) {
        hxtest::said.clear();
        EXPECT_STREQ(modelformats::ludilab(c.record), c.label) << c.record;
        EXPECT_EQ(hxtest::said, c.message) << c.record;
    }
    tprintf = kept;
}

TEST(PdbWriter, RecordsItCannotWrite)
{
    // A record without 3D coordinates and an entry whose coordinates
    // overflow their columns are refused with a message and count as failed.
    const std::string flat = "flat\n  test    2D\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n"
                             "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\nM  END\n$$$$\n";
    std::string far = hxtest::ethanol3d("far");
    far.replace(far.find("    1.4311"), 10, "12345.4311");
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=pdb", flat + far + hxtest::ethanol3d("ethanol"));
    EXPECT_THAT(r.out, Not(HasSubstr("flat")));
    EXPECT_THAT(r.out, Not(HasSubstr("far")));
    EXPECT_THAT(r.out, HasSubstr("COMPND    ethanol"));
    EXPECT_THAT(r.msg, Not(HasSubstr("wpdb(): Coordinates of atom 1 ")));
    EXPECT_THAT(r.msg, HasSubstr("ERROR wpdb(): Coordinates of atom 3 do not fit into the atom line, record not written\n"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR wpdb(): No 3D coordinates, record not written\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n3 record(s) read, 1 converted\n   2 halvex error(s)\n"));
}

TEST(PdbWriter, FieldsThatDoNotFitTheirColumnsAreRefused)
{
    // A field wider than its columns would shift the rest of the line (a
    // reader then takes other coordinates): the record is refused instead,
    // and the next one written.
    std::string charged = hxtest::ethanol3d("charged");
    charged.replace(charged.find("M  END"), 6, "M  CHG  1   3  10\nM  END");
    std::string lone = hxtest::ethanol3d("lone");
    lone.replace(lone.find("M  END"), 6, "M  CHG  1   3  -9\nM  END");
    // 10000 atoms, one more than the atom count of a Ludi title line holds.
    std::string big = "@<TRIPOS>MOLECULE\nbig\n10000 0 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
    for (int i = 1; i <= 10000; ++i)
        big += std::to_string(i) + " H " + std::to_string(i % 100 * 2) + ".0 " + std::to_string(i / 100 * 2) +
               ".0 0.0 H\n";
    big += "@<TRIPOS>BOND\n";
    const struct {
        const char *cmdline;
        int resno;
        std::string input, message;
    } cases[] = {
        {"halvex -d no3d -o t=pdb", 12345, hxtest::ethanol3d("ethanol"),
         "ERROR wpdb(): Residue number 12345 does not fit into the atom lines, record not written\n"},
        {"halvex -d no3d -o t=pdb", -1000, hxtest::ethanol3d("ethanol"),
         "ERROR wpdb(): Residue number -1000 does not fit into the atom lines, record not written\n"},
        {"halvex -d no3d -o t=pdb", 1, charged,
         "ERROR wpdb(): Charge 10 of atom 3 does not fit into the atom line, record not written\n"},
        {"halvex -i t=mol2 -d no3d -o t=pdb,pdbludi", 1, big,
         "ERROR wpdb(): 10000 atoms do not fit into the Ludi title line, record not written\n"},
    };
    for (const auto &c : cases) {
        hx::wresno = c.resno;
        const hxtest::result r = hxtest::run(c.cmdline, c.input);
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_THAT(r.msg, HasSubstr(c.message));
        EXPECT_EQ(hxtest::counts(r.msg), "1 record(s) read, 0 converted") << c.message;
    }
    // What fits is written: a charge of one digit, four digits of residue number.
    hx::wresno = -999;
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=pdb", lone);
    EXPECT_THAT(r.out, HasSubstr("\nHETATM    3  O3  UNK  -999       1.431   0.323   0.587  1.00 20.00           O9-\n"));
    EXPECT_EQ(hxtest::counts(r.msg), "1 record(s) read, 1 converted");
}

struct PeerCase {
    const char *name;
    const char *cmdline;  // without the output format
    std::string input;
};

class PdbPeers : public ::testing::TestWithParam<int> {};

TEST_P(PdbPeers, ReadTheSameAtomsCoordinatesAndBonds)
{
    HXTEST_PEERS("RDKit, gemmi and Open Babel read the written PDB entries with the atoms, coordinates and bonds of the SD records", ::hxtest::peer::rdkit, ::hxtest::peer::gemmi, ::hxtest::peer::obabel);
    // 3D records with hydrogens of many elements and charges; models built
    // here, one of them with more than 99 atoms of two-letter elements.
    const PeerCase cases[] = {
        {"mmff", "halvex -d no3d", hxtest::fixture("modelformats/data/mmff_sample.sdf")},
        {"models", "halvex -i t=smiles -d wh",
         hxtest::fixture("driver/data/acyclic.smi") + "ClCC(Br)" + [] {
             std::string s;
             for (int i = 0; i < 60; ++i) s += "CC(Br)";
             return s;
         }() + "Cl big\n"},
    };
    const PeerCase &c = cases[GetParam()];
    const hxtest::result sd = hxtest::run(std::string(c.cmdline) + " -o t=sdf", c.input);
    const hxtest::result pdb = hxtest::run(std::string(c.cmdline) + " -o t=pdb", c.input);
    ASSERT_EQ(hxtest::counts(pdb.msg), hxtest::counts(sd.msg));
    int status = 0;
    const std::string report = hxtest::peercheck("pdb", sd.out, pdb.out, status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_THAT(report, HasSubstr(" checked, 0 problems\n"));
}

INSTANTIATE_TEST_SUITE_P(Sets, PdbPeers, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int> &i) {
    return std::string(i.param == 0 ? "Mmff" : "Models");
});

}  // namespace
