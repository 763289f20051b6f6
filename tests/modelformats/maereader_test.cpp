// The Maestro reader: records by their keyed columns, the numbered errors of
// broken blocks and of lines lost or given twice (each followed by the next
// record, still read, or met by the end of the input after a good record),
// strings in quotes with escapes, structures without a bond block, counts
// that cannot size anything, properties and blocks passed over.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/builder/sdrecords.h"
#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;

// Water with the columns in an order of their own and a column the reader
// passes over; 29 lines.
const std::string water =
    "f_m_ct {\n"
    "  s_m_title\n"
    "  :::\n"
    "  \"water one\"\n"
    "  m_atom[3] {\n"
    "    # First column is atom index #\n"
    "    r_m_x_coord\n"
    "    r_m_y_coord\n"
    "    r_m_z_coord\n"
    "    i_m_atomic_number\n"
    "    i_m_formal_charge\n"
    "    s_m_pdb_atom_name\n"
    "    :::\n"
    "    1 0.000000 0.000000 0.117300 8 0 \" O1 \"\n"
    "    2 0.000000 0.757200 -0.469200 1 0 \" H2 \"\n"
    "    3 0.000000 -0.757200 -0.469200 1 0 \" H3 \"\n"
    "    :::\n"
    "  }\n"
    "  m_bond[2] {\n"
    "    # First column is bond index #\n"
    "    i_m_from\n"
    "    i_m_to\n"
    "    i_m_order\n"
    "    :::\n"
    "    1 1 2 1\n"
    "    2 1 3 1\n"
    "    :::\n"
    "  }\n"
    "}\n";

// Only the first occurrence changes, so from must be long enough to hit the intended place: in the
// water record the first "  :::\n" is the one after the title key, not one of the more deeply
// indented ones. When from does not occur, the test fails and the text comes back unchanged,
// because replace() would throw on npos.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The reader's error lines of a message text.
std::string maeerrors(const std::string &msg)
{
    // A hit is copied from its prefix up to and including its newline, and the search goes on one
    // character later, so the lines keep the order of the message text. A message without such
    // lines gives an empty string, and comparing with "" therefore asserts that the reader
    // reported nothing.
    std::string out;
    for (size_t at = msg.find("ERROR rmae()"); at != std::string::npos; at = msg.find("ERROR rmae()", at + 1))
        out += msg.substr(at, msg.find('\n', at) - at + 1);
    return out;
}

// Each command runs in a process of its own: the reader counts its lines
// from the start of the process.
hxtest::result command(const std::string &args, const std::string &input)
{
    // The arguments come without the program's name here, while hxtest::run() takes the whole
    // command line beginning with "halvex". Tests that compare line numbers have to come through
    // this function; those that look at counts and output can use run().
    hxtest::result r;
    hxtest::runcommand(args, input, r.out, r.msg);
    return r;
}

// One change to the water record and the exact error text it must give. The pointers own nothing:
// where a row uses c_str(), the std::string behind it has to live as long as the table does.
struct ErrorCase {
    const char *what;
    const char *from, *to;  // the change to the water record
    const char *errors;     // the reader's error lines
    // The input ends inside the broken record, which then follows a good one.
    bool last = false;
};

