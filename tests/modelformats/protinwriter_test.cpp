// The PROTIN dictionary writer: the blocks of an entry, planar groups and
// more of them than the dictionary's limit, types without a PROTIN row,
// group ids over records and engine calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(ProtinWriter, EthanolEntry)
{
    // No pair lies more than two bonds apart: the non-bonded block is its END line.
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=dic,dicid=63,resnam=UNK", "CCO e\n");
    EXPECT_EQ(r.out,
              "                                                 1   63          UNK  \n"
              "  -0.01867   1.52577   0.01043              1    0    1                    C1  \n"
              "   0.00208  -0.00407   0.00202              1    0    2                    C2  \n"
              "   0.67094  -0.46491  -1.17369              3    0    3                    O3  \n"
              "                                                -1    0          END  \n"
              "UNK          63    3    0\n"
              "  1  2 1 1  2  3 1 1  1  3 2 2\n"
              "END         100    0    0\n"
              "END 99  0  0\n"
              "END 100  0\n"
              "END         100    0    0\n"
              "END 100  0\n"
              "END                  100     0.0     0.0\n"
              "END 100  0\n");
}

TEST(ProtinWriter, PlanarGroupsTypesAndGroupIds)
{
    // N-methylacetamide: the amide bond with all neighbours is one group,
    // and its carbonyl carbon no isolated trigonal centre; chlorobenzene:
    // one ring group, the chlorine typed by its radius. Ids 63 and 64.
    const hxtest::result r =
        hxtest::run("halvex -i t=smiles -o t=dic,dicid=63,resnam=UNK", "CC(=O)NC nma\nClc1ccccc1 chlorobenzene\n");
    EXPECT_THAT(r.out, HasSubstr("\nEND         100    0    0\n"
                                 "UNK 63  5  5   1   2   3   4   5                                               1\n"
                                 "END 99  0  0\n"));
    EXPECT_THAT(r.out, HasSubstr("\nUNK 64  7  7   1   2   3   4   5   6   7                                       1\n"
                                 "END 99  0  0\n"));
    EXPECT_THAT(r.out, HasSubstr("                                                 1   64          UNK  \n"
                                 "   0.00208  -0.00407   0.00202              4    0    1                    CL1 \n"));
    EXPECT_THAT(r.msg, HasSubstr("WARNING wdic(): No valid type for atom 1 (Cl)\n"
                                 "                Setting it to atom type 4 (S) with radius 3.60\n"));
    // The id runs on in the next engine call; a record without 3D
    // coordinates is passed over and leaves it.
    const hxtest::result flat = hxtest::run("halvex -i t=smiles -d no3d -o t=dic", "CCO e\n");
    EXPECT_EQ(flat.out, "");
    const hxtest::result next = hxtest::run("halvex -i t=smiles -o t=dic", "CCO e\n");
    EXPECT_THAT(next.out, HasSubstr("          UNK  \n"));
    EXPECT_EQ(next.out.substr(0, 55), "                                                 1   65");
    EXPECT_THAT(next.msg, Not(HasSubstr("ERROR")));
}

TEST(ProtinWriter, FieldsThatDoNotFitTheirColumnsAreRefused)
{
    // The plane lines give the group id two columns: ids up to 99 are
    // written, the record that would get 100 is refused, and so is every
    // later one (the id does not move on). A residue name has four columns.
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=dic,dicid=98,resnam=UNK",
                                         "c1ccccc1 a\nc1ccccc1 b\nc1ccccc1 c\nc1ccccc1 d\n");
    EXPECT_THAT(r.out, HasSubstr("\nUNK 98  6  6   1   2   3   4   5   6 "));
    EXPECT_THAT(r.out, HasSubstr("\nUNK 99  6  6   1   2   3   4   5   6 "));
    EXPECT_THAT(r.out, Not(HasSubstr("100  6  6")));
    EXPECT_THAT(r.msg, HasSubstr("ERROR wdic(): Group id 100 does not fit into the plane lines, record not written\n"));
    EXPECT_EQ(hxtest::counts(r.msg), "4 record(s) read, 2 converted");
    const hxtest::result longname = hxtest::run("halvex -i t=smiles -o t=dic,dicid=1,resnam=LIGAND", "CCO e\n");
    EXPECT_EQ(longname.out, "");
    EXPECT_THAT(longname.msg, HasSubstr("ERROR wdic(): Residue name LIGAND does not fit into its 4 columns, record "
                                        "not written\n"));
    EXPECT_EQ(hxtest::counts(longname.msg), "1 record(s) read, 0 converted");
}

TEST(ProtinWriter, MoreThan25PlanarGroupsAreAllWrittenWithTheOverflowError)
{
    // Acetone's carbonyl carbon is an isolated trigonal centre: one group
    // per molecule.
    const struct {
        int groups;
        const char *message;
    } cases[] = {
        {25, ""},
        {26, "ERROR wdic(): MXMP overflow (too many multiplanar groups)\n"},
    };
    for (const auto &c : cases) {
        std::string smiles = "CC(C)=O";
        for (int i = 1; i < c.groups; ++i) smiles += ".CC(C)=O";
        const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=dic,dicid=63,resnam=UNK", smiles + " acetones\n");
        size_t lines = 0;
        for (size_t at = r.out.find("\nUNK 63  4  4"); at != std::string::npos; at = r.out.find("\nUNK 63  4  4", at + 1))
            ++lines;
        EXPECT_EQ(lines, static_cast<size_t>(c.groups)) << c.groups;
        EXPECT_THAT(r.out, HasSubstr("1\nEND 99  0  0\n")) << c.groups;
        const size_t err = r.msg.find("ERROR wdic()");
        EXPECT_EQ(err == std::string::npos ? "" : r.msg.substr(err, r.msg.find('\n', err) + 1 - err), c.message)
            << c.groups;
        EXPECT_EQ(hxtest::counts(r.msg), "1 record(s) read, 1 converted") << c.groups;
    }
}

}  // namespace
