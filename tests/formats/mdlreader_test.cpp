// The SD and RD readers called directly: what they put into the molecule,
// its coordinates, the provenance line and the stored lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <cstdio>
#include <string>

#include "core/ctquery.h"
#include "core/mol.h"
#include "engine/registry.h"
#include "engine/runctl.h"
#include "formats/formats.h"
#include "formats/mdl.h"
#include "formats/provline.h"
#include "tests/formats/mdl_support.h"

namespace {

using namespace hx;
using hxtest::atomline;
using hxtest::bondline;
using hxtest::sdrec;
using ::testing::HasSubstr;
using ::testing::Not;

// The results of rmdl() checked in these tests are 0 at the end of the input, 1 for a record that
// failed, 2 for one read as 2D and 3 for one read as 3D.
TEST(MdlReader, HeaderGivesDimensionProvenanceAndRegistryNumber)
{
    std::string r = "caffeine\nAB" "Prog1234" "0101041230" "3D" "                        " "12345\n\n" +
                    std::string("  1  0  0  0  0  0  0  0  0  0999 V2000\n") + atomline(0, 0, 0, "C") +
                    "M  END\n$$$$\n";
    hxtest::direct d(r);
    EXPECT_EQ(formats::rmdl(1, 0), 3);  // says 3D: 3D although every coordinate is 0
    EXPECT_EQ(xyz.size(), 1u);
    EXPECT_STREQ(curmol->name, "caffeine");
    EXPECT_STREQ(curmol->ident, "12345");
    EXPECT_STREQ(provline, "Prog1234    SDFile V2000           A..B      01. 01. 2004 12:30");
    EXPECT_EQ(formats::rmdl(1, 0), 0);
}

// A two-digit year of the header is one of the recent past: 20yy, unless
// that lies after the current year.
TEST(MdlReader, TwoDigitYearsOfTheHeaderLieInThePast)
{
    // The current year is taken at run time, so the expected dates stay right as the years pass.
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    const int year = t.tm_year + 1900;
    auto yy = [](int y) {
        char b[8];
        std::snprintf(b, sizeof b, "%02d", y % 100);
        return std::string(b);
    };
    // The stamp has the month first, the expected date the day first. Run in 2030, the first row
    // gives 30 and stays 2030, while the second gives 31, which would lie ahead and so becomes
    // 1931.
    const struct {
        std::string stamp, date;
    } rows[] = {
        {"1218" + yy(year) + "0000", "18. 12. " + std::to_string(year) + " 00:00"},
        {"0630" + yy(year + 1) + "2359", "30. 06. " + std::to_string(year + 1 - 100) + " 23:59"},
        {"0101001200", "01. 01. 2000 12:00"},
    };
    for (const auto &c : rows) {
        // The counts line holds just the two counts, without a version; the reader has to accept
        // this short form.
        hxtest::direct d("x\n  Prog1234" + c.stamp + "2D\n\n  1  0\n" + atomline(1, 0, 0, "C") + "M  END\n$$$$\n");
        ASSERT_EQ(formats::rmdl(1, 0), 2);
        // The date starts at offset 45 of the provenance line, after program, file type and
        // initials. A shorter line would make substr() throw.
        EXPECT_EQ(std::string(provline).substr(45), c.date) << c.stamp;
    }
}

TEST(MdlReader, ShortProgramLineGivesUnknownProvenance)
{
    // The program line ends before the stamp and the dimension code, yet the record is still read:
    // the flat coordinates give 2D, and unknown marks stand in for program and version.
    hxtest::direct d("x\n  P\n\n  1  0\n" + atomline(1, 0, 0, "C") + "M  END\n$$$$\n");
    EXPECT_EQ(formats::rmdl(1, 0), 2);
    EXPECT_STREQ(provline, "???         SDFile V????");
}

TEST(MdlReader, AtomBlock)
{
    // The numbers after a symbol are the charge code, then the mass difference. Code 4 is a
    // radical without charge and code 5 is charge -1; a difference of 1 on carbon gives isotope 12
    // + 1 = 13.
    const std::string r = sdrec("atoms",
                                {atomline(0, 0, 0, "CL"), atomline(1, 0, 0, "cl"), atomline(2, 0, 0, "C", 4),
                                 atomline(3, 0, 0, "N", 5), atomline(4, 0, 0, "C", 0, 1), atomline(5, 0, 0, "D"),
                                 atomline(6, 0, 0, "Xx"), atomline(7, 0, 0, "Ir", 0, 1)},
                                {});
    hxtest::direct d(r);
    ASSERT_EQ(formats::rmdl(1, 0), 2);
    const mol &m = *curmol;
    EXPECT_EQ(m.at(1).sy, 17);
    EXPECT_EQ(m.at(2).sy, 17);
    EXPECT_EQ(m.at(3).ra, 1);
    EXPECT_EQ(m.at(3).ch, 0);
    EXPECT_EQ(m.at(4).ch, -1);
    EXPECT_EQ(m.at(5).isotope, 13);
    EXPECT_EQ(m.at(6).sy, 1);
    EXPECT_EQ(m.at(6).isotope, 2);
    EXPECT_EQ(m.at(7).sy, 0);
    EXPECT_EQ(m.at(8).isotope, 193);  // from iridium's nominal mass 192
    EXPECT_THAT(d.msg(), HasSubstr("\nERROR rmdl(): Non-standard element (Record no. 1 in line 12).\n"));
}

TEST(MdlReader, ThreeLetterSymbolFailsTheRecord)
{
    // Two messages are expected for one fault: the cause in the symbol, then the block that could
    // not be read because of it.
    hxtest::direct d(sdrec("bad", {atomline(0, 0, 0, "Abc")}, {}));
    EXPECT_EQ(formats::rmdl(1, 0), 1);
    EXPECT_THAT(d.msg(), HasSubstr("ERROR rmdl(): Extra character after element symbol (Record no. 1 in line 5).\n"));
    EXPECT_THAT(d.msg(), HasSubstr("ERROR rmdl(): Can't read atom block (Record no. 1 in line 5).\n"));
}

TEST(MdlReader, WedgesAndProperties)
{
    // The wedge flags depend on which end the bond starts from: 5-3 starts at the higher atom
    // number and gives bwedgehi, 1-2 at the lower and gives bwedgelo, with bhashed added for
    // stereo 6. The mask keeps other bond flags out of the comparison.
    std::vector<std::string> atoms;
    for (int i = 0; i < 5; ++i) atoms.push_back(atomline(i, i % 2, 0, "C"));
    // Stereo 3 says "either" on the double bond 4-5 and nothing on a single bond.
    const std::string r = sdrec("props", atoms,
                                {bondline(5, 3, 1, 1), bondline(1, 2, 1, 6), bondline(2, 3, 1, 3), bondline(3, 4, 1),
                                 bondline(4, 5, 2, 3)},
                                "M  CHG  2   1  -1   2   2\nM  RAD  1   4   3\nM  ISO  1   3  14\n");
    hxtest::direct d(r);
    ASSERT_EQ(formats::rmdl(1, 0), 2);
    EXPECT_EQ(core::getbflg(3, 5) & (bwedgehi | bwedgelo | bhashed | beither), bwedgehi);
    EXPECT_EQ(core::getbflg(1, 2) & (bwedgehi | bwedgelo | bhashed | beither), bwedgelo | bhashed);
    EXPECT_EQ(core::getbflg(4, 5) & (bwedgehi | bwedgelo | bhashed | beither), beither);
    EXPECT_EQ(core::getbflg(5, 4) & beither, beither);
    EXPECT_EQ(core::getbflg(2, 3) & beither, 0);
    // CHG and ISO values are taken as they stand, so ISO 14 is the mass itself and not a
    // difference as in the atom line. RAD value 3 is stored as ra 1.
    EXPECT_EQ(curmol->at(1).ch, -1);
    EXPECT_EQ(curmol->at(2).ch, 2);
    EXPECT_EQ(curmol->at(4).ra, 1);
    EXPECT_EQ(curmol->at(3).isotope, 14);
}

// Only the property block holds property lines: an atom value line or a
// data item whose text looks like one leaves the atom as it was.
TEST(MdlReader, PropertyTextOutsideThePropertyBlockIsNoProperty)
{
    const struct {
        const char *props, *items;
    } cases[] = {
        {"V    1 M  CHG  1   1   1\n", ""},
        // Read from column 7 on, this value text would charge atom 1.
        {"V    1 1   1   1 M  CHG\n", ""},
        {"", "> <NOTE>\nM  CHG  1   1   1\n\n"},
        {"", ">  <NOTE>\nM  ISO  1   1  13\nM  RAD  1   1   2\nM  APO  1   1   1\n\n"},
    };
    // The fields checked are those that the CHG, ISO, RAD and APO texts would change if taken for
    // properties; APO would also set aname.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.props) + c.items);
        hxtest::direct d(sdrec("p", {atomline(1, 0, 0, "C"), atomline(2, 0, 0, "C")}, {bondline(1, 2, 1)}, c.props,
                               c.items));
        ASSERT_EQ(formats::rmdl(1, 0), 2);
        const atom &a = curmol->at(1);
        EXPECT_EQ(a.ch, 0);
        EXPECT_EQ(a.isotope, 0);
        EXPECT_EQ(a.ra, 0);
        EXPECT_EQ(a.alabel & aapo, 0);
        EXPECT_STREQ(a.aname, "");
    }
}