// Every case is one run over two records, the broken one and a good one, and checks three things:
// the exact error lines, that both records are counted as read, and that the good one reaches the
// output. The second and third show that the reader finds its place again after the error.
TEST(MaeReader, BrokenBlocksGiveTheirErrorsAndTheNextRecordIsRead)
{
    // The bond block and the end of the structure block; what follows the
    // title key; what follows the title's ":::".
    const std::string bondblock = water.substr(water.find("  m_bond[2] {"));
    const std::string bondsonly = bondblock.substr(0, bondblock.size() - 2);  // without the "}" of the structure
    // This and the next few strings run from some point to the end of the record. Replaced by "",
    // they make the input stop at that point; replaced by another text, they rewrite the whole
    // rest of the record.
    const std::string titlekeyon = water.substr(water.find("  :::\n"));
    const std::string titlevalueon = water.substr(water.find("  \"water one\""));
    const std::string atomsclose = water.substr(water.find("  }\n  m_bond"));
    const std::string atomson = water.substr(water.find("  m_atom[3] {"));
    const std::string bondrows = "    :::\n    1 1 2 1\n    2 1 3 1\n";
    const std::string onefromboth =
        replaced(replaced(bondsonly, "m_bond[2]", "m_bond[3]"), bondrows, "    :::\n    1 1 2 1\n    2 2 1 1\n    3 1 3 1\n");
    const std::string twobondblocks = bondsonly + bondsonly;
    const std::string titlekeyson = water.substr(water.find("  s_m_title"));
    const std::string bondson = atomsclose.substr(4);
    const std::string twoatomblocks = atomson.substr(0, atomson.find("  m_bond")) + atomson;
    const ErrorCase cases[] = {
        {"no formal charge column", "    i_m_formal_charge\n", "",
         "ERROR rmae() in line 12: Missing formal charge column.\nERROR rmae() in line 12: Can't read atom block.\n"},
        {"no z coordinate", "    r_m_z_coord\n", "",
         "ERROR rmae() in line 12: Missing coordinate column(s).\nERROR rmae() in line 12: Can't read atom block.\n"},
        {"no atomic number column", "    i_m_atomic_number\n", "",
         "ERROR rmae() in line 12: Missing atomic number column.\nERROR rmae() in line 12: Can't read atom block.\n"},
        {"atomic number 105", "0.117300 8 0", "0.117300 105 0",
         "ERROR rmae() in line 14: Strange atomic number.\nERROR rmae() in line 14: Can't read atom block.\n"},
        {"bonds before atoms", "  m_atom[3] {", "  m_bond[3] {", "ERROR rmae() in line 5: Premature bond block.\n"},
        {"next molecule inside the block", bondblock.c_str(), "", "ERROR rmae() in line 19: Unexpected next molecule.\n"},
        {"a row short of a value", "0.757200 -0.469200 1 0", "0.757200 -0.469200 1",
         "ERROR rmae() in line 15: Atom column discrepancy.\nERROR rmae() in line 15: Can't read atom block.\n"},
        {"more atoms than the count", "m_atom[3]", "m_atom[2]",
         "ERROR rmae() in line 16: More atoms than specified.\nERROR rmae() in line 16: Can't read atom block.\n"},
        {"fewer atoms than the count", "m_atom[3]", "m_atom[4]",
         "ERROR rmae() in line 17: Less atoms than specified.\nERROR rmae() in line 17: Can't read atom block.\n"},
        {"the largest count", "m_atom[3]", "m_atom[2147483647]",
         "ERROR rmae() in line 17: Less atoms than specified.\nERROR rmae() in line 17: Can't read atom block.\n"},
        {"a count beyond any record", "m_atom[3]", "m_atom[99999999999999999999]",
         "ERROR rmae() in line 5: Can't read number of atoms.\nERROR rmae() in line 5: Can't read atom block.\n"},
        {"a negative count", "m_atom[3]", "m_atom[-3]",
         "ERROR rmae() in line 5: Can't read number of atoms.\nERROR rmae() in line 5: Can't read atom block.\n"},
        {"no count", "m_atom[3]", "m_atom[]",
         "ERROR rmae() in line 5: Can't read number of atoms.\nERROR rmae() in line 5: Can't read atom block.\n"},
        {"a coordinate that is no number", "0.000000 0.117300", "0.000000 nan",
         "ERROR rmae() in line 14: Strange coordinate.\nERROR rmae() in line 14: Can't read atom block.\n"},
        {"a charge beyond chemistry", "0.117300 8 0", "0.117300 8 2147483648",
         "ERROR rmae() in line 14: Strange formal charge.\nERROR rmae() in line 14: Can't read atom block.\n"},
        {"an atomic number beyond any int", "0.117300 8 0", "0.117300 4294967304 0",
         "ERROR rmae() in line 14: Strange atomic number.\nERROR rmae() in line 14: Can't read atom block.\n"},
        {"an empty title", "  \"water one\"\n", "\n", "ERROR rmae() in line 4: Title line is empty.\n"},
        {"no bond count", "m_bond[2] {\n", "m_bond[\n",
         "ERROR rmae() in line 19: Can't read number of bonds.\nERROR rmae() in line 19: Can't read bond block.\n"},
        {"no bond order column", "    i_m_order\n", "",
         "ERROR rmae() in line 23: Missing bond order column.\nERROR rmae() in line 23: Can't read bond block.\n"},
        {"no bonded atom column", "    i_m_to\n", "",
         "ERROR rmae() in line 23: Missing bonded atom column(s).\nERROR rmae() in line 23: Can't read bond block.\n"},
        {"a bond row short of a value", "    2 1 3 1\n", "    2 1 3\n",
         "ERROR rmae() in line 26: Bond column discrepancy.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"a bonded atom out of range", "    2 1 3 1\n", "    2 1 4 1\n",
         "ERROR rmae() in line 26: Atom(s) out of range.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"bond order 4", "    2 1 3 1\n", "    2 1 3 4\n",
         "ERROR rmae() in line 26: Strange bond order.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"a bonded atom beyond any int", "    2 1 3 1\n", "    2 1 4294967299 1\n",
         "ERROR rmae() in line 26: Atom(s) out of range.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"a bond order beyond any int", "    2 1 3 1\n", "    2 1 3 4294967297\n",
         "ERROR rmae() in line 26: Strange bond order.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"an atom bonded to itself", "    2 1 3 1\n", "    2 3 3 1\n",
         "ERROR rmae() in line 26: Atom bonded to itself.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"no bond block", bondsonly.c_str(), "", "ERROR rmae() in line 19: Missing bond block.\n"},
        {"the bond block's first line lost", "  m_bond[2] {\n", "", "ERROR rmae() in line 20: Unexpected line.\n"},
        {"a bond row short of the count", "m_bond[2]", "m_bond[3]",
         "ERROR rmae() in line 27: Less bonds than specified.\nERROR rmae() in line 27: Can't read bond block.\n"},
        {"a bond row beyond the count", "m_bond[2]", "m_bond[1]",
         "ERROR rmae() in line 26: More bonds than specified.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"a bond given twice", bondrows.c_str(), "    :::\n    1 1 2 1\n    2 1 2 1\n",
         "ERROR rmae() in line 26: Bond given twice.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"a bond with two orders", bondrows.c_str(), "    :::\n    1 1 2 1\n    2 2 1 2\n",
         "ERROR rmae() in line 26: Bond orders differ at its two atoms.\nERROR rmae() in line 26: Can't read bond block.\n"},
        {"a bond given from one atom where another is given from both", bondsonly.c_str(), onefromboth.c_str(),
         "ERROR rmae() in line 28: Bond given from one of its atoms only.\nERROR rmae() in line 28: Can't read bond block.\n"},
        {"the atom block's \"}\" lost", atomsclose.c_str(), bondson.c_str(),
         "ERROR rmae() in line 18: Unexpected line.\nERROR rmae() in line 18: Can't read atom block.\n"},
        {"a second bond block", bondsonly.c_str(), twobondblocks.c_str(), "ERROR rmae() in line 29: Second bond block.\n"},
        {"a second atom block", atomson.c_str(), twoatomblocks.c_str(), "ERROR rmae() in line 19: Second atom block.\n"},
        {"no atom block", atomson.c_str(), "}\n", "ERROR rmae() in line 5: Missing atom block.\n"},
        {"the title's value twice", "  \"water one\"\n", "  \"water one\"\n  \"water one\"\n",
         "ERROR rmae() in line 5: Unexpected line.\n"},
        {"the title's key lost", "  s_m_title\n", "", "ERROR rmae() in line 3: Unexpected line.\n"},
        {"the title's \":::\" twice", "  :::\n", "  :::\n  :::\n", "ERROR rmae() in line 4: Can't read title line.\n"},
        {"more values than keys", "  \"water one\"\n", "  \"water one\" 7\n",
         "ERROR rmae() in line 4: Structure column discrepancy.\n"},
        // The good record's 29 lines come first.
        {"the input ends after the structure's first line", titlekeyson.c_str(), "",
         "ERROR rmae() in line 30: Unexpected end of input.\n", true},
        {"the input ends after the title", atomson.c_str(), "", "ERROR rmae() in line 33: Unexpected end of input.\n",
         true},
        {"the input ends before the atom block's \"}\"", atomsclose.c_str(), "",
         "ERROR rmae() in line 46: Unexpected end of input.\nERROR rmae() in line 46: Can't read atom block.\n", true},
        {"the input ends before the structure's \"}\"", "  }\n}\n", "  }\n",
         "ERROR rmae() in line 57: Unexpected end of input.\n", true},
        {"the input ends before the title's values", titlekeyon.c_str(), "", "ERROR rmae() in line 31: No title.\n",
         true},
        {"the input ends at the title's values", titlevalueon.c_str(), "",
         "ERROR rmae() in line 32: Can't read title line.\n", true},
    };
    // The title has to differ from the one in the broken record, or the output could not show
    // which of the two was converted. The number of lines stays at 29, which the cases with last
    // set count on.
    const std::string next = replaced(water, "water one", "the next");
    for (const ErrorCase &c : cases) {
        const std::string broken = replaced(water, c.from, c.to);
        const hxtest::result r = command("-d no3d -i t=mae", c.last ? next + broken : broken + next);
        // The comparison is of the whole text, so a missing error, an additional one or a
        // different order fails the case as well.
        EXPECT_EQ(maeerrors(r.msg), c.errors) << c.what;
        // A broken record still counts as read; it is missing only from the converted ones. A
        // reader that lost its place could swallow the good record and show 1 here.
        EXPECT_EQ(hxtest::counts(r.msg), "2 record(s) read, 1 converted") << c.what;
        EXPECT_THAT(r.out, HasSubstr("the next\n")) << c.what;
    }
}

TEST(MaeReader, ABondThatAnAtomHasNoSlotForMakesTheRecordUnusable)
{
    // Seven hydrogens around one carbon: the seventh bond has no slot.
    std::string atoms, bonds;
    // Atom 1 is the carbon and atoms 2 to 8 are hydrogens. Bond rows begin with the second atom,
    // so for i = 2 the row is "1 1 2 1", and the seven rows match the count in m_bond[7].
    for (int i = 1; i <= 8; ++i) {
        atoms += "    " + std::to_string(i) + " " + std::to_string(i) + ".0 0.0 0.0 " + (i == 1 ? "6" : "1") + " 0\n";
        if (i > 1) bonds += "    " + std::to_string(i - 1) + " 1 " + std::to_string(i) + " 1\n";
    }
    const std::string text = "f_m_ct {\n  m_atom[8] {\n    r_m_x_coord\n    r_m_y_coord\n    r_m_z_coord\n"
                             "    i_m_atomic_number\n    i_m_formal_charge\n    :::\n" + atoms + "    :::\n  }\n"
                             "  m_bond[7] {\n    i_m_from\n    i_m_to\n    i_m_order\n    :::\n" + bonds + "    :::\n  }\n}\n";
    const hxtest::result r = command("-d no3d -i t=mae", text + water);
    EXPECT_EQ(maeerrors(r.msg), "ERROR rmae() in line 30: Too many bonds at an atom.\n"
                                "ERROR rmae() in line 30: Can't read bond block.\n");
    // The water record after the unusable one is still converted, so the failure stays with its
    // own record.
    EXPECT_EQ(hxtest::counts(r.msg), "2 record(s) read, 1 converted");
}

TEST(MaeReader, ColumnsByTheirKeysAndQuotedTitlesWhole)
{
    const std::string title = replaced(water, "\"water one\"", "\"say \\\"hi\\\" \\\\ once\"");
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mae", water + title);
    EXPECT_EQ(hxtest::counts(r.msg), "2 record(s) read, 2 converted");
    const std::vector<hxtest::sdrecord> recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].name, "water one");
    EXPECT_EQ(recs[1].name, "say \"hi\" \\ once");
    // The sizes are asserted, not just expected, because the lines after them index into the
    // vectors.
    ASSERT_EQ(recs[0].atoms.size(), 3u);
    EXPECT_EQ(recs[0].atoms[0].el, "O");
    EXPECT_EQ(recs[0].atoms[1].el, "H");
    // Atoms are indexed from 0 here, so this is the y coordinate of the row numbered 2. It would
    // differ if the columns were taken in a fixed order instead of by their keys.
    EXPECT_DOUBLE_EQ(recs[0].atoms[1].p[1], 0.7572);
    EXPECT_DOUBLE_EQ(recs[0].atoms[2].p[2], -0.4692);
    ASSERT_EQ(recs[0].bonds.size(), 2u);
    // The atoms of a bond are numbered from 1, unlike the vector index: the second row, "2 1 3 1",
    // ends at atom 3.
    EXPECT_EQ(recs[0].bonds[1].b, 3);
}

