// The SYBYL MOL2 and MOL writers: records of 3D SD input through the engine
// call, the output suboptions, the refusals (also of values the MOL columns
// cannot hold), atoms without names, and the MOL charge block of a record
// with partial charges written in place.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/ctedit.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "core/proplist.h"
#include "engine/mtext.h"
#include "formats/formats.h"
#include "formats/sybtypes.h"
#include "perception/prepare.h"
#include "tests/formats/mdl_support.h"
#include "tests/formats/syb_support.h"
#include "tests/modelformats/model_support.h"
#include "tests/support/engine_run.h"
#include "tests/support/molfrom.h"
#include "tests/support/pyscript.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The record without the comment lines of its head.
std::string body(const std::string &out)
{
    const size_t at = out.find("@<TRIPOS>MOLECULE");
    return at == std::string::npos ? "" : out.substr(at);
}

TEST(Mol2Writer, RecordOfA3dSdRecord)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=mol2", hxtest::ethanol3d("ethanol"));
    EXPECT_THAT(r.out, HasSubstr("#\tName: ethanol\n#\tCreating user name:\tWinNT\n#\tCreation time:\tDD. MM. YYYY hh:mm\n"
                                 "\n#\tModifying user name:\tWinNT\n#\tModification time:\tDD. MM. YYYY hh:mm\n"
                                 "\n#\tProgram:\thalvex "));
    EXPECT_EQ(body(r.out), "@<TRIPOS>MOLECULE\nethanol\n   9    8    0    0    0\nSMALL\nNO_CHARGES\n\n\n"
                           "@<TRIPOS>ATOM\n"
                           "   1 C1            -0.8883     0.1670    -0.0273 C.3     \n"
                           "   2 C2             0.4658    -0.5116    -0.0368 C.3     \n"
                           "   3 O3             1.4311     0.3229     0.5867 O.3     \n"
                           "   4 H4            -0.8284     1.1587    -0.4831 H       \n"
                           "   5 H5            -1.6036    -0.4187    -0.6069 H       \n"
                           "   6 H6            -1.2759     0.2999     0.9882 H       \n"
                           "   7 H7             0.8010    -0.6960    -1.0616 H       \n"
                           "   8 H8             0.3658    -1.4908     0.4399 H       \n"
                           "   9 H9             1.5324     1.1686     0.1244 H       \n"
                           "@<TRIPOS>BOND\n"
                           "   1    1    2 1\n   2    1    4 1\n   3    1    5 1\n   4    1    6 1\n"
                           "   5    2    3 1\n   6    2    7 1\n   7    2    8 1\n   8    3    9 1\n"
                           "\n#\tEnd of record\n\n");
    EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted\n"));
}

TEST(Mol2Writer, EmptyNameIsNoName)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=mol2", hxtest::ethanol3d("   "));
    EXPECT_THAT(r.out, HasSubstr("#\tName: NoName\n"));
    EXPECT_THAT(r.out, HasSubstr("@<TRIPOS>MOLECULE\nNoName\n"));
}

TEST(Mol2Writer, FormalChargesInTheChargeColumn)
{
    const std::string in = hxtest::sdrec("acetate",
                                         {hxtest::atomline(0, 0, 0, "C"), hxtest::atomline(1.5, 0, 0, "C"),
                                          hxtest::atomline(2.2, 1.1, 0, "O"), hxtest::atomline(2.2, -1.1, 0, "O")},
                                         {hxtest::bondline(1, 2, 1), hxtest::bondline(2, 3, 2),
                                          hxtest::bondline(2, 4, 1)},
                                         "M  CHG  1   4  -1\n", "", "3D");
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=mol2,fcharges", in);
    EXPECT_THAT(r.out, HasSubstr("SMALL\nUSER_CHARGES\n\n\n"));
    EXPECT_THAT(r.out, HasSubstr("   3 O3             2.2000     1.1000     0.0000 O.co2     1 <1>         0.0000\n"));
    EXPECT_THAT(r.out, HasSubstr("   4 O4             2.2000    -1.1000     0.0000 O.co2     1 <1>        -1.0000\n"));
    EXPECT_THAT(r.out, HasSubstr("   2    2    3 ar\n   3    2    4 ar\n"));
    EXPECT_THAT(r.out, Not(HasSubstr("SUBSTRUCTURE")));
}