TEST(MdlReader, PropertyAtomOutOfRangeIsSkipped)
{
    // The line holds two pairs, atom 1 with +1 and atom 7 with -1, in a record of one atom. The
    // bad pair is dropped with a message, while the good one before it is kept and the record is
    // still usable.
    hxtest::direct d(sdrec("p", {atomline(1, 0, 0, "C")}, {}, "M  CHG  2   1   1   7  -1\n"));
    ASSERT_EQ(formats::rmdl(1, 0), 2);
    EXPECT_EQ(curmol->at(1).ch, 1);
    EXPECT_THAT(d.msg(), HasSubstr("ERROR rmdl(): CHG atom out of range (Record no. 1 in line 6).\n"));
}

TEST(MdlReader, DimensionFromCoordinates)
{
    struct row {
        std::vector<double> z;  // z of two atoms
        double x;               // x of the second atom
        int result;
        bool has2d, has3d;
    } rows[] = {
        {{0, 0}, 1.5, 2, true, false},   // flat, no code: 2D
        {{0, 0}, 0.0, 2, false, false},  // all zero: no coordinates
        {{0, 0.5}, 1.5, 3, false, true}, // some z: 3D
    };
    for (const row &c : rows) {
        // The two blanks in place of the dimension code keep the line's width and leave the
        // decision to the coordinates.
        const std::string r = sdrec("d", {atomline(0, 0, c.z[0], "C"), atomline(c.x, 0, c.z[1], "C")},
                                    {bondline(1, 2, 1)}, "", "", "  ");
        hxtest::direct d(r);
        // Result 2 alone does not prove that there are coordinates: the all-zero row returns 2 as
        // well, but fills neither xy nor xyz. Callers have to look at the arrays.
        EXPECT_EQ(formats::rmdl(1, 0), c.result);
        EXPECT_EQ(!xy.empty(), c.has2d);
        EXPECT_EQ(!xyz.empty(), c.has3d);
        if (c.has2d) {
            EXPECT_DOUBLE_EQ(xy[1][0], 1.5);
        }
    }
}

