// The SD and RD writers: records written afresh, the pass-through rewrites,
// the RD file head, and records that do not fit a V2000 connection table.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "core/ctedit.h"
#include "core/mol.h"
#include "engine/registry.h"
#include "engine/runctl.h"
#include "formats/formats.h"
#include "formats/mdl.h"
#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using hxtest::atomline;
using hxtest::bondline;
using hxtest::ethanol;
using hxtest::lines;
using hxtest::sdrec;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// The molfile part of the first RD record of a text, from the line after
// "$DATUM $MFMT" to "M  END".
std::vector<std::string> rdmolfile(const std::string &out)
{
    const size_t p = out.find("$DATUM $MFMT\n") + 13;
    return lines(out.substr(p, out.find("M  END\n", p) + 7 - p));
}

TEST(MdlWriter, FreshRecord)
{
    // Nine charged atoms, a charged radical, an uncharged radical, deuterium,
    // an isotope far off the nominal mass, and a wedge from atom 5 to atom 3.
    std::vector<std::string> atoms;
    for (int i = 0; i < 9; ++i) atoms.push_back(atomline(i, 0, 0, "Na", 3));
    atoms.push_back(atomline(0, 1, 0, "C", 3));
    atoms.push_back(atomline(1, 1, 0, "C", 4));
    atoms.push_back(atomline(2, 1, 0, "D"));
    atoms.push_back(atomline(3, 1, 0, "C"));
    atoms.push_back(atomline(4, 1, 0, "C"));
    const std::string in = sdrec("fresh", atoms, {bondline(10, 11, 1), bondline(14, 13, 1, 1)},
                                 "M  RAD  1  10   2\nM  ISO  1  13  32\n");
    // The time stamp as written: the only test that reads it unmasked.
    const hxtest::result r = hxtest::runraw("halvex -d no3d -o t=rdf", in);
    const std::vector<std::string> m = rdmolfile(r.out);
    ASSERT_EQ(m.size(), 25u) << r.out;
    EXPECT_EQ(m[0], "fresh\n");
    EXPECT_TRUE(std::regex_match(m[1], std::regex(" Whalvex  [0-9]{10}2D 1   1\\.00000     0\\.00000     0\n")));
    EXPECT_EQ(m[2], "HALVEX_API 3.10 0090  09.03.2004\n");
    EXPECT_EQ(m[3], " 14  2  0  0  0  0            999 V2000\n");
    EXPECT_EQ(m[4], "    0.0000    0.0000    0.0000 Na  0  3  0  0  0  0  0  0  0  0  0  0\n");
    EXPECT_EQ(m[13], "    0.0000    1.0000    0.0000 C   0  3  0  0  0  0  0  0  0  0  0  0\n");
    EXPECT_EQ(m[14], "    1.0000    1.0000    0.0000 C   0  4  0  0  0  0  0  0  0  0  0  0\n");
    EXPECT_EQ(m[15], "    2.0000    1.0000    0.0000 H   1  0  0  0  0  0  0  0  0  0  0  0\n");
    EXPECT_EQ(m[18], " 10 11  1  0  0  0  0\n");
    EXPECT_EQ(m[19], " 14 13  1  1  0  0  0\n");
    EXPECT_EQ(m[20], "M  CHG  8   1   1   2   1   3   1   4   1   5   1   6   1   7   1   8   1\n");
    EXPECT_EQ(m[21], "M  CHG  2   9   1  10   1\n");
    EXPECT_EQ(m[22], "M  ISO  2  12   2  13   0\n");
    EXPECT_EQ(m[23], "M  RAD  2  10   2  11   2\n");  // doublets
    EXPECT_EQ(m[24], "M  END\n");
}

TEST(MdlWriter, ChangedRecordKeepsOnlyItsDataLines)
{
    // Attachment points expanded: the record is changed and written afresh.
    const std::string in = "apo\n  hxtest  01010412302D\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n" +
                           atomline(0, 0, 0, "C") + atomline(1, 0, 0, "O") + bondline(1, 2, 1) +
                           "A    1\nalias text\nV    1 value\nM  CHG  1   2  -1\nM  RAD  1   2   2\n"
                           "G    1  2\ngroup line\nS  SKP  2\nskipped 1\nskipped 2\nM  APO  1   2   1\nM  END\n"
                           "> <ID>\n7\n\n$$$$\n";
    const hxtest::result r = hxtest::run("halvex -d no3d -i expandapo", in);
    const std::vector<std::string> o = lines(r.out);
    ASSERT_EQ(o.size(), 16u) << r.out;
    EXPECT_EQ(o[3], "  3  2  0  0  0  0  0  0  0  0999 V2000\n");
    EXPECT_EQ(o[6], "    0.0000    0.0000    0.0000 *   0  0  0  0  0  0  0  0  0  0  0  0\n");
    EXPECT_EQ(o[9], "M  CHG  1   2  -1\n");
    EXPECT_EQ(o[10], "M  RAD  1   2   2\n");
    EXPECT_EQ(o[11], "M  END\n");
    EXPECT_EQ(o[12], "> <ID>\n");
    EXPECT_EQ(o[15], "$$$$\n");
}

