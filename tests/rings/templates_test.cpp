// Ring templates: the built-in table against data/rings.ctx, symmetry
// variants and their hashes, stars and twins, and the rings.ctx reader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/elements.h"
#include "core/linbuf.h"
#include "engine/mtext.h"
#include "rings/templates.h"
#include "tests/support/engine_run.h"
#include "tests/support/said.h"

namespace {

using namespace hx;
using namespace hx::ringconf;
using ::testing::HasSubstr;

using hxtest::said;

const std::string srcdir = std::string(HALVEX_SOURCE_DIR) + "/data/";

void writefile(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readfile(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<int> torsions(const int *ta, int n)
{
    return std::vector<int>(ta, ta + n);
}

std::vector<std::vector<int>> variants(const tmpl &t)
{
    std::vector<std::vector<int>> v;
    for (const tahnode *p = t.hashes; p != nullptr; p = p->next) v.push_back(torsions(p->ta, t.size));
    return v;
}

// The loaded template of that size and identifier, the first one in table order.
const tmpl *find(int size, const char *ident)
{
    for (int i = 0; i < ntmpl; ++i)
        if (tmpls[i].size == size && std::strcmp(tmpls[i].ident, ident) == 0) return &tmpls[i];
    return nullptr;
}

// Every rotation, reversal and negation of a torsion sequence.
std::set<std::vector<int>> symmetric(std::vector<int> ta)
{
    std::set<std::vector<int>> s;
    for (int sign = 0; sign < 2; ++sign) {
        for (int dir = 0; dir < 2; ++dir) {
            for (size_t r = 0; r < ta.size(); ++r) {
                s.insert(ta);
                std::rotate(ta.rbegin(), ta.rbegin() + 1, ta.rend());
            }
            std::reverse(ta.begin(), ta.end());
        }
        for (int &t : ta) t = -t;
    }
    return s;
}

// What a template needs to stay the same after another load.
struct snapshot {
    int size, energy, gamma, stars, twin;
    std::vector<int> ta;
    std::string ident;
    std::vector<std::vector<int>> vars;
    std::vector<int> hashes;
    bool operator==(const snapshot &) const = default;
};

std::vector<snapshot> loaded()
{
    std::vector<snapshot> v;
    for (int i = 0; i < ntmpl; ++i) {
        const tmpl &t = tmpls[i];
        snapshot s{t.size, t.energy, t.gamma, t.stars, t.twin == nullptr ? -1 : static_cast<int>(t.twin - tmpls),
                   torsions(t.ta, t.size), t.ident, variants(t), {}};
        for (const tahnode *p = t.hashes; p != nullptr; p = p->next) s.hashes.push_back(p->hash);
        v.push_back(s);
    }
    return v;
}

TEST(Templates, TextFileLoadsTheBuiltInTable)
{
    tprintf = hxtest::keepsaid;
    cptmpl();
    EXPECT_EQ(said, "Ring templates, version 3.0 Mar. 18, 2001 \n");
    const std::vector<snapshot> builtin = loaded();
    int rows = 0;
    while (deftmpl[rows].ident != nullptr) ++rows;
    EXPECT_EQ(ntmpl, rows);
    said.clear();
    const std::string ctx = srcdir + "rings.ctx";
    ASSERT_EQ(rctxtmpl(ctx.c_str()), rows);
    EXPECT_EQ(said, "INFORMATION rctxtmpl(): " + ctx + " version 3.0 Mar. 18, 2001\n");
    const std::vector<snapshot> fromfile = loaded();
    ASSERT_EQ(fromfile.size(), builtin.size());
    for (size_t i = 0; i < builtin.size(); ++i) EXPECT_TRUE(fromfile[i] == builtin[i]) << "row " << i + 1;
}

TEST(Templates, VariantsAreTheDistinctSymmetryImagesWithDistinctHashes)
{
    tprintf = hxtest::keepsaid;
    cptmpl();
    for (int i = 0; i < ntmpl; ++i) {
        const tmpl &t = tmpls[i];
        const auto vars = variants(t);
        ASSERT_FALSE(vars.empty()) << t.ident;
        EXPECT_EQ(vars.front(), torsions(t.ta, t.size)) << t.ident;
        const auto images = symmetric(torsions(t.ta, t.size));
        std::set<int> hashes;
        for (const tahnode *p = t.hashes; p != nullptr; p = p->next) {
            EXPECT_TRUE(hashes.insert(p->hash).second) << t.ident;
            EXPECT_TRUE(images.count(torsions(p->ta, t.size))) << t.ident;
            EXPECT_TRUE(std::all_of(p->ta + t.size, p->ta + maxtmplring, [](int x) { return x == 0; }));
        }
        // Every image is in the list by its hash.
        for (const std::vector<int> &img : images) {
            int k[maxtmplring];
            for (int j = 0; j < t.size; ++j) k[j] = tacode(img[static_cast<size_t>(j)], t.size);
            EXPECT_TRUE(hashes.count(tahash(k, t.size))) << t.ident;
        }
    }
    // The planar template has one variant, the chair two, the envelope ten.
    const struct {
        int size;
        const char *ident;
        size_t count;
    } cases[] = {{6, "planar_2db", 1}, {6, "chair", 2}, {5, "envelope", 10}, {3, "planar", 1}};
    for (const auto &c : cases) {
        const tmpl *t = find(c.size, c.ident);
        ASSERT_NE(t, nullptr) << c.ident;
        EXPECT_EQ(variants(*t).size(), c.count) << c.ident;
    }
    const tmpl *chair = find(6, "chair");
    EXPECT_EQ(variants(*chair)[1], (std::vector<int>{60, -60, 60, -60, 60, -60}));
}

TEST(Templates, HashOfCodesWrapsIn32Bits)
{
    // Codes are primes indexed by the torsion in tens: -180..180 spans 37.
    EXPECT_EQ(tacode(-180, 3), primes[3]);
    EXPECT_EQ(tacode(180, 9), primes[45]);
    EXPECT_EQ(tacode(-15, 6), primes[23]);  // -1.5 rounds up to -1
    EXPECT_EQ(tacode(15, 6), primes[26]);
    // Hashes worked out apart from this code, by a few lines of Python on
    // unbounded integers cut to 32 bits after every operation: products
    // with the primes, n - 1 rounds of step(a[i]) ^ a[i-1] ^ a[i+1] (the
    // second neighbour only when it differs from the first), then
    // (6n ^ 0x2e96deeb) ^ each distinct value shifted by its own low five
    // bits, plus 17 for negative ones.
    const struct {
        const char *what;
        std::vector<int> codes;
        int hash;
    } cases[] = {
        {"9-ring codes", {199, 197, 199, 193, 199, 197, 199, 193, 199}, 575137629},
        {"the same rotated by one", {199, 199, 197, 199, 193, 199, 197, 199, 193}, -997335651},
        {"all codes equal", {7, 7, 7, 7}, 781669907},
        {"6-ring chair", {67, 127, 67, 127, 67, 127}, 1370937039},
        {"planar 3-ring", {79, 79, 79}, 781638587},
        // Torsions 120 80 0 0 -130 -70: twice the two neighbours of a
        // position are equal during the mixing, and the final array holds
        // one value twice.
        {"6-ring with repeats", {157, 137, 97, 97, 37, 61}, -2032964945},
        // The products leave 32 bits and turn negative, so the steps take
        // the negative branch: without the wrap-around the hash would be
        // 1136812853.
        {"codes past 32 bits", {2000000000, -7, 123456789, -2000000000, 5}, 1698242340},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tahash(c.codes.data(), static_cast<int>(c.codes.size())), c.hash) << c.what;
    // The chair's first variant carries the hash of its codes.
    tprintf = hxtest::keepsaid;
    cptmpl();
    const tmpl *chair = find(6, "chair");
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->hashes->hash, 1370937039);
}

TEST(Templates, StarsAndTwins)
{
    tprintf = hxtest::keepsaid;
    cptmpl();
    for (int i = 0; i < ntmpl; ++i) {
        const tmpl &t = tmpls[i];
        int stars = 0;
        while (t.ident[stars] == '*') ++stars;
        EXPECT_EQ(t.stars, stars) << t.ident;
        if (t.stars == 0) {
            EXPECT_EQ(t.twin, nullptr) << t.ident;
            continue;
        }
        ASSERT_NE(t.twin, nullptr) << t.ident;
        EXPECT_EQ(t.twin->size, t.size);
        EXPECT_STREQ(t.twin->ident, t.ident + 1);
        EXPECT_LT(t.twin, &t) << t.ident;
        // The first of its size and name.
        for (const tmpl *u = tmpls; u < t.twin; ++u)
            EXPECT_FALSE(u->size == t.size && std::strcmp(u->ident, t.twin->ident) == 0) << t.ident;
    }
    // "**chair" (row 30) has the first "*chair" (row 28) as its twin.
    EXPECT_EQ(tmpls[29].twin, &tmpls[27]);
    EXPECT_STREQ(tmpls[29].ident, "**chair");
    // Two 8-rings are named "COT": row 114 of gamma 32 and the tub of
    // cyclooctatetraene, row 149 of gamma 24; the twin of "*COT" (row 150)
    // is the first of them, whatever its gamma.
    ASSERT_STREQ(tmpls[149].ident, "*COT");
    ASSERT_STREQ(tmpls[113].ident, "COT");
    ASSERT_STREQ(tmpls[148].ident, "COT");
    EXPECT_EQ(tmpls[149].twin, &tmpls[113]);
}

TEST(Templates, TwinIsTheFirstOfItsSizeAndName)
{
    tprintf = hxtest::keepsaid;
    const std::string ctx = " /TEMPLATE\n8 4\n"
                            "0 0 0 0 0 0 0 0 90 32 0 0 COT\n"
                            "0 70 0 -70 0 70 0 -70 3 24 0 0 COT\n"
                            "0 60 0 -80 0 60 0 -80 3 24 0 0 *COT\n"
                            "0 60 0 -60 0 60 0 -60 5 30 0 0 **COT\n"
                            " /TEMPLATE\n6 1\n0 0 0 0 0 0 0 24 0 0 *COT\n";
    writefile("rings_twin.ctx", ctx);
    ASSERT_EQ(rctxtmpl("rings_twin.ctx"), 5);
    EXPECT_EQ(tmpls[2].twin, &tmpls[0]);  // not the COT of its own gamma
    EXPECT_EQ(tmpls[3].twin, &tmpls[2]);  // one star less
    EXPECT_EQ(tmpls[4].twin, nullptr);    // no COT of six atoms
}

TEST(Templates, ReaderTakesFreeFormatAndSkipsOtherSizes)
{
    tprintf = hxtest::keepsaid;
    const std::string ctx = "a comment line\n"
                            " /TEMPLATE\n10 1\n0 0 0 0 0 0 0 0 0 0 0 40 0 0 big\n"
                            " /TEMPLATE\n 5 2\n0 30\n  -60 60\n-30 48 20 1 1 envelope trailing words\n"
                            "+0 0 0 0 0 80 20 0 0 ABCDEFGHIJKLMNOPQRSTUVWX\n"
                            " /TEMPLATE\n3 0\n";
    writefile("rings_free.ctx", ctx);
    said.clear();
    ASSERT_EQ(rctxtmpl("rings_free.ctx"), 2);
    EXPECT_EQ(said, "");
    EXPECT_EQ(torsions(tmpls[0].ta, 5), (std::vector<int>{0, 30, -60, 60, -30}));
    EXPECT_EQ(tmpls[0].energy, 48);
    EXPECT_EQ(tmpls[0].gamma, 20);
    EXPECT_STREQ(tmpls[0].ident, "envelope");
    EXPECT_STREQ(tmpls[1].ident, "ABCDEFGHIJKLMNOPQRSTUVWX");  // 24 characters
    EXPECT_EQ(variants(tmpls[0]).size(), 10u);
    EXPECT_EQ(variants(tmpls[1]).size(), 1u);
}

TEST(Templates, MalformedFilesFail)
{
    const std::string good = "0 0 0 0 12 0 0 planar\n";
    const struct {
        const char *what;
        std::string text;
        const char *message;
    } cases[] = {
        {"no templates", " /TEMPLATE\n10 1\n" + std::string(40, '0') + "\n", ""},
        {"empty file", "", ""},
        {"block head missing", " /TEMPLATE\n", "\nERROR rctxtmpl(): Format error reading keyword\n"},
        {"block head not two integers", " /TEMPLATE\n3 x\n" + good, "\nERROR rctxtmpl(): Format error reading keyword\n"},
        {"negative count", " /TEMPLATE\n3 2\n" + good + good + " /TEMPLATE\n3 -1\n",
         "\nERROR rctxtmpl(): Format error reading keyword\n"},
        {"torsion not an integer", " /TEMPLATE\n3 1\n0 0.5 0 0 12 0 0 x\n",
         "\nERROR rctxtmpl(): Format error reading TA's\n"},
        {"torsion beyond 180", " /TEMPLATE\n3 1\n0 181 0 0 12 0 0 x\n",
         "\nERROR rctxtmpl(): Format error reading TA's\n"},
        {"torsion below -180", " /TEMPLATE\n3 1\n0 -99999 0 0 12 0 0 x\n",
         "\nERROR rctxtmpl(): Format error reading TA's\n"},
        {"no identifier", " /TEMPLATE\n3 1\n0 0 0 0 12 0 0\n",
         "\nERROR rctxtmpl(): Format error reading template\n"},
        {"three integers", " /TEMPLATE\n3 1\n0 0 0 0 12 0 x\n",
         "\nERROR rctxtmpl(): Format error reading template\n"},
        {"file ends in the torsions", " /TEMPLATE\n3 1\n0 0\n",
         "\nERROR rctxtmpl(): Format error reading template\n"},
        {"identifier of 25 characters", " /TEMPLATE\n3 1\n0 0 0 0 12 0 0 ABCDEFGHIJKLMNOPQRSTUVWXY\n",
         "ERROR rctxtmpl(): Conformation ident too long: ABCDEFGHIJKLMNOPQRSTUVWXY (max. 24)\n"},
        // Pass 1 takes the end of the first template for a block head and
        // the line after it for that block's count; pass 2 reads a block
        // there that pass 1 did not count.
        {"second pass finds more templates than the first counted",
         " /TEMPLATE\n3 1\n0 0 0 0 12 0 0 a /TEMPLATE\n3 0 /TEMPLATE\n3 1\n" + good,
         "\nERROR rctxtmpl(): Format error\n"},
    };
    for (const auto &c : cases) {
        said.clear();
        tprintf = hxtest::keepsaid;
        writefile("rings_bad.ctx", c.text);
        EXPECT_EQ(rctxtmpl("rings_bad.ctx"), 0) << c.what;
        EXPECT_THAT(said, HasSubstr(c.message)) << c.what;
    }
    said.clear();
    EXPECT_EQ(rctxtmpl("rings_none.ctx"), 0);
    EXPECT_THAT(said, HasSubstr("\nERROR rctxtmpl(): Can't open rings_none.ctx\n"));
}

TEST(Templates, AFailedReadKeepsTheLoadedTemplates)
{
    tprintf = hxtest::keepsaid;
    cptmpl();
    const std::vector<snapshot> before = loaded();
    writefile("rings_bad.ctx", " /TEMPLATE\n3 2\n0 0 0 0 12 0 0 planar\n0 0 x\n");
    EXPECT_EQ(rctxtmpl("rings_bad.ctx"), 0);
    EXPECT_TRUE(loaded() == before);
}

// Many templates with many variants each: nodes cut from the pool must not
// overlap, so every variant keeps the torsions it was given.
TEST(Templates, VariantPoolHoldsThousandsOfNodes)
{
    tprintf = hxtest::keepsaid;
    std::string ctx = " /TEMPLATE\n9 300\n";
    for (int i = 0; i < 300; ++i) {
        for (int k = 0; k < 9; ++k) ctx += std::to_string((i * 7 + k * k * 13) % 361 - 180) + " ";
        ctx += "10 36 0 0 t" + std::to_string(i) + "\n";
    }
    writefile("rings_many.ctx", ctx);
    ASSERT_EQ(rctxtmpl("rings_many.ctx"), 300);
    size_t nodes = 0;
    for (int i = 0; i < ntmpl; ++i) {
        const auto images = symmetric(torsions(tmpls[i].ta, 9));
        for (const auto &v : variants(tmpls[i])) {
            EXPECT_TRUE(images.count(v)) << tmpls[i].ident;
            ++nodes;
        }
    }
    EXPECT_GT(nodes, 5000u);
}

// The engine call with -# rcfg reads rings.ctx from the working directory:
// here one of the test's own, holding copies of the shipped data files.
TEST(Templates, RcfgLoadsRingsCtx)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    mkdir("rings_rcfg", 0755);
    writefile("rings_rcfg/stdval.ctx", readfile(srcdir + "stdval.ctx"));
    writefile("rings_rcfg/rings.ctx", readfile(srcdir + "rings.ctx"));
    ASSERT_EQ(chdir("rings_rcfg"), 0);
    const hxtest::result r = hxtest::run("halvex -# rcfg -d no3d", "");
    ASSERT_EQ(chdir(here), 0);
    EXPECT_THAT(r.msg, HasSubstr("INFORMATION rctxtmpl(): rings.ctx version 3.0 Mar. 18, 2001\n"));
    int rows = 0;
    while (deftmpl[rows].ident != nullptr) ++rows;
    EXPECT_EQ(ntmpl, rows);
}

// Without rings.ctx beside stdval.ctx the engine call ends the process; its
// standard output is joined to standard error so that the message is seen.
void rcfgnorings()
{
    mkdir("rings_rcfg_none", 0755);
    writefile("rings_rcfg_none/stdval.ctx", readfile(srcdir + "stdval.ctx"));
    ASSERT_EQ(chdir("rings_rcfg_none"), 0);
    unlink("rings.ctx");
    std::fflush(stdout);
    dup2(2, 1);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    hxtest::run("halvex -# rcfg -d no3d", "");
    std::exit(0);
}

TEST(TemplatesDeathTest, RcfgWithoutRingsCtxEndsWithExitCode1)
{
    EXPECT_EXIT(rcfgnorings(), ::testing::ExitedWithCode(1),
                HasSubstr("ERROR Can't read ring templates from rings.ctx\n"));
}

}  // namespace