TEST(MdlReader, MissingDimensionCodeIsReportedOncePerProcess)
{
    const std::string r = sdrec("a", {atomline(1, 0, 0, "C")}, {}, "", "", "  ");
    // The same record is read twice: the first reading writes the full message, the second only
    // adds to the count, which the summary gives as 2. The third call reaches the end of the input
    // before the messages are fetched.
    hxtest::direct d(r + r);
    formats::rmdl(1, 0);
    formats::rmdl(1, 0);
    EXPECT_EQ(formats::rmdl(1, 0), 0);
    const std::string msg = d.msg();
    EXPECT_THAT(msg, HasSubstr("\nERROR rmdl(): Dimensional code (3D/2D) not specified (Record no. 1 in line 3).\n"
                               "              (This message is only written for the first occurrence.)\n"));
    EXPECT_THAT(msg, Not(HasSubstr("Record no. 2 in line")));
    EXPECT_THAT(msg, HasSubstr("\nINFORMATION rmdl(): The following error(s) occurred reading the input file:\n"
                               "           2 times: Dimensional code (3D/2D) not specified\n"));
}

TEST(MdlReader, TrailingListKeepsItsLastLinesReplaced)
{
    // With "M  END" and "$$$$" this makes 50007 trailing lines, more than the list takes. The list
    // stays at mdlmaxpat lines and its last slot is overwritten, so that it still ends with "$$$$"
    // and the stored record stays closed.
    std::string items;
    for (int i = 0; i < 50005; ++i) items += "> <N>\n";
    hxtest::direct d(sdrec("long", {atomline(1, 0, 0, "C")}, {}, "", items));
    EXPECT_EQ(formats::rmdl(1, 0), 2);
    EXPECT_EQ(formats::mdlrec.trailing.count, formats::mdlmaxpat);
    EXPECT_EQ(formats::mdlrec.trailing.line(formats::mdlmaxpat - 1), "$$$$\n");
    EXPECT_THAT(d.msg(), HasSubstr("ERROR rmdl(): Too many additional lines"));
}

