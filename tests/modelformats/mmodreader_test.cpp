// The MacroModel reader: atoms by their types, bonds from both ends as one,
// the errors that make a record unusable (with the next record still read,
// also where lines are missing or left over, and a record cut by the end of
// the input counted), lines without their name fields,
// counts that cannot size anything, and the Maestro and MacroModel files
// Open Babel writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/builder/sdrecords.h"
#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// One atom line as the writer puts it: the type, six partner and order
// pairs, the coordinates, the fields the reader passes over and the name.
std::string atomline(int type, std::vector<std::pair<int, int>> pairs, double x, const char *name)
{
    char line[160];
    int len = std::snprintf(line, sizeof line, " %3d", type);
    pairs.resize(6, {0, 0});
    for (const auto &[b, o] : pairs) len += std::snprintf(line + len, sizeof line - static_cast<size_t>(len), " %5d %1d", b, o);
    std::snprintf(line + len, sizeof line - static_cast<size_t>(len), " %11.6f %11.6f %11.6f %5d%c%c%4d%9.5f%9.5f %-4.4s %-4.4s\n",
                  x, 0.25, -0.5, 1, 'X', ' ', 0, 0.0, 0.0, "UNK", name);
    return line;
}

std::string header(int n, const char *title)
{
    char line[96];
    std::snprintf(line, sizeof line, " %5d  %-70.70s\n", n, title);
    return line;
}

// Methanol with its hydrogens, every bond listed from both ends.
std::string methanol(const char *title)
{
    return header(6, title) + atomline(3, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}, 0.0, " C1") +
           atomline(16, {{1, 1}, {6, 1}}, 1.43, " O2") + atomline(41, {{1, 1}}, -0.36, " H3") +
           atomline(41, {{1, 1}}, -0.37, " H4") + atomline(41, {{1, 1}}, -0.38, " H5") +
           atomline(42, {{2, 1}}, 1.75, " H6");
}

TEST(MmodReader, AtomsByTypeAndBondsFromBothEndsAsOne)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mmod", methanol("methanol") + methanol("again"));
    EXPECT_EQ(hxtest::counts(r.msg), "2 record(s) read, 2 converted");
    const std::vector<hxtest::sdrecord> recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].name, "methanol");  // without the blanks that fill its columns
    ASSERT_EQ(recs[0].atoms.size(), 6u);
    const char *els[] = {"C", "O", "H", "H", "H", "H"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(recs[0].atoms[static_cast<size_t>(i)].el, els[i]);
    EXPECT_DOUBLE_EQ(recs[0].atoms[1].p[0], 1.43);
    EXPECT_DOUBLE_EQ(recs[0].atoms[1].p[2], -0.5);
    EXPECT_EQ(recs[0].bonds.size(), 5u);
}

struct ErrorCase {
    const char *what;
    std::string record;
    const char *message;
    // Where the broken record stands: before the next good one, or last,
    // after a good one.
    enum { before, last } at = before;
    // Records counted read: the lines a broken record leaves behind may make
    // one more.
    int read = 2;
};

