// The CTX writer on small molecules built in place, written into the engine's
// memory output text and compared line by line; the records whose counts or
// values its columns cannot hold, refused.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/ctedit.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/tracefile.h"
#include "engine/help.h"
#include "engine/mtext.h"
#include "engine/runctl.h"
#include "formats/ctxwrite.h"
#include "formats/formats.h"
#include "formats/provline.h"
#include "tests/support/engine_run.h"
#include "tests/support/said.h"

namespace {

using namespace hx;

const char *const stamp = "halvex     3.10 0090  09.03.2004  WinNT     DD. MM. YYYY hh:mm  IBM/PC\n";

class Wctx : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::setvers(3.1f, 90, "09.03.2004");
        std::snprintf(core::progname, sizeof core::progname, "halvex");
        origbuf = 0;
        in_[0] = '\0';
        engine::opentxt(in_);
        bputs = engine::mbputs;
    }
    void TearDown() override
    {
        engine::freetxt();
        core::freemol(curmol);
        curmol = nullptr;
        bonds.clear();
        nbond = 0;
        xyz.clear();
        provline[0] = '\0';
        grtext[0][0] = grtext[1][0] = '\0';
    }

    // Output written so far, dates masked.
    static std::string written()
    {
        char *out = nullptr, *msg = nullptr;
        engine::gettxt(&out, &msg);
        return hxtest::maskstamps(out != nullptr ? out : "");
    }

    static atom &add(int sy, int fe = 0, int ha = 0, int ch = 0)
    {
        atom &a = curmol->at(++curmol->nat);
        a.la = curmol->nat;
        a.sy = sy;
        a.fe = fe;
        a.ha = ha;
        a.ch = ch;
        return a;
    }

    static void bond(int a, int b, int order, int flags = 0)
    {
        core::setbond(a, b, order);
        core::setbflg(a, b, flags);
        core::bondlist();
    }

    char in_[1];
};

// Two fragments: CH3-CH=CH-NH3(+) with a trans double bond, and a lone O(-).
TEST_F(Wctx, WholeRecordWithoutCoordinates)
{
    curmol = core::newmol(5);
    std::snprintf(curmol->ident, identlen, "ID-1");
    std::snprintf(curmol->name, namelen, "test molecule");
    curmol->implicih = 1;
    curmol->nfrag = 2;
    curmol->ffirst = {1, 5};
    curmol->flast = {4, 5};
    add(6, 0, 3).alabel = aring | aarom;  // masked out
    add(6, 0, 1).st = 3;                  // CTX-only descriptor, written as it stands
    add(6, 0, 1).alabel = aslash | 0x80;
    atom &n = add(7, 0, 3, 1);
    n.alabel = achgfe | aring;  // masked out: the reader marks the atoms it takes charges from free electrons for
    n.isotope = 15;
    std::snprintf(n.aname, sizeof n.aname, "N4");
    atom &o = add(8, 6, 1, -1);
    o.st = 6;
    o.lig[0] = 1, o.lig[1] = 2, o.lig[2] = 3;
    curmol->at(1).st = -1;
    bond(1, 2, 1, bring);
    bond(2, 3, 2, btrans | barom | bwedgehi);
    bond(3, 4, 1);
    std::snprintf(provline, provlinelen, "SMILES");
    std::snprintf(grtext[0], sizeof grtext[0], "first line");

    formats::wctx(1);
    EXPECT_EQ(written(), std::string(" /HISTORY      2    2\n") + stamp +
                             "SMILES\n"
                             " /IDENT        1    1\nID-1\n"
                             " /NAME         1    1\ntest molecule\n"
                             " /MOLECULS     2    2\n  1  1   4\n  2  5   5\n"
                             " /ATOMS        5    5\n"
                             "    1    6  0    1    1\n"
                             "    2    6  0    2    3\n"
                             "    3    6  0    4    5\n"
                             "    4    7  0    6    6\n"
                             "    5    8  6    0    0\n"
                             " /BONDS        6    6\n"
                             "      1     1     2     1\n"
                             "      2     2     1     1\n"
                             "      3     2     3     2\n"
                             "      4     3     2     2\n"
                             "      5     3     4     1\n"
                             "      6     4     3     1\n"
                             " /ALABEL       1    1\n  3 8\n"
                             " /ANAME        1    1\n  4 N4\n"
                             " /BLABEL       1    1\n  2   3 32\n"
                             " /ISOTOPE      1    1\n  4 15\n"
                             " /ATOPROP      1    4\nACHARGE\n[au]\nformal charge\nR\n"
                             " /ACHARGE      5    5\n0\n0\n0\n1\n-1\n"
                             " /IMPLICIH     0    0\n"
                             " /STEREO       5    5\n   2\n   1  -1\n   2   3\n   1\n   2   3   1\n"
                             " /HIGEOM       1    1\n    5      6   1   2   3   0   0   0\n"
                             " /GRTEXT       2    2\nfirst line\n\n"
                             " /END          0    0\n");
}