TEST(MdlReader, CisTransFromCoordinates)
{
    // 2-butene: C1-C2=C3-C4 with C4 on the same side as C1 or on the other.
    struct row {
        // The double bond lies on the x axis and C1 at y = 0.8, so a C4 at 0.8 is cis and one at
        // -0.8 trans. At 0.05, C4 is only about 6 degrees off the axis, too little to tell a side.
        // With ignore set, the cis layout gives no flag either.
        double y4;
        int bits;
        int ignore;
    } rows[] = {{0.8, bcis, 0}, {-0.8, btrans, 0}, {0.8, 0, 1},
                // C4 on the line of the double bond, or nearly so: no torsion,
                // no configuration.
                {0.0, 0, 0}, {0.05, 0, 0}};
    for (const row &c : rows) {
        const std::string r =
            sdrec("butene", {atomline(0, 0.8, 0, "C"), atomline(0.5, 0, 0, "C"), atomline(1.8, 0, 0, "C"),
                             atomline(2.3, c.y4, 0, "C")},
                  {bondline(1, 2, 1), bondline(2, 3, 2), bondline(3, 4, 1)});
        sdignorect = c.ignore;
        hxtest::direct d(r);
        ASSERT_EQ(formats::rmdl(1, 0), 2);
        EXPECT_EQ(core::getbflg(2, 3) & (bcis | btrans | bctxyz), c.bits);
        // The configuration must read the same from both ends of the bond.
        EXPECT_EQ(core::getbflg(3, 2) & (bcis | btrans | bctxyz), c.bits);
    }
    sdignorect = 0;
}

TEST(MdlReader, ParityOfACentreWithoutHydrogen)
{
    for (int p : {1, 2}) {
        const std::string r = sdrec("c", {atomline(0, 0, 0, "C", 0, 0, p), atomline(1, 0, 0, "F"),
                                          atomline(0, 1, 0, "Cl"), atomline(-1, 0, 0, "Br"), atomline(0, -1, 0, "I")},
                                    {bondline(1, 2, 1), bondline(1, 3, 1), bondline(1, 4, 1), bondline(1, 5, 1)});
        hxtest::direct d(r);
        ASSERT_EQ(formats::rmdl(1, 0), 2);
        // With no hydrogen among the ligands, parity 1 becomes st +1 and parity 2 becomes -1;
        // mdlpar() must turn either back into the parity read.
        EXPECT_EQ(curmol->at(1).st, p == 1 ? 1 : -1);
        EXPECT_EQ(formats::mdlpar(1, curmol->at(1).st), p);
    }
}

TEST(MdlReader, ParityWithOneHydrogenRoundTrips)
{
    for (int p : {1, 2}) {
        // The hydrogen is atom 3, between ligands 2, 4 and 5, so it is not the highest-numbered
        // neighbour. The sign of st is left open here; what has to hold is that mdlpar() returns
        // the parity that was read.
        const std::string r = sdrec("c", {atomline(0, 0, 0, "C", 0, 0, p), atomline(1, 0, 0, "F"),
                                          atomline(0, 1, 0, "H"), atomline(-1, 0, 0, "Br"), atomline(0, -1, 0, "I")},
                                    {bondline(1, 2, 1), bondline(1, 3, 1), bondline(1, 4, 1), bondline(1, 5, 1)});
        hxtest::direct d(r);
        ASSERT_EQ(formats::rmdl(1, 0), 2);
        EXPECT_NE(curmol->at(1).st, 0);
        EXPECT_EQ(formats::mdlpar(1, curmol->at(1).st), p);
    }
}

