// One name for each atom in every file of a run: the PDB entry, the
// modelling formats and the restraint libraries of the same records name
// each atom alike (held against each other by
// tests/modelformats/name_check.py), and where names must repeat or be cut
// the writer says so.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct sdatom {
    const char *el;
    double x, y, z;
};

// An SD record with 3D coordinates.
std::string sdrecord(const std::string &name, const std::vector<sdatom> &atoms,
                     const std::vector<std::pair<int, int>> &bonds)
{
    char line[128];
    std::snprintf(line, sizeof line, "%3zu%3zu  0  0  0  0  0  0  0  0999 V2000\n", atoms.size(), bonds.size());
    std::string t = name + "\n  test    3D\n\n" + line;
    for (const sdatom &a : atoms) {
        std::snprintf(line, sizeof line, "%10.4f%10.4f%10.4f %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", a.x, a.y, a.z,
                      a.el);
        t += line;
    }
    for (const auto &[a, b] : bonds) {
        std::snprintf(line, sizeof line, "%3d%3d  1  0\n", a, b);
        t += line;
    }
    return t + "M  END\n$$$$\n";
}

// Ethane and a water whose atoms lie between those of the ethane: the
// reader orders the atoms anew, fragment by fragment.
std::string crossed()
{
    return sdrecord("crossed",
                    {{"C", 0.0, 0.0, 0.0},     {"O", 5.0, 0.0, 0.0},     {"C", 1.54, 0.0, 0.0},
                     {"H", 5.96, 0.0, 0.0},    {"H", 4.76, 0.93, 0.0},   {"H", -0.36, 1.03, 0.0},
                     {"H", -0.36, -0.51, 0.89}, {"H", -0.36, -0.51, -0.89}, {"H", 1.9, -1.03, 0.0},
                     {"H", 1.9, 0.51, 0.89},   {"H", 1.9, 0.51, -0.89}},
                    {{1, 3}, {2, 4}, {2, 5}, {1, 6}, {1, 7}, {1, 8}, {3, 9}, {3, 10}, {3, 11}});
}

// n chlorine molecules 3 A apart, atoms 2 A apart; as MOL2 with mol2 set
// (which holds more than the 999 atoms of an SD record), else as SD.
std::string chlorines(int n, bool mol2)
{
    std::vector<sdatom> atoms;
    std::vector<std::pair<int, int>> bonds;
    for (int k = 0; k < n; ++k) {
        // Off the plane z = 0, which an SD record without its dimension code
        // would be read as 2D in.
        const double x = k % 20 * 3.0, y = k / 20 % 20 * 3.0, z = 1.0 + k / 400 * 3.0;
        atoms.push_back({"Cl", x, y, z});
        atoms.push_back({"Cl", x + 2.0, y, z});
        bonds.emplace_back(2 * k + 1, 2 * k + 2);
    }
    if (!mol2) return sdrecord("chlorines", atoms, bonds);
    std::string t = "@<TRIPOS>MOLECULE\nchlorines\n" + std::to_string(atoms.size()) + " " +
                    std::to_string(bonds.size()) + " 0 0 0\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n";
    char line[128];
    for (size_t i = 0; i < atoms.size(); ++i) {
        std::snprintf(line, sizeof line, "%zu Cl%zu %.4f %.4f %.4f Cl\n", i + 1, i + 1, atoms[i].x, atoms[i].y,
                      atoms[i].z);
        t += line;
    }
    t += "@<TRIPOS>BOND\n";
    for (size_t k = 0; k < bonds.size(); ++k) {
        std::snprintf(line, sizeof line, "%zu %d %d 1\n", k + 1, bonds[k].first, bonds[k].second);
        t += line;
    }
    return t;
}

const char *const namingformats[] = {"pdb", "mmod", "mae", "top", "odb", "dic", "cif", "dyana", "mol2"};