// An iron atom has no SYBYL type: Du with a warning, its element with
// "xelement", and nothing written (a failed record) with "nodummies".
TEST(Mol2Writer, AtomWithoutSybylType)
{
    const std::string in = hxtest::sdrec("fe", {hxtest::atomline(0, 0, 0, "C"), hxtest::atomline(1.9, 0, 0, "Fe"),
                                                hxtest::atomline(3.8, 0, 0, "C")},
                                         {hxtest::bondline(1, 2, 1), hxtest::bondline(2, 3, 1)}, "", "", "3D");
    hxtest::result r = hxtest::run("halvex -d no3d -o t=mol2", in);
    EXPECT_THAT(r.out, HasSubstr("   2 Fe2            1.9000     0.0000     0.0000 Du      \n"));
    EXPECT_THAT(r.msg, HasSubstr("WARNING wsyb2(): 1 unknown SYBYL atom type(s)\n"));
    for (const char *fmt : {"mol2", "mol"}) {
        r = hxtest::run(std::string("halvex -d no3d -o t=") + fmt + ",nodummies", in);
        EXPECT_EQ(r.out, "") << fmt;
        EXPECT_THAT(r.msg, HasSubstr(std::string("WARNING ") + (fmt[3] == '2' ? "wsyb2" : "wsyb") +
                                     "(): Skipping record due to lacking SYBYL atom types\n"));
        EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 0 converted\n")) << fmt;
    }
    // Last: "xelement" stays on for the later calls of the process.
    r = hxtest::run("halvex -d no3d -o t=mol2,xelement,nodummies", in);
    EXPECT_THAT(r.out, HasSubstr("   2 Fe2            1.9000     0.0000     0.0000 Fe      \n"));
}

TEST(Mol2Writer, RecordsWithout3dAreRefused)
{
    const std::string in = hxtest::sdrec("flat", {hxtest::atomline(0, 0, 0, "C"), hxtest::atomline(1.5, 0, 0, "O")},
                                         {hxtest::bondline(1, 2, 1)}, "", "", "2D");
    for (const char *fmt : {"mol2", "mol"}) {
        const hxtest::result r = hxtest::run(std::string("halvex -d no3d -o t=") + fmt, in);
        EXPECT_EQ(r.out, "") << fmt;
        EXPECT_THAT(r.msg, HasSubstr(std::string("ERROR ") + (fmt[3] == '2' ? "wsyb2" : "wsyb") +
                                     "(): No 3D coordinates given. Can't write MOLFILE\n"));
        EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 0 converted\n")) << fmt;
    }
}

// With "m2l" an isotope is named by its mass instead of its position.
TEST(Mol2Writer, IsotopeMassAsAtomName)
{
    std::vector<std::string> atoms;
    for (int i = 0; i < 5; ++i) atoms.push_back(hxtest::atomline(1.5 * i, 0.2 * (i % 2), 0, "C"));
    std::vector<std::string> bonds;
    for (int i = 1; i < 5; ++i) bonds.push_back(hxtest::bondline(i, i + 1, 1));
    const std::string in = hxtest::sdrec("c13", atoms, bonds, "M  ISO  1   5  13\n", "", "3D");
    for (const char *fmt : {"mol2", "mol"}) {
        const std::string opt = std::string("halvex -d no3d,wh -o t=") + fmt;
        EXPECT_THAT(hxtest::run(opt + ",m2l", in).out, HasSubstr(fmt[3] == '2' ? " C13  " : "C13\n")) << fmt;
        EXPECT_THAT(hxtest::run(opt, in).out, HasSubstr(fmt[3] == '2' ? " C5  " : "C5\n")) << fmt;
    }
}