// C-O with 3D coordinates and no fragment bounds.
class Wctx3d : public Wctx {
protected:
    void SetUp() override
    {
        Wctx::SetUp();
        curmol = core::newmol(2);
        add(6).st = 1;  // not written: the coordinates carry it
        add(8, 4);
        bond(1, 2, 1, bcis);
        xyz = {{0.0, 0.0, 0.0}, {1.43, -0.5, 0.0}};
    }
};

const std::string coords = " /3DCOORD      2    2\n"
                           "   1       0.000000       0.000000       0.000000\n"
                           "   2       1.430000      -0.500000       0.000000\n"
                           " /END          0    0\n";

TEST_F(Wctx3d, WholeRecord)
{
    // Read back, the free electrons would make the carbon +3 and the oxygen
    // +1: the charges are written as values.
    formats::wctx(1);
    EXPECT_EQ(written(), std::string(" /HISTORY      1    1\n") + stamp +
                             " /IDENT        1    1\n\n"
                             " /NAME         1    1\n\n"
                             " /MOLECULS     1    1\n  1  1   2\n"
                             " /ATOMS        2    2\n    1    6  0    1    1\n    2    8  4    2    2\n"
                             " /BONDS        2    2\n      1     1     2     1\n      2     2     1     1\n"
                             " /ATOPROP      1    4\nACHARGE\n[au]\nformal charge\nR\n"
                             " /ACHARGE      2    2\n0\n0\n" +
                             coords);
}

TEST_F(Wctx3d, PassThroughAddsOnlyTheChangedBlocks)
{
    origbuf = 1;
    formats::wctx(0);
    EXPECT_EQ(written(), coords);
}

TEST_F(Wctx3d, LaterConformationsOfAPassedRecordHaveNoHistory)
{
    origbuf = 1;
    formats::wctx(1);
    EXPECT_EQ(written().rfind(" /IDENT        1    1\n", 0), 0u);
}

// IMPLICIH needs implicit hydrogens present. ATOPROP needs with them a
// charge; without them (read back as explicit hydrogens, the charges from
// the free electrons) a charge that the free electrons do not give.
TEST_F(Wctx, ImplicitHydrogenBlocks)
{
    struct row {
        int implicih, ha, ch, fe;
        bool atoprop, implicitblock;
    };
    const row rows[] = {
        {1, 0, 1, 4, false, false},  // read back as explicit hydrogens: N+ with 4 free electrons
        {1, 0, 1, 2, true, false},   // 2 free electrons would give +3
        {1, 0, 0, 2, true, false},
        {1, 2, 0, 2, false, true},
        {0, 2, 1, 4, false, false},  // read back without the hydrogen counts: 4 free electrons give +1
        {0, 2, 1, 2, true, false},
        {1, 2, -1, 2, true, true},
    };
    for (const row &r : rows) {
        engine::freetxt();
        engine::opentxt(in_);
        core::freemol(curmol);
        curmol = core::newmol(1);
        curmol->implicih = r.implicih;
        add(7, r.fe, r.ha, r.ch);
        formats::wctx(1);
        const std::string out = written();
        const std::string what = std::to_string(r.implicih) + std::to_string(r.ha) + std::to_string(r.ch) +
                                 std::to_string(r.fe);
        EXPECT_EQ(out.find(" /ATOPROP") != std::string::npos, r.atoprop) << what;
        EXPECT_EQ(out.find(" /IMPLICIH") != std::string::npos, r.implicitblock) << what;
    }
}

