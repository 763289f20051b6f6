// Values that no record may carry: the readers refuse the record with a
// message and go on at the next one, and the SD and RD writers refuse to
// write a record with a value that their fields cannot hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "core/ctedit.h"
#include "core/mol.h"
#include "formats/fieldlimits.h"
#include "formats/formats.h"
#include "tests/formats/mdl_support.h"
#include "tests/formats/syb_support.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;
using ::testing::Not;

// Hydrogen cyanide with explicit hydrogens: H-C#N, the nitrogen with its
// lone pair. The ATOMS line of an atom is put in as given, so that its free
// electrons can be set; extra blocks go before END.
std::string hcn(const std::string &name, const std::string &order = "3", const std::string &extra = "",
                const std::string &nline = "    3    7  2    4    4\n")
{
    return " /IDENT        1    1\n\n"
           " /NAME         1    1\n" +
           name +
           "\n"
           " /MOLECULS     1    1\n  1  1   3\n"
           " /ATOMS        3    3\n"
           "    1    1  0    1    1\n"
           "    2    6  0    2    3\n" +
           nline +
           " /BONDS        4    4\n"
           "      1     1     2     1\n"
           "      2     2     1     1\n"
           "      3     2     3     " +
           order + "\n      4     3     2     " + order + "\n" + extra + " /END          0    0\n";
}

// The same record with BONDS lines of its own.
std::string hcnbonds(const std::string &name, int count, const std::string &bondlines)
{
    // The base record is built without extra blocks, so the stretch from BONDS up to END is the
    // BONDS block alone and can be exchanged as a whole.
    std::string r = hcn(name);
    const size_t from = r.find(" /BONDS"), to = r.find(" /END");
    char hdr[32];
    // The count is the caller's and is not taken from bondlines. That lets a row announce more
    // lines than follow, as the short block does with 4 announced and 2 given. The text takes 22
    // characters and the closing null for counts of up to five digits, which fits the 32 of the
    // buffer.
    std::snprintf(hdr, sizeof hdr, " /BONDS    %5d%5d\n", count, count);
    return r.replace(from, to - from, hdr + bondlines);
}

// Every line is 26 characters long with its newline, and rows cut the string by that length:
// substr(26) drops the first line, substr(0, 52) keeps the first two. A change of the spacing has
// to be carried over to those numbers.
const std::string hcnbondlines = "      1     1     2     1\n      2     2     1     1\n"
                                 "      3     2     3     3\n      4     3     2     3\n";

// A carbon with seven hydrogens: one more neighbour than an atom has room for.
std::string sevenh()
{
    // ATOMS announces eight atoms: the carbon on the line given here and the hydrogens 2 to 8 from
    // the loop below. The record is named "bad" like the other refused ones, because the test
    // looks for that name in the output.
    std::string r = " /IDENT        1    1\n\n /NAME         1    1\nbad\n /MOLECULS     1    1\n  1  1   8\n"
                    " /ATOMS        8    8\n    1    6  0    1    7\n";
    // Labels 2 to 8 have one digit, so the fixed run of blanks before them keeps the columns in
    // place. A larger atom count would need real padding.
    for (int i = 2; i <= 8; ++i) r += "    " + std::to_string(i) + "    1  0    0    0\n";
    r += " /BONDS       14   14\n";
    // The seven lines from the carbon to its hydrogens come before the seven reverse ones. Bonds
    // 1-2 to 1-7 use up the six places, and the seventh line, 1-8, is the one that the expected
    // message names. The two loops together give the 14 lines of the header.
    for (int i = 2; i <= 8; ++i) r += "      1     1     " + std::to_string(i) + "     1\n";
    for (int i = 2; i <= 8; ++i) r += "      1     " + std::to_string(i) + "     1     1\n";
    return r + " /END          0    0\n";
}

// An SD record of carbon monoxide with its own atom and property lines.
std::string sdco(const std::string &name, const std::string &cline, const std::string &props = "")
{
    // The carbon is atom 1 and the oxygen atom 2, joined by a triple bond. Atom numbers in the
    // property lines and in the expected messages follow this order.
    return hxtest::sdrec(name, {cline, hxtest::atomline(1.1, 0, 0, "O")}, {hxtest::bondline(1, 2, 3)}, props);
}

