// Damaged records: every line of a record the engine wrote, cut off with the
// rest of the input, deleted or doubled, through the reader of its format. No
// such record may come out as another molecule counted converted, one cut by
// the end of the input may not vanish uncounted, and where a line is deleted
// or doubled, reading goes on at the record after it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"

namespace {

struct SweepCase {
    const char *fmt;     // input format
    const char *opener;  // text of the line that opens a record
};

std::ostream &operator<<(std::ostream &os, const SweepCase &c)
{
    return os << c.fmt;
}

// A zwitterion with a ring and a stereocentre, with its hydrogens: every line
// of its record carries something the molecule needs. Ethanol follows it.
const char *const damaged = "O=C([O-])[C@@H]1CCC[NH2+]1 proline\n";
const char *const after = "CCO ethanol\n";

std::string join(const std::vector<std::string> &v, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to && i < v.size(); ++i) s += v[i];
    return s;
}

// The records of an output: the connection tables of SD, each up to its
// "M  END" line, or the CTX records, each up to its " /END" line.
std::vector<std::string> tables(const std::string &out, bool ctx)
{
    const std::string end = ctx ? " /END" : "$$$$\n";
    std::vector<std::string> v;
    size_t at = 0;
    while (at < out.size()) {
        size_t e = out.find(end, at);
        if (e == std::string::npos) e = out.size();
        std::string rec = out.substr(at, e - at);
        const size_t m = rec.find("M  END\n");
        v.push_back(ctx || m == std::string::npos ? rec : rec.substr(0, m + 7));
        e = out.find('\n', e);
        at = e == std::string::npos ? out.size() : e + 1;
    }
    return v;
}

struct counts {
    int read = -1, converted = -1;
};

counts count(const std::string &msg)
{
    static const std::regex line("\n([0-9]+) record\\(s\\) read, ([0-9]+) converted\n");
    std::smatch m;
    counts c;
    if (std::regex_search(msg, m, line)) {
        c.read = std::stoi(m[1]);
        c.converted = std::stoi(m[2]);
    }
    return c;
}

class DamagedRecords : public ::testing::TestWithParam<SweepCase> {};

TEST_P(DamagedRecords, AreRefusedOrComeOutWholeAndTheNextRecordIsRead)
{
    const SweepCase &c = GetParam();
    const std::string fmt = c.fmt;
    // The two records as the engine writes them, the stamps as written; the
    // engine writes a file head only on the first call of a process, so the
    // first record's lines are those that the second alone does not take.
    std::string both, second;
    if (fmt == "smiles") {
        both = std::string(damaged) + after;
        second = after;
    } else {
        const std::string make = "halvex -i t=smiles -d wh -o t=" + fmt;
        both = hxtest::runraw(make, std::string(damaged) + after).out;
        second = hxtest::run(make, after).out;
    }
    const std::vector<std::string> all = hxtest::lines(both);
    ASSERT_GT(all.size(), hxtest::lines(second).size());
    const size_t n = all.size() - hxtest::lines(second).size();
    const std::string rest = join(all, n, all.size());
    ASSERT_EQ(hxtest::maskstamps(rest), second) << both;
    size_t opens = 0;
    while (opens < n && all[opens].find(c.opener) == std::string::npos) ++opens;
    ASSERT_LT(opens, n);

    // SD read from SD may be written as read; CTX is written afresh from it.
    const bool mdl = fmt == "sdf" || fmt == "rdf";
    const std::string read = "halvex -i t=" + fmt + " -d no3d -o t=" + (mdl ? "ctx" : "sdf");
    const hxtest::result whole = hxtest::run(read, both);
    const std::vector<std::string> ref = tables(whole.out, mdl);
    ASSERT_EQ(ref.size(), 2u) << whole.out << whole.msg;
    ASSERT_EQ(count(whole.msg).converted, 2) << whole.msg;

    int wrong[3] = {}, tried[3] = {}, vanished = 0, silent = 0, lostnext = 0;
    const char *const kind[3] = {"cut after", "deleted", "doubled"};
    for (int k = 0; k < 3; ++k) {
        for (size_t i = 0; i < n; ++i) {
            std::vector<std::string> v(all.begin(), all.begin() + n);
            if (k == 0) {
                if (i + 1 == n) continue;
                v.resize(i + 1);
            } else if (k == 1) {
                v.erase(v.begin() + i);
            } else {
                v.insert(v.begin() + i, all[i]);
            }
            const std::string input = join(v, 0, v.size()) + (k == 0 ? "" : rest);
            const hxtest::result r = hxtest::run(read, input);
            const counts got = count(r.msg);
            int same = 0;
            bool next = false;
            for (const std::string &t : tables(r.out, mdl)) {
                if (t == ref[0] || t == ref[1]) ++same;
                if (t == ref[1]) next = true;
            }
            ++tried[k];
            const std::string where = std::string(kind[k]) + " line " + std::to_string(i + 1) + " \"" +
                                      all[i].substr(0, all[i].size() - 1) + "\"";
            if (got.converted < 0 || got.converted > same) {
                ++wrong[k];
                ADD_FAILURE() << fmt << ": " << where << " is counted converted as another molecule\n"
                              << r.out << r.msg;
            }
            if (k == 0 && i >= opens && got.read < 1) {
                ++vanished;
                ADD_FAILURE() << fmt << ": " << where << " vanishes uncounted\n" << r.msg;
            }
            if (got.read > got.converted && r.msg.find("ERROR") == std::string::npos) {
                ++silent;
                ADD_FAILURE() << fmt << ": " << where << " is refused without a message\n" << r.msg;
            }
            if (k > 0 && !next) {
                ++lostnext;
                ADD_FAILURE() << fmt << ": " << where << " loses the record after it\n" << r.out << r.msg;
            }
        }
    }
    std::printf("%-6s counted converted as another molecule: cut %d/%d, deleted %d/%d, doubled %d/%d; "
                "vanished %d, refused silently %d, next record lost %d\n",
                c.fmt, wrong[0], tried[0], wrong[1], tried[1], wrong[2], tried[2], vanished, silent, lostnext);
}