// Values that would leave no blank before them in their columns, and so be
// read as other numbers, refuse the record before its first line.
TEST_F(Wctx, ValuesOutsideTheirColumnsRefuseTheRecord)
{
    struct row {
        const char *what;
        void (*set)();
        const char *message;  // empty: written
    };
    // A record of 1000 atoms: a platinum centre of HIGEOM, atom 1, with the
    // chlorines 2 to 5 and 1000 as its ligands.
    const row rows[] = {
        {"ligands of three digits", [] {}, ""},
        {"ligand of four digits", [] { curmol->at(1).lig[4] = 1000; },
         "ERROR wctx(): Descriptor of atom 1 does not fit into the HIGEOM block, record not written\n"},
        {"descriptor of four digits", [] { curmol->at(1).st = 1000; },
         "ERROR wctx(): Descriptor of atom 1 does not fit into the HIGEOM block, record not written\n"},
        {"free electrons of two digits", [] { curmol->at(3).fe = 99; }, ""},
        {"free electrons of three digits", [] { curmol->at(3).fe = 100; },
         "ERROR wctx(): Free electron count 100 of atom 3 does not fit into the ATOMS block, record not written\n"},
        {"coordinates of seven digits", [] { xyz.assign(1000, vec3{9999999.0, -999999.4, 0.0}); }, ""},
        {"coordinate of eight digits", [] { xyz.assign(1000, vec3{0.0, 0.0, 0.0}), xyz[4][1] = 10000000.0; },
         "ERROR wctx(): Coordinates of atom 5 do not fit into the 3DCOORD block, record not written\n"},
        {"negative coordinate of seven digits", [] { xyz.assign(1000, vec3{0.0, 0.0, 0.0}), xyz[4][2] = -1000000.0; },
         "ERROR wctx(): Coordinates of atom 5 do not fit into the 3DCOORD block, record not written\n"},
    };
    const tprintf_t saved = tprintf;
    tprintf = hxtest::keepsaid;
    for (const row &r : rows) {
        engine::freetxt();
        engine::opentxt(in_);
        core::freemol(curmol);
        curmol = core::newmol(1000);
        xyz.clear();
        add(78).st = 6;
        while (curmol->nat < 1000) add(curmol->nat < 5 || curmol->nat == 999 ? 17 : 10);
        for (int l : {2, 3, 4, 5, 1000}) core::setbond(1, l, 1);
        core::bondlist();
        for (int k = 0; k < 4; ++k) curmol->at(1).lig[k] = 2 + k;
        r.set();
        hxtest::said.clear();
        wrrefused = 0;
        formats::wctx(1);
        const std::string out = written();
        if (r.message[0] == '\0') {
            EXPECT_EQ(hxtest::said, "") << r.what;
            EXPECT_EQ(wrrefused, 0) << r.what;
            EXPECT_NE(out.find(" /END          0    0\n"), std::string::npos) << r.what;
        } else {
            EXPECT_EQ(hxtest::said, r.message) << r.what;
            EXPECT_EQ(wrrefused, 1) << r.what;
            EXPECT_EQ(out, "") << r.what;
        }
    }
    tprintf = saved;
    wrrefused = 0;
}

TEST(WctxTrace, BlockWritersGoToTheTraceFileWhileRedirected)
{
    std::FILE *f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    core::trcfp = f;
    bputs = engine::mbputs;
    curmol = core::newmol(1);
    std::snprintf(curmol->ident, identlen, "snap");
    {
        formats::trcout to;
        formats::wctxid();
    }
    EXPECT_EQ(bputs, engine::mbputs);
    std::rewind(f);
    char buf[128] = {};
    std::fread(buf, 1, sizeof buf - 1, f);
    EXPECT_STREQ(buf, " /IDENT        1    1\nsnap\n");
    std::fclose(f);
    core::trcfp = nullptr;
    core::freemol(curmol);
    curmol = nullptr;
}

TEST(Stamp, DateTexts)
{
    // The texts lie between two readings of the local time, compared as
    // texts that sort in time order.
    auto reading = [](const char *fmt) {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        char buf[32];
        std::strftime(buf, sizeof buf, fmt, &t);
        return std::string(buf);
    };
    auto sortable = [](const char *text, const char *in, const char *out) {
        std::tm t{};
        const char *end = strptime(text, in, &t);
        char buf[32];
        std::strftime(buf, sizeof buf, out, &t);
        return end != nullptr && *end == '\0' ? std::string(buf) : std::string("unparsed ") + text;
    };
    const std::string before = reading("%Y%m%d%H%M"), beforesd = reading("%y-%m-%d");
    char dt[formats::datetimelen], sd[formats::shortdatelen];
    formats::datetime(dt);
    formats::shortdate(sd);
    const std::string after = reading("%Y%m%d%H%M"), aftersd = reading("%y-%m-%d");
    const std::string at = sortable(dt, "%d. %m. %Y %H:%M", "%Y%m%d%H%M");
    EXPECT_LE(before, at) << dt;
    EXPECT_LE(at, after) << dt;
    EXPECT_EQ(std::strlen(sd), 8u) << sd;
    EXPECT_LE(beforesd, std::string(sd));
    EXPECT_LE(std::string(sd), aftersd);
}