// A radical read from the charge code or from "M  RAD" is written as a
// doublet in both places, with its charge.
TEST(MdlWriter, RadicalsAreWrittenAsDoublets)
{
    struct radcase {
        int code;           // charge code of the atom line
        const char *props;  // property lines read
        const char *atom;   // columns 35-39 written
        const char *lines;  // property lines written
    } cases[] = {
        {4, "", " 0  4", "M  RAD  1   1   2\n"},
        {0, "M  RAD  1   1   2\n", " 0  4", "M  RAD  1   1   2\n"},
        {0, "M  RAD  1   1   3\n", " 0  4", "M  RAD  1   1   2\n"},  // any value reads as one electron
        {0, "M  CHG  1   1   1\nM  RAD  1   1   2\n", " 0  3", "M  CHG  1   1   1\nM  RAD  1   1   2\n"},
    };
    for (const radcase &c : cases) {
        SCOPED_TRACE(c.props);
        const std::string in =
            sdrec("rad", {atomline(0, 0, 0, "C", c.code), atomline(1.5, 0, 0, "C")}, {bondline(1, 2, 1)}, c.props);
        const hxtest::result r = hxtest::run("halvex -d no3d -o t=rdf", in);
        const std::vector<std::string> m = rdmolfile(r.out);
        ASSERT_EQ(m.size(), 8u + static_cast<size_t>(std::count(c.lines, c.lines + std::strlen(c.lines), '\n')))
            << r.out;
        EXPECT_EQ(m[4].substr(34, 5), c.atom);
        std::string props;
        for (size_t i = 7; i + 1 < m.size(); ++i) props += m[i];
        EXPECT_EQ(props, c.lines);
    }
}

// A record written afresh drops the property lines of its trailing lines,
// but the lines of its data items stay whole, whatever they begin with.
TEST(MdlWriter, FreshRecordKeepsDataItemsWhole)
{
    const char *values[] = {"M  CHG  1   1   1", "M  END of a text", "A    1", "G    1  2", "V    1 x",
                            "S  SKP  2"};
    for (const char *v : values) {
        SCOPED_TRACE(v);
        const std::string items = std::string(">  <NOTE>\n") + v + "\nnext line\nlast line\n\n";
        const std::string in =
            "apo\n  hxtest  01010412302D\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n" + atomline(0, 0, 0, "C") +
            atomline(1, 0, 0, "O") + bondline(1, 2, 1) +
            "A    1\nalias\nM  CHG  1   2  -1\nS  SKP  1\nskipped\nM  APO  1   2   1\nM  END\n" + items + "$$$$\n";
        const hxtest::result r = hxtest::run("halvex -d no3d -i expandapo", in);
        const size_t end = r.out.find("M  END\n");
        ASSERT_NE(end, std::string::npos) << r.out;
        EXPECT_EQ(r.out.substr(end), "M  END\n" + items + "$$$$\n");
        const std::string block = r.out.substr(0, end);
        EXPECT_THAT(block, HasSubstr("M  CHG  1   2  -1\n"));
        EXPECT_THAT(block, Not(HasSubstr("alias")));
        EXPECT_THAT(block, Not(HasSubstr("skipped")));
        EXPECT_THAT(block, Not(HasSubstr("M  APO")));
    }
}

TEST(MdlWriter, DataItemsBeforeTheEndLine)
{
    const std::string in = "items\n  hxtest  01010412302D\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n" +
                           atomline(1, 0, 0, "C") + ">  <A>\n1\n\n>  <B>\n2\n\n$$$$\n";
    const hxtest::result r = hxtest::run("halvex -d no3d", in);
    const std::vector<std::string> o = lines(r.out);
    ASSERT_EQ(o.size(), 13u) << r.out;
    EXPECT_EQ(o[5], "M  END\n");
    EXPECT_EQ(o[6], ">  <A>\n");
    EXPECT_EQ(o[12], "$$$$\n");
    EXPECT_EQ(r.out.find("M  END\n", r.out.find(">  <A>")), std::string::npos);
}

