// SD and RD conversion through the engine call: unchanged records come back
// line for line, and every malformed record is reported, written back as it
// was read and leaves the records around it intact.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"

namespace {

using hxtest::atomline;
using hxtest::bondline;
using hxtest::ethanol;
using hxtest::lines;
using hxtest::sdrec;
using ::testing::HasSubstr;
using ::testing::Not;

const char *const sdprog = "HALVEX-API 3.10 0090  09.03.2004\n";
const std::regex progline2(" Whalvex  MMDDYYHHmm[23]D 1   1\\.00000     0\\.00000 \n");

// Compares input and output record by record: equal but for lines 2 and 3
// of each record, which carry the program line and the program stamp.
void expectpassthrough(const std::string &in, const std::string &out)
{
    const std::vector<std::string> a = lines(in), b = lines(out);
    ASSERT_EQ(a.size(), b.size());
    size_t start = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const size_t k = i - start;
        if (k == 1) {
            EXPECT_TRUE(std::regex_match(b[i], progline2)) << "line " << i + 1 << ": " << b[i];
        } else if (k == 2) {
            EXPECT_EQ(b[i], sdprog) << "line " << i + 1;
        } else {
            EXPECT_EQ(b[i], a[i]) << "line " << i + 1;
        }
        if (a[i] == "$$$$\n") start = i + 1;
    }
}

TEST(MdlConvert, UnchangedRecordsPassThrough)
{
    const std::string in = hxtest::fixture("formats/data/rdkit_sample.sdf");
    ASSERT_FALSE(in.empty());
    const hxtest::result r = hxtest::run("halvex -d no3d", in);
    expectpassthrough(in, r.out);
    EXPECT_THAT(r.msg, HasSubstr("\n200 record(s) read, 200 converted\n"));
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR")));
}

// A malformed record between two good ones: its message, the record written
// back unchanged from the buffer, the good records converted.
struct badcase {
    const char *what;
    std::string record;
    const char *message;
};

std::vector<badcase> badcases()
{
    const std::string c = atomline(0, 0, 0, "C");
    const std::string hdr = "bad\n  hxtest  01010412302D\n\n";
    std::vector<std::string> seven(8, c);
    std::vector<std::string> sevenb;
    for (int i = 2; i <= 8; ++i) sevenb.push_back(bondline(1, i, 1));
    std::string binary = atomline(0, 0, 0, "C");
    binary.replace(0, 12, "\x01\x7f\xff\x80\x1b\xfe\x02\x03\x04\x05\x06\x07");
    return {
        {"short atom line", sdrec("bad", {"    1.0000    2.0000\n"}, {}), "Can't read atom block"},
        {"non-numeric coordinate", sdrec("bad", {"    1.0000       abc    0.0000 C   0  0\n"}, {}),
         "Can't read atom block"},
        {"binary bytes", sdrec("bad", {binary}, {}), "Can't read atom block"},
        {"missing counts line", hdr + "$$$$\n", "Can't read counts line"},
        {"counts line of letters", hdr + "abc def\nM  END\n$$$$\n", "Can't read counts line"},
        {"V3000 connection table",
         hdr + "  0  0  0  0  0  0  0  0  0  0999 V3000\nM  V30 BEGIN CTAB\nM  V30 COUNTS 1 0 0 0 0\n"
               "M  V30 BEGIN ATOM\nM  V30 1 C 0 0 0 0\nM  V30 END ATOM\nM  V30 END CTAB\nM  END\n$$$$\n",
         "Can't read counts line"},
        {"more atoms counted than given", hdr + "  3  0  0  0  0  0  0  0  0  0999 V2000\n" + c + c + "M  END\n$$$$\n",
         "Can't read atom block"},
        {"more bonds counted than given",
         hdr + "  2  3  0  0  0  0  0  0  0  0999 V2000\n" + c + c + bondline(1, 2, 1) + "M  END\n$$$$\n",
         "Can't read bond block"},
        {"bond atom out of range", sdrec("bad", {c, c}, {bondline(1, 9, 1)}), "Bond atoms out of range"},
        {"bond given twice", sdrec("bad", {c, c, c}, {bondline(1, 2, 1), bondline(2, 1, 1)}), "Bond given twice"},
        {"more bonds given than counted",
         hdr + "  3  1  0  0  0  0  0  0  0  0999 V2000\n" + c + c + c + bondline(1, 2, 1) + bondline(2, 3, 1) +
             "M  END\n$$$$\n",
         "More atom or bond lines than counted"},
        {"more atoms given than counted",
         hdr + "  2  0  0  0  0  0  0  0  0  0999 V2000\n" + c + c + c + "M  END\n$$$$\n",
         "More atom or bond lines than counted"},
        {"bond atom zero", sdrec("bad", {c, c}, {bondline(0, 2, 1)}), "Bond atoms out of range"},
        {"seventh bond", sdrec("bad", seven, sevenb), "Valence error reading a new bond"},
        {"unknown bond type", sdrec("bad", {c, c}, {bondline(1, 2, 5)}), "Unknown bond type (set 1)"},
        {"non-numeric bond type", sdrec("bad", {c, c}, {"  1  2  x  0\n"}), "Unknown bond type (set 1)"},
        {"three-letter symbol", sdrec("bad", {atomline(0, 0, 0, "Cxx")}, {}), "Extra character after element symbol"},
        {"one header line", "bad\n$$$$\n", "Can't read 2nd header line"},
        {"two header lines", "bad\n  hxtest\n$$$$\n", "Can't read 3rd header line"},
        {"empty record", "$$$$\n", "Can't read 2nd header line"},
    };
}