// Atom types per record and bonds (atom pair, lower number first, with type)
// of the ATOM and BOND blocks of a MOL2 text.
struct typedrecord {
    std::vector<std::string> atoms;
    std::set<std::tuple<int, int, std::string>> bonds;
};

std::vector<typedrecord> tripostypes(const std::string &text)
{
    std::vector<typedrecord> recs;
    std::istringstream in(text);
    std::string line;
    std::string block;
    while (std::getline(in, line)) {
        if (line.rfind("@<TRIPOS>", 0) == 0) {
            block = line.substr(9);
            if (block == "MOLECULE") recs.emplace_back();
            continue;
        }
        std::istringstream f(line);
        if (recs.empty() || line.empty() || line[0] == '#') continue;
        if (block == "ATOM") {
            std::string id, name, x, y, z, type;
            if (f >> id >> name >> x >> y >> z >> type) recs.back().atoms.push_back(type);
        } else if (block == "BOND") {
            int id = 0, a = 0, b = 0;
            std::string type;
            if (f >> id >> a >> b >> type) recs.back().bonds.insert({std::min(a, b), std::max(a, b), type});
        }
    }
    return recs;
}

// A Kekule benzene typed C.2 with single and double bonds: types the typing
// of the writer would give as C.ar and ar.
std::string kekulebenzene()
{
    std::string s = "@<TRIPOS>MOLECULE\nkekule\n12 12 0 0 0\nSMALL\nNO_CHARGES\n\n\n@<TRIPOS>ATOM\n";
    for (int k = 0; k < 12; ++k) {
        const double a = 3.14159265358979 / 3 * (k % 6), r = k < 6 ? 1.39 : 2.47;
        char buf[128];
        std::snprintf(buf, sizeof buf, "%d %s%d %.4f %.4f 0.0000 %s\n", k + 1, k < 6 ? "C" : "H", k % 6 + 1,
                      r * std::cos(a), r * std::sin(a), k < 6 ? "C.2" : "H");
        s += buf;
    }
    s += "@<TRIPOS>BOND\n";
    for (int k = 0; k < 6; ++k) {
        s += std::to_string(2 * k + 1) + " " + std::to_string(k + 1) + " " + std::to_string((k + 1) % 6 + 1) +
             (k % 2 == 0 ? " 2\n" : " 1\n");
        s += std::to_string(2 * k + 2) + " " + std::to_string(k + 1) + " " + std::to_string(k + 7) + " 1\n";
    }
    return s;
}

TEST(Mol2Writer, TriposTypesOfTheInputAreWrittenUnchanged)
{
    const std::string in = hxtest::fixture("formats/fixtures/obabel_sample.mol2") + kekulebenzene();
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=mol2 -o t=mol2", in);
    EXPECT_THAT(r.msg, HasSubstr("\n13 record(s) read, 13 converted\n"));
    const std::vector<typedrecord> want = tripostypes(in), got = tripostypes(r.out);
    ASSERT_EQ(want.size(), 13u);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(got[k].atoms, want[k].atoms) << "record " << k + 1;
        EXPECT_EQ(got[k].bonds, want[k].bonds) << "record " << k + 1;
    }
    // The same benzene through SD, without its types, is typed afresh.
    const hxtest::result sd = hxtest::run("halvex -d no3d -i t=mol2 -o t=sdf", kekulebenzene());
    const std::vector<typedrecord> typed = tripostypes(hxtest::run("halvex -d no3d -o t=mol2", sd.out).out);
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_EQ(typed[0].atoms[0], "C.ar");
}