TEST(MmodReader, UnusableRecordsAreSkippedToTheirEnd)
{
    const std::string head = header(6, "broken");
    const std::string h3 = atomline(41, {{1, 1}}, -0.36, " H3");
    const std::string rest = h3 + atomline(41, {{1, 1}}, -0.37, " H4") + atomline(41, {{1, 1}}, -0.38, " H5") +
                             atomline(42, {{2, 1}}, 1.75, " H6");
    const std::string carbon = atomline(3, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}, 0.0, " C1");
    const std::string oxygen = atomline(16, {{1, 1}, {6, 1}}, 1.43, " O2");
    std::string shortname = oxygen;
    shortname.erase(shortname.size() - 6);  // the blank before the name and the name
    shortname += "\n";
    const ErrorCase cases[] = {
        {"a partner beyond the count", head + carbon + atomline(16, {{1, 1}, {7, 1}}, 1.43, " O2") + rest,
         "ERROR rmmod(): Putting bond 2-7 with type 1\n"},
        {"bond order 4", head + carbon + atomline(16, {{1, 1}, {6, 4}}, 1.43, " O2") + rest,
         "ERROR rmmod(): Putting bond 2-6 with type 4\n"},
        {"a line short of its atom name", head + carbon + shortname + rest, "ERROR rmmod(): Format error at atom 2\n"},
        {"a coordinate that is no number", head + carbon + atomline(16, {{1, 1}, {6, 1}}, NAN, " O2") + rest,
         "ERROR rmmod(): Format error at atom 2\n"},
        {"an atom bonded to itself", head + carbon + atomline(16, {{1, 1}, {2, 1}}, 1.43, " O2") + rest,
         "ERROR rmmod(): Putting bond 2-2 with type 1\n"},
        {"a negative count", header(-6, "broken"), "ERROR rmmod(): Atom count -6 out of range\n"},
        {"a header line that is none", "no header\n", "ERROR rmmod(): Atom count 0 out of range\n"},
        {"a header line that is none before atom lines", "no header\n" + carbon + oxygen + rest,
         "ERROR rmmod(): Atom count 0 out of range\n"},
        {"a header line cut to its first column", "x\n", "ERROR rmmod(): Header line format error\n"},
        // A header line cut to its first blank: the blank line holds no record.
        {"a header line of one blank", " \n" + carbon + oxygen + rest,
         "ERROR rmmod(): Atom line without a header line\n"},
        {"a negative count before its atom lines", header(-6, "broken") + carbon + oxygen + rest,
         "ERROR rmmod(): Atom count -6 out of range\n"},
        {"an atom line short of the count", head + carbon + oxygen + rest.substr(h3.size()),
         "ERROR rmmod(): Header line at atom 6 of 6\n"},
        {"no atom line", head, "ERROR rmmod(): Header line at atom 1 of 6\n"},
        {"the header line lost", carbon + oxygen + rest, "ERROR rmmod(): Atom line without a header line\n"},
        // The line that the count leaves over makes a record of its own.
        {"an atom line given twice", head + carbon + oxygen + h3 + rest,
         "ERROR rmmod(): Atoms 3 and 4 at the same place\n", ErrorCase::before, 3},
        {"a bond given from one of its atoms only", head + carbon + atomline(16, {{1, 1}, {6, 1}, {4, 1}}, 1.43, " O2") + rest,
         "ERROR rmmod(): Bond 2-4 not given at atom 4\n"},
        {"a bond with two orders", head + carbon + atomline(16, {{1, 2}, {6, 1}}, 1.43, " O2") + rest,
         "ERROR rmmod(): Bond 1-2 with type 1 at atom 1 and 2 at atom 2\n"},
        {"a bond given twice at one atom", head + carbon + atomline(16, {{1, 1}, {6, 1}, {1, 1}}, 1.43, " O2") + rest,
         "ERROR rmmod(): Bond 2-1 given twice at atom 2\n"},
        {"the input ends after the header line", head, "ERROR rmmod(): End of input at atom 1 of 6\n", ErrorCase::last},
        {"the input ends inside the atom lines", head + carbon + oxygen + h3,
         "ERROR rmmod(): End of input at atom 4 of 6\n", ErrorCase::last},
    };
    for (const ErrorCase &c : cases) {
        const std::string input = c.at == ErrorCase::last ? methanol("next") + c.record : c.record + methanol("next");
        const hxtest::result r = hxtest::run("halvex -d no3d -i t=mmod", input);
        EXPECT_THAT(r.msg, HasSubstr(c.message)) << c.what;
        EXPECT_EQ(hxtest::counts(r.msg), std::to_string(c.read) + " record(s) read, 1 converted") << c.what;
        const std::vector<hxtest::sdrecord> recs = hxtest::sdrecords(r.out);
        EXPECT_EQ(recs.size(), 1u) << c.what;
        if (!recs.empty()) {
            EXPECT_EQ(recs[0].name, "next") << c.what;
        }
    }
}

TEST(MmodReader, BlankLinesBetweenRecordsArePassedOver)
{
    const hxtest::result r =
        hxtest::run("halvex -d no3d -i t=mmod", "\n" + methanol("first") + "\n \n" + methanol("next") + "\n");
    EXPECT_EQ(hxtest::counts(r.msg), "2 record(s) read, 2 converted") << r.msg;
    EXPECT_EQ(r.msg.find("ERROR"), std::string::npos) << r.msg;
}