// The writer's own data items follow "M  END" also when the input record
// had no end line: before them they would stand in the property block.
TEST(MdlWriter, ModelItemsFollowTheEndLine)
{
    const std::string in = "noend\n  hxtest  01010412302D\n\n  1  0  0  0  0  0  0  0  0  0999 V2000\n" +
                           atomline(1, 0, 0, "C") + "$$$$\n";
    const hxtest::result r = hxtest::run("halvex -d no3d -o mdldb", in);
    const std::vector<std::string> o = lines(r.out);
    ASSERT_EQ(o.size(), 13u) << r.out;
    EXPECT_EQ(o[5], "M  END\n");
    EXPECT_EQ(o[6], ">  <MODEL.SOURCE>\n");
    EXPECT_EQ(o[12], "$$$$\n");
    EXPECT_EQ(r.out.find("M  END\n", r.out.find(">  <MODEL.SOURCE>")), std::string::npos);
}

TEST(MdlWriter, PassThroughRewrites)
{
    // Header line 2 of 20 characters, a long one, and the output switches.
    std::string in = ethanol("pt");
    in.replace(in.find("  hxtest  01010412302D\n"), 23, "  hxtest  0101041230\n");
    std::string in2 = ethanol("pt2");
    in2.replace(in2.find("  hxtest  01010412302D\n"), 23,
                "  hxtest  01010412302D 1   1.00000     0.00000     0 keep\n");
    hxtest::result r = hxtest::run("halvex -d no3d", in + in2);
    std::vector<std::string> o = lines(r.out);
    EXPECT_EQ(o[1].size(), 48u);
    EXPECT_EQ(o[1], " Whalvex  MMDDYYHHmm2D 1   1.00000     0.00000 \n");
    const size_t k = lines(in).size() + 1;
    EXPECT_EQ(o[k], " Whalvex  MMDDYYHHmm2D 1   1.00000     0.00000     0 keep\n");

    r = hxtest::run("halvex -d no3d -o mdlcompact,mdl3dparity,mdldb", in);
    o = lines(r.out);
    EXPECT_EQ(o[4], "    0.0000    0.0000    0.0000 C   0  0  0\n");
    EXPECT_EQ(o[7], "  1  2  1  0  0  0  0\n");
    const std::string tail = r.out.substr(r.out.find("M  END\n"));
    EXPECT_EQ(tail, "M  END\n> <ID>\npt\n\n>  <MODEL.SOURCE>\nHALVEX-API 3.10 0090  09.03.2004\n\n"
                    ">  <MODEL.CCRATIO>\n0.00\n\n$$$$\n");
}

TEST(MdlWriter, AtomLinesOutOfColumnsAreWrittenAfresh)
{
    // Coordinates that do not stand in columns 1-30 cannot be rewritten in place.
    const std::string in = "free\n  hxtest  01010412302D\n\n  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                           "1.5 0 0 C\n2.5 0 0 O\n" + bondline(1, 2, 1) + "M  END\n$$$$\n";
    const hxtest::result r = hxtest::run("halvex -d no3d", in);
    const std::vector<std::string> o = lines(r.out);
    ASSERT_EQ(o.size(), 9u) << r.out;
    EXPECT_EQ(o[4], "    1.5000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n");
    EXPECT_EQ(o[5], "    2.5000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0\n");
    EXPECT_EQ(o[6], "  1  2  1  0  0  0  0\n");
}

TEST(MdlWriter, ThreeDimensionalRecordLosesWedgeMarks)
{
    const std::string in = sdrec("w3", {atomline(0, 0, 0.5, "C"), atomline(1, 0, 0, "O"), atomline(0, 1, 0, "N")},
                                 {bondline(1, 2, 1, 1), bondline(1, 3, 1, 6)}, "", "", "3D");
    const hxtest::result r = hxtest::run("halvex -d no3d", in);
    const std::vector<std::string> o = lines(r.out);
    EXPECT_EQ(o[7], "  1  2  1  0  0  0  0\n");
    EXPECT_EQ(o[8], "  1  3  1  0  0  0  0\n");
    EXPECT_EQ(o[4], "    0.0000    0.0000    0.5000 C   0  0  0  0  0  0  0  0  0  0  0  0\n");
}

TEST(MdlWriter, NoCoordinatesAreWrittenAsZeros)
{
    const std::string in =
        sdrec("flat", {atomline(0, 0, 0, "C"), atomline(0, 0, 0, "O")}, {bondline(1, 2, 2)}, "", "", "  ");
    const hxtest::result r = hxtest::run("halvex -d no3d", in);
    EXPECT_THAT(r.msg, HasSubstr("WARNING wmdl(): No coordinates given\n"));
    EXPECT_THAT(r.out, HasSubstr("  2  1  0  0  0  0  0  0  0  0999 V2000\n"
                                 "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0\n"));
}

