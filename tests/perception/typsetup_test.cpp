// The writers' typing set-up: made anew when no build left its arrays,
// skipped when a build did, the geometry types of typed input, and a record
// too large for the all-pairs distance table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "core/ctquery.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "perception/prepare.h"
#include "tests/support/molfrom.h"

namespace {

using namespace hx;

TEST(typsetup, RunsWithoutWorkArraysAndIsSkippedWhileABuildsArraysStand)
{
    ASSERT_EQ(hxtest::smilesmol("CC(=O)OC1=CC=CC=C1"), 2);
    perception::perceive(curmol);
    freework();
    EXPECT_EQ(perception::sybtyp(), 1);
    ASSERT_FALSE(geotyp.empty());
    ASSERT_FALSE(hmobo.empty());
    EXPECT_EQ(geotyp[2], 3);  // the carbonyl carbon is trigonal
    EXPECT_EQ(geotyp[1], 4);
    // The stereo set-up is no part of the writers' typing.
    EXPECT_TRUE(stertab[2] == (std::array<int, 7>{}));
    EXPECT_EQ(perception::sybtyp2(), 0);
    // Every per-atom array of the set-up is there, the auxiliary one too.
    for (const size_t size : {geotyp.size(), npi.size(), pinum.size(), hashcp.size(), taaux.size()})
        EXPECT_EQ(size, static_cast<size_t>(curmol->nat) + 1);
    freework();
    EXPECT_TRUE(taaux.empty());
    EXPECT_EQ(perception::typsetup(0, 0), 1);
    EXPECT_EQ(perception::typsetup(0, 0), 1);  // without the test it always runs
    freework();
}

// Every writer's set-up is the whole perception: topological distances,
// symmetry classes and the bond orders of every pi system, also of one whose
// result no SYBYL type reads.
TEST(typsetup, EveryWriterGetsDistancesClassesAndEveryPiSystem)
{
    int (*const setups[])() = {perception::sybtyp, perception::sybtyp2, perception::maetyp,
                               perception::dyntyp,  perception::dictyp,  perception::odbtyp};
    for (int (*setup)() : setups) {
        ASSERT_EQ(hxtest::smilesmol("CC1=CC=CC=C1"), 2);  // toluene
        perception::perceive(curmol);
        freework();
        ASSERT_EQ(setup(), 1);
        const size_t n = static_cast<size_t>(curmol->nat);
        ASSERT_EQ(tdist.size(), n * n);
        EXPECT_EQ(tdist[0 * n + 4], 4);  // the methyl carbon to the para carbon
        EXPECT_EQ(hashcp[3], hashcp[7]);  // the two ortho carbons
        EXPECT_NE(hashcp[3], hashcp[4]);
        for (int a = 2; a <= 7; ++a) {
            const int b = a == 7 ? 2 : a + 1;
            const int k = core::bondidx(a, b);
            ASSERT_GE(k, 0);
            EXPECT_NEAR(hmobo[static_cast<size_t>(k)], 0.667, 0.01) << a << "-" << b;
        }
        freework();
    }
}

TEST(typsetup, TypedInputGivesItsGeometryTypes)
{
    ASSERT_EQ(hxtest::smilesmol("CN"), 2);
    perception::perceive(curmol);
    curmol->intypset = 1;
    curmol->at(2).intyp = 19;  // N.pl3: trigonal
    freework();
    EXPECT_EQ(perception::typsetup(1, 0), 1);
    EXPECT_EQ(geotyp[2], 4);
    EXPECT_EQ(perception::sybtyp(), 0);
    freework();
    EXPECT_EQ(perception::sybtyp(), 1);
    EXPECT_EQ(geotyp[2], 3);
    freework();
}

// A polyethylene chain of nc carbons in 3D as a mol2 record, the carbons
// first, each with two hydrogens and one more at either end.
std::string chainmol2(int nc)
{
    std::string at, bo;
    int na = 0, nb = 0;
    char line[100];
    auto atom = [&](const char *el, double x, double y, double z) {
        ++na;
        std::snprintf(line, sizeof line, "%d %s%d %.4f %.4f %.4f %s 1 MOL 0.0\n", na, el, na, x, y, z,
                      el[0] == 'C' ? "C.3" : "H");
        at += line;
        return na;
    };
    auto bond = [&](int a, int b) {
        std::snprintf(line, sizeof line, "%d %d %d 1\n", ++nb, a, b);
        bo += line;
    };
    for (int i = 0; i < nc; ++i) atom("C", 1.26 * i, i % 2 ? 0.89 : 0.0, 0.0);
    for (int i = 1; i < nc; ++i) bond(i, i + 1);
    for (int i = 0; i < nc; ++i) {
        const double x = 1.26 * i, y = i % 2 ? 1.52 : -0.63;
        bond(i + 1, atom("H", x, y, 0.89));
        bond(i + 1, atom("H", x, y, -0.89));
        if (i == 0 || i == nc - 1) bond(i + 1, atom("H", i == 0 ? x - 1.0 : x + 1.0, y, 0.0));
    }
    return "@<TRIPOS>MOLECULE\nchain\n" + std::to_string(na) + " " + std::to_string(nb) +
           "\nSMALL\nNO_CHARGES\n\n@<TRIPOS>ATOM\n" + at + "@<TRIPOS>BOND\n" + bo;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 30,002 atoms: their distance table alone would take 3.6 GB. The record is
// typed and written in a small part of that by each set-up that can hold it
// (dyntyp's and sybtyp2's writers refuse so many atoms), under a limit of
// 1 GB; with the sanitizer, whose own memory hides the program's, without
// the limit.
TEST(typsetup, ARecordTooLargeForTheDistanceTableIsTypedAndWrittenWithoutIt)
{
    char tmpl[] = "/tmp/hxtypsetupXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    std::ofstream(dir + "/in", std::ios::binary) << chainmol2(10000);
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit;
#else
    const std::string limit = "ulimit -v 1000000 && ";
#endif
    for (const std::string t : {"mol2", "mae", "odb", "cif"}) {
        const std::string cmd = "cd " + dir + " && " + limit + HALVEX_BINARY + " -i t=mol2 -o t=" + t +
                                " -d no3d,newtypes < in > out 2> err";
        const int st = std::system(cmd.c_str());
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << t << ": " << slurp(dir + "/err").substr(0, 2000);
        EXPECT_EQ(slurp(dir + "/err").find("ERROR"), std::string::npos) << t;
        const std::string out = slurp(dir + "/out");
        EXPECT_GT(out.size(), 1000000u) << t;
        if (t != "mol2") continue;
        EXPECT_NE(out.find("\n30002 30001 "), std::string::npos);
        size_t c3 = 0;
        for (size_t at = out.find(" C.3 "); at != std::string::npos; at = out.find(" C.3 ", at + 1)) ++c3;
        EXPECT_EQ(c3, 10000u);
    }
    std::system(("rm -rf " + dir).c_str());
}

}  // namespace