TEST(Mol2Writer, CheckNRetypesTheInputNitrogensByTheirGeometry)
{
    // Trimethylamine typed from the input, its nitrogen lifted from the
    // plane of its carbons by 0.1 (flat: N.pl3) or 0.5 (pyramidal: N.3).
    auto amine = [](const char *type, double lift) {
        return hxtest::mol2rec("amine", {{"N1", type, 0, 0, lift}, {"C1", "C.3", 1.4, 0, 0}, {"C2", "C.3", -0.7, 1.2, 0},
                                         {"C3", "C.3", -0.7, -1.2, 0}},
                               {{1, 2, "1"}, {1, 3, "1"}, {1, 4, "1"}});
    };
    const struct {
        const char *what;
        const char *cmdline;
        std::string input;
        const char *type;  // MOL2 name, or MOL code of the written nitrogen
        const char *warning;
    } cases[] = {
        {"a flat N.3", "halvex -d no3d -i t=mol2 -o t=mol2 -# checkn", amine("N.3", 0.1), "N.pl3",
         "WARNING sybchkn(): setting atom 1 from N.3 to N.pl3 based on 3D\n"},
        {"a pyramidal N.pl3", "halvex -d no3d -i t=mol2 -o t=mol2 -# checkn", amine("N.pl3", 0.5), "N.3",
         "WARNING sybchkn(): setting atom 1 from N.pl3 to N.3 based on 3D\n"},
        {"a pyramidal N.3", "halvex -d no3d -i t=mol2 -o t=mol2 -# checkn", amine("N.3", 0.5), "N.3", ""},
        {"a flat N.3 without the check", "halvex -d no3d -i t=mol2 -o t=mol2", amine("N.3", 0.1), "N.3", ""},
        {"a flat N.3 written as MOL", "halvex -d no3d -i t=mol2 -o t=mol -# checkn", amine("N.3", 0.1), "   5", ""},
    };
    for (const auto &c : cases) {
        const hxtest::result r = hxtest::run(c.cmdline, c.input);
        EXPECT_EQ(hxtest::counts(r.msg), "1 record(s) read, 1 converted") << c.what;
        const size_t w = r.msg.find("WARNING sybchkn()");
        EXPECT_EQ(w == std::string::npos ? "" : r.msg.substr(w, r.msg.find('\n', w) + 1 - w), c.warning) << c.what;
        const std::vector<typedrecord> recs = tripostypes(r.out);
        if (recs.empty()) {
            // MOL: the type code in columns 5-8 of the first atom line.
            const size_t atom = r.out.find('\n') + 1;
            EXPECT_EQ(r.out.substr(atom, 4), "   1") << c.what;
            EXPECT_EQ(r.out.substr(atom + 4, 4), c.type) << c.what;
        } else {
            ASSERT_EQ(recs.size(), 1u) << c.what;
            ASSERT_EQ(recs[0].atoms.size(), 4u) << c.what;
            EXPECT_EQ(recs[0].atoms[0], c.type) << c.what;
        }
    }
}

TEST(MolWriter, RecordOfA3dSdRecord)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -o t=mol", hxtest::ethanol3d("ethanol"));
    EXPECT_EQ(r.out, "   9 MOL          ethanol                                               0\n"
                     "   1   1  -0.8883   0.1670  -0.0273C1\n"
                     "   2   1   0.4658  -0.5116  -0.0368C2\n"
                     "   3   8   1.4311   0.3229   0.5867O3\n"
                     "   4  13  -0.8284   1.1587  -0.4831H4\n"
                     "   5  13  -1.6036  -0.4187  -0.6069H5\n"
                     "   6  13  -1.2759   0.2999   0.9882H6\n"
                     "   7  13   0.8010  -0.6960  -1.0616H7\n"
                     "   8  13   0.3658  -1.4908   0.4399H8\n"
                     "   9  13   1.5324   1.1686   0.1244H9\n"
                     "   8 MOL\n"
                     "   1   1   2            1\n   2   1   4            1\n   3   1   5            1\n"
                     "   4   1   6            1\n   5   2   3            1\n   6   2   7            1\n"
                     "   7   2   8            1\n   8   3   9            1\n"
                     "   0 MOL\n");
}

