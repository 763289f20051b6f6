// Standard values: the built-in tables against data/stdval.ctx, lookups, the
// stdval.ctx reader and its use by the engine call with -# rcfg.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/linbuf.h"
#include "core/mol.h"
#include "core/stdval.h"
#include "engine/mtext.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;
using ::testing::Not;

// Messages pile up here across calls and tests, so a test clears it before the call whose output
// it compares.
std::string captured;

// Takes the place of hx::tprintf. Text beyond 2047 characters is cut in captured, while the return
// value is still the full length that vsnprintf reports.
int capture(const char *fmt, ...)
{
    char buf[2048];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    captured += buf;
    return n;
}

const std::string srcctx = std::string(HALVEX_SOURCE_DIR) + "/data/stdval.ctx";

// The rows of data/stdval.ctx by section, each row split into words.
std::vector<std::vector<std::string>> sectionrows(const std::string &name)
{
    // A file that cannot be opened gives no rows, which the callers notice as a wrong row count.
    std::ifstream f(srcctx);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream h(line);
        std::string word;
        int n1 = 0, n = 0;
        // A header reads like " /BONDLEN 3 3": the stream skips the leading blank, and the second
        // number is the row count. The first is read only to get past it.
        if (!(h >> word >> n1 >> n) || word != "/" + name) continue;
        // The count is tested before getline, so no line after the section is consumed. An early
        // end of file gives fewer rows than announced.
        for (int i = 0; i < n && std::getline(f, line); ++i) {
            std::istringstream r(line);
            // The row is added before its words are read, so that a blank line still counts as an
            // empty row and the indexes stay in step with the file.
            rows.emplace_back();
            while (r >> word) rows.back().push_back(word);
        }
    }
    return rows;
}

// A failed ASSERT leaves only this function, so the caller still goes on to the next table. The
// size checks have to come first because rows[i] and its words are indexed unchecked.
void expectsame(const char *name, const stddef *def, int n)
{
    const auto rows = sectionrows(name);
    ASSERT_EQ(static_cast<int>(rows.size()), n) << name;
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(rows[i].size(), 2u) << name << " row " << i;
        EXPECT_EQ(rows[i][0], def[i].ident) << name << " row " << i;
        // The text is converted to float so that exact comparison works: 1.53 read as a double is
        // not equal to 1.53f.
        EXPECT_EQ(std::strtof(rows[i][1].c_str(), nullptr), def[i].value) << def[i].ident;
    }
}

TEST(StdVal, BuiltInTablesMatchTheTextFile)
{
    // The rows are compared by position, so a row added, moved or changed in a built-in table
    // needs the same edit in data/stdval.ctx.
    expectsame("BONDLEN", defbondlen, nbondlen);
    expectsame("BONDANG", defbondang, nbondang);
    expectsame("HMOALPHA", defhmoalpha, nhmoalpha);
    expectsame("HMOBETA", defhmobeta, nhmobeta);

    const auto bl = sectionrows("HMOBL");
    ASSERT_EQ(static_cast<int>(bl.size()), nhmobl);
    for (int i = 0; i < nhmobl; ++i) {
        const hmobldef &d = defhmobl[i];
        // The order has to follow the file's columns: v[k] is compared with word k + 1, as word 0
        // is the ident.
        const float v[] = {d.p1, d.p2, d.k1, d.k2, d.k3, d.r1, d.r2};
        ASSERT_EQ(bl[i].size(), 8u);
        EXPECT_EQ(bl[i][0], d.ident);
        for (int k = 0; k < 7; ++k) EXPECT_EQ(std::strtof(bl[i][k + 1].c_str(), nullptr), v[k]) << d.ident;
    }

    const auto cov = sectionrows("COVRA");
    ASSERT_EQ(static_cast<int>(cov.size()), ncovra);
    for (int i = 0; i < ncovra; ++i) {
        const covradef &d = defcovra[i];
        ASSERT_EQ(cov[i].size(), 4u);  // code, en, rad, symbol
        EXPECT_EQ(std::atoi(cov[i][0].c_str()), d.element);
        EXPECT_EQ(std::strtof(cov[i][1].c_str(), nullptr), d.en) << d.element;
        EXPECT_EQ(std::strtof(cov[i][2].c_str(), nullptr), d.rad) << d.element;
        EXPECT_EQ(cov[i][3], d.comment);
    }
}

