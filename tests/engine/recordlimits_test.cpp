// A record too large for a table of the engine ends neither the run nor
// the records after it: it is refused with a message and counted failed,
// or, where a table need not be limited, processed like any other.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"

namespace {

struct LimitCase {
    const char *options;
    std::string big;  // SMILES of the record between two small ones
    const char *said;
};

std::ostream &operator<<(std::ostream &os, const LimitCase &c)
{
    return os << c.options << " on " << c.big.size() << " characters";
}

// F(CF2)nF.
std::string perfluoro(int n)
{
    std::string s = "F";
    for (int k = 0; k < n; ++k) s += "C(F)(F)";
    return s + "F";
}

class StereoTables : public ::testing::TestWithParam<LimitCase> {};

TEST_P(StereoTables, RefuseARecordTheyCannotHoldAndTheRunGoesOn)
{
    const LimitCase &c = GetParam();
    const hxtest::result r =
        hxtest::run(std::string("halvex -i t=smiles -d ") + c.options, "CCO first\n" + c.big + " big\nCC(N)O third\n");
    EXPECT_NE(r.msg.find(std::string("   Name big\n") + c.said), std::string::npos) << r.msg.substr(0, 3000);
    EXPECT_NE(r.msg.find("\n3 record(s) read, 3 converted\n   1 isomer(s) generated\n   1 halvex error(s)\n"),
              std::string::npos)
        << r.msg.substr(r.msg.size() > 600 ? r.msg.size() - 600 : 0);
    EXPECT_EQ(r.out.find("first\n"), 0u);
    EXPECT_NE(r.out.find("$$$$\nthird\n"), std::string::npos);
    EXPECT_EQ(r.out.find("big"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StereoTables,
    ::testing::Values(
        // The unit list of a perfluoroalkane: 9002 atoms and 9001 bonds.
        LimitCase{"stergen,no3d", perfluoro(3000),
                  "ERROR stergen(): Structure too large for the stereo tables (18003 entries, max. 16382)\n"},
        LimitCase{"stergen", perfluoro(3000),
                  "ERROR stergen(): Structure too large for the stereo tables (18003 entries, max. 16382)\n"},
        // The duplicate test's copy with its 12005 hydrogens as atoms.
        LimitCase{"stergen,no3d", "NC(O)" + std::string(6000, 'C'),
                  "ERROR stergen(): Structure too large for the stereo tables (18008 entries, max. 16382)\n"},
        // Beyond what a build can hold: not written unenumerated either.
        LimitCase{"stergen,no3d", std::string(20000, 'C'),
                  "ERROR stergen(): Structure too large for the stereo tables (60002 entries, max. 16382)\n"}));

// A CTX record with 3D coordinates: two benzene rings joined by a chain of
// n CH2 groups, all hydrogens as atoms.
std::string ctxchain(const std::string &name, int n)
{
    struct bond {
        int a, b, order;
    };
    std::vector<int> sy;
    std::vector<bond> bonds;
    auto add = [&](int e) {
        sy.push_back(e);
        return static_cast<int>(sy.size());
    };
    auto ring = [&] {
        std::vector<int> r;
        for (int k = 0; k < 6; ++k) r.push_back(add(6));
        for (int k = 0; k < 6; ++k) bonds.push_back({r[static_cast<size_t>(k)], r[static_cast<size_t>((k + 1) % 6)], k % 2 ? 1 : 2});
        return r;
    };
    const std::vector<int> a = ring();
    std::vector<int> chain;
    for (int k = 0; k < n; ++k) chain.push_back(add(6));
    const std::vector<int> b = ring();
    bonds.push_back({a[0], chain.front(), 1});
    for (size_t k = 0; k + 1 < chain.size(); ++k) bonds.push_back({chain[k], chain[k + 1], 1});
    bonds.push_back({chain.back(), b[0], 1});
    for (const std::vector<int> *r : {&a, &b})
        for (size_t k = 1; k < 6; ++k) bonds.push_back({(*r)[k], add(1), 1});
    for (int c : chain)
        for (int k = 0; k < 2; ++k) bonds.push_back({c, add(1), 1});
    const int nat = static_cast<int>(sy.size());
    std::vector<std::vector<std::pair<int, int>>> nb(static_cast<size_t>(nat) + 1);
    for (const bond &x : bonds) {
        nb[static_cast<size_t>(x.a)].push_back({x.b, x.order});
        nb[static_cast<size_t>(x.b)].push_back({x.a, x.order});
    }
    char line[128];
    auto header = [&](const char *block, int count) {
        std::snprintf(line, sizeof line, " /%-8s %6d%6d\n", block, count, count);
        return std::string(line);
    };
    std::string t = header("IDENT", 1) + "\n" + header("NAME", 1) + name + "\n" + header("MOLECULS", 1);
    t += "  1  1   " + std::to_string(nat) + "\n" + header("ATOMS", nat);
    int row = 0;
    for (int i = 1; i <= nat; ++i) {
        const int first = row + 1;
        row += static_cast<int>(nb[static_cast<size_t>(i)].size());
        std::snprintf(line, sizeof line, "%5d%5d%3d%5d%5d\n", i, sy[static_cast<size_t>(i - 1)], 0, first, row);
        t += line;
    }
    t += header("BONDS", row);
    row = 0;
    for (int i = 1; i <= nat; ++i)
        for (const auto &[j, order] : nb[static_cast<size_t>(i)]) {
            std::snprintf(line, sizeof line, "%7d%6d%6d%6d\n", ++row, i, j, order);
            t += line;
        }
    // Any coordinates: the records are written, not built.
    t += header("3DCOORD", nat);
    for (int i = 1; i <= nat; ++i) {
        std::snprintf(line, sizeof line, "%4d%15.6f%15.6f%15.6f\n", i, (i % 100) * 1.5, (i / 100) * 1.5, 0.0);
        t += line;
    }
    return t + header("END", 0);
}

TEST(RingSystemTable, ARecordOfAnySizeIsWrittenOrRefusedAndTheRunGoesOn)
{
    // Hydrogens alike on two ring systems ask whether they share one, over
    // a table of every atom. 7222 atoms with their 2404 pseudo atoms fit the
    // four-digit tree numbers of the DYANA lines: written. 16402 atoms do
    // not: refused, before any line of them is written.
    const std::string big = ctxchain("big", 5460);
    const hxtest::result r = hxtest::run("halvex -i t=ctx -d no3d -o t=dyana",
                                         ctxchain("medium", 2400) + big + ctxchain("small", 2));
    EXPECT_NE(r.msg.find("\n3 record(s) read, 2 converted\n"), std::string::npos)
        << r.msg.substr(r.msg.size() > 600 ? r.msg.size() - 600 : 0);
    EXPECT_NE(r.msg.find("ERROR wdyana(): 16402 atoms do not fit into the atom numbers, record not written\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("compound name medium\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nRESIDUE   UNK   2401 9626    1 9626\n"), std::string::npos);
    EXPECT_EQ(r.out.find("compound name big\n"), std::string::npos);
    EXPECT_NE(r.out.find("compound name small\n"), std::string::npos);
}

}  // namespace

namespace {

// n copies of a fragment as one SMILES.
std::string fragments(const std::string &one, int n)
{
    std::string s = one;
    for (int k = 1; k < n; ++k) s += "." + one;
    return s;
}

struct FragCase {
    std::string big;    // SMILES of the record between two small ones
    const char *said;   // message of the record, or "" when it is built
    const char *count;  // the record's counts line in the MOL2 output, or ""
};

std::ostream &operator<<(std::ostream &os, const FragCase &c)
{
    return os << c.big.size() << " characters";
}

class ManyFragments : public ::testing::TestWithParam<FragCase> {};

TEST_P(ManyFragments, AreBuiltOrRefusedAndTheRecordsAfterThemWritten)
{
    const FragCase &c = GetParam();
    const hxtest::result r =
        hxtest::run("halvex -i t=smiles -d wh -o t=mol2", "CCO first\n" + c.big + " big\nCC(N)O third\n");
    const bool built = c.said[0] == '\0';
    EXPECT_NE(r.msg.find(std::string("\n3 record(s) read, ") + (built ? "3" : "2") + " converted\n"), std::string::npos)
        << r.msg.substr(r.msg.size() > 600 ? r.msg.size() - 600 : 0);
    if (!built) {
        EXPECT_NE(r.msg.find(std::string("   Name big\n") + c.said), std::string::npos);
    }
    EXPECT_EQ(r.out.find("@<TRIPOS>MOLECULE\nbig\n") != std::string::npos, built);
    if (built) {
        EXPECT_NE(r.out.find(std::string("@<TRIPOS>MOLECULE\nbig\n") + c.count), std::string::npos);
    }
    EXPECT_NE(r.out.find("@<TRIPOS>MOLECULE\nfirst\n"), std::string::npos);
    EXPECT_NE(r.out.find("@<TRIPOS>MOLECULE\nthird\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManyFragments,
    ::testing::Values(
        // Each fragment is copied and built on its own: 24000 atoms with
        // their hydrogens.
        FragCase{fragments("CC", 3000), "", "24000 21000 "},
        FragCase{fragments("C", 20000), "", "100000 80000 "},
        // Beyond what the joined model may hold: refused before its build.
        FragCase{fragments("C", 110000), "ERROR gen3d(): 550000 atoms in 110000 fragments, more than a 3D build can hold (524288)\n",
                 ""}));

// Fragments without hydrogens to add are written as the record came, each
// at its own rows, whether hydrogens are written or not.
TEST(ManyFragments, WithoutHydrogensTheModelIsTheSameWithAndWithoutWh)
{
    const std::string in = "ClCl.BrBr.[Na+].[Cl-].FF two\n";
    const hxtest::result with = hxtest::run("halvex -i t=smiles -d wh", in);
    const hxtest::result without = hxtest::run("halvex -i t=smiles", in);
    EXPECT_NE(with.out.find("  8  3  0"), std::string::npos) << with.out;
    EXPECT_EQ(with.out, without.out);
}

// A CTX record of more atoms than the reader sets up is not read: it is
// refused with one message and the run goes on. Passed through, it goes to
// the output as it stands, as every record that fails there; written
// afresh or in another format, nothing of it.
TEST(CtxReaderLimit, ARecordBeyondItIsPassedOnWholeOrLeftOut)
{
    const std::string big = ctxchain("big", 33327);  // 100003 atoms
    const std::string in = ctxchain("small", 2) + big + ctxchain("last", 3);
    const struct {
        const char *cmd;
        bool passed;
    } cases[] = {{"halvex -d no3d -i t=ctx -o t=ctx", true},
                 {"halvex -d no3d,wh -i t=ctx -o t=ctx", false},
                 {"halvex -d no3d -i t=ctx", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cmd);
        const hxtest::result r = hxtest::run(c.cmd, in);
        const std::string said = "ERROR rctxmol(): 100003 atoms, more than a record can hold (100000)\n";
        const size_t at = r.msg.find(said);
        EXPECT_NE(at, std::string::npos);
        EXPECT_EQ(r.msg.find("ERROR", at + said.size()), std::string::npos) << r.msg.substr(at, 600);
        EXPECT_NE(r.msg.find("\n3 record(s) read, 2 converted\n   1 record(s) discarded"), std::string::npos)
            << r.msg.substr(r.msg.size() > 600 ? r.msg.size() - 600 : 0);
        EXPECT_NE(r.out.find("small\n"), std::string::npos);
        EXPECT_NE(r.out.find("\nlast\n"), std::string::npos);
        // Every line up to its END line, which the failure record writes.
        const std::string body = big.substr(0, big.rfind(" /END "));
        const size_t from = r.out.find(body);
        if (c.passed) {
            ASSERT_NE(from, std::string::npos);
            const std::string end = " /END          0    0\n";
            EXPECT_EQ(r.out.compare(from + body.size(), end.size(), end), 0);
        } else {
            EXPECT_EQ(from, std::string::npos);
            EXPECT_EQ(r.out.find("big"), std::string::npos);
        }
    }
}

}  // namespace