// The MOL record is read by its columns: a coordinate that needs more than
// its nine, or more than 9999 atoms, would be read as other values, so the
// record is refused, counted failed, and the run goes on.
TEST(MolWriter, ValuesOutsideTheColumnsRefuseTheRecord)
{
    auto pair = [](double x) {
        return hxtest::sdrec("far", {hxtest::atomline(x, 0, 0, "C"), hxtest::atomline(x, 1.43, 0, "O")},
                             {hxtest::bondline(1, 2, 1)}, "", "", "3D");
    };
    struct row {
        double x;
        const char *line;  // of the SD record read back; empty: refused
    };
    // The reader keeps single precision: values it holds exactly.
    const row rows[] = {
        {-999.9375, " -999.9375    0.0000    0.0000 C "},
        {9999.9375, " 9999.9375    0.0000    0.0000 C "},
        {-1000.0, ""},
        {-1234.5678, ""},
        {10000.0, ""},
    };
    for (const row &r : rows) {
        const hxtest::result w = hxtest::run("halvex -d no3d -o t=mol", pair(r.x) + hxtest::ethanol3d("good"));
        EXPECT_THAT(w.out, HasSubstr(" MOL          good ")) << r.x;
        if (r.line[0] == '\0') {
            EXPECT_THAT(w.msg, HasSubstr("ERROR wsyb(): Coordinates of atom 1 do not fit into the MOL record, record "
                                         "not written\n"))
                << r.x;
            EXPECT_THAT(w.msg, HasSubstr("\n2 record(s) read, 1 converted\n")) << r.x;
            EXPECT_THAT(w.out, Not(HasSubstr(" MOL          far "))) << r.x;
            continue;
        }
        const hxtest::result back = hxtest::run("halvex -d no3d -i t=mol -o t=sdf", w.out);
        EXPECT_THAT(back.out, HasSubstr(r.line)) << r.x;
        EXPECT_THAT(back.msg, HasSubstr("\n2 record(s) read, 2 converted\n")) << r.x;
    }
    // 10002 atoms: their numbers would run into the atom types.
    const hxtest::result big = hxtest::run("halvex -d no3d -i t=mol2 -o t=mol", hxtest::watergrid(3334));
    EXPECT_EQ(big.out, "");
    EXPECT_THAT(big.msg, HasSubstr("ERROR wsyb(): 10002 atoms and 6668 bonds do not fit into a MOL record, record not "
                                   "written\n"));
    EXPECT_THAT(big.msg, HasSubstr("\n1 record(s) read, 0 converted\n"));
}

// MOL atom lines may end after the coordinates: the atoms have no names.
// Their columns may also hold names with a blank inside ("C 1"). A MOL2 atom
// line needs a name of one word to be read at all; such atoms are named by
// their element and number, as atoms without input types are.
enum class molnames { none, blank };

std::ostream &operator<<(std::ostream &os, molnames how)
{
    return os << (how == molnames::none ? "without names" : "names with a blank");
}

std::string renamed(const std::string &mol, molnames how)
{
    std::istringstream in(mol);
    std::string out;
    int atoms = 0;
    for (std::string line; std::getline(in, line);) {
        if (atoms > 0) {
            std::string name = line.size() > 35 ? line.substr(35) : "";
            line.resize(std::min<size_t>(line.size(), 35));
            const size_t digit = name.find_first_of("0123456789");
            if (how == molnames::blank && digit != std::string::npos) line += name.insert(digit, " ");
            atoms -= 1;
        } else if (line.size() > 20 && line.compare(4, 5, " MOL ") == 0) {
            atoms = std::stoi(line.substr(0, 4));
        }
        out += line + "\n";
    }
    return out;
}