TEST(MmodReader, ARecordWithoutCoordinatesMayHaveItsAtomsAtOnePlace)
{
    // Lines as other programs write a structure that has no coordinates.
    std::string text = methanol("flat");
    for (const char *x : {"   -0.360000", "   -0.370000", "   -0.380000", "    1.430000", "    1.750000", "    0.250000",
                          "   -0.500000"})
        for (size_t at = text.find(x); at != std::string::npos; at = text.find(x, at)) text.replace(at, 12, "    0.000000");
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mmod", text);
    EXPECT_EQ(hxtest::counts(r.msg), "1 record(s) read, 1 converted") << r.msg;
}

TEST(MmodReader, ABondThatAnAtomHasNoSlotForMakesTheRecordUnusable)
{
    // A carbon lists six hydrogens; a seventh lists the carbon.
    std::string text = header(8, "crowded") + atomline(3, {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}, 0.0, " C1");
    for (int i = 2; i <= 8; ++i) text += atomline(41, {{1, 1}}, i, " H");
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mmod", text + methanol("next"));
    EXPECT_THAT(r.msg, HasSubstr("ERROR rmmod(): Putting bond 8-1 with type 1\n"));
    EXPECT_EQ(hxtest::counts(r.msg), "2 record(s) read, 1 converted");
}

TEST(MmodReader, UnknownTypesAndLinesWithoutNames)
{
    std::string text = methanol("unnamed");
    // Lines that end after the charge columns, as Open Babel writes them.
    for (size_t at = text.find(" UNK "); at != std::string::npos; at = text.find(" UNK ", at)) text.erase(at, text.find('\n', at) - at);
    text += header(1, "odd") + atomline(99, {}, 0.0, " Q1");
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mmod", text);
    EXPECT_THAT(r.msg, HasSubstr("ERROR rmmod(): Unknown MMOD atom type 99 at atom 1\n"));
    const std::vector<hxtest::sdrecord> recs = hxtest::sdrecords(r.out);
    ASSERT_GE(recs.size(), 1u);
    EXPECT_EQ(recs[0].name, "unnamed");
    EXPECT_EQ(recs[0].atoms.size(), 6u);
    EXPECT_EQ(recs[0].bonds.size(), 5u);
}

TEST(MmodReader, IonsComeBackAsTheirTypesHoldThem)
{
    // No type holds a metal ion: the dummy type; none a halide: the
    // halogen's neutral type.
    const hxtest::result model = hxtest::run("halvex -i t=smiles -d wh -o t=mmod", "[Na+].[Cl-] salt\n");
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mmod", model.out);
    const std::vector<hxtest::sdrecord> recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 1u) << r.msg;
    ASSERT_EQ(recs[0].atoms.size(), 2u);
    EXPECT_EQ(recs[0].atoms[0].el, "Du");
    EXPECT_EQ(recs[0].atoms[1].el, "Cl");
    EXPECT_THAT(r.out, Not(HasSubstr("M  CHG")));
}

TEST(MmodReader, RecordsOutsideTheRangeSkipExactlyTheirAtomLines)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mmod -n f=2", methanol("first") + methanol("second") + methanol("third"));
    const std::vector<hxtest::sdrecord> recs = hxtest::sdrecords(r.out);
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].name, "second");
    EXPECT_EQ(recs[1].name, "third");
    // A record passed over that lacks an atom line ends at the header line
    // of the next.
    std::string first = methanol("first");
    first.erase(first.rfind(" H6"));
    first.erase(first.rfind('\n') + 1);
    const hxtest::result shortfirst = hxtest::run("halvex -d no3d -i t=mmod -n f=2", first + methanol("second"));
    const std::vector<hxtest::sdrecord> got = hxtest::sdrecords(shortfirst.out);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].name, "second");
    // A record passed over ends where it would end if it were read: one that
    // counts no atom at the next header line, one cut by the end of the
    // input at the end.
    const std::string atoms = methanol("none").substr(methanol("none").find('\n') + 1);
    for (const std::string &in : {header(0, "none") + atoms + methanol("first") + methanol("second"), methanol("first") + first}) {
        const std::string all = hxtest::counts(hxtest::run("halvex -d no3d -i t=mmod", in).msg);
        const std::string passed = hxtest::counts(hxtest::run("halvex -d no3d -i t=mmod -n f=9", in).msg);
        EXPECT_EQ(passed.substr(0, passed.find(',')), all.substr(0, all.find(','))) << in;
    }
}