TEST(MaeReader, AStructureWithoutBondsMayLeaveOutTheBondBlock)
{
    // The title stands without quotes, so this also covers a plain word as a value.
    const std::string ion = "f_m_ct {\n  s_m_title\n  :::\n  sodium\n  m_atom[1] {\n    r_m_x_coord\n    r_m_y_coord\n"
                            "    r_m_z_coord\n    i_m_atomic_number\n    i_m_formal_charge\n    :::\n"
                            "    1 1.000000 0.000000 0.000000 11 1\n    :::\n  }\n}\n";
    // Two ions; the same with the empty bond block that Open Babel (and
    // this program before) writes; a proton among them.
    const std::string salt = replaced(replaced(replaced(ion, "sodium", "salt"), "m_atom[1]", "m_atom[2]"), "11 1\n",
                                      "11 1\n    2 6.000000 0.000000 0.000000 17 -1\n");
    const std::string emptybonds =
        replaced(replaced(salt, "salt", "empty"), "  }\n}\n", "  }\n  m_bond[0] {\n    i_m_from\n    i_m_to\n    i_m_order\n"
                                                            "    :::\n    :::\n  }\n}\n");
    // Replacing 11 by 1 turns the sodium ion into a hydrogen with charge 1. It needs no bond, in
    // contrast to the neutral hydrogens further down.
    const std::string proton = replaced(replaced(salt, "salt", "acid"), " 11 1\n", " 1 1\n");
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mae", ion + water + salt + emptybonds + proton);
    EXPECT_EQ(hxtest::counts(r.msg), "5 record(s) read, 5 converted");
    // Neither a block left out nor one with a count of 0 and no rows may be reported for these
    // ions.
    EXPECT_EQ(maeerrors(r.msg), "");
    EXPECT_THAT(r.out, HasSubstr("sodium\n"));
    // One charged atom, atom 1 with charge +1, from the sodium record; the line checked next has
    // two, atom 1 with +1 and atom 2 with -1.
    EXPECT_THAT(r.out, HasSubstr("M  CHG  1   1   1\n"));
    EXPECT_THAT(r.out, HasSubstr("M  CHG  2   1   1   2  -1\n"));
    // A neutral hydrogen is bonded in every structure: without a bond block
    // the block has been lost.
    const std::string hydrogens = replaced(replaced(water, "water one", "lost"), water.substr(water.find("  m_bond[2] {")), "}\n");
    const hxtest::result lost = command("-d no3d -i t=mae", hydrogens + water);
    EXPECT_EQ(maeerrors(lost.msg), "ERROR rmae() in line 19: Missing bond block.\n");
    EXPECT_EQ(hxtest::counts(lost.msg), "2 record(s) read, 1 converted");
}

