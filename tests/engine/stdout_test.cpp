// Standard output of the halvex command carries the records and nothing else:
// the engine's error lines, those that end the run included, go to standard
// error with the other messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string datadir = std::string(HALVEX_SOURCE_DIR) + "/data/";

// The first command of these only sets the redirections aside; the second
// runs a copy of the program in a folder of its own, without the data files
// that lie beside the built program.
const std::string alone = std::string("-v >/dev/null 2>&1; mkdir alone && cp ") + HALVEX_BINARY + " alone/halvex && ";

TEST(StandardOutput, RcfgReadsTheDataFilesBesideTheProgram)
{
    // The working directory holds neither file.
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-i t=smiles -# rcfg -d no3d", "CCO ethanol\n", out, err), 0);
    EXPECT_THAT(err, HasSubstr("INFORMATION rctxstd(): stdval.ctx version 3.0 Mar. 18, 2001\n"));
    EXPECT_THAT(err, HasSubstr("INFORMATION rctxtmpl(): rings.ctx version 3.0 Mar. 18, 2001\n"));
    EXPECT_THAT(err, HasSubstr("1 record(s) read, 1 converted\n"));
    EXPECT_THAT(out, HasSubstr("ethanol\n"));
}

TEST(StandardOutput, RcfgWithoutStdvalCtxSaysSoOnStandardError)
{
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand(alone + "alone/halvex -i t=smiles -# rcfg -d no3d < in > out 2> err", "CCO ethanol\n",
                                 out, err),
              1);
    EXPECT_THAT(out, IsEmpty());
    EXPECT_THAT(err, HasSubstr("ERROR Can't read constants from stdval.ctx\nType \"halvex -h\" for online help\n"));
}

TEST(StandardOutput, RcfgWithoutRingsCtxSaysSoOnStandardError)
{
    // The working directory holds stdval.ctx and no rings.ctx.
    std::string out, err;
    const std::string args = alone + "cp " + datadir + "stdval.ctx . && alone/halvex -i t=smiles -# rcfg -d no3d < in > out 2> err";
    EXPECT_EQ(hxtest::runcommand(args, "CCO ethanol\n", out, err), 1);
    EXPECT_THAT(out, IsEmpty());
    EXPECT_THAT(err, HasSubstr("ERROR Can't read ring templates from rings.ctx\n"));
}