TEST(Mol2Writer, MolAtomsWithoutAOneWordNameAreNamedByElementAndNumber)
{
    const std::string written = hxtest::run("halvex -d no3d -o t=mol", hxtest::ethanol3d("ethanol")).out;
    for (const molnames how : {molnames::none, molnames::blank}) {
        SCOPED_TRACE(how);
        const std::string mol = renamed(written, how);
        ASSERT_THAT(mol, HasSubstr(how == molnames::none ? "\n   3   8   1.4311   0.3229   0.5867\n"
                                                         : "\n   3   8   1.4311   0.3229   0.5867O 3\n"));
        const hxtest::result m2 = hxtest::run("halvex -d no3d -i t=mol -o t=mol2", mol);
        EXPECT_THAT(m2.out, HasSubstr("\n   1 C1            -0.8883     0.1670    -0.0273 C.3     \n"));
        EXPECT_THAT(m2.out, HasSubstr("\n   3 O3             1.4311     0.3229     0.5867 O.3     \n"));
        EXPECT_THAT(m2.out, HasSubstr("\n   9 H9             1.5324     1.1686     0.1244 H       \n"));
        // Read back by this reader, with the types as written.
        const hxtest::result back = hxtest::run("halvex -d no3d -i t=mol2 -o t=mol2", m2.out);
        EXPECT_THAT(back.msg, HasSubstr("\n1 record(s) read, 1 converted\n"));
        EXPECT_EQ(body(back.out), body(m2.out));
        // MOL keeps the atoms as they were.
        EXPECT_EQ(hxtest::run("halvex -d no3d -i t=mol -o t=mol", mol).out, mol);
    }
}

// A record with partial charges written by the MOL writer in place.
class MolCharges : public ::testing::Test {
protected:
    void SetUp() override
    {
        hxtest::run("halvex -d no3d", hxtest::ethanol3d("load"));  // the engine's tables
        in_[0] = '\0';
        hx::engine::opentxt(in_);
        hx::bputs = hx::engine::mbputs;
        hx::tprintf = hx::core::nolog;
    }
    void TearDown() override
    {
        hx::engine::freetxt();
        hx::proplist.clear();
        hx::xyz.clear();
    }
    // The charge block of the MOL record of a chain of n carbons with charges q.
    static std::string charges(int n, const std::vector<double> &q)
    {
        if (hxtest::smilesmol(std::string(static_cast<size_t>(n), 'C')) != 2) return "unread";
        hx::xyz.clear();
        for (int i = 0; i < n; ++i) hx::xyz.push_back({1.5 * i, 0.0, 0.0});
        hx::proplist.clear();
        hx::propnode &p = hx::proplist.emplace_front();
        std::snprintf(p.pkey, sizeof p.pkey, "QSYBYL");
        p.ptype = 2;
        p.pcount = n;
        p.preal = q;
        hx::formats::wsyb(1);
        char *out = nullptr, *msg = nullptr;
        hx::engine::gettxt(&out, &msg);
        const std::string text = out != nullptr ? out : "";
        const size_t at = text.rfind(" MOL\n", text.size() - 6);
        return at == std::string::npos ? text : text.substr(at - 4);
    }
    char in_[1];
};

TEST_F(MolCharges, SevenAtomsGiveTwoLines)
{
    EXPECT_EQ(charges(7, {0.1, -0.2, 0.29, 0.0, -0.0001, 1.0, -0.29}),
              "   2 MOL\n"
              "   4  1000 -2000  2900     0    -1  7.0000  0.0000\n"
              "   4 10000 -2900     0     0     0  0.0000  0.0000\n");
}

TEST_F(MolCharges, ThreeAtomsGiveOneFilledLine)
{
    EXPECT_EQ(charges(3, {0.4567, -0.1234, 0.3}),
              "   1 MOL\n"
              "   4  4567 -1234  3000     0     0  0.0000  0.0000\n");
}

// A charge fills six columns in ten thousandths: 100 or -10 would run into
// the charge before it, and refuses the record.
TEST_F(MolCharges, ChargesOutsideTheirColumnsRefuseTheRecord)
{
    EXPECT_EQ(charges(3, {99.9999, -9.9999, 0.0}), "   1 MOL\n   4999999-99999     0     0     0  0.0000  0.0000\n");
    for (const std::vector<double> &q : {std::vector<double>{100.0, 0.0, 0.0}, {0.0, 0.0, -10.0}}) {
        hx::engine::freetxt();
        hx::engine::opentxt(in_);
        hx::wrrefused = 0;
        EXPECT_EQ(charges(3, q), "") << q[0] << " " << q[2];
        EXPECT_EQ(hx::wrrefused, 1);
    }
    hx::wrrefused = 0;
}