std::string fmtname(const ::testing::TestParamInfo<SweepCase> &p)
{
    return p.param.fmt;
}

INSTANTIATE_TEST_SUITE_P(Readers, DamagedRecords,
                         ::testing::Values(SweepCase{"sdf", ""}, SweepCase{"rdf", "$MFMT"}, SweepCase{"smiles", ""},
                                           SweepCase{"mol2", "@<TRIPOS>MOLECULE"}, SweepCase{"mol", " MOL "},
                                           SweepCase{"ctx", "/HISTORY"}, SweepCase{"mmod", ""},
                                           SweepCase{"mae", "f_m_ct"}),
                         fmtname);

// A count far beyond the lines of its block takes no room before the lines
// are there: the record is refused with a message in a process whose address
// space could not hold what the count asks for, and the next one is read.
TEST(DamagedCounts, SizeNothingBeforeTheirLinesAreRead)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's run-time needs more address space than the limit leaves";
#endif
    struct hugecount {
        const char *fmt, *count, *huge, *said;
    };
    const hugecount cases[] = {
        {"mol2", "\n  17   17    0    0    0\n", "\n 1848422550   17    0    0    0\n", "ERROR rsyb2(): Can't read atoms"},
        {"mol", "  17 MOL ", "1848422550 MOL ", "ERROR rsyb(): Too few atom lines"},
        {"ctx", " /ATOMS       17   17", " /ATOMS  1848422550 1848422550", "ERROR rctxatom(): "},
        {"mae", "m_atom[17]", "m_atom[1848422550]", "ERROR rmae() in line "},
    };
    for (const hugecount &c : cases) {
        std::string text = hxtest::run(std::string("halvex -i t=smiles -d wh -o t=") + c.fmt,
                                       std::string(damaged) + after).out;
        const size_t at = text.find(c.count);
        ASSERT_NE(at, std::string::npos) << c.fmt << text;
        text.replace(at, std::strlen(c.count), c.huge);
        std::string out, err;
        const std::string args = std::string("-v >/dev/null 2>&1; ulimit -v 400000; ") + HALVEX_BINARY + " -i t=" +
                                 c.fmt + " -d no3d < in > out 2> err";
        EXPECT_EQ(hxtest::runcommand(args, text, out, err), 0) << c.fmt << err;
        EXPECT_NE(err.find(c.said), std::string::npos) << c.fmt << err;
        EXPECT_NE(err.find("\n2 record(s) read, 1 converted\n"), std::string::npos) << c.fmt << err;
        EXPECT_NE(out.find("ethanol\n"), std::string::npos) << c.fmt << out;
    }
}

}  // namespace