// The plain carbon line, without a charge code or a mass difference, for records whose faulty
// value stands in the property lines and for the good records.
const std::string carbon = hxtest::atomline(0, 0, 0, "C");

// The text stops after two of the three announced values, so the caller has to append the value of
// atom 3 with its newline. ATOPROP declares ACHARGE as a property of type R here, and a bad value
// is then reported by rctx3d(). A bare ACHARGE block without that declaration is reported by
// rctxchg(), so the two forms test different checks.
const std::string chargeprop = " /ATOPROP      1    4\nACHARGE\n[au]\nformal charge\nR\n /ACHARGE      3    3\n0\n0\n";

// One row of the table: a refused record, the good one that follows it in the same input, and the
// message expected. The refused record has to be named "bad" and the good one "good", since the
// test tells them apart in the output by these names.
struct badvalue {
    // Becomes the last part of the test's name, so it must be unique within the table and made of
    // letters, digits and underscores.
    const char *what;
    const char *cmdline;
    std::string bad;   // the refused record
    std::string good;  // the record after it
    // Matched as a part of the message stream. The rmdl() rows end at "(Record no. " and so leave
    // the number after it open.
    const char *message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// badvalue. Otherwise a failing row would be shown as the raw bytes of the struct.
void PrintTo(const badvalue &c, std::ostream *os)
{
    *os << c.what;
}

class ReadersRefuse : public ::testing::TestWithParam<badvalue> {};

// Several rows use numbers that would look valid after a cut to 32 bits. 4294967299 is 2^32 + 3
// and would pass as bond order 3, 4294967297 would pass as isotope 1, and -4294967296 would become
// charge 0. The message has to quote the number as it stands in the record, which shows that the
// check came before any narrowing.
TEST_P(ReadersRefuse, TheRecordWithAMessageAndGoOn)
{
    const badvalue &c = GetParam();
    // Both records go through one run, so the second one also shows that the reader found the
    // start of the next record after giving up on the first.
    const hxtest::result r = hxtest::run(c.cmdline, c.bad + c.good);
    EXPECT_THAT(r.msg, HasSubstr(c.message));
    // The refused record still counts as read. The newline in front keeps the 2 from matching the
    // last digit of a larger number such as 12.
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 1 converted\n"));
    EXPECT_THAT(r.out, HasSubstr("good\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("bad\n")));
    // The good records are neutral, so a charge line in SD output would have to come from the
    // refused record, for instance from a value left behind in shared state.
    EXPECT_THAT(r.out, Not(HasSubstr("M  CHG")));
}

// Without -i the input is taken as SD, which is why the SD rows name just their output type.
const char *const ctxtosd = "halvex -d no3d -i t=ctx -o t=sdf";
const char *const smitosd = "halvex -d no3d -i t=smiles -o t=sdf";
const char *const mol2tosd = "halvex -d no3d -i t=mol2 -o t=sdf";
const char *const moltosd = "halvex -d no3d -i t=mol -o t=sdf";

// The record with one of its texts replaced.
std::string edited(std::string r, const std::string &from, const std::string &to)
{
    // Replaces the first occurrence. If the text is not there, find() gives npos and replace()
    // throws std::out_of_range, so a pattern that no longer matches the helper's output fails the
    // test and does not pass an unchanged record. Where columns matter the new text has the old
    // length, as with "   1.5000" and "      nan", nine characters each.
    return r.replace(r.find(from), from.size(), to);
}

// An ethane without its hydrogens, whose types leave no charge to guess, as
// a MOL2 record with its counts line as given.
std::string m2ethane(const std::string &name, const std::string &counts = "")
{
    // The rows edit this text by its exact spelling: the counts line " 2 1 0 0 0", the x value "
    // 1.5000" of the second atom, and the end of the first atom's line. A change of the atoms here
    // has to be followed there.
    const std::string r = hxtest::mol2rec(name, {{"C1", "C.3"}, {"C2", "C.3"}}, {{1, 2, "1"}}, "", "NO_CHARGES");
    return counts.empty() ? r : edited(r, " 2 1 0 0 0\n", counts);
}

// Carbon monoxide as a MOL record.
std::string molco(const std::string &name)
{
    // Two rows depend on the text this gives, "   2 MOL" for the number of atoms and "   1.1000"
    // for the x of the oxygen.
    return hxtest::molrec(name, {hxtest::molatom(1, 1, 0, 0, 0, "C1"), hxtest::molatom(2, 7, 1.1, 0, 0, "O1")},
                          {hxtest::molbond(1, 1, 2, 3)});
}

// Some refused values are computed and not read. With 99 free electrons the nitrogen gets 5 - 3 -
// 99 = -97, although 99 is itself within 0..99, so the charge needs a check of its own. SD charge
// code 20 means 4 - 20 = -16, and a mass difference of -9 on hydrogen gives 1 - 9 = -8. The value
// -16.5 is cut to -16 before it is compared and is still out of range. Flag fields take
// -2147483648..4294967295, so both the signed and the unsigned spelling of 32 bits pass.
INSTANTIATE_TEST_SUITE_P(
    Values, ReadersRefuse,
    ::testing::Values(
        badvalue{"CtxOrder100000", ctxtosd, hcn("bad", "100000"), hcn("good"),
                 "ERROR rctxbond(): Bond 2-3 has order 100000 (allowed 1..3)\n"},
        badvalue{"CtxOrder4", ctxtosd, hcn("bad", "4"), hcn("good"),
                 "ERROR rctxbond(): Bond 2-3 has order 4 (allowed 1..3)\n"},
        badvalue{"CtxOrder0", ctxtosd, hcn("bad", "0"), hcn("good"),
                 "ERROR rctxbond(): Bond 2-3 has order 0 (allowed 1..3)\n"},
        badvalue{"CtxOrderMinus1", ctxtosd, hcn("bad", "-1"), hcn("good"),
                 "ERROR rctxbond(): Bond 2-3 has order -1 (allowed 1..3)\n"},
        badvalue{"CtxChargeValue5000", ctxtosd, hcn("bad", "3", chargeprop + "5000\n"), hcn("good"),
                 "ERROR rctx3d(): Atom 3 has charge 5000 (allowed -15..15)\n"},
        badvalue{"CtxChargeValueTruncated", ctxtosd, hcn("bad", "3", chargeprop + "-16.5\n"), hcn("good"),
                 "ERROR rctx3d(): Atom 3 has charge -16 (allowed -15..15)\n"},
        badvalue{"CtxChargeBlock", ctxtosd, hcn("bad", "3", " /ACHARGE      3    3\n0\n0\n5000\n"), hcn("good"),
                 "ERROR rctxchg(): Atom 3 has charge 5000 (allowed -15..15)\n"},
        badvalue{"CtxChargeFromFreeElectrons", ctxtosd, hcn("bad", "3", "", "    3    7 99    4    4\n"),
                 hcn("good"), "ERROR rctx3d(): Atom 3 has charge -97 from its free electrons (allowed -15..15)\n"},
        badvalue{"CtxIsotope1000", ctxtosd, hcn("bad", "3", " /ISOTOPE      1    1\n  2 1000\n"), hcn("good"),
                 "ERROR rctxiso(): Atom 2 has isotope 1000 (allowed 1..999)\n"},
        badvalue{"CtxIsotopeMinus1", ctxtosd, hcn("bad", "3", " /ISOTOPE      1    1\n  2 -1\n"), hcn("good"),
                 "ERROR rctxiso(): Atom 2 has isotope -1 (allowed 1..999)\n"},
        // A record whose bonds cannot all be read.
        badvalue{"CtxSelfBond", ctxtosd, hcnbonds("bad", 5, "      1     1     1     1\n" + hcnbondlines),
                 hcn("good"), "ERROR rctxbond(): Bond 1-1 bonds an atom to itself\n"},
        badvalue{"CtxBondOutOfRange", ctxtosd, hcnbonds("bad", 5, hcnbondlines + "      5     3     4     1\n"),
                 hcn("good"), "ERROR rctxbond(): Bond 3-4 out of range\n"},
        badvalue{"CtxBondLineWithoutBond", ctxtosd,
                 hcnbonds("bad", 5, "      1     1     2     1\n      2     x\n" + hcnbondlines.substr(26)),
                 hcn("good"), "ERROR rctxbond(): Line 2 of the BONDS block holds no bond\n"},
        badvalue{"CtxBondsBlockShort", ctxtosd, hcnbonds("bad", 4, hcnbondlines.substr(0, 52)), hcn("good"),
                 "ERROR rctxbond(): BONDS block ends after 2 of its 4 lines\n"},
        badvalue{"CtxNoRoomForBond", ctxtosd, sevenh(), hcn("good"),
                 "ERROR rctxbond(): No room for bond 1-8 (at most 6 neighbours)\n"},
        // Charges and isotopes of SD records that no writer can hold.
        badvalue{"SdChg100", "halvex -d no3d -o t=ctx", sdco("bad", carbon, "M  CHG  1   1 100\n"), sdco("good", carbon),
                 "\nERROR rmdl(): Atom 1 has charge 100 (allowed -15..15) (Record no. "},
        badvalue{"SdChgMinus16", "halvex -d no3d -o t=ctx", sdco("bad", carbon, "M  CHG  2   1  -1   2 -16\n"),
                 sdco("good", carbon), "\nERROR rmdl(): Atom 2 has charge -16 (allowed -15..15) (Record no. "},
        badvalue{"SdIso5000", "halvex -d no3d -o t=ctx", sdco("bad", carbon, "M  ISO  1   1 5000\n"),
                 sdco("good", carbon), "\nERROR rmdl(): Atom 1 has isotope 5000 (allowed 1..999) (Record no. "},
        badvalue{"SdIsoMinus1", "halvex -d no3d -o t=ctx", sdco("bad", carbon, "M  ISO  1   2  -1\n"),
                 sdco("good", carbon), "\nERROR rmdl(): Atom 2 has isotope -1 (allowed 1..999) (Record no. "},
        badvalue{"SdChargeCode20", "halvex -d no3d -o t=ctx", sdco("bad", hxtest::atomline(0, 0, 0, "C", 20)),
                 sdco("good", carbon), "\nERROR rmdl(): Atom 1 has charge -16 (allowed -15..15) (Record no. "},
        badvalue{"SdMassDifference", "halvex -d no3d -o t=ctx", sdco("bad", hxtest::atomline(0, 0, 0, "H", 0, -9)),
                 sdco("good", carbon), "\nERROR rmdl(): Atom 1 has isotope -8 (allowed 1..999) (Record no. "},
        badvalue{"SmilesCurly99999", smitosd, "C{+99999} bad\n", "CCO good\n",
                 "ERROR smilesct(): Reading atomic charge qualifier\n   C{+99999}\n     ^\n"},
        badvalue{"SmilesCurly16", smitosd, "C{-16} bad\n", "CCO good\n",
                 "ERROR smilesct(): Reading atomic charge qualifier\n   C{-16}\n     ^\n"},
        badvalue{"SmilesSigns16", smitosd, "[C++++++++++++++++] bad\n", "CCO good\n",
                 "ERROR smilesct(): Reading atomic charge qualifier\n   [C++++++++++++++++]\n     ^\n"},
        // Integers that no int holds, and values that do fit one but not
        // the field: refused as read, never wrapped, cut or overflowing
        // what is computed from them.
        badvalue{"CtxFreeElectronsBeyondInt", ctxtosd, hcn("bad", "3", "", "    3    7 -2147483649    4    4\n"),
                 hcn("good"), "ERROR rctxatom(): Atom 3 has free electrons -2147483649 (allowed 0..99)\n"},
        badvalue{"CtxFreeElectronsIntMin", ctxtosd, hcn("bad", "3", "", "    3    7 -2147483648    4    4\n"),
                 hcn("good"), "ERROR rctxatom(): Atom 3 has free electrons -2147483648 (allowed 0..99)\n"},
        badvalue{"CtxFreeElectrons2000000000", ctxtosd, hcn("bad", "3", "", "    3    7  2000000000    4    4\n"),
                 hcn("good"), "ERROR rctxatom(): Atom 3 has free electrons 2000000000 (allowed 0..99)\n"},
        badvalue{"CtxElementCodeBeyondInt", ctxtosd, hcn("bad", "3", "", "    3    99999999999  2    4    4\n"),
                 hcn("good"),
                 "ERROR rctxatom(): Atom 3 has element code 99999999999 (allowed -2147483648..2147483647)\n"},
        badvalue{"CtxLabelBeyondInt", ctxtosd, hcn("bad", "3", "", "    99999999999    7  2    4    4\n"), hcn("good"),
                 "ERROR rctxatom(): Atom 3 has label 99999999999 (allowed -2147483648..2147483647)\n"},
        badvalue{"CtxAtomCountBeyondInt", ctxtosd, edited(hcn("bad"), "  1  1   3\n", "  1  1   99999999999\n"),
                 hcn("good"), "ERROR rctxmol(): 99999999999 atoms, more than a record can hold (100000)\n"},
        badvalue{"CtxBondAtomBeyondInt", ctxtosd,
                 hcnbonds("bad", 5, hcnbondlines + "      5     3     4294967298     1\n"), hcn("good"),
                 "ERROR rctxbond(): Bond 3-4294967298 out of range\n"},
        badvalue{"CtxOrderBeyondInt", ctxtosd, hcn("bad", "4294967299"), hcn("good"),
                 "ERROR rctxbond(): Bond 2-3 has order 4294967299 (allowed 1..3)\n"},
        badvalue{"CtxChargeBlockBeyondInt", ctxtosd, hcn("bad", "3", " /ACHARGE      3    3\n0\n0\n-4294967296\n"),
                 hcn("good"), "ERROR rctxchg(): Atom 3 has charge -4294967296 (allowed -15..15)\n"},
        badvalue{"CtxIsotopeBeyondInt", ctxtosd, hcn("bad", "3", " /ISOTOPE      1    1\n  2 4294967297\n"),
                 hcn("good"), "ERROR rctxiso(): Atom 2 has isotope 4294967297 (allowed 1..999)\n"},
        badvalue{"CtxStereoDescriptorBeyondInt", ctxtosd,
                 hcn("bad", "3", " /HIGEOM       1    1\n    2 99999999999    1    3    0    0    0    0\n"), hcn("good"),
                 "ERROR rctxhgeo(): Atom 2 has stereo descriptor 99999999999 (allowed -2147483648..2147483647)\n"},
        badvalue{"CtxAtomFlagsBeyond32Bits", ctxtosd, hcn("bad", "3", " /ALABEL       1    1\n  2 4294967296\n"),
                 hcn("good"), "ERROR rctxalab(): Atom 2 has flags 4294967296 (allowed -2147483648..4294967295)\n"},
        badvalue{"CtxBondFlagsBeyond32Bits", ctxtosd, hcn("bad", "3", " /BLABEL       1    1\n  2   3 -4294967297\n"),
                 hcn("good"), "ERROR rctxblab(): Bond 2-3 has flags -4294967297 (allowed -2147483648..4294967295)\n"},
        badvalue{"CtxIntPropertyBeyondInt", ctxtosd,
                 hcn("bad", "3", " /ATOPROP      1    4\nQINT\n[e]\nint values\nI\n /QINT         3    3\n1\n99999999999\n"),
                 hcn("good"), "ERROR rctxprop(): Value 2 of QINT is 99999999999 (allowed -2147483648..2147483647)\n"},
        badvalue{"SdChg99999999999", "halvex -d no3d -o t=ctx", sdco("bad", carbon, "M  CHG  1   1 99999999999\n"),
                 sdco("good", carbon),
                 "\nERROR rmdl(): Atom 1 has charge 99999999999 (allowed -15..15) (Record no. "},
        badvalue{"SdChg1000000000", "halvex -d no3d -o t=ctx", sdco("bad", carbon, "M  CHG  1   1 1000000000\n"),
                 sdco("good", carbon), "\nERROR rmdl(): Atom 1 has charge 1000000000 (allowed -15..15) (Record no. "},
        badvalue{"SdIso4294967297", "halvex -d no3d -o t=ctx", sdco("bad", carbon, "M  ISO  1   2 4294967297\n"),
                 sdco("good", carbon), "\nERROR rmdl(): Atom 2 has isotope 4294967297 (allowed 1..999) (Record no. "},
        badvalue{"Mol2AtomCountBeyondInt", mol2tosd, m2ethane("bad", " 4294967298 1 0 0 0\n"), m2ethane("good"),
                 "ERROR rsyb2(): Error reading counts in line 3\n"},
        badvalue{"Mol2BondCountBeyondInt", mol2tosd, m2ethane("bad", " 2 4294967297 0 0 0\n"), m2ethane("good"),
                 "ERROR rsyb2(): Error reading counts in line 3\n"},
        badvalue{"Mol2NegativeBondCount", mol2tosd, m2ethane("bad", " 2 -1 0 0 0\n"), m2ethane("good"),
                 "ERROR rsyb2(): Error reading counts in line 3\n"},
        badvalue{"MolAtomCountBeyondInt", moltosd, edited(molco("bad"), "   2 MOL", "99999999999 MOL"), molco("good"),
                 "ERROR rsyb(): Bad count in line 1\n"},
        // Coordinates and charges that are no finite numbers would be
        // taken for places and charges.
        badvalue{"Mol2CoordinateNotANumber", mol2tosd, edited(m2ethane("bad"), "   1.5000", "      nan"),
                 m2ethane("good"), "ERROR rsyb2(): Error parsing atom in line 9\n"},
        badvalue{"Mol2CoordinateBeyondDouble", mol2tosd, edited(m2ethane("bad"), "0.0000 C.3", "1e400 C.3"),
                 m2ethane("good"), "ERROR rsyb2(): Error parsing atom in line 8\n"},
        badvalue{"Mol2ChargeInfinite", mol2tosd, edited(m2ethane("bad"), "UNL1     0.0000", "UNL1 -inf"),
                 m2ethane("good"), "ERROR rsyb2(): Error parsing atom in line 8\n"},
        badvalue{"MolCoordinateNotANumber", moltosd, edited(molco("bad"), "   1.1000", "      nan"), molco("good"),
                 "ERROR rsyb(): Error parsing atom in line 3\n"},
        badvalue{"CtxCoordinateNotANumber", ctxtosd,
                 hcn("bad", "3", " /3DCOORD      3    3\n   1 0 0 0\n   2 nan 0 0\n   3 2.2 0 0\n"), hcn("good"),
                 "ERROR rctxcoo(): Coordinates of atom 2 are not finite numbers\n"},
        badvalue{"Ctx2DCoordinateInfinite", ctxtosd,
                 hcn("bad", "3", " /2DCOORD      5    5\n\n\n  1 0 0\n  2 1 inf\n  3 2 0\n"), hcn("good"),
                 "ERROR rctxcoo2(): Coordinates of atom 2 are not finite numbers\n"},
        badvalue{"SmilesIsotopeDigits", smitosd, "[99999999999C] bad\n", "CCO good\n",
                 "ERROR smilesct(): Isotopic mass error\n   [99999999999C]\n    ^\n"},
        badvalue{"SmilesChargeDigits", smitosd, "[C+99999999999] bad\n", "CCO good\n",
                 "ERROR smilesct(): Reading bracketed atom\n   [C+99999999999]\n       ^\n"},
        badvalue{"SmilesHydrogenDigits", smitosd, "[CH99999999999] bad\n", "CCO good\n",
                 "ERROR smilesct(): Reading bracketed atom\n   [CH99999999999]\n       ^\n"},
        badvalue{"SmilesRingLabelDigits", smitosd, "C%99999999999C bad\n", "CCO good\n",
                 "ERROR smilesct(): Closing ring\n"}),
    [](const ::testing::TestParamInfo<badvalue> &i) { return std::string(i.param.what); });

// The counterpart of the table above: the outermost values still allowed must go through, so that
// a bound set one too tight is noticed as well.
TEST(ReadersRefuse, ValuesAtTheLimitsAreTaken)
{
    // The charge goes in through the declared property and lands on atom 3, the isotope through
    // its own block on atom 2. They sit in separate records so that each limit is met by itself.
    hxtest::result r = hxtest::run(ctxtosd, hcn("a", "3", chargeprop + "-15\n") +
                                                hcn("b", "3", " /ISOTOPE      1    1\n  2 999\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    EXPECT_THAT(r.out, HasSubstr("M  CHG  1   3 -15\n"));
    // (the writer puts 0 for a mass this far off the nominal one)
    EXPECT_THAT(r.out, HasSubstr("M  ISO  1   2"));
    // Both spellings of a charge are tried at the limit, the number in curly brackets and a row of
    // fifteen signs. One sign more is a refused row of the table.
    r = hxtest::run(smitosd, "C{+15} a\n[C+++++++++++++++] b\n");
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    // The first record has its values in property lines, the second in the atom line: charge code
    // 19 gives 4 - 19 = -15, and a mass difference of 99 on carbon gives 12 + 99 = 111, well
    // inside 1..999.
    r = hxtest::run("halvex -d no3d -o t=ctx", sdco("a", carbon, "M  CHG  2   1 -15   2  15\nM  ISO  1   1 999\n") +
                                                   sdco("b", hxtest::atomline(0, 0, 0, "C", 19, 99)));
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR rmdl()")));
    EXPECT_THAT(r.out, HasSubstr(" /ISOTOPE      1    1\n  1 999\n"));
    // The charges of atoms 1 and 2 on successive lines, which shows that both ends of the range
    // arrive unchanged and in atom order.
    EXPECT_THAT(r.out, HasSubstr("\n-15\n15\n"));
    // An SD isotope of 0 says none: the atom keeps the mass its line gives.
    r = hxtest::run("halvex -d no3d -o t=ctx", sdco("c", hxtest::atomline(0, 0, 0, "C", 0, 1), "M  ISO  1   1   0\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR rmdl()")));
    // 12 + 1 = 13 from the mass difference. The 0 of the M  ISO line lies outside 1..999, yet it
    // must neither be refused nor overwrite this mass.
    EXPECT_THAT(r.out, HasSubstr(" /ISOTOPE      1    1\n  1 13\n"));
}

// The writers on a molecule built in place: ethane, one value set out of
// what a V2000 connection table holds.
struct unfit {
    const char *what;
    // A plain function pointer, so the lambdas in the table cannot capture anything. They work on
    // the global curmol, which must hold the two-atom molecule before the call.
    void (*set)();
    // The middle of the message, naming value and atom or bond. The test adds the "ERROR wmdl(): "
    // before it and the common ending after it.
    const char *message;
};

void PrintTo(const unfit &c, std::ostream *os)
{
    *os << c.what;
}

class MdlWriterRefuses : public ::testing::TestWithParam<unfit> {};

// Both writers must report under the name wmdl() and with the same text. The molecule is built
// anew for each of them, so the second does not depend on what the first left behind.
TEST_P(MdlWriterRefuses, AValueTheConnectionTableCannotHold)
{
    const unfit &c = GetParam();
    for (auto writer : {formats::wmdl, formats::wrdf}) {
        // A fresh capture for each writer. The comparisons below are for equality, so text from an
        // earlier pass would make them fail.
        hxtest::direct d("");
        // Gives back the molecule that curmol still points to before the pointer is overwritten.
        // On the second pass that is the one built for the first writer.
        core::freemol(curmol);
        curmol = core::newmol(2);
        // newmol(2) is followed by an explicit atom count, and atoms are numbered from 1. The
        // count and the elements are set before setbond(), which takes no molecule argument and
        // works on curmol.
        curmol->nat = 2;
        curmol->at(1).sy = curmol->at(2).sy = 6;
        core::setbond(1, 2, 1);
        xyz.clear();
        // One flat point for each of the two atoms, with xyz emptied, so the molecule has 2D
        // coordinates alone.
        xy.assign(2, vec2{0.0, 0.0});
        // Comes last, after the valid ethane is complete, so that the one bad value is not
        // overwritten. The order rows rely on this, as they set the bond 1-2 a second time.
        c.set();
        writer(1);
        // The output must be empty and not merely lack the bad value: the check has to come before
        // the first line of the record is written, or half a record would remain.
        EXPECT_EQ(d.out(), "");
        EXPECT_EQ(d.msg(), std::string("ERROR wmdl(): ") + c.message +
                               " does not fit into a V2000 connection table, record not written\n");
    }
    // Done once after the loop, for the molecule of the last pass. The pointer is cleared right
    // after the release, so that a later test in the same process does not meet a dangling curmol.
    core::freemol(curmol);
    curmol = nullptr;
    xy.clear();
}

// The rows lie one step outside a limit or far beyond it. A charge of 16 or -16 would still fit
// into three columns, so those rows show that the writer keeps to the range -15..15 and does not
// just measure the width.
INSTANTIATE_TEST_SUITE_P(
    Values, MdlWriterRefuses,
    ::testing::Values(unfit{"Charge5000", [] { curmol->at(2).ch = 5000; }, "Charge 5000 of atom 2"},
                      unfit{"Charge16", [] { curmol->at(1).ch = 16; }, "Charge 16 of atom 1"},
                      unfit{"ChargeMinus16", [] { curmol->at(1).ch = -16; }, "Charge -16 of atom 1"},
                      unfit{"Isotope1000", [] { curmol->at(2).isotope = 1000; }, "Isotope 1000 of atom 2"},
                      unfit{"IsotopeMinus1", [] { curmol->at(2).isotope = -1; }, "Isotope -1 of atom 2"},
                      unfit{"Radical3", [] { curmol->at(1).ra = 3; }, "Radical 3 of atom 1"},
                      unfit{"RadicalMinus1", [] { curmol->at(1).ra = -1; }, "Radical -1 of atom 1"},
                      unfit{"Order4", [] { core::setbond(1, 2, 4); }, "Bond 1-2 of order 4"},
                      unfit{"Order0", [] { core::setbond(1, 2, 0); }, "Bond 1-2 of order 0"},
                      unfit{"Order100000", [] { core::setbond(1, 2, 100000); }, "Bond 1-2 of order 100000"}),
    [](const ::testing::TestParamInfo<unfit> &i) { return std::string(i.param.what); });

TEST(MdlWriterRefuses, ARecordReadWithAChargeBeyondTheLimitsCountsFailed)
{
    // "M  CHG" holds three columns; -15..15 is what the MDL readers take.
    // The SD reader refuses the value before any writer sees it.
    const std::string wide = hxtest::sdrec("wide", {hxtest::atomline(0, 0, 0, "C"), hxtest::atomline(1.3, 0.75, 0, "O")},
                                           {hxtest::bondline(1, 2, 1)}, "M  CHG  1   2 100\n");
    // The refused record stands between two good ones, so the count of 2 converted needs the
    // reader to carry on after it. The value 100 fills its three columns exactly and is thus read
    // whole, then refused for its range.
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=rdf", hxtest::ethanol("a") + wide + hxtest::ethanol("b"));
    EXPECT_THAT(r.msg, HasSubstr("\nERROR rmdl(): Atom 2 has charge 100 (allowed -15..15) (Record no. "));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR wmdl()")));
    EXPECT_THAT(r.msg, HasSubstr("\n3 record(s) read, 2 converted\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("wide\n")));
}

// The widths of fixed columns: what "%<width>d" and "%<width>.<prec>f"
// write in at most width characters.
TEST(FixedColumns, NumbersThatFitTheirWidth)
{
    using formats::intfits;
    using formats::realfits;
    // Checked at compile time, which needs intfits() to be constexpr. The sign takes a column:
    // width 4 holds 9999 but goes down to -999 and no further.
    static_assert(intfits(9999, 4) && !intfits(10000, 4) && intfits(-999, 4) && !intfits(-1000, 4));
    static_assert(intfits(0, 1) && !intfits(-1, 1) && intfits(99, 2) && !intfits(100, 2) && intfits(-9, 2));
    // Ten digits and a sign make 11 characters, the longest text of a 32-bit integer.
    static_assert(!intfits(-2147483648L, 10) && intfits(-2147483648L, 11));
    struct row {
        double v;
        int width, prec;
        bool fits;
    };
    // The width counts after rounding. 9999.99996 becomes 10000.0000, ten characters for a width
    // of 9, while -999.99994 becomes -999.9999 and just fits. With width 14 and precision 6, seven
    // digits, the point and six decimals fill the field, or six digits if there is a minus sign.
    // NaN and infinity are refused although their printed text would be short enough.
    const row rows[] = {
        {9999.9999, 9, 4, true},     {9999.99996, 9, 4, false}, {-999.99994, 9, 4, true}, {-999.99995, 9, 4, false},
        {-1234.5678, 9, 4, false},   {12.5, 9, 4, true},        {9999999.0, 14, 6, true}, {-999999.4, 14, 6, true},
        {10000000.0, 14, 6, false},  {-1000000.0, 14, 6, false}, {1e300, 14, 6, false},
        {std::nan(""), 14, 6, false}, {HUGE_VAL, 9, 4, false},
    };
    // Value and width are added to the failure text because the loop gives the rows no names.
    for (const row &r : rows) EXPECT_EQ(realfits(r.v, r.width, r.prec), r.fits) << r.v << " " << r.width;
}

}  // namespace