TEST(MdlConvert, MalformedRecordsAreReportedAndKept)
{
    for (const badcase &c : badcases()) {
        SCOPED_TRACE(c.what);
        const std::string a = ethanol("first"), b = ethanol("last");
        const hxtest::result r = hxtest::run("halvex -d no3d", a + c.record + b);
        EXPECT_THAT(r.msg, HasSubstr(std::string("\nERROR rmdl(): ") + c.message + " (Record no. "));
        EXPECT_THAT(r.msg, HasSubstr("\n### RECORD no.:  2 discarded ##################\n"
                                     "   Insufficient structural information\n"
                                     "   Writing original record from buffer\n"));
        EXPECT_THAT(r.msg, HasSubstr("\n3 record(s) read, 2 converted\n"));
        // The first record, then the bad one as it was read, then the last.
        const size_t p = r.out.find("$$$$\n") + 5;
        EXPECT_EQ(lines(r.out.substr(0, p)).size(), lines(a).size());
        EXPECT_EQ(r.out.compare(p, c.record.size(), c.record), 0) << r.out;
        const std::vector<std::string> lb = lines(r.out.substr(p + c.record.size()));
        ASSERT_EQ(lb.size(), lines(b).size());
        EXPECT_EQ(lb[0], "last\n");
    }
}

TEST(MdlConvert, MarkersCountOnlyAsWholeLines)
{
    // Data items whose values hold the markers inside them.
    const std::string odd = sdrec("odd", {atomline(0, 0, 0, "C"), atomline(1, 0, 0, "O")}, {bondline(1, 2, 1)}, "",
                                  "> <A>\nx$$$$\n\n> <B>\nM  END of it\n$$$$ not an end\n\n");
    const std::string in = ethanol("first") + odd + ethanol("last");
    const hxtest::result r = hxtest::run("halvex -d no3d", in);
    EXPECT_THAT(r.msg, HasSubstr("\n3 record(s) read, 3 converted\n"));
    expectpassthrough(in, r.out);
}