TEST(MaeReader, OtherPropertiesAndBlocksArePassedOver)
{
    // The title after another property of the structure; a block the reader
    // has no use for, with one inside it, after the bonds.
    std::string text = replaced(water, "  s_m_title\n  :::\n  \"water one\"\n",
                                "  s_m_entry_id\n  s_m_title\n  r_m_energy\n  :::\n  7\n  \"water one\"\n  -1.5\n");
    // The passed over block holds another one, so the reader has to keep track of the nesting: the
    // "}" of inner must not end m_depend, nor that of m_depend the structure. Otherwise the water
    // record behind it would not be read as a second one.
    text = replaced(text, "  }\n}\n", "  }\n  m_depend[1] {\n    i_m_depend_dependency\n    :::\n    1 10\n    :::\n"
                                      "    inner {\n      s_m_x\n      :::\n      y\n    }\n  }\n}\n");
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mae", text + water);
    EXPECT_EQ(hxtest::counts(r.msg), "2 record(s) read, 2 converted");
    const std::vector<hxtest::sdrecord> recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 2u);
    // Values belong to keys by position. The title is the second of three keys, so the name must
    // be the second value and not the 7 before it.
    EXPECT_EQ(recs[0].name, "water one");
    EXPECT_EQ(recs[0].bonds.size(), 2u);
}

TEST(MaeReader, RecordsOutsideTheRangeAreSkipped)
{
    // With f=2 conversion starts at the second record and goes on to the end of the input, so the
    // first is missing from the output and the other two keep their order.
    const hxtest::result r =
        hxtest::run("halvex -d no3d -i t=mae -n f=2", water + replaced(water, "water one", "second") + replaced(water, "water one", "third"));
    const std::vector<hxtest::sdrecord> recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].name, "second");
    EXPECT_EQ(recs[1].name, "third");
}

}  // namespace
