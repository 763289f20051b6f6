// Standard output of the halvex command carries the records and nothing else:
// the engine's error lines, those that end the run included, go to standard
// error with the other messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const std::string datadir = std::string(HALVEX_SOURCE_DIR) + "/data/";

TEST(StandardOutput, RcfgWithoutStdvalCtxSaysSoOnStandardError)
{
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-i t=smiles -# rcfg -d no3d", "CCO ethanol\n", out, err), 1);
    EXPECT_THAT(out, IsEmpty());
    EXPECT_THAT(err, HasSubstr("ERROR Can't read constants from stdval.ctx\nType \"halvex -h\" for online help\n"));
}

TEST(StandardOutput, RcfgWithoutRingsCtxSaysSoOnStandardError)
{
    // The first command only sets the redirections aside; the second runs in
    // the directory that holds stdval.ctx and no rings.ctx.
    std::string out, err;
    const std::string args = "-v >/dev/null 2>&1; cp " + datadir + "stdval.ctx . && " + HALVEX_BINARY +
                             " -i t=smiles -# rcfg -d no3d < in > out 2> err";
    EXPECT_EQ(hxtest::runcommand(args, "CCO ethanol\n", out, err), 1);
    EXPECT_THAT(out, IsEmpty());
    EXPECT_THAT(err, HasSubstr("ERROR Can't read ring templates from rings.ctx\n"));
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
