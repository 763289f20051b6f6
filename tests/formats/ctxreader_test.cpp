// The CTX reader: records written here read back with the same molecule and
// passed through unchanged, the blocks it takes and their bad lines, the
// record markers, the failure record and the INTCOORD constraints measured
// on the built model.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/callstate.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/proplist.h"
#include "engine/mtext.h"
#include "formats/ctxread.h"
#include "formats/formats.h"
#include "perception/structcheck.h"
#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"
#include "tests/support/fuzzcorpus.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l + "\n");
    return v;
}

int count2(const std::string &header)
{
    std::istringstream in(header);
    std::string w;
    int a = 0, b = 0;
    in >> w >> a >> b;
    return b;
}

// The text without its HISTORY blocks (stamps of the run that wrote it).
std::string nohist(const std::string &text)
{
    const std::vector<std::string> v = lines(text);
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i].rfind(" /HISTORY", 0) == 0) {
            i += static_cast<size_t>(count2(v[i]));
            continue;
        }
        out += v[i];
    }
    return out;
}

// The records of a CTX text, each up to and including its END line. The
// labels of the ATOMS lines are masked (unless the records are to be read
// again): they are the atom numbers of the input that the record was written
// from, and reading gives each atom its number in the record.
std::vector<std::string> records(const std::string &text, bool mask = true)
{
    std::vector<std::string> r(1);
    int atoms = 0;
    for (std::string l : lines(text)) {
        if (atoms > 0 && l.size() > 5 && mask) {
            l.replace(0, 5, "    L");
            --atoms;
        } else {
            atoms = l.rfind(" /ATOMS", 0) == 0 ? count2(l) : 0;
        }
        r.back() += l;
        if (l.rfind(" /END", 0) == 0) r.emplace_back();
    }
    if (r.back().empty()) r.pop_back();
    return r;
}

int occurrences(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The reader on a text of its own, without the record loop around it.
class CtxRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        origbuf = 0;
        ncalls += 1;  // a new line source
        saved_ = {bgets, bputs, eputs, tprintf};
    }
    void TearDown() override
    {
        engine::freetxt();
        origbuf = 1;
        bgets = saved_.in;
        bputs = saved_.out;
        eputs = saved_.err;
        tprintf = saved_.msg;
        core::freemol(curmol);
        curmol = nullptr;
        core::freemol(inmol);
        inmol = nullptr;
        xyz.clear();
        xy.clear();
        proplist.clear();
        formats::freepredef();
    }
    void open(const std::string &text)
    {
        engine::freetxt();
        text_ = text;
        engine::opentxt(text_.data());
        bgets = engine::mbgets;
        bputs = engine::mbputs;
        eputs = engine::meputs;
        tprintf = eprintf;
    }
    int read(const std::string &text)
    {
        open(text);
        return formats::rctx3d(1, 0);
    }
    static std::string out()
    {
        char *o = nullptr, *m = nullptr;
        engine::gettxt(&o, &m);
        return o != nullptr ? o : "";
    }
    static std::string msg()
    {
        char *o = nullptr, *m = nullptr;
        engine::gettxt(&o, &m);
        return m != nullptr ? m : "";
    }
    std::string text_;
    struct slots {
        bgets_t in;
        bputs_t out, err;
        tprintf_t msg;
    } saved_{};
};

// Each record read and written again by the whole-record writer, HISTORY
// apart; returns the records that do not come back as they were.
int readback(const std::string &ctx, std::string &first)
{
    std::string in = ctx;
    ncalls += 1;
    origbuf = 0;
    engine::opentxt(in.data());
    const bgets_t in0 = bgets;
    const bputs_t out0 = bputs;
    const tprintf_t msg0 = tprintf;
    bgets = engine::mbgets;
    bputs = engine::mbputs;
    tprintf = core::nolog;
    int n = 0;
    while (formats::rctx3d(1, 0) != 0) {
        perception::correct(0);
        formats::wctx(1);
        ++n;
    }
    char *o = nullptr, *m = nullptr;
    engine::gettxt(&o, &m);
    const std::vector<std::string> a = records(nohist(ctx));
    const std::vector<std::string> b = records(nohist(o != nullptr ? o : ""));
    engine::freetxt();
    origbuf = 1;
    bgets = in0;
    bputs = out0;
    tprintf = msg0;
    core::freemol(curmol);
    curmol = nullptr;
    int bad = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i < b.size() && a[i] == b[i]) continue;
        if (bad++ == 0) first = a[i] + "---\n" + (i < b.size() ? b[i] : std::string("(missing)\n"));
    }
    if (n != static_cast<int>(a.size())) bad += 1;
    return bad;
}

std::string sample()
{
    return hxtest::fixture("formats/fixtures/ctx_sample.sdf");
}