std::string datafile(const std::string &name)
{
    std::ifstream in(datadir + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A data file of -# rcfg that its reader refuses: the run says what the
// reader found, after the run's header and option echo and before the line
// that ends the run.
struct RcfgCase {
    const char *name;
    const char *file;     // the data file that is damaged
    std::string from;     // a text of the file...
    std::string to;       // ... replaced by this
    const char *readers;  // the reader's message
    const char *ending;   // the run's last ERROR line
};

std::ostream &operator<<(std::ostream &os, const RcfgCase &c)
{
    return os << c.name;
}

class RcfgData : public ::testing::TestWithParam<RcfgCase> {};

TEST_P(RcfgData, ReadersMessageComesBeforeTheEnd)
{
    const RcfgCase &c = GetParam();
    std::string rings = datafile("rings.ctx"), stdval = datafile("stdval.ctx");
    std::string &damaged = std::string(c.file) == "rings.ctx" ? rings : stdval;
    const size_t at = damaged.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    damaged.replace(at, c.from.size(), c.to);
    // The input is the damaged file; the shell puts both in place and runs
    // the program on a record.
    const std::string other = std::string(c.file) == "rings.ctx" ? "stdval.ctx" : "rings.ctx";
    const std::string make = std::string("cp in ") + c.file + " && cp " + datadir + other + " .";
    std::string out, err;
    const std::string args = "-v >/dev/null 2>&1; " + make + " && echo 'CCO ethanol' | " + HALVEX_BINARY +
                             " -i t=smiles -# rcfg -d no3d > out 2> err";
    EXPECT_EQ(hxtest::runcommand(args, damaged, out, err), 1);
    EXPECT_THAT(out, IsEmpty());
    const size_t header = err.find("HALVEX API\n"), echo = err.find("\nOptions:\n   Suppressing 3D generation\n");
    const size_t said = err.find(c.readers), end = err.find(std::string(c.ending) + "Type \"halvex -h\" for online help\n");
    EXPECT_EQ(header, 0u) << err;
    ASSERT_NE(echo, std::string::npos) << err;
    ASSERT_NE(said, std::string::npos) << err;
    ASSERT_NE(end, std::string::npos) << err;
    EXPECT_LT(echo, said);
    EXPECT_LT(said, end);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RcfgData,
    ::testing::Values(
        RcfgCase{"TorsionOutOfRange", "rings.ctx", "    0    0    0      0  12   1 0 planar\n",
                 "  999    0    0      0  12   1 0 planar\n", "ERROR rctxtmpl(): Format error reading TA's\n",
                 "ERROR Can't read ring templates from rings.ctx\n"},
        RcfgCase{"IdentTooLong", "rings.ctx", "  12   1 0 planar\n", "  12   1 0 planar_and_a_name_far_too_long\n",
                 "ERROR rctxtmpl(): Conformation ident too long: planar_and_a_name_far_too_long (max. 24)\n",
                 "ERROR Can't read ring templates from rings.ctx\n"},
        RcfgCase{"StdvalFormatError", "stdval.ctx", "H-CSP3             1.09\n", "H-CSP3\n",
                 "ERROR rctxstd(): Format error\n", "ERROR Can't read constants from stdval.ctx\n"}),
    [](const ::testing::TestParamInfo<RcfgCase> &i) { return std::string(i.param.name); });

// Memory that runs out during a record ends the run with its EXIT line,
// said once on standard error (the message stream is standard error too).
TEST(StandardOutput, OutOfMemorySaidOnce)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's run-time needs more address space than the limit leaves";
#endif
    std::string out, err;
    // A chain of three million atoms, far more than 400 MB of address space
    // hold, after a record that is converted.
    const std::string input = "CCO first\n" + std::string(3000000, 'C') + " big\n";
    const std::string args = std::string("-v >/dev/null 2>&1; ulimit -v 400000; ") + HALVEX_BINARY +
                             " -i t=smiles -d no3d < in > out 2> err";
    EXPECT_EQ(hxtest::runcommand(args, input, out, err), 255);
    const std::string exitline = "EXIT ON FATAL ERROR: Memory allocation error: Out of memory\n";
    const size_t first = err.find(exitline);
    ASSERT_NE(first, std::string::npos) << err.substr(0, 2000);
    EXPECT_EQ(err.find(exitline, first + 1), std::string::npos) << err;
    EXPECT_THAT(out, HasSubstr("first\n"));
}

// Records the engine converts, one it warns about and one it discards:
// standard output holds exactly the converted records, each a whole SD
// record, and every message is on standard error.
TEST(StandardOutput, HoldsOnlyTheRecords)
{
    std::string out, err;
    const std::string input = "CCO ethanol\nC1CC nonsense\nc1ccccc1 benzene\n[Xx] unknown\nCC(=O)O acid\n";
    hxtest::runcommand("-i t=smiles -d no3d", input, out, err);
    EXPECT_THAT(err, HasSubstr("WARNING smilesct(): Un-paired label--inserting APO\n"));
    EXPECT_THAT(err, HasSubstr("discarded"));
    EXPECT_THAT(out, Not(HasSubstr("ERROR")));
    EXPECT_THAT(out, Not(HasSubstr("WARNING")));
    EXPECT_THAT(out, Not(HasSubstr("INFORMATION")));
    EXPECT_THAT(out, Not(HasSubstr("RECORD")));
    std::vector<std::string> names;
    size_t at = 0;
    while (at < out.size()) {
        const size_t end = out.find("$$$$\n", at);
        ASSERT_NE(end, std::string::npos) << out.substr(at);
        const std::string rec = out.substr(at, end - at);
        names.push_back(rec.substr(0, rec.find('\n')));
        EXPECT_THAT(rec, HasSubstr(" V2000\n")) << rec;
        EXPECT_THAT(rec, HasSubstr("\nM  END\n")) << rec;
        at = end + 5;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"ethanol", "nonsense", "benzene", "acid"})) << err;
}

}  // namespace