TEST(MdlWriter, RdFileHeadOncePerProcess)
{
    hxtest::result r = hxtest::run("halvex -d no3d -o t=rdf", ethanol("a") + ethanol("b"));
    EXPECT_THAT(r.out, StartsWith("$RDFILE 1\n$DATM (vide infra)\n$DTYPE ROOT:MOLSTRUC\n$DATUM $MFMT\na\n"));
    EXPECT_THAT(r.out, HasSubstr("M  END\n$DTYPE ROOT:MOLSTRUC\n$DATUM $MFMT\nb\n"));
    r = hxtest::run("halvex -d no3d -o t=rdf", ethanol("c"));
    EXPECT_THAT(r.out, StartsWith("$DTYPE ROOT:MOLSTRUC\n$DATUM $MFMT\nc\n"));
}

TEST(MdlWriter, RecordsThatDoNotFitAreRefused)
{
    // The refused record counts as failed, and its input record stands in
    // its place, as for every failed record from SD to SD.
    const std::string wide = sdrec("wide", {atomline(123456.0, 0, 0.5, "C"), atomline(1, 0, 0, "O")},
                                   {bondline(1, 2, 1)}, "", "", "3D");
    const hxtest::result r = hxtest::run("halvex -d no3d", ethanol("a") + wide + ethanol("b"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR wmdl(): Coordinates of atom 1 do not fit into the atom block, record not written\n"));
    EXPECT_THAT(r.msg, HasSubstr("\n3 record(s) read, 2 converted\n   1 halvex error(s)\n"));
    EXPECT_THAT(r.out, HasSubstr("$$$$\n" + wide + "b\n"));

    // 1000 atoms in a chain: more than a V2000 table holds.
    hxtest::direct d("");
    core::freemol(curmol);
    curmol = core::newmol(1000);
    curmol->nat = 1000;
    xy.assign(1000, vec2{0.0, 0.0});
    xyz.clear();
    for (int i = 1; i <= 1000; ++i) curmol->at(i).sy = 6;
    for (int i = 1; i < 1000; ++i) core::setbond(i, i + 1, 1);
    formats::wmdl(1);
    formats::wrdf(1);
    EXPECT_EQ(d.out(), "");
    EXPECT_THAT(d.msg(), HasSubstr("ERROR wmdl(): 1000 atoms and 999 bonds do not fit into a V2000 connection table, "
                                   "record not written\n"));
}

int otherreader(int, int)
{
    return 0;
}

TEST(MdlWriter, StoredLinesOnlyForTheirOwnRecord)
{
    const std::string mol = ethanol("own");
    hxtest::direct d("$RDFILE 1\n$DATM x\n$MFMT $MIREG 1\n" + mol.substr(0, mol.find("M  END\n") + 7) +
                     "$DTYPE A\n$DATUM b\n");
    rdmol = formats::rrdf;
    ASSERT_EQ(formats::rrdf(1, 0), 2);
    formats::wrdf(1);
    EXPECT_THAT(d.out(), StartsWith("$RDFILE 1\n$DATM x\n$MFMT $MIREG 1\nown\n"));
    EXPECT_THAT(d.out(), HasSubstr("M  END\n$DTYPE A\n$DATUM b\n"));
    // The same molecule, as if another reader had read it: written afresh.
    rdmol = otherreader;
    mdlpass = 0;
    formats::wrdf(1);
    const std::string second = d.out().substr(d.out().find("$DATUM b\n") + 9);
    EXPECT_THAT(second, StartsWith("$RDFILE 1\n$DATM (vide infra)\n$DTYPE ROOT:MOLSTRUC\n$DATUM $MFMT\nown\n"));
    EXPECT_THAT(second, Not(HasSubstr("$DTYPE A")));
}

TEST(MdlWriter, ParityFromDescriptor)
{
    // A centre with three heavy neighbours and one hydrogen neighbour.
    hxtest::direct d("");
    core::freemol(curmol);
    curmol = core::newmol(5);
    curmol->nat = 5;
    const int el[] = {6, 9, 17, 35, 1};
    for (int i = 1; i <= 5; ++i) curmol->at(i).sy = el[i - 1];
    for (int i = 2; i <= 5; ++i) core::setbond(1, i, 1);
    EXPECT_EQ(formats::mdlpar(1, 0), 0);
    const int p1 = formats::mdlpar(1, 1);
    const int p2 = formats::mdlpar(1, -1);
    EXPECT_EQ(p1 + p2, 3);
    curmol->at(1).ha = 2;  // two implicit hydrogens: no parity
    EXPECT_EQ(formats::mdlpar(1, 1), 0);
}

}  // namespace
