// The fixed-column SYBYL MOL reader: atoms, bonds and partial charges of
// its three records, aromatic bonds, and a bad atom line that spoils only
// its own record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mol.h"
#include "core/proplist.h"
#include "formats/formats.h"
#include "formats/provline.h"
#include "tests/formats/mdl_support.h"
#include "tests/formats/syb_support.h"
#include "tests/support/engine_run.h"

namespace {

using hxtest::molatom;
using hxtest::molbond;
using hxtest::molrec;
using ::testing::HasSubstr;
using ::testing::Not;

// Command line of the tests that go through the whole engine: MOL in, SD out, since no output type
// is given and the result is parsed with sdmols. Checks on the reader's own state call rsyb
// directly instead.
const char *const tomdl = "halvex -i t=mol -d no3d";

std::string ethanol(const std::string &name, const std::vector<std::string> &features = {})
{
    return molrec(name,
                  {molatom(1, 1, 0, 0, 0, "C1"), molatom(2, 1, 1.5, 0, 0, "C2"), molatom(3, 8, 2.0, 1.4, 0, "O1"),
                   molatom(4, 13, -0.4, 1, 0, "H1"), molatom(5, 13, -0.4, -0.5, 0.9, "H2"),
                   molatom(6, 13, -0.4, -0.5, -0.9, "H3"), molatom(7, 13, 1.9, -0.5, 0.9, "H4"),
                   molatom(8, 13, 1.9, -0.5, -0.9, "H5"), molatom(9, 13, 2.9, 1.4, 0, "H6")},
                  {molbond(1, 1, 2, 1), molbond(2, 2, 3, 1), molbond(3, 1, 4, 1), molbond(4, 1, 5, 1),
                   molbond(5, 1, 6, 1), molbond(6, 2, 7, 1), molbond(7, 2, 8, 1), molbond(8, 3, 9, 1)},
                  features);
}

// Charges are integers in ten thousandths after a leading 4, so -1000 is -0.1 and 5 is 0.0005.
// Five fields from the first line and four from the second make one charge for each of the nine
// atoms.
TEST(MolReader, ReadsAtomsBondsAndPartialCharges)
{
    // Two charge lines, the second with four fields only; a feature line of
    // another kind is passed over.
    const std::string in = ethanol("ethanol", {"   4 -1000  2000 -3000  1234     5\n", "   1 whatever\n",
                                               "   4   100   200   300   400\n"});
    // Reading without the command line leaves curmol, xyz and proplist as the reader filled them,
    // so they can be checked here.
    hxtest::direct d(in);
    ASSERT_EQ(hx::formats::rsyb(1, 0), 3);
    const hx::mol &m = *hx::curmol;
    EXPECT_EQ(m.nat, 9);
    EXPECT_STREQ(m.name, "ethanol");
    EXPECT_STREQ(m.ident, " ");
    EXPECT_EQ(m.intypset, 1);
    EXPECT_EQ(m.at(3).sy, 8);
    EXPECT_EQ(m.at(3).intyp, 8);
    EXPECT_STREQ(m.at(3).aname, " O1    ");
    ASSERT_EQ(hx::xyz.size(), 9u);
    // xyz counts from 0 while at() counts from 1: xyz[2] belongs to the oxygen, at(3).
    EXPECT_DOUBLE_EQ(hx::xyz[2][1], 1.4);
    ASSERT_FALSE(hx::proplist.empty());
    const hx::propnode &q = hx::proplist.front();
    EXPECT_STREQ(q.pkey, "QSYBYL");
    EXPECT_STREQ(q.pdesc, "USER_CHARGES");
    const std::vector<double> want = {-0.1, 0.2, -0.3, 0.1234, 0.0005, 0.01, 0.02, 0.03, 0.04};
    ASSERT_EQ(q.preal.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(q.preal[k], want[k], 1e-12) << k;
    EXPECT_STREQ(hx::provline, "SYBYL      MOL");
    // The single record is used up, so a second call finds nothing and returns 0.
    EXPECT_EQ(hx::formats::rsyb(1, 0), 0);
}

// The atoms lie in two straight rows rather than a hexagon, so the ring orders expected here have
// to come from the bond codes, not from the geometry.
TEST(MolReader, AromaticBondsGetKekuleOrders)
{
    std::vector<std::string> atoms, bonds;
    for (int k = 1; k <= 6; ++k) atoms.push_back(molatom(k, 3, k, 0, 0, "C"));
    for (int k = 1; k <= 6; ++k) atoms.push_back(molatom(6 + k, 13, k, 1, 0, "H"));
    // Bond code 5 is aromatic. The modulo closes the ring: k = 6 gives the bond 6-1.
    for (int k = 1; k <= 6; ++k) bonds.push_back(molbond(k, k, k % 6 + 1, 5));
    for (int k = 1; k <= 6; ++k) bonds.push_back(molbond(6 + k, k, 6 + k, 1));
    const hxtest::result r = hxtest::run(tomdl, molrec("benzene", atoms, bonds));
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 1u) << r.msg;
    int doubles = 0;
    // Only the number of double bonds is counted, so either of the two Kekule structures passes.
    for (int k = 1; k <= 6; ++k) doubles += out[0].order(k, k % 6 + 1) == 2;
    EXPECT_EQ(doubles, 3);
    EXPECT_EQ(out[0].charges(), "");
}

TEST(MolReader, ABadAtomLineDiscardsItsRecordAndReadingGoesOn)
{
    std::string bad = ethanol("bad");
    // The replacement has the same eight columns, atom number and type, so the coordinates stay in
    // place and only the type is unreadable.
    bad.replace(bad.find("   3   8"), 8, "   3   x");
    const hxtest::result r = hxtest::run(tomdl, ethanol("one") + bad + ethanol("two"));
    // The first record takes 20 lines; the bad line is the fourth of the second.
    EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb(): Error parsing atom in line 24\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n3 record(s) read, 2 converted\n"));
    // The remaining lines of the spoilt record have to be skipped silently. Reported one by one,
    // they would look like lines outside a record.
    EXPECT_THAT(r.msg, Not(HasSubstr("No MOL record")));
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].name, "one");
    EXPECT_EQ(out[1].name, "two");
}