TEST_F(MolCharges, TwelveAtomsCountThirdLineZero)
{
    const std::string block = charges(12, std::vector<double>(12, 0.0));
    EXPECT_THAT(block, HasSubstr("   4     0     0     0     0     0 12.0000  0.0000\n"));
    EXPECT_THAT(block, HasSubstr("   4     0     0     0     0     0  8.0000  0.0000\n"));
    EXPECT_THAT(block, HasSubstr("   4     0     0     0     0     0  0.0000  0.0000\n"));
}

// RDKit and Open Babel read the written MOL2 records with the atoms, bonds,
// coordinates and formal charges of the SD records of the same models
// (MMFF94 and Platinum structures and models built here).
TEST(Mol2Peers, PeersReadTheWrittenRecordsAsTheSdRecords)
{
    HXTEST_PEERS("RDKit and Open Babel read the written MOL2 records with the atoms, bonds, coordinates and charges of the SD records", ::hxtest::peer::rdkit, ::hxtest::peer::obabel);
    const std::string in = hxtest::fixture("formats/data/mol2_peers.sdf");
    ASSERT_FALSE(in.empty());
    const hxtest::result sd = hxtest::run("halvex -d no3d", in);
    const hxtest::result m2 = hxtest::run("halvex -d no3d -o t=mol2", in);
    int status = 0;
    const std::string report = hxtest::checkwith("tests/formats/mol2_peers.py", "mol2", sd.out, m2.out, status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_THAT(report, HasSubstr("80 checked, 0 problems")) << report;
}

// The same models through MOL records whose atom lines end after the
// coordinates, and through MOL records whose atom names hold a blank: the
// peers read the MOL2 records as the SD records.
TEST(Mol2Peers, PeersReadTheRecordsOfMolAtomsWithoutOneWordNames)
{
    HXTEST_PEERS("RDKit and Open Babel read the MOL2 records written from MOL records without atom names, and with atom names that hold a blank, with the atoms, bonds, coordinates and charges of the SD records", ::hxtest::peer::rdkit, ::hxtest::peer::obabel);
    const std::string in = hxtest::fixture("formats/data/mol2_peers.sdf");
    ASSERT_FALSE(in.empty());
    const std::string written = hxtest::run("halvex -d no3d -o t=mol", in).out;
    for (const molnames how : {molnames::none, molnames::blank}) {
        SCOPED_TRACE(how);
        const std::string mol = renamed(written, how);
        const hxtest::result sd = hxtest::run("halvex -d no3d -i t=mol -o t=sdf", mol);
        const hxtest::result m2 = hxtest::run("halvex -d no3d -i t=mol -o t=mol2", mol);
        int status = 0;
        const std::string report = hxtest::checkwith("tests/formats/mol2_peers.py", "mol2", sd.out, m2.out, status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_THAT(report, HasSubstr("80 checked, 0 problems")) << report;
    }
}

}  // namespace

namespace {

TEST(Mol2Writer, TypingSetUpWritesTheHmoDumpUnderTheHmoTrace)
{
    // A 3D record written without a build: the writer's own typing runs the
    // HMO bond orders, and with the HMO and fragment traces on their
    // BONPROP record goes to the trace file.
    std::remove("bonprop.trc");
    hxtest::run("halvex -d no3d -o t=mol2 -# x,f -t tracefile=bonprop.trc", hxtest::ethanol3d("ethanol"));
    std::ifstream in("bonprop.trc");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" /BONPROP      4    4\nHMOBOORD\n"), std::string::npos) << text;
    // Ethanol's eight bonds, each from both ends, none in a pi system.
    EXPECT_NE(text.find(" /HMOBOORD    16   16\n0.0000\n"), std::string::npos) << text;
    std::remove("bonprop.trc");
}

}  // namespace
