// The CTX writer on small molecules built in place, written into the engine's
// memory output text and compared line by line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/ctedit.h"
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

TEST(WctxEngine, CtxOutputIsAvailable)
{
    hxtest::result r = hxtest::run("halvex -d no3d -o t=ctx", "");
    EXPECT_NE(r.msg.find("Output file type CTX\n"), std::string::npos);
    EXPECT_EQ(r.msg.find("format ctx is not available"), std::string::npos);
}

}  // namespace