// Records of several fragments built with their hydrogens (labelled
// fragment by fragment while they are built), a record read in an order of
// its own, chlorines past atom 99 (whose names take codes) and a record of
// one fragment, each written in every format that names atoms; the CIF
// writer refuses the records of several fragments.
TEST(AtomNames, EveryFormatGivesEachAtomTheNameOfThePdbEntry)
{
    const struct {
        const char *cmdline;
        std::string input;
        const char *converted;  // by the CIF writer
    } sets[] = {
        {"halvex -i t=smiles -d wh", "ClCCCl.Cl x\nCC(=O)[O-].[Na+].O hydrate\nCCO ethanol\n",
         "3 record(s) read, 1 converted"},
        {"halvex -d no3d", crossed() + chlorines(65, false) + hxtest::ethanol3d("e"), "3 record(s) read, 1 converted"},
    };
    for (const auto &s : sets) {
        SCOPED_TRACE(s.cmdline);
        std::string counts;
        std::vector<std::pair<std::string, std::string>> files;
        for (const char *fmt : namingformats) {
            const hxtest::result r = hxtest::run(std::string(s.cmdline) + " -o t=" + fmt, s.input);
            if (counts.empty()) counts = hxtest::counts(r.msg);
            EXPECT_EQ(hxtest::counts(r.msg), std::string(fmt) == "cif" ? s.converted : counts) << fmt;
            EXPECT_THAT(r.msg, Not(HasSubstr("Atom name"))) << fmt;
            files.emplace_back(std::string("m.") + fmt, r.out);
        }
        int status = 0;
        const std::string report = hxtest::checkfolder("tests/modelformats/name_check.py", files, status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_THAT(report, HasSubstr("3 checked, 0 problems\n"));
    }
}

// Names that the four columns cannot hold whole or tell apart, and residue
// names cut to the columns of a format, are written with a warning that
// names the writer; the record is written all the same.
TEST(AtomNames, NamesCutOrRepeatedAreWrittenWithAWarning)
{
    const std::string past = chlorines(520, true);
    const struct {
        const char *opts;
        std::string input;
        const char *said;
        std::vector<std::pair<const char *, const char *>> writers;  // format, routine
    } cases[] = {
        // Past the codes of the names: atom 1036 of a two-letter element.
        {"", past, "Atom name CLA0 of atom 1036 repeats that of atom 100 (5 names repeat)",
         {{"pdb", "wpdb"}, {"mmod", "wmmod"}, {"mae", "wmae"}, {"top", "wxtop"}, {"odb", "wodb"}}},
        {",keepnames", hxtest::ethanolnamed({"C1LONG", "", "", "", "O3LONG"}),
         "Atom name C1LONG of atom 1 cut to C1LO (2 names cut)",
         {{"pdb", "wpdb"}, {"mmod", "wmmod"}, {"mae", "wmae"}, {"top", "wxtop"}, {"odb", "wodb"}, {"dic", "wdic"}}},
        // A kept name cut to that of another atom.
        {",keepnames", hxtest::ethanolnamed({"C123", "C1234"}), "Atom name C1234 of atom 2 cut to C123",
         {{"pdb", "wpdb"}, {"mae", "wmae"}}},
        {",keepnames", hxtest::ethanolnamed({"C123", "C1234"}), "Atom name C123 of atom 2 repeats that of atom 1",
         {{"pdb", "wpdb"}, {"mae", "wmae"}}},
        {",resnam=LIGA", hxtest::ethanolnamed({}), "Residue name LIGA cut to LIG", {{"pdb", "wpdb"}}},
        {",resnam=LIGAND", hxtest::ethanolnamed({}), "Residue name LIGAND cut to LIGA",
         {{"mmod", "wmmod"}, {"mae", "wmae"}}},
        {",resnam=LIGAND", hxtest::ethanolnamed({}),
         "Residue name LIGAND cut to LIGAN, and to LLIGA in the linker residue",
         {{"dyana", "wdyana"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said);
        for (const auto &[fmt, routine] : c.writers) {
            const hxtest::result r = hxtest::run(std::string("halvex -d no3d -i t=mol2 -o t=") + fmt + c.opts, c.input);
            EXPECT_THAT(r.msg, HasSubstr(std::string("WARNING ") + routine + "(): " + c.said + "\n")) << fmt;
            EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n")) << fmt;
            EXPECT_NE(r.out, "") << fmt;
        }
    }
    // Names within the limits, as the formats write them, and residue
    // names that fit are written without a word.
    for (const char *fmt : {"pdb", "mmod", "mae", "top", "odb", "dic", "dyana"}) {
        const hxtest::result r =
            hxtest::run(std::string("halvex -d no3d -i t=mol2 -o t=") + fmt + ",resnam=LIG", chlorines(517, true));
        EXPECT_THAT(r.msg, Not(HasSubstr("WARNING"))) << fmt;
    }
    // Kept names of blanks only name nothing: the atoms are named by element
    // and position, as in the CIF ids.
    const hxtest::result blank =
        hxtest::run("halvex -d no3d -i t=mol -o t=pdb,keepnames,resnam=UNK", hxtest::ethanolunnamed());
    EXPECT_THAT(blank.out, HasSubstr("HETATM    3  O3  UNK "));
    EXPECT_THAT(blank.msg, Not(HasSubstr("WARNING")));
}

}  // namespace