TEST(StdVal, BuiltInLoadAnnouncesItselfAndLooksUpByWholeKey)
{
    // Set before the load, since cpstdval() announces itself through this pointer.
    hx::tprintf = capture;
    captured.clear();
    cpstdval();
    EXPECT_EQ(captured, "Standard values, version 3.0 Mar. 18, 2001 \n");
    ASSERT_EQ(blstd.size(), 122u);
    ASSERT_EQ(bastd.size(), 17u);
    ASSERT_EQ(alphastd.size(), 22u);
    ASSERT_EQ(betastd.size(), 104u);
    ASSERT_EQ(hmoblstd.size(), 3u);

    struct lookup {
        // A reference, so the cases look into the tables cpstdval() has just filled and not into
        // copies.
        const std::vector<stdent> &table;
        const char *key;
        double value;
    };
    // The expected values carry the f suffix because they are widened from float to double without
    // change. Among the misses are a mere prefix (CSP3-CS of CSP3-CSP), another letter case and a
    // pair in reversed order (Cl**-S** for S**-Cl**).
    const lookup cases[] = {
        {blstd, "CSP3-CSP3", 1.53f},      {blstd, "SSP3-RhD2SP3", 2.451f}, {blstd, "CSP2.NSP2", 1.337f},
        {blstd, "CSP3-CSP", 1.472f},      {blstd, "CSP3-CS", hx::novalue}, {blstd, "csp3-csp3", hx::novalue},
        {blstd, "", hx::novalue},         {bastd, "CSP3-SSP3=OSP2", 109.47f}, {bastd, "CSP3", 109.47f},
        {bastd, "CSP3-SSP3", hx::novalue}, {alphastd, "O**-", 2.0f},     {alphastd, "B0", -0.45f},
        {betastd, "S**-Cl**", 0.59f},     {betastd, "C*-N(NITRO)", 0.0f}, {betastd, "Cl**-S**", hx::novalue},
    };
    for (const lookup &c : cases) EXPECT_EQ(getpar(c.key, c.table), c.value) << c.key;
    // The same key was found in the whole table above, so its row lies behind the first 13 and a
    // lookup limited to those must miss it.
    EXPECT_EQ(getpar("CSP3-CSP3", blstd.data(), 13), hx::novalue);  // only the rows counted
    EXPECT_EQ(getpar(nullptr, blstd), hx::novalue);

    // Filled with -1, which is none of the expected values, so an output left unset shows up. The
    // failed lookup below uses the same filling to show that it leaves its arguments alone.
    double v[7] = {-1, -1, -1, -1, -1, -1, -1};
    ASSERT_EQ(gethmobl("C-O", v[0], v[1], v[2], v[3], v[4], v[5], v[6]), 1);
    const float co[] = {0.49f, 0.797f, 2.64f, 0.12f, 0.03f, 1.378f, 1.207f};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(v[k], co[k]);
    double w[7] = {-1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(gethmobl("C-S", w[0], w[1], w[2], w[3], w[4], w[5], w[6]), 0);
    for (double x : w) EXPECT_EQ(x, -1);

    // Element codes: the dummy atom has the carbon row, codes without a row and
    // codes outside the table (pseudo atoms, 130) give 0.
    const struct { int sy; float en, rad; } el[] = {
        {0, 2.0f, 0.78f}, {6, 2.0f, 0.78f}, {17, 2.74f, 0.99f}, {112, 2.0f, 0.78f},
        {2, 0, 0},        {129, 0, 0},      {130, 0, 0},        {-10, 0, 0},
    };
    for (const auto &e : el) {
        EXPECT_EQ(getcovren(e.sy), e.en) << e.sy;
        EXPECT_EQ(getcovrad(e.sy), e.rad) << e.sy;
    }
}

TEST(StdVal, TextFileLoadsTheBuiltInValues)
{
    hx::tprintf = capture;
    captured.clear();
    ASSERT_EQ(rctxstd(srcctx.c_str()), 1);
    EXPECT_EQ(captured, "INFORMATION rctxstd(): " + srcctx + " version 3.0 Mar. 18, 2001\n");
    // Copies are needed here: cpstdval() below fills the same global tables again, and without
    // them the built-in values would be compared with themselves.
    const std::vector<std::vector<stdent>> fromfile{blstd, bastd, alphastd, betastd};
    const std::vector<hmoblent> hmobl = hmoblstd;
    const auto en = covren, rad = covrad;
    cpstdval();
    const std::vector<std::vector<stdent>> builtin{blstd, bastd, alphastd, betastd};
    for (size_t t = 0; t < builtin.size(); ++t) {
        ASSERT_EQ(fromfile[t].size(), builtin[t].size());
        for (size_t i = 0; i < builtin[t].size(); ++i) {
            EXPECT_STREQ(fromfile[t][i].ident, builtin[t][i].ident);
            EXPECT_EQ(fromfile[t][i].value, builtin[t][i].value) << builtin[t][i].ident;
        }
    }
    ASSERT_EQ(hmobl.size(), hmoblstd.size());
    // memcmp compares the whole entries, including the bytes of an ident after its end, so both
    // loaders have to fill these alike.
    for (size_t i = 0; i < hmobl.size(); ++i) EXPECT_EQ(std::memcmp(&hmobl[i], &hmoblstd[i], sizeof(hmoblent)), 0);
    // The file's row for code 0 is not taken.
    EXPECT_EQ(en[0], 0.0f);
    EXPECT_EQ(rad[0], 0.0f);
    // Starts at 1 because code 0 differs by design: the built-in load gives it 2.0 and 0.78, the
    // file load 0.
    for (int sy = 1; sy < ncovtab; ++sy) {
        EXPECT_EQ(en[sy], covren[sy]) << sy;
        EXPECT_EQ(rad[sy], covrad[sy]) << sy;
    }
}

// A small complete stdval.ctx; extra is placed before its END line.
std::string smallctx(const std::string &extra = "")
{
    // The values differ from the built-in ones (1.234 against 1.53 for CSP3-CSP3), so a lookup
    // tells which table is loaded. The counts in the headers must match the rows below them.
    // BONDLEN has a repeated ident and one of 26 letters, COVRA the codes 0 and 130, for the
    // reader test.
    return " /VERSION      1    1\ntest 1\n"
           " /BONDLEN      3    3\nCSP3-CSP3 1.234\nCSP3-CSP3 9.0\nABCDEFGHIJKLMNOPQRSTUVWXYZ 2.5\n"
           " /BONDANG      1    1\nCSP3 109.5\n"
           " /HMOALPHA     1    1\nC* 0\n"
           " /HMOBETA      1    1\nC*-C* 1\n"
           " /HMOBL        1    1\nC-C 0.5 0.7 2.2 0.98 0.79 1.53 1.31\n"
           " /COVRA        3    3\n  0  2.0  0.78\n  6  2.5  0.77\n130  1.0  1.0\n" +
           extra + " /END         0    0\n";
}

void writefile(const std::string &path, const std::string &text)
{
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // reader opens it. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(StdVal, ReaderKeepsFirstRowsCutsLongIdentsAndSkipsCodes)
{
    hx::tprintf = capture;
    captured.clear();
    // Without COVRA every radius stays 0 (as no table has been loaded).
    covren.fill(0.0f);
    covrad.fill(0.0f);
    std::string nocovra = smallctx();
    // erase() takes a length, hence the difference of the two positions. The load below still
    // returns 1: COVRA may be absent, unlike HMOBL in the test of incomplete files.
    nocovra.erase(nocovra.find(" /COVRA"), nocovra.find(" /END") - nocovra.find(" /COVRA"));
    writefile("stdval_small.ctx", nocovra);
    ASSERT_EQ(rctxstd("stdval_small.ctx"), 1);
    EXPECT_EQ(getcovrad(6), 0.0f);

    writefile("stdval_small.ctx", smallctx());
    ASSERT_EQ(rctxstd("stdval_small.ctx"), 1);
    EXPECT_THAT(captured, HasSubstr("INFORMATION rctxstd(): stdval_small.ctx version test 1\n"));
    EXPECT_THAT(captured, HasSubstr("ERROR rctxstd(): Ident too long: ABCDEFGHIJKLMNOPQRSTUVWXYZ (max. 19)\n"));
    EXPECT_EQ(getpar("CSP3-CSP3", blstd), 1.234f);  // the first of two equal idents
    // The ident is cut after 19 letters, A to S, and the row is kept. The key of a lookup is not
    // cut, so all 26 letters find nothing.
    EXPECT_EQ(getpar("ABCDEFGHIJKLMNOPQRS", blstd), 2.5f);
    EXPECT_EQ(getpar("ABCDEFGHIJKLMNOPQRSTUVWXYZ", blstd), hx::novalue);
    EXPECT_EQ(getpar("CSP2", bastd), hx::novalue);  // the file replaces the tables whole
    EXPECT_EQ(getcovrad(0), 0.0f);
    EXPECT_EQ(getcovrad(6), 0.77f);
    EXPECT_EQ(getcovren(6), 2.5f);
    EXPECT_EQ(getcovrad(130), 0.0f);

    // A second section replaces the first; a line beyond 159 characters is
    // read in pieces, so a marker after them opens a section.
    writefile("stdval_small.ctx",
              smallctx(" /BONDLEN      1    1\nH-CSP3 1.1\n" + std::string(159, 'x') + " /BONDANG  1  1\nNSP3 107\n"));
    ASSERT_EQ(rctxstd("stdval_small.ctx"), 1);
    // The first BONDLEN section has three rows, so a size of 1 shows that the second one did not
    // add to them.
    EXPECT_EQ(blstd.size(), 1u);
    EXPECT_EQ(getpar("H-CSP3", blstd), 1.1f);
    EXPECT_EQ(getpar("CSP3", bastd), hx::novalue);
    // The 159 x fill one read, and the next begins at the blank before /BONDANG, so it is taken as
    // a header announcing one row.
    EXPECT_EQ(getpar("NSP3", bastd), 107.0f);
}

struct badfile {
    const char *what;
    std::string text;
    // Looked for as a part of the output. An empty string matches whatever was said, so such a
    // case checks only the return value.
    const char *message;
};

TEST(StdVal, IncompleteOrMalformedFilesFail)
{
    std::string nohmobl = smallctx();
    nohmobl.erase(nohmobl.find(" /HMOBL"), nohmobl.find(" /COVRA") - nohmobl.find(" /HMOBL"));
    std::string shortsect = smallctx();
    // 21 is the length of the old header without its newline. With two rows announced and one
    // present, the HMOALPHA header is used up as the second row and its section is never opened.
    shortsect.replace(shortsect.find(" /BONDANG      1    1"), 21, " /BONDANG      2    2");
    std::string s = smallctx();
    // Text given to smallctx() follows sections that are complete, so it alone makes the load
    // fail. The bad row, for one, has three of the seven numbers HMOBL needs.
    const badfile cases[] = {
        {"missing section", nohmobl, ""},
        {"rows run into the next header", shortsect, ""},  // the header is taken as a row
        {"end of file inside a section", s.substr(0, s.find(" /COVRA")) + " /COVRA  5  5\n 6 2 1\n",
         "ERROR rctxstd(): Format error\n"},
        {"bad row", smallctx(" /HMOBL  1  1\nC-C 0.5 0.7 2.2\n"), "ERROR rctxstd(): Format error\n"},
        {"bad header", smallctx(" /BONDANG\n"), "ERROR rctxstd(): Format error\n"},
        {"negative count", smallctx(" /HMOBETA  1  -1\n"), "ERROR rctxstd(): Format error\n"},
        {"version count", smallctx(" /VERSION  2  2\nx\ny\n"), "ERROR rctxstd(): Format error reading VERSION"},
        {"overlong ident row", smallctx(" /BONDLEN  1  1\n" + std::string(300, 'C') + " 1.5\n"),
         "ERROR rctxstd(): Format error\n"},
        {"empty file", "", ""},
    };
    for (const badfile &c : cases) {
        // Several cases expect the same message, so one left over from an earlier case would let a
        // later one pass.
        captured.clear();
        hx::tprintf = capture;
    captured.clear();
        writefile("stdval_bad.ctx", c.text);
        EXPECT_EQ(rctxstd("stdval_bad.ctx"), 0) << c.what;
        EXPECT_THAT(captured, HasSubstr(c.message)) << c.what;
    }
    EXPECT_EQ(rctxstd("stdval_none.ctx"), 0);
}

// The engine call with -# rcfg in a directory of its own (tests run side by
// side in one working directory), with stdout joined to stderr so that the
// exit message can be matched.
void rcfgcall(const char *dir, const std::string *ctx)
{
    // The result is not checked because the folder may remain from an earlier run; chdir() decides
    // whether it can be used.
    mkdir(dir, 0755);
    ASSERT_EQ(chdir(dir), 0);
    // A file left by an earlier run would otherwise be loaded when ctx is null, which stands for
    // no file at all.
    unlink("stdval.ctx");
    if (ctx != nullptr) writefile("stdval.ctx", *ctx);
    // The ring templates are read from the same directory.
    std::ifstream rings(std::string(HALVEX_SOURCE_DIR) + "/data/rings.ctx", std::ios::binary);
    std::ofstream("rings.ctx", std::ios::binary) << rings.rdbuf();
    // Text still buffered has to leave through the old stdout before descriptor 1 is turned over
    // to stderr. Unbuffered output then keeps its order with what is written to stderr directly.
    std::fflush(stdout);
    dup2(2, 1);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Whatever ends the process shows the messages and a loaded value.
    std::atexit([] {
        // The handler also runs when the process ends before the engine has set up its message
        // buffer, hence the null checks.
        if (hx::engine::apimsg != nullptr && hx::engine::apimsg->data != nullptr)
            std::fputs(hx::engine::apimsg->data, stderr);
        std::fprintf(stderr, "CSP3-CSP3 %.3f\n", getpar("CSP3-CSP3", blstd));
    });
    hxtest::run("halvex -# rcfg -d no3d", "");
    // Reached only when the engine call returns, so exit code 0 means that it came back, and code
    // 1 that it ended the process itself.
    std::exit(0);
}

TEST(StdValDeathTest, RcfgLoadsStdvalCtxFromTheWorkingDirectory)
{
    const std::string ctx = smallctx();
    // The call runs in a child process, so its change of directory and redirected stdout do not
    // reach the other tests.
    EXPECT_EXIT(rcfgcall("stdval_rcfg_ok", &ctx), ::testing::ExitedWithCode(0),
                ::testing::AllOf(HasSubstr("INFORMATION rctxstd(): stdval.ctx version test 1\n"),
                                 HasSubstr("CSP3-CSP3 1.234\n"), Not(HasSubstr("constants"))));
}

TEST(StdValDeathTest, RcfgWithoutAUsableStdvalCtxEndsWithExitCode1)
{
    // Cut before HMOBETA, the file still has a valid BONDLEN section, yet one missing section is
    // enough to end the run.
    const std::string incomplete = smallctx().substr(0, smallctx().find(" /HMOBETA"));
    EXPECT_EXIT(rcfgcall("stdval_rcfg_bad", &incomplete), ::testing::ExitedWithCode(1),
                HasSubstr("ERROR Can't read constants from stdval.ctx\nType \"halvex -h\" for online help\n"));
    EXPECT_EXIT(rcfgcall("stdval_rcfg_none", nullptr), ::testing::ExitedWithCode(1),
                HasSubstr("ERROR Can't read constants from stdval.ctx\n"));
}

}  // namespace