TEST(MdlConvert, TextAfterTheEndMarkerStillEndsTheRecord)
{
    // A line that begins with "$$$$" ends the record, but inside a data
    // item's value, where only "$$$$" alone does.
    auto ending = [](std::string r, const char *end) { return r.replace(r.rfind("$$$$\n"), 5, end); };
    const std::string value = sdrec("v", {atomline(0, 0, 0, "C"), atomline(1, 0, 0, "O")}, {bondline(1, 2, 1)}, "",
                                    "> <A>\n$$$$ is a value\n\n");
    const std::string in = ending(ethanol("a"), "$$$$abc\n") + ending(ethanol("b"), "$$$$ \t x\n") +
                           ending(value, "$$$$ and its end\n") + ethanol("c");
    for (const char *cmd : {"halvex -d no3d", "halvex -d no3d -n f=4"}) {
        const hxtest::result r = hxtest::run(cmd, in);
        const bool all = std::string(cmd) == "halvex -d no3d";
        EXPECT_THAT(r.msg, HasSubstr(all ? "\n4 record(s) read, 4 converted\n" : "\n4 record(s) read, 1 converted\n"));
        std::vector<std::string> names;
        const std::vector<std::string> l = lines(r.out);
        for (size_t i = 0; i < l.size(); ++i)
            if (i == 0 || l[i - 1] == "$$$$\n") names.push_back(l[i]);
        EXPECT_EQ(names, all ? (std::vector<std::string>{"a\n", "b\n", "v\n", "c\n"}) : std::vector<std::string>{"c\n"});
        EXPECT_THAT(r.out, Not(HasSubstr("abc")));
        EXPECT_THAT(r.out, Not(HasSubstr("$$$$ \t x")));
        if (all) {
            EXPECT_THAT(r.out, HasSubstr("> <A>\n$$$$ is a value\n\n$$$$\n"));
        }
    }
}