// The counts of a block header stay apart up to four digits: a record with
// a block of 10000 lines is refused, counted failed, and the run goes on.
// Written, a record is read back with its atoms and bonds.
TEST(WctxEngine, RecordsWhoseBlocksTheHeadersCannotCountAreRefused)
{
    struct row {
        const char *options;
        std::string smiles;
        const char *message;  // empty: written
    };
    // 4999 ethanes and two neon atoms: 10000 atoms, 9998 bond lines.
    std::string ethanes;
    for (int i = 0; i < 4999; ++i) ethanes += "CC.";
    ethanes += "[Ne].[Ne]";
    const row rows[] = {
        {"", std::string(5000, 'C'), ""},  // 9998 bond lines
        {" -d no3d", std::string(5001, 'C'),
         "ERROR wctx(): 10000 lines of block BONDS do not fit into its header, record not written\n"},
        {" -d no3d", ethanes, "ERROR wctx(): 10000 lines of block ATOMS do not fit into its header, record not written\n"},
    };
    for (const row &r : rows) {
        const hxtest::result w =
            hxtest::run(std::string("halvex -i t=smiles -o t=ctx") + r.options, r.smiles + " long\nCCO good\n");
        EXPECT_THAT(w.out, ::testing::HasSubstr("\ngood\n"));
        if (r.message[0] != '\0') {
            EXPECT_THAT(w.msg, ::testing::HasSubstr(r.message));
            EXPECT_THAT(w.msg, ::testing::HasSubstr("\n2 record(s) read, 1 converted\n"));
            EXPECT_EQ(w.out.find("\nlong\n"), std::string::npos);
            continue;
        }
        EXPECT_THAT(w.msg, ::testing::HasSubstr("\n2 record(s) read, 2 converted\n"));
        const hxtest::result back = hxtest::run("halvex -i t=ctx -d no3d -o t=mol2", w.out);
        EXPECT_THAT(back.out, ::testing::HasSubstr("\nlong\n5000 4999    0    0    0\n"));
    }
}

// Passed through, a record of 10000 atoms has its 3D coordinates written
// anew under a header that cannot count them: refused, the record goes on
// as it was read, the failure record, which reads back whole.
TEST(WctxEngine, PassedThroughRecordWhoseCoordinatesTheHeaderCannotCount)
{
    const int n = 10000;
    std::string in = " /IDENT 1 1\n\n /NAME 1 1\nlong\n /MOLECULS 1 1\n  1  1   10000\n /ATOMS 10000 10000\n";
    std::string bondlines, coordlines;
    char line[96];
    int row = 0;
    for (int i = 1; i <= n; ++i) {
        const int first = row + 1;
        for (int j : {i - 1, i + 1}) {
            if (j < 1 || j > n) continue;
            std::snprintf(line, sizeof line, "%7d%6d%6d%6d\n", ++row, i, j, 1);
            bondlines += line;
        }
        std::snprintf(line, sizeof line, "%5d%5d%3d%5d%5d\n", i, 6, 0, first, row);
        in += line;
        std::snprintf(line, sizeof line, "%d %.6f %.6f 0.0\n", i, 1.25 * i, 0.8 * (i % 2));
        coordlines += line;
    }
    in += " /BONDS 19998 19998\n" + bondlines + " /IMPLICIH 0 0\n /3DCOORD 10000 10000\n" + coordlines +
          " /END          0    0\n";
    const hxtest::result r = hxtest::run("halvex -i t=ctx -d no3d -o t=ctx", in);
    EXPECT_THAT(r.msg, ::testing::HasSubstr(
                           "ERROR wctx(): 10000 lines of block 3DCOORD do not fit into its header, record not written\n"));
    EXPECT_THAT(r.msg, ::testing::HasSubstr("\n1 record(s) read, 0 converted\n"));
    // Compared whole, not diffed line by line: a megabyte each.
    EXPECT_TRUE(r.out == in) << "not the record as read";
    EXPECT_EQ(r.out.find("1000010000"), std::string::npos);
    const hxtest::result back = hxtest::run("halvex -i t=ctx -d no3d -o t=mol2", r.out);
    EXPECT_THAT(back.out, ::testing::HasSubstr("\nlong\n10000 9999    0    0    0\n"));
}

TEST(WctxEngine, CtxOutputIsAvailable)
{
    hxtest::result r = hxtest::run("halvex -d no3d -o t=ctx", "");
    EXPECT_NE(r.msg.find("Output file type CTX\n"), std::string::npos);
    EXPECT_EQ(r.msg.find("format ctx is not available"), std::string::npos);
}

}  // namespace
