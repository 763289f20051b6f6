// A record too large for a table of the engine, or with a value a writer
// cannot write, ends neither the run nor the records after it: it is
// refused with a message and counted failed, or, where a table need not be
// limited, processed like any other.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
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

namespace {

// Ethene with its hydrogens in 3D, as an SD or MOL2 record, with partial
// charges in MOL2.
struct etheneatom {
    double v[4];  // x, y, z, partial charge
    const char *sy, *type;
};
constexpr etheneatom ethene[] = {{{0.0, 0.0, 0.0, -0.2}, "C", "C.2"},   {{1.33, 0.0, 0.0, -0.2}, "C", "C.2"},
                                 {{-0.56, 0.93, 0.0, 0.1}, "H", "H"},  {{-0.56, -0.93, 0.0, 0.1}, "H", "H"},
                                 {{1.89, 0.93, 0.0, 0.1}, "H", "H"},   {{1.89, -0.93, 0.0, 0.1}, "H", "H"}};
constexpr int ethenebonds[][3] = {{1, 2, 2}, {1, 3, 1}, {1, 4, 1}, {2, 5, 1}, {2, 6, 1}};

struct ValueCase {
    const char *name;
    const char *input;    // sdf or mol2
    const char *options;  // of the driver
    const char *x1, *y3, *q1;  // atom 1's x, atom 3's y, atom 1's partial charge; "" for ethene's
    const char *energy;        // of the MOL2 record; "" for none
    std::set<std::string> refusing;  // the formats whose writers refuse the record
    const char *reader = "";         // the reader's refusal, for every format; "" for none
};

std::ostream &operator<<(std::ostream &os, const ValueCase &c)
{
    return os << c.name;
}

// The text of value k of atom i (0-based) in the case's record; ethene's
// own without a case.
std::string valuetext(const ValueCase *c, size_t i, size_t k)
{
    const char *given = "";
    if (c != nullptr && i == 0 && k == 0) given = c->x1;
    if (c != nullptr && i == 2 && k == 1) given = c->y3;
    if (c != nullptr && i == 0 && k == 3) given = c->q1;
    if (*given != '\0') return given;
    char b[32];
    std::snprintf(b, sizeof b, "%.4f", ethene[i].v[k]);
    return b;
}

std::string etherec(const std::string &format, const std::string &name, const ValueCase *c)
{
    char line[256];
    std::string t;
    auto v = [c](size_t i, size_t k) { return valuetext(c, i, k); };
    if (format == "sdf") {
        t = name + "\n  hxtest  01010412303D\n\n  6  5  0  0  0  0  0  0  0  0999 V2000\n";
        for (size_t i = 0; i < 6; ++i) {
            std::snprintf(line, sizeof line, "%10s%10s%10s %-3s 0  0  0  0  0  0  0  0  0  0  0  0\n", v(i, 0).c_str(),
                          v(i, 1).c_str(), v(i, 2).c_str(), ethene[i].sy);
            t += line;
        }
        for (const auto &b : ethenebonds) {
            std::snprintf(line, sizeof line, "%3d%3d%3d  0  0  0  0\n", b[0], b[1], b[2]);
            t += line;
        }
        return t + "M  END\n$$$$\n";
    }
    if (c != nullptr && *c->energy != '\0') t = std::string("# @<TRIPOS>ENERGY\n# ") + c->energy + "\n\n";
    t += "@<TRIPOS>MOLECULE\n" + name + "\n   6    5    1    0    0\nSMALL\nUSER_CHARGES\n\n@<TRIPOS>ATOM\n";
    for (size_t i = 0; i < 6; ++i) {
        std::snprintf(line, sizeof line, "%4zu %s%zu %s %s %s %s 1 <1> %s\n", i + 1, ethene[i].sy, i + 1,
                      v(i, 0).c_str(), v(i, 1).c_str(), v(i, 2).c_str(), ethene[i].type, v(i, 3).c_str());
        t += line;
    }
    t += "@<TRIPOS>BOND\n";
    for (size_t k = 0; k < 5; ++k) {
        std::snprintf(line, sizeof line, "%4zu %4d %4d %d\n", k + 1, ethenebonds[k][0], ethenebonds[k][1],
                      ethenebonds[k][2]);
        t += line;
    }
    return t;
}

// A word "inf" or "nan" (any case, any sign), as printf writes values that
// are not finite numbers.
bool nonfinite(const std::string &text)
{
    auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    for (size_t i = 0; i + 3 <= text.size(); ++i) {
        std::string w = text.substr(i, 3);
        for (char &c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if ((w == "inf" || w == "nan") && (i == 0 || !letter(text[i - 1])) &&
            (i + 3 == text.size() || !letter(text[i + 3])))
            return true;
    }
    return false;
}

// The atom lines of the first MOL2 record of a text, each as its words.
std::vector<std::vector<std::string>> mol2atoms(const std::string &text)
{
    std::vector<std::vector<std::string>> rows;
    const std::string head = "@<TRIPOS>ATOM\n";
    const size_t from = text.find(head);
    if (from == std::string::npos) return rows;
    std::istringstream in(text.substr(from + head.size()));
    for (std::string l; std::getline(in, l) && l.compare(0, 1, "@") != 0;) {
        std::istringstream words(l);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        rows.push_back(row);
    }
    return rows;
}

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

const std::set<std::string> allformats = {"sdf", "rdf", "mol", "mol2", "pdb", "ctx", "mmod",
                                          "mae", "top", "par", "odb",  "cif", "dic", "dyana"};
// The formats the engine reads: what their writers write is read back.
const std::set<std::string> readable = {"sdf", "rdf", "mol", "mol2", "ctx", "mmod", "mae"};
// The writers of free fields, which write every finite coordinate whole.
const std::set<std::string> freefields = {"mol2", "mae"};

std::set<std::string> allbut(const std::set<std::string> &some)
{
    std::set<std::string> s;
    for (const std::string &f : allformats)
        if (some.count(f) == 0) s.insert(f);
    return s;
}

const char *writerof(const std::string &format)
{
    static const std::map<std::string, const char *> w = {
        {"sdf", "wmdl"}, {"rdf", "wmdl"},   {"mol", "wsyb"}, {"mol2", "wsyb2"}, {"pdb", "wpdb"},
        {"ctx", "wctx"}, {"mmod", "wmmod"}, {"mae", "wmae"}, {"top", "wxtop"},  {"par", "wxpar"},
        {"odb", "wodb"}, {"cif", "wdic2"},  {"dic", "wdic"}, {"dyana", "wdyana"}};
    return w.at(format);
}

// One format's writer on the case's record "far" and a plain record "next".
void writeone(const ValueCase &c, const std::string &f)
{
    const std::string in = etherec(c.input, "far", &c) + etherec(c.input, "next", nullptr);
    const hxtest::result r =
        hxtest::run(std::string("halvex -d ") + c.options + " -i t=" + c.input + " -o t=" + f, in);
    EXPECT_FALSE(nonfinite(r.out));
    if (*c.reader != '\0') {
        EXPECT_THAT(r.msg, HasSubstr(c.reader));
        EXPECT_EQ(r.out.find("far"), std::string::npos);
        EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 1 converted\n"));
        return;
    }
    if (c.refusing.count(f) != 0) {
        // Nothing of it is written; SD to SD passes the input record on.
        EXPECT_EQ(r.out.find("far") != std::string::npos, f == "sdf" && std::string(c.input) == "sdf");
        const std::string name = "   Name far\n";
        const size_t at = r.msg.find(name + "ERROR " + writerof(f) + "(): ");
        ASSERT_NE(at, std::string::npos) << r.msg;
        const size_t from = at + name.size();
        EXPECT_THAT(r.msg.substr(from, r.msg.find('\n', from) - from), EndsWith(", record not written"));
        EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 1 converted\n"));
        return;
    }
    EXPECT_THAT(r.msg, Not(HasSubstr("ERROR")));
    EXPECT_THAT(r.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    if (readable.count(f) == 0) return;
    const hxtest::result back = hxtest::run("halvex -d no3d -i t=" + f + " -o t=mol2", r.out);
    EXPECT_THAT(back.msg, HasSubstr("\n2 record(s) read, 2 converted\n"));
    const std::vector<std::vector<std::string>> atoms = mol2atoms(back.out);
    ASSERT_EQ(atoms.size(), 6u) << back.out;
    // Of the files read back, MOL2 and MOL hold partial charges.
    const size_t values = (f == "mol2" || f == "mol") && std::string(c.input) == "mol2" ? 4 : 3;
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(atoms[i].size(), values == 4 ? 9u : 6u) << back.out;
        for (size_t k = 0; k < values; ++k)
            EXPECT_EQ(std::strtod(atoms[i][k < 3 ? 2 + k : 8].c_str(), nullptr),
                      std::strtod(valuetext(&c, i, k).c_str(), nullptr))
                << "atom " << i + 1 << ", value " << k;
    }
}

class WriterValues : public ::testing::TestWithParam<ValueCase> {};

// A value that a writer cannot write as a finite number in its field (a
// coordinate beyond its columns, beyond what the restraint writers can
// measure, one that is no number, a partial charge of such a size) makes
// the writer refuse the record with a message naming it, counted failed,
// and the run goes on. What a writer does write holds finite numbers only,
// and a file that can be read back gives the values of the input.
TEST_P(WriterValues, AreRefusedByNameOrWrittenAsFiniteNumbersThatReadBack)
{
    for (const std::string &f : allformats) {
        SCOPED_TRACE(f);
        writeone(GetParam(), f);
    }
}

// Values that are no numbers go no further than the reader.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterValues,
    ::testing::Values(
        ValueCase{"Huge", "sdf", "no3d", "1e308", "", "", "", allbut(freefields)},
        ValueCase{"HugeNegative", "sdf", "no3d", "-1e308", "", "", "", allbut(freefields)},
        ValueCase{"BeyondEveryColumn", "sdf", "no3d", "1e20", "", "", "",
                  allbut({"mol2", "mae", "top", "par", "odb", "cif"})},
        // Past the narrowest columns, those of PDB ("%8.3f").
        ValueCase{"JustPastPdbColumns", "sdf", "no3d", "10000.0", "", "", "", {"mol", "pdb", "mmod", "dic", "dyana"}},
        // Two bonds of C1 far apart across: measured, the plane normal of
        // the torsions about C1=C2 would overflow and the torsions read 90.
        ValueCase{"BeyondMeasures", "sdf", "no3d", "1e80", "1e80", "", "", allbut(freefields)},
        ValueCase{"NotANumber", "mol2", "no3d", "nan", "", "", "", {}, "ERROR rsyb2(): Error parsing atom in line 8\n"},
        ValueCase{"HugeCharge", "mol2", "no3d", "", "", "1e308", "", {"mol"}},
        ValueCase{"InfiniteCharge", "mol2", "no3d", "", "", "-inf", "", {}, "ERROR rsyb2(): Error parsing atom in line 8\n"},
        // The SD header line holds the energy; MOL and MOL2 write it with
        // multiple ring conformations. An energy that is no number is not
        // taken from the comment that gives it.
        ValueCase{"HugeEnergy", "mol2", "no3d", "", "", "", "1e308", {"sdf", "rdf"}},
        ValueCase{"InfiniteEnergy", "mol2", "no3d,rc", "", "", "", "inf", {}}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.name); });

}  // namespace