// A record whose end line was lost ends where the next molfile begins, at
// its name line (the blank one too), when it is no part of a data item.
TEST(MdlConvert, ARecordWithoutItsEndLineEndsWhereTheNextOneBegins)
{
    auto unended = [](const std::string &r) { return r.substr(0, r.size() - 5); };
    const std::string plain = sdrec("plain", {atomline(0, 0, 0, "C"), atomline(1, 0, 0, "O")}, {bondline(1, 2, 2)});
    const struct {
        std::string first, second;
        const char *warning;  // the end of the warning; "" none: the two are one record
    } cases[] = {
        {ethanol("a"), ethanol("b"), " in line 14).\n"},
        {ethanol("a"), ethanol(""), " in line 14).\n"},
        {plain, ethanol("b"), " in line 9).\n"},
        {plain, "\n" + plain.substr(plain.find('\n') + 1), " in line 9).\n"},
        // Text that opens no molfile stays with the record.
        {plain, "note\n  1  2\n\n$$$$\n", ""},
        {plain, "note\n\n$$$$\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first + c.second);
        const std::string in = unended(c.first) + c.second;
        const bool split = c.warning[0] != '\0';
        const hxtest::result r = hxtest::run("halvex -d no3d", in);
        if (split) {
            EXPECT_THAT(r.msg, HasSubstr("\nWARNING rmdl(): No end line \"$$$$\" before the next record (Record no. "));
            EXPECT_THAT(r.msg, HasSubstr(c.warning));
            EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
            expectpassthrough(c.first + c.second, r.out);
            // Passed over, the record ends there too.
            const hxtest::result skip = hxtest::run("halvex -d no3d -n f=2", in);
            EXPECT_THAT(skip.msg, HasSubstr("\n2 record(s) read, 1 converted\n"));
            expectpassthrough(c.second, skip.out);
        } else {
            EXPECT_THAT(r.msg, Not(HasSubstr("WARNING rmdl()")));
            EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
            expectpassthrough(in, r.out);
        }
    }
}

TEST(MdlConvert, LongLinesAreReportedAndKept)
{
    std::string c = atomline(0, 0, 0, "C");
    c.insert(c.size() - 1, std::string(40, ' '));
    const std::string in = sdrec("long", {c, atomline(1, 0, 0, "O")}, {bondline(1, 2, 1)});
    const hxtest::result r = hxtest::run("halvex -d no3d", in);
    EXPECT_THAT(r.msg, HasSubstr("ERROR rmdl(): Line too long (Record no. 1 in line 5).\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    expectpassthrough(in, r.out);
    // A data line longer than the line reader's buffer stays one line.
    const std::string huge = sdrec("huge", {atomline(0, 0, 0, "C")}, {}, "", "> <X>\n" + std::string(70000, 'x') + "\n\n");
    const hxtest::result h = hxtest::run("halvex -d no3d", huge + ethanol("after"));
    EXPECT_THAT(h.msg, HasSubstr(" record(s) read, 2 converted\n"));
    expectpassthrough(huge + ethanol("after"), h.out);
}

TEST(MdlConvert, TruncatedEmptyAndPaddedInputs)
{
    const std::string a = ethanol("first");
    const std::string b = ethanol("last");
    // Cut inside the atom block of the last record.
    const std::string cut = b.substr(0, b.find("    1.3000"));
    hxtest::result r = hxtest::run("halvex -d no3d", a + cut);
    EXPECT_THAT(r.msg, HasSubstr("ERROR rmdl(): Can't read atom block (Record no. 2 in line"));
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 1 converted\n"));
    EXPECT_EQ(r.out.substr(r.out.size() - cut.size()), cut);
    // Cut inside the header of the last record.
    r = hxtest::run("halvex -d no3d", a + "last\n  hxtest\n");
    EXPECT_THAT(r.msg, HasSubstr("ERROR rmdl(): Can't read 3rd header line (Record no. 5 in line 16)"));
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 1 converted\n"));
    // Blank lines after the last record are no record.
    r = hxtest::run("halvex -d no3d", a + "\n\n");
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    // An empty input.
    r = hxtest::run("halvex -d no3d", "");
    EXPECT_EQ(r.out, "");
    EXPECT_THAT(r.msg, HasSubstr("\n0 record(s) read, 0 converted\n"));
}

TEST(MdlConvert, CrLfLines)
{
    std::string in = ethanol("crlf");
    for (size_t p = 0; (p = in.find('\n', p)) != std::string::npos; p += 2) in.insert(p, "\r");
    const hxtest::result r = hxtest::run("halvex -d no3d", in);
    EXPECT_THAT(r.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
    EXPECT_THAT(r.msg, HasSubstr("   Name crlf\n"));
    EXPECT_THAT(r.out, HasSubstr("    1.3000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\r\n"));
}

TEST(MdlConvert, RecordRange)
{
    const std::string in = ethanol("r1") + ethanol("r2") + ethanol("r3");
    const hxtest::result r = hxtest::run("halvex -d no3d -n f=2,t=2", in);
    EXPECT_EQ(r.out.substr(0, 3), "r2\n");
    EXPECT_EQ(lines(r.out).size(), lines(ethanol("r2")).size());
}

// Sorbate drawn as a zigzag, its C=C nearer the methyl "either" (stereo 3),
// the other drawn trans; a sodium counter-ion as atom na (0: none).
std::string sorbate(int na, const char *dim = "2D", double z = 0.0)
{
    std::vector<std::string> atoms;
    for (int k = 0; k < 6; ++k) atoms.push_back(atomline(1.3 * k, k % 2 ? 0.75 : 0.0, k % 2 ? z : 0.0, "C"));
    atoms.push_back(atomline(6.5, 2.25, 0, "O"));
    atoms.push_back(atomline(7.8, 0, 0, "O", 5));
    if (na > 0) atoms.insert(atoms.begin() + (na - 1), atomline(10, 0, 0, "Na", 3));
    auto n = [na](int a) { return na > 0 && a >= na ? a + 1 : a; };
    std::vector<std::string> bonds;
    for (const std::vector<int> &b : std::vector<std::vector<int>>{
             {1, 2, 1, 0}, {2, 3, 2, 3}, {3, 4, 1, 0}, {4, 5, 2, 0}, {5, 6, 1, 0}, {6, 7, 2, 0}, {6, 8, 1, 0}})
        bonds.push_back(bondline(n(b[0]), n(b[1]), b[2], b[3]));
    return sdrec(na > 0 ? "sorbate.na" : "sorbate", atoms, bonds, "", "", dim);
}

// A nitroalkene whose C=C and both N=O bonds are marked "either"; the nitro
// group is read charge-separated, one N=O becoming single.
std::string nitroalkene()
{
    return sdrec("nitro",
                 {atomline(0, 0, 0, "C"), atomline(1.3, 0.75, 0, "C"), atomline(2.6, 0, 0, "C"),
                  atomline(3.9, 0.75, 0, "N"), atomline(3.9, 2.25, 0, "O"), atomline(5.2, 0, 0, "O")},
                 {bondline(1, 2, 1), bondline(2, 3, 2, 3), bondline(3, 4, 1), bondline(4, 5, 2, 3),
                  bondline(4, 6, 2, 3)});
}

// 1,2-Dichloroethene with its hydrogens, its C=C "either": no hydrogen is
// added, so the stored bond lines are written back.
std::string dichloroethene(const char *dim = "2D", double z = 0.0)
{
    return sdrec("dce",
                 {atomline(0, 0, 0, "C"), atomline(1.3, 0.75, z, "C"), atomline(-1.3, 0.75, 0, "Cl"),
                  atomline(2.6, 0, 0, "Cl"), atomline(0, -1.1, 0, "H"), atomline(1.3, 1.85, 0, "H")},
                 {bondline(1, 2, 2, 3), bondline(1, 3, 1), bondline(2, 4, 1), bondline(1, 5, 1), bondline(2, 6, 1)},
                 "", "", dim);
}

// Bromochlorofluoromethane with its hydrogen, its centre drawn "either" (a
// wavy bond, single-bond stereo 4).
std::string wavycentre()
{
    return sdrec("cbrclf",
                 {atomline(0, 0, 0, "C"), atomline(1.3, 0.75, 0, "F"), atomline(-1.3, 0.75, 0, "Cl"),
                  atomline(0, -1.5, 0, "Br"), atomline(0.5, 1.0, 0, "H")},
                 {bondline(1, 2, 1, 4), bondline(1, 3, 1), bondline(1, 4, 1), bondline(1, 5, 1)});
}

// The molfile of an SD record as the only molfile of an RD file.
std::string asrdfile(const std::string &sd)
{
    return "$RDFILE 1\n$DATM 01/01/04 12:00\n$MFMT $MIREG 1\n" + sd.substr(0, sd.find("M  END\n") + 7);
}

// The bond lines with stereo 3 or 4 of every molfile of a text.
std::vector<std::string> eitherlines(const std::string &out)
{
    static const std::regex bond("[ 0-9]{9}  [34]( +[0-9]+)*\n");
    std::vector<std::string> v;
    for (const std::string &l : lines(out))
        if (std::regex_match(l, bond)) v.push_back(l);
    return v;
}

// A double bond read as "either" keeps its stereo 3 on every route that
// writes the bond block afresh without a 3D build, on that bond however the
// atoms were renumbered, and only while it is a double bond; a built model
// or an enumerated isomer has one configuration, also where the stored bond
// lines are written back (no hydrogen added), which lose a wavy bond's 4 too.
TEST(MdlConvert, EitherDoubleBondsStayEitherWithoutABuild)
{
    struct row {
        const char *what, *options;
        std::string in;
        std::vector<std::string> either;  // the bond lines with stereo 3, in output order
        const char *also;                 // another bond line of the output
    };
    const std::string e23 = "  2  3  2  3  0  0  0\n", e34 = "  3  4  2  3  0  0  0\n";
    const std::string e12 = "  1  2  2  3  0  0  0\n";
    const std::string sdn = sorbate(1), rd = hxtest::run("halvex -d no3d -o t=rdf", sdn).out;
    const std::vector<row> rows = {
        {"stored lines", "-d no3d", sdn, {e34}, "  5  6  2  0  0  0  0\n"},
        {"rd output", "-d no3d -o t=rdf", sdn, {e34}, "  5  6  2  0  0  0  0\n"},
        {"rd input", "-d no3d -i t=rdf", rd, {e34}, "  5  6  2  0  0  0  0\n"},
        {"sd from an rd file of its own", "-d no3d -i t=rdf", asrdfile(sdn), {e34}, "  5  6  2  0  0  0  0\n"},
        {"counter-ion removed", "-d no3d,rs", sdn, {e23}, "  4  5  2  0  0  0  0\n"},
        {"crossed fragments renumbered", "-d no3d -o t=rdf", sorbate(4), {e23}, "  4  5  2  0  0  0  0\n"},
        {"charges neutralised", "-d no3d,neu", sdn, {e34}, "  5  6  2  0  0  0  0\n"},
        {"hydrogens added", "-d no3d,wh", sorbate(0, "3D", 0.1), {e23}, "  4  5  2  0  0  0  0\n"},
        {"nitro group", "-d no3d -o t=rdf", nitroalkene(), {e23, "  4  5  2  3  0  0  0\n"},
         "  4  6  1  0  0  0  0\n"},
        {"3D build", "-o t=rdf", nitroalkene(), {}, "  2  3  2  0  0  0  0\n"},
        {"isomers", "-d stergen,no3d -o t=rdf", nitroalkene(), {}, "  2  3  2  0  0  0  0\n"},
        {"hydrogens given, stored lines", "-d no3d", dichloroethene(), {e12}, "  1  3  1  0  0  0  0\n"},
        {"hydrogens given, 3D", "-d no3d", dichloroethene("3D", 0.1), {e12}, "  1  3  1  0  0  0  0\n"},
        {"hydrogens given, built", "", dichloroethene(), {}, "  1  2  2  0  0  0  0\n"},
        {"hydrogens given, built with wh", "-d wh", dichloroethene(), {}, "  1  2  2  0  0  0  0\n"},
        {"hydrogens given, rd built", "-i t=rdf -o t=rdf", asrdfile(dichloroethene()), {},
         "  1  2  2  0  0  0  0\n"},
        {"wavy centre, stored lines", "-d no3d", wavycentre(), {"  1  2  1  4  0  0  0\n"},
         "  1  3  1  0  0  0  0\n"},
        {"wavy centre, built", "", wavycentre(), {}, "  1  2  1  0  0  0  0\n"},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(c.what);
        const hxtest::result r = hxtest::run(std::string("halvex ") + c.options, c.in);
        EXPECT_EQ(eitherlines(r.out), c.either) << r.out;
        EXPECT_THAT(r.out, HasSubstr(c.also));
    }
}

std::string rdfile(const std::vector<std::string> &names)
{
    std::string rd = "$RDFILE 1\n$DATM 01/01/04 12:00\n";
    int k = 0;
    for (const std::string &n : names) {
        const std::string s = ethanol(n);
        rd += "$MFMT $MIREG " + std::to_string(++k) + "\n" + s.substr(0, s.find("M  END\n") + 7) +
              "$DTYPE NAME\n$DATUM " + n + "\n";
    }
    return rd;
}

TEST(MdlConvert, RdFilesRoundTrip)
{
    const std::string in = rdfile({"r1", "r2", "r3"});
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=rdf -o t=rdf", in);
    EXPECT_THAT(r.msg, HasSubstr("\n3 record(s) read, 3 converted\n"));
    const std::vector<std::string> a = lines(in), b = lines(r.out);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].rfind("  hxtest", 0) == 0)
            EXPECT_TRUE(std::regex_match(b[i], progline2)) << b[i];
        else if (i > 0 && a[i - 1].rfind("  hxtest", 0) == 0)
            EXPECT_EQ(b[i], "HALVEX_API 3.10 0090  09.03.2004\n");
        else
            EXPECT_EQ(b[i], a[i]) << "line " << i + 1;
    }
    // Written afresh as RD and read back: the same records.
    const hxtest::result fresh = hxtest::runraw("halvex -d no3d -o t=rdf", ethanol("r1") + ethanol("r2"));
    const hxtest::result back = hxtest::run("halvex -d no3d -i t=rdf -o t=rdf", fresh.out);
    EXPECT_THAT(back.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    EXPECT_EQ(back.out, hxtest::maskstamps(fresh.out));
}

TEST(MdlConvert, RdRecordRangeSkipsWholeRecords)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=rdf -o t=rdf -n f=2", rdfile({"r1", "r2", "r3"}));
    EXPECT_THAT(r.msg, HasSubstr("\n*** RECORD no.:  2 read ***********************\n   Name r2\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n*** RECORD no.:  3 read ***********************\n   Name r3\n"));
    EXPECT_THAT(r.out, HasSubstr("$MFMT $MIREG 2\nr2\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("\nr1\n")));
}

TEST(MdlConvert, MalformedRdRecordIsKeptWhole)
{
    std::string in = rdfile({"r1", "r2", "r3"});
    // The second molfile loses its bond block and its end line.
    const size_t start = in.find("$MFMT $MIREG 2\n");
    const size_t bonds = in.find("  1  2  1  0", start);
    const size_t end = in.find("$DTYPE", start);
    in.erase(bonds, end - bonds);
    const std::string rec2 = in.substr(start, in.find("$MFMT $MIREG 3") - start);
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=rdf -o t=rdf", in);
    EXPECT_THAT(r.msg, HasSubstr("ERROR rmdl(): Can't read bond block (Record no. "));
    EXPECT_THAT(r.msg, HasSubstr("\n3 record(s) read, 2 converted\n"));
    EXPECT_THAT(r.out, HasSubstr(rec2 + "$MFMT $MIREG 3\nr3\n"));
}

}  // namespace