TEST(MdlReader, AttachmentPointsExpandToRAtoms)
{
    // The pairs are atom 1 with value 3, both attachment points, and atom 2 with value 1, the
    // first point only.
    const std::string r = sdrec("apo", {atomline(0, 0, 0, "C"), atomline(1, 0, 0, "O"), atomline(-1, 0, 0, "H")},
                                {bondline(1, 2, 1), bondline(1, 3, 1)}, "M  APO  2   1   3   2   1\n");
    {
        hxtest::direct d(r);
        ASSERT_EQ(formats::rmdl(1, 0), 2);
        EXPECT_STREQ(curmol->at(1).aname, "APO3");
        // The value sits in the label from bit 20 up: 3 gives 0x300000. Without expansion the
        // molecule counts as unmodified.
        EXPECT_EQ(curmol->at(1).alabel & aapo, 0x300000);
        EXPECT_EQ(modified, 0);
    }
    // The switch is global and acts inside rmdl(), so it is set just before the call and cleared
    // right after it.
    sdexpandapo = 1;
    hxtest::direct d(r);
    ASSERT_EQ(formats::rmdl(1, 0), 2);
    sdexpandapo = 0;
    // Three atoms become five: R1 at the carbon takes over its hydrogen, while R2 there and R1 at
    // the oxygen are new atoms. The new atoms need coordinates too, the APO marks must go, and
    // modified is set because the stored lines no longer describe the molecule.
    ASSERT_EQ(curmol->nat, 5);
    EXPECT_EQ(curmol->at(3).sy, 112);  // the hydrogen became R1
    EXPECT_STREQ(curmol->at(3).aname, "R1");
    EXPECT_EQ(curmol->at(4).sy, 114);  // a new R2 atom
    EXPECT_EQ(core::bndord(1, 4), 1);
    EXPECT_EQ(curmol->at(5).sy, 112);  // R1 at the oxygen
    EXPECT_EQ(core::bndord(2, 5), 1);
    EXPECT_EQ(curmol->at(1).aname[0], '\0');
    EXPECT_EQ(curmol->at(1).alabel & aapo, 0);
    EXPECT_EQ(xy.size(), 5u);
    EXPECT_EQ(modified, 1);
}

TEST(MdlReader, DataItemBecomesTheName)
{
    // The item name is compared with its angle brackets, and must be found despite the second
    // blank before it and the "(7)" after it. Its value replaces the header name "plain".
    std::snprintf(sdnameitem, sizeof sdnameitem, "%s", "<TITLE>");
    hxtest::direct d(sdrec("plain", {atomline(1, 0, 0, "C")}, {}, "", "> <ID>\n7\n\n>  <TITLE>  (7)\nmethane\n\n"));
    ASSERT_EQ(formats::rmdl(1, 0), 2);
    EXPECT_STREQ(curmol->name, "methane");
    // The setting is global; left in place, it would rename records in later tests.
    sdnameitem[0] = '\0';
}

TEST(MdlReader, StoredListsAndAtomLineMap)
{
    // Atoms 1 and 3 are bonded, atom 2 stands alone: the fragments are
    // blocked (1, 3, 2) and the map leads back to the input lines.
    const std::string r = sdrec("crossed", {atomline(0, 0, 0, "C"), atomline(5, 0, 0, "Na"), atomline(1, 0, 0, "O")},
                                {bondline(1, 3, 1)});
    hxtest::direct d(r);
    ASSERT_EQ(formats::rmdl(1, 0), 2);
    EXPECT_THAT(d.msg(), HasSubstr("\nWARNING rmdl(): Crossed fragments, atoms new ordered (Record no. 1 in line 10).\n"));
    EXPECT_EQ(curmol->at(2).sy, 8);
    EXPECT_EQ(formats::mdlrec.atline[2], 3);
    EXPECT_EQ(formats::mdlrec.atline[3], 2);
    EXPECT_EQ(formats::mdlrec.header.count, 3);
    EXPECT_EQ(formats::mdlrec.atoms.count, 3);
    EXPECT_EQ(formats::mdlrec.bonds.count, 1);
    EXPECT_EQ(formats::mdlrec.trailing.count, 2);
    // The counts line is in none of the four lists above, but recbuf holds the whole record, which
    // must equal the input byte for byte.
    std::string all;
    for (const std::string &l : recbuf) all += l;
    EXPECT_EQ(all, r);
}

TEST(MdlReader, AromaticBondsGetKekuleOrders)
{
    std::vector<std::string> ring;
    std::vector<std::string> bonds;
    for (int i = 0; i < 6; ++i) {
        ring.push_back(atomline(std::cos(i * 1.0472), std::sin(i * 1.0472), 0, "C"));
        // The last bond closes the ring: for i = 5 the next atom would be 7, so it goes back to 1.
        // Type 4 marks the bonds aromatic.
        bonds.push_back(bondline(i + 1, i % 6 + 2 > 6 ? 1 : i + 2, 4));
    }
    hxtest::direct d(sdrec("benzene", ring, bonds));
    ASSERT_EQ(formats::rmdl(1, 0), 2);
    for (int i = 1; i <= 6; ++i) {
        const int j = i % 6 + 1;
        // Two neighbouring bonds must add up to 3, one single and one double, whichever of the two
        // Kekule structures was chosen. The aromatic flags stay beside the new orders.
        EXPECT_EQ(core::bndord(i, j) + core::bndord(j, j % 6 + 1), 3);
        EXPECT_NE(core::getbflg(i, j) & barom, 0);
        EXPECT_NE(curmol->at(i).alabel & aarom, 0);
        EXPECT_EQ(curmol->at(i).ha, 1);
    }
}