TEST(MmodReader, KeptNamesReachPdbAndTheElementColumnsTellTheElements)
{
    HXTEST_PEERS("RDKit, gemmi and Open Babel read the elements of a PDB entry written with names kept from MacroModel", ::hxtest::peer::rdkit, ::hxtest::peer::gemmi, ::hxtest::peer::obabel);
    // Names that read as other elements where a PDB reader guesses the
    // element from the name.
    const std::string text = header(6, "misnamed") + atomline(3, {{2, 1}, {3, 1}, {4, 1}, {5, 1}}, 0.0, "HG1") +
                             atomline(16, {{1, 1}, {6, 1}}, 1.43, "CA2") + atomline(41, {{1, 1}}, -0.36, "NA3") +
                             atomline(41, {{1, 1}}, -0.37, "FE4") + atomline(41, {{1, 1}}, -0.38, "CL5") +
                             atomline(42, {{2, 1}}, 1.75, "BR6");
    const hxtest::result sd = hxtest::run("halvex -d no3d -i t=mmod -o t=sdf", text);
    const hxtest::result pdb = hxtest::run("halvex -d no3d -i t=mmod -o t=pdb,keepnames", text);
    EXPECT_THAT(pdb.out, HasSubstr("HETATM    2 CA2  UNK     1       1.430   0.250  -0.500  1.00 20.00           O\n"));
    int status = 0;
    const std::string report = hxtest::peercheck("pdb", sd.out, pdb.out, status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_THAT(report, HasSubstr("1 checked, 0 problems\n"));
}

// Open Babel's output in format for an SD text; empty when Open Babel is
// not installed.
std::string obabel(const std::string &sd, const std::string &format)
{
    char dir[] = "/tmp/hxobXXXXXX";
    if (mkdtemp(dir) == nullptr) return "";
    const std::string d = dir;
    std::ofstream(d + "/in.sdf", std::ios::binary) << sd;
    const std::string cmd = "obabel -isdf " + d + "/in.sdf -o" + format + " -O " + d + "/out >/dev/null 2>&1";
    std::string out;
    if (std::system(cmd.c_str()) == 0) {
        std::ifstream f(d + "/out", std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    std::system(("rm -rf " + d).c_str());
    return out;
}

TEST(ModelReaders, OpenBabelFilesGiveTheSameConstitution)
{
    HXTEST_PEERS("Maestro and MacroModel files Open Babel writes are read with the atoms, coordinates and bonds of their SD records", ::hxtest::peer::obabel);
    // The first 42 records: the rest are single ions, which have no
    // MacroModel type of their own.
    std::string input = hxtest::fixture("modelformats/data/mmff_sample.sdf");
    size_t at = 0;
    for (int k = 0; k < 42; ++k) at = input.find("$$$$\n", at) + 5;
    input.resize(at);
    const std::vector<hxtest::sdrecord> want = hxtest::sdrecords(hxtest::run("halvex -d no3d", input).out);
    ASSERT_EQ(want.size(), 42u);
    for (const char *format : {"mae", "mmod"}) {
        const std::string file = obabel(input, format);
        ASSERT_FALSE(file.empty()) << format;
        const hxtest::result r = hxtest::run(std::string("halvex -d no3d -i t=") + format, file);
        EXPECT_EQ(hxtest::counts(r.msg), "42 record(s) read, 42 converted") << format;
        const std::vector<hxtest::sdrecord> got = hxtest::sdrecords(r.out);
        ASSERT_EQ(got.size(), want.size()) << format;
        for (size_t i = 0; i < want.size(); ++i) {
            ASSERT_EQ(got[i].atoms.size(), want[i].atoms.size()) << format << " " << want[i].name;
            for (size_t k = 0; k < want[i].atoms.size(); ++k) {
                EXPECT_EQ(got[i].atoms[k].el, want[i].atoms[k].el) << format << " " << want[i].name;
                for (int j = 0; j < 3; ++j) EXPECT_NEAR(got[i].atoms[k].p[static_cast<size_t>(j)], want[i].atoms[k].p[static_cast<size_t>(j)], 1e-4);
            }
            std::set<std::array<int, 3>> a, b;
            for (const hxtest::sdbond &x : got[i].bonds) a.insert({std::min(x.a, x.b), std::max(x.a, x.b), x.order});
            for (const hxtest::sdbond &x : want[i].bonds) b.insert({std::min(x.a, x.b), std::max(x.a, x.b), x.order});
            EXPECT_EQ(a, b) << format << " " << want[i].name;
        }
    }
}

}  // namespace