// The records the read-back tests write: the sample, or a larger SD file
// given through the environment to be measured the same way.
std::string sdinput()
{
    const char *path = std::getenv("HALVEX_CTX_SDF");
    if (path == nullptr) return sample();
    std::ifstream f(path);
    std::ostringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(CtxRoundTrip, RecordsWrittenHereReadBackWithTheSameMolecule)
{
    const hxtest::result ctx = hxtest::run("halvex -d no3d -o t=ctx", sdinput());
    const int nrec = occurrences(ctx.out, " /END ");
    ASSERT_GT(nrec, 0);
    std::string first;
    const int bad = readback(ctx.out, first);
    EXPECT_EQ(bad, 0) << first;
    std::printf("%d of %d records read back unchanged\n", nrec - bad, nrec);
}

TEST(CtxRoundTrip, ModelsWrittenHereReadBackWithTheSameMolecule)
{
    const hxtest::result ctx = hxtest::run("halvex -o t=ctx", sdinput());
    const int nrec = occurrences(ctx.out, " /3DCOORD ");
    ASSERT_GT(nrec, 3);
    std::string first;
    const int bad = readback(ctx.out, first);
    EXPECT_EQ(bad, 0) << first;
    std::printf("%d of %d models read back unchanged\n", nrec - bad, nrec);
}

TEST(CtxRoundTrip, PassThroughGivesTheFileBackApartFromHistory)
{
    for (const char *cmd : {"halvex -d no3d -o t=ctx", "halvex -o t=ctx"}) {
        SCOPED_TRACE(cmd);
        const hxtest::result a = hxtest::run(cmd, sample());
        const hxtest::result b = hxtest::run("halvex -d no3d -i t=ctx -o t=ctx", a.out);
        EXPECT_EQ(nohist(b.out), nohist(a.out));
        EXPECT_EQ(occurrences(b.out, " /HISTORY "), occurrences(a.out, " /IDENT "));
        EXPECT_THAT(b.msg, HasSubstr("7 record(s) read, 7 converted"));
    }
}

TEST(CtxRoundTrip, StereoBlocksArePassedOnOnce)
{
    const hxtest::result a = hxtest::run("halvex -d no3d -i t=smiles -o t=ctx", "C/C=C/C[C@H](N)O x\n");
    ASSERT_EQ(occurrences(a.out, " /STEREO "), 1);
    const hxtest::result b = hxtest::run("halvex -d no3d -i t=ctx -o t=ctx", a.out);
    EXPECT_EQ(occurrences(b.out, " /STEREO "), 1);
    EXPECT_EQ(nohist(b.out), nohist(a.out));
}

// Charged records with explicit hydrogens (nitrate, nitro, ammonium,
// carboxylates, an N-oxide, metal ions with their waters) through CTX come
// back as the same connection tables: written afresh from SD and from the
// CTX written of it, the two RD files are equal.
TEST(CtxRoundTrip, ChargesSurviveSdToCtxToSd)
{
    const std::string in = hxtest::fixture("formats/fixtures/ctx_charged.sdf");
    ASSERT_EQ(occurrences(in, "$$$$\n"), 10);
    const hxtest::result direct = hxtest::run("halvex -d no3d -o t=rdf", in);
    const hxtest::result ctx = hxtest::run("halvex -d no3d -o t=ctx", in);
    const hxtest::result back = hxtest::run("halvex -d no3d -i t=ctx -o t=rdf", ctx.out);
    EXPECT_THAT(back.msg, HasSubstr("10 record(s) read, 10 converted"));
    EXPECT_EQ(occurrences(direct.out, "M  CHG"), 10);
    // The RD file head is written once per process.
    const std::string head = "$RDFILE 1\n$DATM (vide infra)\n";
    const std::string a = direct.out.rfind(head, 0) == 0 ? direct.out.substr(head.size()) : direct.out;
    const std::string b = back.out.rfind(head, 0) == 0 ? back.out.substr(head.size()) : back.out;
    EXPECT_EQ(b, a);
    // The free electrons give every charge but those of the copper and iron
    // ions (held at 0 free electrons), whose records carry their charges.
    EXPECT_EQ(occurrences(ctx.out, " /ATOPROP "), 2);
    EXPECT_EQ(occurrences(ctx.out, " /IMPLICIH "), 0);
}

// The RD file head is written once per process.
std::string rdbody(const std::string &rd)
{
    const std::string head = "$RDFILE 1\n$DATM (vide infra)\n";
    return rd.rfind(head, 0) == 0 ? rd.substr(head.size()) : rd;
}

// Radicals through CTX: with implicit hydrogens (counted anew from the
// radicals when read), with explicit hydrogens beside a metal ion whose
// charge is written as a value, and a lone sodium atom, whose odd free
// electron is no radical. Written afresh from the input and from the CTX
// written of it, the two RD files are equal.
TEST(CtxRoundTrip, RadicalsSurviveCtx)
{
    using hxtest::atomline;
    using hxtest::bondline;
    const std::string sd =
        hxtest::sdrec("ethyl", {atomline(0, 0, 0, "C"), atomline(1.5, 0, 0, "C")}, {bondline(1, 2, 1)},
                      "M  RAD  1   1   2\n", "", "3D") +
        hxtest::sdrec("methoxy", {atomline(0, 0, 0, "C"), atomline(1.4, 0, 0, "O")}, {bondline(1, 2, 1)},
                      "M  RAD  1   2   2\n", "", "3D") +
        hxtest::sdrec("ethyl copper",
                      {atomline(0, 0, 0, "C"), atomline(1.5, 0, 0, "C"), atomline(-0.5, 0.9, 0, "H"),
                       atomline(-0.5, -0.9, 0, "H"), atomline(2, 0.9, 0, "H"), atomline(2, -0.9, 0, "H"),
                       atomline(2, 0, 0.9, "H"), atomline(5, 5, 0, "Cu")},
                      {bondline(1, 2, 1), bondline(1, 3, 1), bondline(1, 4, 1), bondline(2, 5, 1), bondline(2, 6, 1),
                       bondline(2, 7, 1)},
                      "M  CHG  1   8   2\nM  RAD  1   1   2\n", "", "3D") +
        hxtest::sdrec("sodium", {atomline(0, 0, 0, "Na")}, {}, "", "", "3D");
    struct {
        const char *in;
        std::string text;
        int records, radicals;
    } cases[] = {{"sdf", sd, 4, 3}, {"smiles", "[CH2]C ethyl\nC[O] methoxy\n", 2, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in);
        const std::string opt = std::string("halvex -d no3d -i t=") + c.in;
        const hxtest::result direct = hxtest::run(opt + " -o t=rdf", c.text);
        const hxtest::result ctx = hxtest::run(opt + " -o t=ctx", c.text);
        const hxtest::result back = hxtest::run("halvex -d no3d -i t=ctx -o t=rdf", ctx.out);
        EXPECT_EQ(occurrences(direct.out, "M  RAD"), c.radicals);
        EXPECT_EQ(rdbody(back.out), rdbody(direct.out));
        const std::string n = std::to_string(c.records);
        EXPECT_THAT(back.msg, HasSubstr("\n" + n + " record(s) read, " + n + " converted\n"));
        // Passed through, the record keeps the values it came with.
        const hxtest::result again = hxtest::run("halvex -d no3d -i t=ctx -o t=ctx", ctx.out);
        EXPECT_EQ(nohist(again.out), nohist(ctx.out));
    }
}

// The ATOMS columns as written: "%5d%5d%3d%5d%5d". A row number of five
// digits follows the free electrons without a blank.
TEST(CtxRoundTrip, AtomLinesAreReadByTheirColumns)
{
    const std::string rec = " /IDENT        1    1\n\n"
                            " /NAME         1    1\nhcn\n"
                            " /MOLECULS     1    1\n  1  1   3\n"
                            " /ATOMS        3    3\n    1    1  0    1    1\n    2    6  0    2    3\n"
                            "    3    7  21000010000\n"
                            " /BONDS        4    4\n      1     1     2     1\n      2     2     1     1\n"
                            "      3     2     3     3\n      4     3     2     3\n"
                            " /END          0    0\n";
    // Changed by the neutralisation step, the record is written afresh.
    const hxtest::result r = hxtest::run("halvex -d no3d,neu -i t=ctx -o t=ctx", rec);
    EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted"));
    EXPECT_THAT(r.out, HasSubstr(" /ATOMS        3    3\n    1    1  0    1    1\n    2    6  0    2    3\n"
                                 "    3    7  2    4    4\n"));
    // Free-format lines are read as before.
    std::string loose = rec;
    loose.replace(loose.find("    3    7  21000010000"), 23, "3 7 2 4 4");
    const hxtest::result l = hxtest::run("halvex -d no3d,neu -i t=ctx -o t=ctx", loose);
    EXPECT_THAT(l.out, HasSubstr("    3    7  2    4    4\n"));
}

// Pentane with its first three atoms held: distance, angle and torsion.
const char *const intcoord =
    " /INTCOORD     4    4\n"
    "    1    1    1\n"
    "    1    1    2   1.650\n"
    "    1    1    2    3  122.0\n"
    "    1    1    2    3    4   65.0\n";

std::vector<vec3> sdcoords(const std::string &rec)
{
    std::vector<vec3> v;
    const std::vector<std::string> l = lines(rec);
    if (l.size() < 4) return v;
    const int n = std::atoi(l[3].substr(0, 3).c_str());
    for (int i = 0; i < n && 4 + static_cast<size_t>(i) < l.size(); ++i) {
        std::istringstream in(l[4 + static_cast<size_t>(i)]);
        vec3 p{};
        in >> p[0] >> p[1] >> p[2];
        v.push_back(p);
    }
    return v;
}

std::vector<std::string> sdrecords(const std::string &text)
{
    std::vector<std::string> r(1);
    for (const std::string &l : lines(text)) {
        r.back() += l;
        if (l.rfind("$$$$", 0) == 0) r.emplace_back();
    }
    r.pop_back();
    return r;
}

double dist(const vec3 &a, const vec3 &b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

vec3 sub(const vec3 &a, const vec3 &b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

vec3 cross(const vec3 &a, const vec3 &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const vec3 &a, const vec3 &b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double angle(const vec3 &a, const vec3 &b, const vec3 &c)
{
    const vec3 u = sub(a, b), v = sub(c, b);
    return std::acos(dot(u, v) / std::sqrt(dot(u, u) * dot(v, v))) * 180.0 / M_PI;
}

double torsion(const vec3 &a, const vec3 &b, const vec3 &c, const vec3 &d)
{
    const vec3 b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
    const vec3 n1 = cross(b1, b2), n2 = cross(b2, b3);
    const double x = dot(n1, n2);
    const double y = dot(cross(n1, n2), b2) / std::sqrt(dot(b2, b2));
    return std::atan2(y, x) * 180.0 / M_PI;
}

// The record of a CTX text with extra lines put before its END line.
std::string withblock(const std::string &rec, const std::string &block)
{
    const size_t p = rec.find(" /END ");
    return rec.substr(0, p) + block + rec.substr(p);
}

TEST(CtxIntcoord, ConstraintsAreMeasuredOnTheModelOfTheirRecordOnly)
{
    const hxtest::result a = hxtest::run("halvex -d no3d -i t=smiles -o t=ctx", "CCCCC pentane\n");
    ASSERT_EQ(occurrences(a.out, " /END "), 1);
    // The constrained record, then the same record without constraints.
    const std::string in = withblock(a.out, intcoord) + a.out;
    for (const char *cmd : {"halvex -i t=ctx", "halvex -i t=ctx -d stergen"}) {
        SCOPED_TRACE(cmd);
        const hxtest::result r = hxtest::run(cmd, in);
        const std::vector<std::string> recs = sdrecords(r.out);
        ASSERT_EQ(recs.size(), 2u) << r.msg;
        const std::vector<vec3> p = sdcoords(recs[0]);
        ASSERT_GE(p.size(), 5u);
        EXPECT_NEAR(dist(p[0], p[1]), 1.65, 0.02);
        EXPECT_NEAR(angle(p[0], p[1], p[2]), 122.0, 1.5);
        EXPECT_NEAR(std::fabs(torsion(p[0], p[1], p[2], p[3])), 65.0, 3.0);
        const std::vector<vec3> q = sdcoords(recs[1]);
        ASSERT_GE(q.size(), 5u);
        EXPECT_NEAR(dist(q[0], q[1]), 1.53, 0.03);
        EXPECT_NEAR(std::fabs(torsion(q[0], q[1], q[2], q[3])), 180.0, 10.0);
    }
    // Read without a build, they do not reach the build of the next engine call.
    hxtest::run("halvex -d no3d -i t=ctx", withblock(a.out, intcoord));
    const hxtest::result s = hxtest::run("halvex -i t=smiles", "CCCCC pentane\n");
    const std::vector<vec3> p = sdcoords(s.out);
    ASSERT_GE(p.size(), 5u);
    EXPECT_NEAR(dist(p[0], p[1]), 1.53, 0.03);
    EXPECT_NEAR(std::fabs(torsion(p[0], p[1], p[2], p[3])), 180.0, 10.0);
}

TEST(CtxMarkers, TextsHoldingAnEndMarkerDoNotEndTheirRecord)
{
    const hxtest::result a = hxtest::run("halvex -d no3d -i t=smiles -o t=ctx", "CCO one /END here\nCCN two\n");
    ASSERT_THAT(a.out, HasSubstr("one /END here\n"));
    const hxtest::result b = hxtest::run("halvex -d no3d -i t=ctx", a.out);
    const std::vector<std::string> recs = sdrecords(b.out);
    ASSERT_EQ(recs.size(), 2u) << b.msg;
    EXPECT_EQ(lines(recs[0])[0], "one /END here\n");
    EXPECT_EQ(lines(recs[1])[0], "two\n");
    // Passing over the first record does not stop inside its name.
    const hxtest::result c = hxtest::run("halvex -d no3d -i t=ctx -n n=2", a.out);
    const std::vector<std::string> only = sdrecords(c.out);
    ASSERT_EQ(only.size(), 1u) << c.msg;
    EXPECT_EQ(lines(only[0])[0], "two\n");
}

// A damaged record (of two) is refused with a message that says what is
// wrong and where; the record after it is read. Passed through, the refused
// record goes on as read, with an END line. A record cut by the end of the
// input is counted and refused as well.
TEST(CtxFailure, ADamagedRecordIsRefusedAndTheNextOneRead)
{
    const hxtest::result a = hxtest::run("halvex -i t=smiles -o t=ctx", "CCO one\nCCN two\n");
    const std::vector<std::string> all = lines(a.out);
    const std::vector<std::string> recs = records(a.out, false);
    ASSERT_EQ(recs.size(), 2u);
    ASSERT_EQ(all[13], " /BONDS        4    4\n");  // line 14; 3DCOORD lines 21 to 23, END line 24
    using edit = void (*)(std::vector<std::string> &);
    const struct {
        const char *what;
        edit damage;
        bool cut;
        const char *message;
    } cases[] = {
        {"a 3DCOORD line deleted", [](auto &v) { v.erase(v.begin() + 21); }, false,
         "ERROR rctxcoo(): 3DCOORD block ends after 2 of its 3 lines\n"},
        {"atom 2 given twice in 3DCOORD", [](auto &v) { v[22] = v[21]; }, false,
         "ERROR rctxcoo(): Atom 2 given twice (line 3 of the 3DCOORD block)\n"},
        {"bond 1-2 given twice from atom 1", [](auto &v) { v[15] = v[14]; }, false,
         "ERROR rctxbond(): Bond 1-2 given twice (line 2 of the BONDS block)\n"},
        {"the BONDS header deleted", [](auto &v) { v.erase(v.begin() + 13); }, false,
         "ERROR rctx3d(): Line 14 after the ATOMS block belongs to no block\n"},
        {"the BONDS block left out", [](auto &v) { v.erase(v.begin() + 13, v.begin() + 18); }, false,
         "ERROR rctx3d(): ATOMS point at lines of a BONDS block the record does not have\n"},
        {"the ATOMS block left out", [](auto &v) { v.erase(v.begin() + 9, v.begin() + 13); }, false,
         "ERROR rctx3d(): Record has no ATOMS block for its 3 atoms\n"},
        {"the END line deleted", [](auto &v) { v.erase(v.begin() + 23); }, false,
         "ERROR rctx3d(): No END line before the next record in line 24\n"},
        {"the name deleted", [](auto &v) { v.erase(v.begin() + 6); }, false,
         "ERROR rctxname(): NAME block ends after 0 of its 1 lines\n"},
        {"a STEREO count no int can add to", [](auto &v) {
             v.insert(v.begin() + 23, {" /STEREO       2    2\n", " 2147483647\n"}); }, false,
         "ERROR rctxster(): STEREO block ends after 1 of its 2147483647 lines\n"},
        {"INTCOORD counts no int can add up", [](auto &v) {
             v.insert(v.begin() + 23, {" /INTCOORD     1    1\n", " 2 2147483647 0\n"}); }, false,
         "ERROR rctxint(): INTCOORD block ends after 1 of its 2147483647 lines\n"},
        {"cut inside ATOMS", [](auto &v) { v.resize(12); }, true,
         "ERROR rctxatom(): ATOMS block ends after 2 of its 3 lines\n"},
        {"cut after HISTORY", [](auto &v) { v.resize(3); }, true,
         "ERROR rctx3d(): Input ends inside the record, before its END line\n"},
        {"cut before END", [](auto &v) { v.resize(23); }, true,
         "ERROR rctx3d(): Input ends inside the record, before its END line\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> v = lines(recs[0]);
        c.damage(v);
        std::string in;
        for (const std::string &l : v) in += l;
        if (!c.cut) in += recs[1];
        const hxtest::result r = hxtest::run("halvex -d no3d -i t=ctx", in);
        EXPECT_THAT(r.msg, HasSubstr(c.message));
        EXPECT_THAT(r.msg, HasSubstr(c.cut ? "\n1 record(s) read, 0 converted\n" : "\n2 record(s) read, 1 converted\n"));
        const std::vector<std::string> sd = sdrecords(r.out);
        EXPECT_EQ(sd.size(), c.cut ? 0u : 1u);
        if (!c.cut && sd.size() == 1) {
            EXPECT_EQ(lines(sd[0])[0], "two\n");
        }
        const hxtest::result p = hxtest::run("halvex -d no3d -i t=ctx -o t=ctx", in);
        const std::vector<std::string> out = records(p.out, false);
        EXPECT_EQ(out.size(), c.cut ? 1u : 2u);
        if (!c.cut && out.size() == 2) {
            EXPECT_EQ(nohist(out[1]), nohist(recs[1]));
        }
    }
}

TEST(CtxFailure, AFailedRecordKeepsItsCoordinates)
{
    const std::string rec =
        " /IDENT        1    1\n\n"
        " /NAME         1    1\nbad\n"
        " /MOLECULS     1    1\n  1  1   3\n"
        " /ATOMS        3    3\n    1    6  0    1    1\n    2    8  4    0    0\n    3    6  0    2    2\n"
        " /BONDS        2    2\n      1     1     3     1\n      2     3     1     1\n"
        " /3DCOORD      3    3\n   1       0.000000       0.000000       0.000000\n"
        "   2       5.000000       0.000000       0.000000\n"
        "   3       1.500000       0.000000       0.000000\n"
        " /END          0    0\n";
    const hxtest::result r = hxtest::run("halvex -i t=ctx -o t=ctx", rec);
    EXPECT_THAT(r.msg, HasSubstr("discarded"));
    EXPECT_EQ(nohist(r.out), rec);
}

TEST_F(CtxRead, RecordsAndResults)
{
    const char *const mol1 = " /MOLECULS     1    1\n  1  1   1\n /ATOMS        1    1\n    1    6  4    0    0\n";
    // Input without a record start.
    EXPECT_EQ(read(" /FOO 1 1\nbar\n"), 0);
    // Lone atom: a connection table without BONDS.
    EXPECT_EQ(read(std::string(mol1) + " /END 0 0\n"), 2);
    // 3DCOORD before ATOMS is an unknown block: no 3D coordinates.
    EXPECT_EQ(read(" /MOLECULS     1    1\n  1  1   1\n /3DCOORD      1    1\n   1  1.0 2.0 3.0\n"
                   " /ATOMS        1    1\n    1    6  4    0    0\n /END 0 0\n"),
              2);
    EXPECT_TRUE(xyz.empty());
    EXPECT_EQ(read(std::string(mol1) + " /3DCOORD      1    1\n   1  1.0 2.0 3.0\n /END 0 0\n"), 3);
    ASSERT_EQ(xyz.size(), 1u);
    EXPECT_EQ(xyz[0][2], 3.0);
    // Count mismatch: the record is refused.
    EXPECT_EQ(read(std::string(mol1) + " /3DCOORD      2    2\n   1  1.0 2.0 3.0\n   2 0 0 0\n /END 0 0\n"), 1);
    EXPECT_THAT(msg(), HasSubstr("ERROR rctxcoo(): MOLECULS and 3DCOORD differ\n"));
    // Atoms of one fragment apart from each other.
    EXPECT_EQ(read(" /MOLECULS     1    1\n  1  1   3\n /ATOMS        3    3\n    1    6  4 0 0\n    2    6  4 0 0\n"
                   "    3    6  4 0 0\n /BONDS 2 2\n 1 1 3 1\n 2 3 1 1\n /END 0 0\n"),
              1);
    EXPECT_THAT(msg(), HasSubstr("ERROR rctx3d(): Unblocked fragments\n"));
    // ATOMS of another size than MOLECULS.
    read(" /MOLECULS     1    1\n  1  1   2\n /ATOMS        1    1\n    1    6  4    0    0\n /END 0 0\n");
    EXPECT_THAT(msg(), HasSubstr("ERROR rctxatom(): MOLECULS and ATOMS differ\n"));
    ASSERT_NE(curmol, nullptr);
    EXPECT_EQ(curmol->at(1).sy, 0);
}

// A bad line of STEREO, HIGEOM or a coordinate block, or a 3DCOORD block of
// another size than the record, refuses the record with a message; what was
// read before it stays.
TEST_F(CtxRead, BadLinesOfStereoAndCoordinateBlocks)
{
    // C1-C2-O3.
    const std::string chain = " /MOLECULS     1    1\n  1  1   3\n"
                              " /ATOMS        3    3\n    1    6  0    1    1\n    2    6  0    2    3\n"
                              "    3    8  4    4    4\n"
                              " /BONDS        4    4\n      1     1     2     1\n      2     2     1     1\n"
                              "      3     2     3     1\n      4     3     2     1\n";
    const struct {
        const char *what;
        const char *blocks;
        const char *message;
        bool (*kept)();
    } cases[] = {
        {"a stereo atom out of range", " /STEREO       4    4\n   2\n   1  -1\n   5   1\n   0\n",
         "ERROR rctxster(): Atom 5 out of range\n", [] { return curmol->at(1).st == -1; }},
        {"a stereo bond out of range", " /STEREO       4    4\n   0\n   2\n   1   2   -1\n   2   4   1\n",
         "ERROR rctxster(): Bond 2-4 out of range\n",
         [] { return curmol->at(1).nb[0] == 2 && (curmol->at(1).blabel[0] & bcis) != 0; }},
        {"a HIGEOM atom out of range",
         " /HIGEOM       2    2\n   2   1   1   3   0   0   0   0\n   7   1   0   0   0   0   0   0\n",
         "ERROR rctxhgeo(): Atom 7 out of range\n",
         [] { return curmol->at(2).st == 1 && curmol->at(2).lig[0] == 1 && curmol->at(2).lig[1] == 3; }},
        {"a HIGEOM ligand not bonded to its centre", " /HIGEOM       1    1\n   1   1   2   3   0   0   0   0\n",
         "ERROR rctxhgeo(): Atom 3 not bonded to center 1\n",
         [] { return curmol->at(1).st == 1 && curmol->at(1).lig[0] == 2 && curmol->at(1).lig[1] == 0; }},
        {"a 3DCOORD block of two atoms", " /3DCOORD      2    2\n   1 0 0 0\n   2 1.5 0 0\n",
         "ERROR rctxcoo(): MOLECULS and 3DCOORD differ\n", [] { return xyz.empty(); }},
        {"a 3DCOORD line of atom 4", " /3DCOORD      3    3\n   1 0 0 0\n   4 1.5 0 0\n   3 2.5 0 0\n",
         "ERROR rctxcoo(): Index 4 refers to a nonexisting atom\n",
         [] { return xyz.size() == 3 && xyz[0][0] == 0.0 && xyz[1][0] == novalue; }},
        {"a 2DCOORD line of atom 0", " /2DCOORD      5    5\nhead 1\nhead 2\n   1 0 0\n   0 1.5 0\n   3 2.5 0\n",
         "ERROR rctxcoo2(): Index 0 refers to a nonexisting atom\n",
         [] { return xy.size() == 3 && xy[0][0] == 0.0 && xy[1][0] == novalue; }},
        // Atom numbers that no int holds are named as written.
        {"a stereo atom beyond any int", " /STEREO       4    4\n   2\n   1  -1\n   4294967297   1\n   0\n",
         "ERROR rctxster(): Atom 4294967297 out of range\n", [] { return curmol->at(1).st == -1; }},
        {"a HIGEOM ligand beyond any int", " /HIGEOM       1    1\n   1   1   2   4294967299   0   0   0   0\n",
         "ERROR rctxhgeo(): Atom 4294967299 not bonded to center 1\n",
         [] { return curmol->at(1).st == 1 && curmol->at(1).lig[0] == 2 && curmol->at(1).lig[1] == 0; }},
        {"a 3DCOORD line of atom -4294967295", " /3DCOORD      3    3\n   1 0 0 0\n   -4294967295 1.5 0 0\n   3 2.5 0 0\n",
         "ERROR rctxcoo(): Index -4294967295 refers to a nonexisting atom\n",
         [] { return xyz.size() == 3 && xyz[0][0] == 0.0 && xyz[1][0] == novalue; }},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(read(chain + c.blocks + " /END          0    0\n"), 1) << c.what;
        EXPECT_EQ(msg(), c.message) << c.what;
        ASSERT_NE(curmol, nullptr) << c.what;
        EXPECT_TRUE(c.kept()) << c.what;
    }
}

// A MOLECULS count that the record's lines do not back makes no atoms: the
// molecule holds the ATOMS lines given.
TEST_F(CtxRead, AtomsAreMadeAsTheirLinesAreRead)
{
    read(" /MOLECULS     1    1\n  1  1 90000\n /ATOMS    90000 90000\n    1    6  4    0    0\n"
         "    2    8  4    0    0\n /END 0 0\n");
    ASSERT_NE(curmol, nullptr);
    EXPECT_EQ(curmol->nat, 2);
    EXPECT_LT(curmol->room(), 100);
    EXPECT_EQ(curmol->at(2).sy, 8);
}

TEST_F(CtxRead, BlockContents)
{
    const std::string rec =
        " /IDENT        1    1\nID-7\n"
        " /NAME         1    1\n  spaced name  \n"
        " /MOLECULS     1    1\n  1  1   9\n"
        " /ATOMS        9    9\n"
        "    1    6  0    1    1\n    2    6  0    2    3\n    3    6  0    4    5\n    4    6  0    6    6\n"
        "    5    8  4    0    0\n    6    8  4    0    0\n    7    8  4    0    0\n    8    8  4    0    0\n"
        "    9    8  4    0    0\n"
        " /BONDS        6    6\n"
        "      1     1     2     1\n      2     2     1     1\n      3     2     3     2\n"
        "      4     3     2     2\n      5     3     4     1\n      6     4     3     1\n"
        " /STEREO       4    4\n   1\n   1  -1\n   1\n   2   3   -1\n"
        " /ANAME        1    1\n  4 ABCDEFGH\n"
        " /ISOTOPE      1    1\n  5 18\n"
        " /ALABEL       1    1\n  3 1032\n"
        " /ATOPROP      1    4\nQINT\n[e]\nint values\nI\n /QINT  3 3\n1\n-2\n3\n"
        " /ATOPROP      1    4\nACHARGE\n[au]\nformal charge\nR\n /ACHARGE 9 9\n0\n0\n0\n1.9\n-1.7\n0\n0\n0\n0\n"
        " /ATOPROP      1    4\nTEXT\n[]\nskipped\nS\n /TEXT 2 2\nabc\ndef\n"
        " /2DCOORD     11   11\nhead 1\nhead 2\n   1  0.5 0\n   2 0 0\n   3 0 0\n   4 0 0\n   5 0 0\n   6 0 0\n"
        "   7 0 0\n   010  1.5 2.5\n   9 0 0\n"
        " /END          0    0\n";
    ASSERT_EQ(read(rec), 2);
    ASSERT_NE(curmol, nullptr);
    EXPECT_STREQ(curmol->ident, "ID-7");
    EXPECT_STREQ(curmol->name, "  spaced name  ");
    EXPECT_EQ(curmol->at(1).st, -1);
    EXPECT_EQ(bonds.size(), 3u);  // every bond once
    EXPECT_EQ(curmol->at(2).bo[1], 2);
    EXPECT_NE(curmol->at(2).blabel[1] & bcis, 0);
    EXPECT_STREQ(curmol->at(4).aname, "ABCDEFG");
    EXPECT_EQ(curmol->at(5).isotope, 18);
    EXPECT_EQ(curmol->at(3).alabel & ~achgfe, 8);  // the aromaticity bit is not read
    EXPECT_EQ(curmol->at(4).ch, 1);
    EXPECT_EQ(curmol->at(5).ch, -1);
    EXPECT_NE(curmol->at(1).alabel & achgfe, 0);  // nodes other than the charges
    ASSERT_EQ(xy.size(), 9u);
    EXPECT_EQ(xy[7][0], 1.5);
    EXPECT_EQ(xy[0][0], 0.5);
    std::vector<int> types;
    for (const propnode &p : proplist) types.push_back(p.ptype);
    EXPECT_EQ(types, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(proplist.front().pcount, 2);
    EXPECT_EQ(std::next(proplist.begin(), 2)->pint, (std::vector<int>{1, -2, 3}));
    ASSERT_NE(inmol, nullptr);
    EXPECT_EQ(inmol->nat, 9);
}

TEST_F(CtxRead, IntcoordTablesBelongToTheRecord)
{
    const std::string rec = std::string(" /MOLECULS     1    1\n  1  1   1\n /ATOMS        1    1\n    1    6  4    0    0\n") +
                            intcoord + " /END 0 0\n";
    read(rec + " /MOLECULS     1    1\n  1  1   1\n /ATOMS        1    1\n    1    6  4    0    0\n /END 0 0\n");
    ASSERT_EQ(formats::predbl.size(), 1u);
    EXPECT_FLOAT_EQ(formats::predbl[0].dist, 1.65f);
    ASSERT_EQ(formats::predba.size(), 1u);
    EXPECT_NEAR(formats::predba[0].angle, 122.0 * 0.0174532925199433, 1e-6);
    ASSERT_EQ(formats::predta.size(), 1u);
    EXPECT_EQ(formats::predta[0].d, 4);
    EXPECT_NE(formats::rctx3d(1, 0), 0);
    EXPECT_TRUE(formats::predbl.empty());
    EXPECT_TRUE(formats::predta.empty());
}

TEST(CtxPass, HistoryIsRenewedAndHeldToTwentyLines)
{
    std::string hist = " /HISTORY     25   25\n";
    for (int i = 1; i <= 25; ++i) hist += "old line " + std::to_string(i) + "\n";
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=ctx -o t=ctx", hist + " /FOO          1    1\nbar\n");
    // A record of nothing more is refused, and passed on as read.
    EXPECT_THAT(r.msg, HasSubstr("ERROR rctx3d(): Input ends inside the record, before its END line\n"));
    EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 0 converted"));
    const std::vector<std::string> l = lines(r.out);
    ASSERT_EQ(l.size(), 24u);
    EXPECT_EQ(l[0], " /HISTORY     20   20\n");
    EXPECT_EQ(l[2], "old line 1\n");
    EXPECT_EQ(l[20], "old line 19\n");
    EXPECT_EQ(l[21], " /FOO          1    1\n");
    EXPECT_EQ(l[22], "bar\n");
    EXPECT_EQ(l[23], " /END          0    0\n");
}

TEST(CtxPass, RecordsWrittenAfreshHaveOneHistory)
{
    const hxtest::result a = hxtest::run("halvex -d no3d -i t=smiles -o t=ctx", "CCO one\nCCN two\n");
    const hxtest::result b = hxtest::run("halvex -d no3d,wh -i t=ctx -o t=ctx", a.out);
    EXPECT_EQ(occurrences(b.out, " /HISTORY "), 2);
    EXPECT_EQ(occurrences(b.out, " /HISTORY      3    3\n"), 2);  // new stamp, then the two old lines
    EXPECT_EQ(occurrences(b.out, " /END "), 2);
    // A later call from another format writes its own.
    const hxtest::result c = hxtest::run("halvex -d no3d -i t=smiles -o t=ctx", "CCO one\n");
    EXPECT_EQ(occurrences(c.out, " /HISTORY "), 1);
}

// CTX to CTX written afresh (added hydrogens written, small fragments
// removed, stereoisomers): a record that fails between two good ones, refused
// by the reader or by the writer, leaves nothing in the output, not even the
// HISTORY block that the reader renews.
TEST(CtxPass, AFailedRecordWrittenAfreshLeavesNothing)
{
    const hxtest::result a = hxtest::run("halvex -i t=smiles -o t=ctx", "CCO one\nCCN two\nCCC three\n");
    std::vector<std::string> recs = records(a.out, false);
    ASSERT_EQ(recs.size(), 3u);
    const std::string two = recs[1];
    // An isotope no record may carry; a coordinate that the 3DCOORD columns
    // cannot hold, kept by a run without a build.
    std::string iso = two;
    iso.insert(iso.find(" /END "), " /ISOTOPE      1    1\n  1 5000\n");
    std::string far = two;
    const size_t c = far.find('\n', far.find(" /3DCOORD ")) + 1;
    far.replace(c, far.find('\n', c) - c, "   1 1000000000000.0 0.0 0.0");
    const struct {
        const char *opts;
        const std::string &bad;
        const char *said;
    } cases[] = {
        {"wh", iso, "ERROR rctxiso(): Atom 1 has isotope 5000"},
        {"rs", iso, "ERROR rctxiso(): Atom 1 has isotope 5000"},
        {"wh,no3d", far, "ERROR wctx(): Coordinates of atom 1 do not fit into the 3DCOORD block, record not written"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.opts);
        const hxtest::result r =
            hxtest::run(std::string("halvex -i t=ctx -o t=ctx -d ") + k.opts, recs[0] + k.bad + recs[2]);
        EXPECT_THAT(r.msg, HasSubstr(k.said));
        EXPECT_THAT(r.msg, HasSubstr("3 record(s) read, 2 converted"));
        // Two whole records, each with one HISTORY block first.
        const std::vector<std::string> out = records(r.out);
        ASSERT_EQ(out.size(), 2u) << r.out;
        for (const std::string &rec : out) {
            EXPECT_EQ(rec.rfind(" /HISTORY ", 0), 0u);
            EXPECT_EQ(occurrences(rec, " /HISTORY "), 1);
        }
        EXPECT_THAT(out[0], HasSubstr(" /NAME         1    1\none\n"));
        EXPECT_THAT(out[1], HasSubstr(" /NAME         1    1\nthree\n"));
        const hxtest::result back = hxtest::run("halvex -d no3d -i t=ctx", r.out);
        EXPECT_THAT(back.msg, HasSubstr("2 record(s) read, 2 converted"));
        const std::vector<std::string> sd = sdrecords(back.out);
        ASSERT_EQ(sd.size(), 2u);
        EXPECT_EQ(lines(sd[0])[0], "one\n");
        EXPECT_EQ(lines(sd[1])[0], "three\n");
    }
}

TEST(CtxInput, IsAvailable)
{
    const hxtest::result r = hxtest::run("halvex -d no3d -i t=ctx", "");
    EXPECT_EQ(r.msg.find("format ctx is not available"), std::string::npos);
}

// The inputs kept by the reader's fuzz target run through the engine call to
// the run statistics, passed through and converted to SD.
TEST(CtxFuzzCases, KeptInputsConvert)
{
    const std::vector<hxtest::corpusinput> files = hxtest::fuzzcorpus("fuzz_ctxreader");
    ASSERT_FALSE(files.empty());
    for (const hxtest::corpusinput &in : files) {
        SCOPED_TRACE(in.name);
        const std::string &text = in.text;
        for (const char *cmd : {"halvex -d no3d -i t=ctx -o t=ctx", "halvex -d no3d -i t=ctx"}) {
            const hxtest::result r = hxtest::run(cmd, text);
            EXPECT_THAT(r.msg, HasSubstr(" record(s) read, ")) << cmd;
        }
    }
}

}  // namespace