TEST(MdlReader, AromaticSystemWithoutKekuleStructureFails)
{
    // Five ring carbons each need one double bond, but double bonds pair atoms, so one is left
    // over and the record fails.
    std::vector<std::string> ring;
    std::vector<std::string> bonds;
    for (int i = 0; i < 5; ++i) {
        ring.push_back(atomline(std::cos(i * 1.2566), std::sin(i * 1.2566), 0, "C"));
        bonds.push_back(bondline(i + 1, i == 4 ? 1 : i + 2, 4));
    }
    hxtest::direct d(sdrec("c5", ring, bonds));
    EXPECT_EQ(formats::rmdl(1, 0), 1);
    EXPECT_THAT(d.msg(), HasSubstr("ERROR rmdl(): Can't distribute double bonds over an aromatic system (Record no. "));
}

TEST(MdlReader, NitroGroupsAreChargeSeparated)
{
    hxtest::direct d(sdrec("nitromethane",
                           {atomline(0, 0, 0, "C"), atomline(1, 0, 0, "N"), atomline(2, 1, 0, "O"),
                            atomline(2, -1, 0, "O")},
                           {bondline(1, 2, 1), bondline(2, 3, 2), bondline(2, 4, 2)}));
    ASSERT_EQ(formats::rmdl(1, 0), 2);
    EXPECT_EQ(curmol->at(2).ch, 1);
    // Which oxygen takes the charge and the single bond is left open, so the sums are checked:
    // charges 0 and -1, orders 1 and 2.
    EXPECT_EQ(curmol->at(3).ch + curmol->at(4).ch, -1);
    EXPECT_EQ(core::bndord(2, 3) + core::bndord(2, 4), 3);
}

TEST(MdlReader, NoLineReaderIsFatal)
{
    // rmdl() ends the process here, so EXPECT_EXIT runs it in a child process. The null reader
    // remains set in this one until a direct object installs its own.
    bgets = nullptr;
    EXPECT_EXIT(formats::rmdl(1, 0), ::testing::ExitedWithCode(1), HasSubstr("bgets() not defined"));
}

TEST(MdlReader, NumField)
{
    // A numeric field comes back with its blanks; one with a letter inside or with nothing but
    // blanks comes back empty.
    EXPECT_EQ(formats::numfield(" 12"), " 12");
    EXPECT_EQ(formats::numfield(" -1"), " -1");
    EXPECT_EQ(formats::numfield("1a2"), "");
    EXPECT_EQ(formats::numfield("   "), "");
}

TEST(MdlReader, RdRecordsAndTheirHeldBackLine)
{
    const std::string mol1 = sdrec("one", {atomline(1, 0, 0, "C")}, {});
    const std::string mol2 = sdrec("two", {atomline(1, 0, 0, "N")}, {});
    auto molfile = [](const std::string &s) { return s.substr(0, s.size() - 5); };  // without "$$$$"
    const std::string rd = "$RDFILE 1\n$DATM 01/01/04 12:00\n$MFMT $MIREG 1\n" + molfile(mol1) +
                           "$DTYPE NOTE\n$DATUM first\n$MFMT $MIREG 2\n" + molfile(mol2) + "$DTYPE NOTE\n$DATUM second\n";
    hxtest::direct d(rd);
    ASSERT_EQ(formats::rrdf(1, 0), 2);
    EXPECT_STREQ(curmol->name, "one");
    // The first head holds the two file lines and the "$MFMT" line, the data list "$DTYPE" and
    // "$DATUM".
    EXPECT_EQ(formats::mdlrec.rdhead.count, 3);
    EXPECT_EQ(formats::mdlrec.rddata.count, 2);
    ASSERT_EQ(formats::rrdf(1, 0), 2);
    EXPECT_STREQ(curmol->name, "two");
    // An RD record has no end line, so its end shows only when the next "$MFMT" line is read. That
    // line is held back and must open the head of the next record; the last record ends with the
    // input.
    EXPECT_EQ(formats::mdlrec.rdhead.line(0), "$MFMT $MIREG 2\n");
    EXPECT_EQ(formats::rrdf(1, 0), 0);
}

}  // namespace