// The first line has no count, the second has a count but not the word MOL, and each gets its own
// message. Neither adds to the number of records read.
TEST(MolReader, LinesOutsideRecordsAreReported)
{
    const hxtest::result r = hxtest::run(tomdl, "junk\n   3 XYZ\n" + ethanol("e"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb(): No record in line 1\n"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb(): No MOL record in line 2\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
}

// Unlike an unreadable type, 26 is a valid number without a known atom type. The message comes
// from parsing the line, the discarding from a later check for dummies. Bond code 7 is reported in
// the same way.
TEST(MolReader, UnknownTypesAreDummiesAndDiscardTheRecord)
{
    std::string in = ethanol("d");
    in.replace(in.find("   3   8"), 8, "   3  26");
    hxtest::result r = hxtest::run(tomdl, in);
    EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb(): Unknown atom type in line 4: 26\n"));
    EXPECT_THAT(r.msg, HasSubstr("WARNING rsyb2(): Discarding record due to dummy atoms/bonds\n"));
    in = ethanol("b");
    // The search text includes blanks after the 2 so that it matches the first bond line, not the
    // line of atom 1, which also starts with 1 and 1.
    in.replace(in.find("   1   1   2         "), 25, "   1   1   2            7");
    r = hxtest::run(tomdl, in);
    EXPECT_THAT(r.msg, HasSubstr("ERROR rsyb(): Unknown bond type in line 12: 7\n"));
}

}  // namespace

namespace {

TEST(MolReader, ABrokenRecordIsReportedCountedAndTheNextOneIsRead)
{
    struct badcase {
        std::string record;
        const char *message;
        bool more;  // a good record follows
    };
    const std::string e = ethanol("bad");
    // Changes the first match in a copy of the record. The text must occur in it, as replace
    // throws on a position that was not found.
    auto with = [&](const std::string &from, const std::string &to) {
        std::string s = e;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    const std::string atomsonly = e.substr(0, e.find("   8 MOL\n"));
    const std::string nofeatures = e.substr(0, e.rfind("   0 MOL\n"));
    // Cyclopentadienyl with five ar bonds: no Kekule structure.
    std::vector<std::string> ringatoms, ringbonds;
    // Each double bond takes two ring carbons, so with five of them one is always left over.
    for (int k = 1; k <= 5; ++k) ringatoms.push_back(molatom(k, 3, k, 0, 0, "C"));
    for (int k = 1; k <= 5; ++k) ringatoms.push_back(molatom(5 + k, 13, k, 1, 0, "H"));
    for (int k = 1; k <= 5; ++k) ringbonds.push_back(molbond(k, k, k % 5 + 1, 5));
    for (int k = 1; k <= 5; ++k) ringbonds.push_back(molbond(5 + k, k, 5 + k, 1));
    const std::string aromatic = molrec("bad", ringatoms, ringbonds);
    // The first record takes 20 lines; the record lines of the second are
    // lines 21, 31 and 40.
    const badcase cases[] = {
        {with("   8 MOL\n", "stray\n   8 MOL\n"), "ERROR rsyb(): Missing bond record in line 31\n", true},
        {with("   0 MOL\n", "stray\n   0 MOL\n"), "ERROR rsyb(): Missing feature record in line 40\n", true},
        {atomsonly, "ERROR rsyb(): Missing bond record in line 31\n", true},
        {nofeatures, "ERROR rsyb(): Missing feature record in line 40\n", true},
        {with("   9 MOL", "  -6 MOL"), "ERROR rsyb(): Bad count in line 21\n", true},
        {with("   8 MOL\n", "  -1 MOL\n"), "ERROR rsyb(): Bad count in line 31\n", true},
        {with("   0 MOL\n", "-100 MOL\n"), "ERROR rsyb(): Bad count in line 40\n", true},
        {with("   9 MOL", "  12 MOL"), "ERROR rsyb(): Too few atom lines in the record of line 21\n", true},
        {with("   8 MOL\n", "  10 MOL\n"), "ERROR rsyb(): Too few bond lines in the record of line 31\n", true},
        {with("   0 MOL\n", "   3 MOL\n"), "ERROR rsyb(): Too few feature lines in the record of line 40\n", true},
        {atomsonly, "ERROR rsyb(): Missing bond record at the end of the input\n", false},
        {nofeatures, "ERROR rsyb(): Missing feature record at the end of the input\n", false},
        {with("   0 MOL\n", "   3 MOL\n"), "ERROR rsyb(): Too few feature lines in the record of line 40\n", false},
        {with("   9 MOL", "9999 MOL"), "ERROR rsyb(): Too few atom lines in the record of line 21\n", false},
        // Bond lines of atoms the record does not have (one cut short) and a
        // bond given twice: a bond would be lost.
        {with("   2   2   3            1\n", "   2   2\n"), "ERROR rsyb(): Bond 2-0 out of range in line 33\n", true},
        {with("   2   2   3", "   2   2  12"), "ERROR rsyb(): Bond 2-12 out of range in line 33\n", true},
        {with("   2   2   3", "   2   2   1"), "ERROR rsyb(): Bond 2-1 given twice in line 33\n", true},
        {aromatic, "ERROR rsyb(): Can't convert aromatic system\nWARNING rsyb2(): Discarding record due to aroerr\n",
         true},
    };
    for (const badcase &c : cases) {
        SCOPED_TRACE(c.message);
        const hxtest::result r = hxtest::run(tomdl, ethanol("one") + c.record + (c.more ? ethanol("two") : ""));
        EXPECT_THAT(r.msg, HasSubstr(c.message));
        EXPECT_THAT(r.msg, HasSubstr("\n*** RECORD no.:  1 read"));
        EXPECT_THAT(r.msg, HasSubstr("\n### RECORD no.:  2 discarded"));
        // The broken record counts as read but not as converted.
        EXPECT_THAT(r.msg, HasSubstr(c.more ? "\n3 record(s) read, 2 converted\n" : "\n2 record(s) read, 1 converted\n"));
        EXPECT_THAT(r.msg, Not(HasSubstr("No MOL record")));
        EXPECT_THAT(r.msg, Not(HasSubstr("No record")));
        const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
        // Stops here on a wrong count, since out[0] and out[1] are used below.
        ASSERT_EQ(out.size(), c.more ? 2u : 1u) << r.msg;
        EXPECT_EQ(out[0].name, "one");
        if (c.more) {
            EXPECT_EQ(out[1].name, "two");
        }
    }
}

TEST(MolReader, ShortHeaderAndAtomLinesWithoutNames)
{
    // The header holds the count and the word MOL only, and the atom lines
    // end after z: no name, no text line, no atom names.
    std::string in = "   3 MOL\n";
    // Number and type take four columns each and the coordinates nine each, 4 + 4 + 27 = 35, so
    // the cut at 35 removes everything after z.
    for (const std::string &a : {molatom(1, 8, 0, 0, 0, ""), molatom(2, 13, 0.96, 0, 0, ""),
                                 molatom(3, 13, -0.24, 0.93, 0, "")})
        in += a.substr(0, 35) + "\n";
    in += "   2 MOL\n" + molbond(1, 1, 2, 1) + molbond(2, 1, 3, 1) + "   0 MOL\n";
    // Two copies show that the reader ends the short record at the right line and recognises the
    // next bare header.
    const hxtest::result r = hxtest::run(tomdl, in + in);
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    const std::vector<hxtest::sdmol> out = hxtest::sdmols(r.out);
    ASSERT_EQ(out.size(), 2u);
    // The symbols count from 1, so the first entry is an empty place holder.
    EXPECT_EQ(out[1].sym, (std::vector<std::string>{"", "O", "H", "H"}));
}

// Coordinates of eight digits, as wide as the MOL columns allow, come back
// from a MOL file exactly as written.
TEST(MolReader, CoordinatesReadBackExactly)
{
    // Values such as 1234.5678 and -999.9999 fill all nine columns, leaving no blank between
    // neighbouring fields, so only reading by columns separates them. Near 9999.9999 single
    // precision has steps of about 0.001, so getting all four decimals back takes double
    // precision.
    const std::string in = hxtest::sdrec(
        "water",
        {hxtest::atomline(1234.5678, 9999.9999, -999.9999, "O"), hxtest::atomline(-999.9999, 0.0001, 1234.5677, "H"),
         hxtest::atomline(9999.9998, -0.0001, 4321.0001, "H")},
        {hxtest::bondline(1, 2, 1), hxtest::bondline(1, 3, 1)}, "", "", "3D");
    const hxtest::result mol = hxtest::run("halvex -d no3d -o t=mol", in);
    EXPECT_THAT(mol.out, HasSubstr("   1   8"));
    const hxtest::result back = hxtest::run(tomdl, mol.out);
    const std::vector<std::string> a = hxtest::lines(in), b = hxtest::lines(back.out);
    ASSERT_GE(b.size(), 7u) << back.msg;
    // An SD record has four lines before its atoms, so indexes 4 to 6 are the three atoms. The
    // first 30 columns hold x, y and z, compared as text so that a change in the last decimal
    // shows.
    for (size_t k = 4; k < 7; ++k) EXPECT_EQ(b[k].substr(0, 30), a[k].substr(0, 30)) << "atom " << k - 3;
}

}  // namespace
