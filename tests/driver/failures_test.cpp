// The halvex command on what goes wrong: records the engine cannot build or a
// writer cannot write, inputs that cannot be read and outputs that cannot be
// written. Each case gives its message, its count in the statistics and its
// exit code, and the records around a failed one are converted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Two small records around the one that fails, as SMILES and as 2D SD.
const std::string before = "CCO before\n", after = "CCC after\n";

std::string sdsmall(const std::string &name)
{
    using namespace hxtest;
    return sdrec(name, {atomline(0, 0, 0, "C"), atomline(1.5, 0, 0, "O")}, {bondline(1, 2, 1)});
}

std::string sdaround(const std::string &middle)
{
    return sdsmall("before") + middle + sdsmall("after");
}

// A chain of n carbons in SD, without coordinates.
std::string sdchain(int n)
{
    return hxtest::run("halvex -i t=smiles -d no3d", std::string(static_cast<size_t>(n), 'C') + " chain\n").out;
}

std::string wide()
{
    using namespace hxtest;
    return sdrec("wide", {atomline(123456.0, 0, 0.5, "C"), atomline(1, 0, 0, "O")}, {bondline(1, 2, 1)}, "", "",
                 "3D");
}

struct FailCase {
    const char *name;
    std::string args;
    // Made when the case runs: making it may run the engine, which must not
    // happen before the tests (the engine keeps process-wide state).
    std::function<std::string()> input;
    std::vector<std::string> said;  // in the messages
    const char *stats;              // the statistics, empty when the run ends before the records
    int code;
    std::vector<std::string> written;     // in the output, in this order
    std::vector<std::string> notwritten;  // not in the output
    bool inplace = false;                 // the second of three SD records written unchanged in its place
};

std::ostream &operator<<(std::ostream &os, const FailCase &c)
{
    return os << c.name;
}

std::vector<FailCase> cases()
{
    auto is = [](std::string text) { return [text] { return text; }; };
    return {
        // Records the engine cannot use or build: counted, the input record
        // in its place from SD to SD, nothing for it from other input.
        {"Unusable", "-i t=smiles -d wh", is(before + "XX unusable\n" + after),
         {"ERROR smilesct(): Unknown element\n"},
         "3 record(s) read, 2 converted\n   1 record(s) discarded due to insuffiencies\n", 0,
         {"before\n", "after\n"}, {"unusable"}},
        {"NotBuilt", "-i t=smiles -d wh", is(before + "[C@H]12CC[C@H](C2)CC1 norbornane\n" + after),
         {"ERROR gen3d(): Unable to build a 3D structure"},
         "3 record(s) read, 2 converted\n   1 halvex error(s)\n", 0, {"before\n", "after\n"}, {"norbornane"}},
        // A time limit that cuts a record of several fragments ends its
        // build, and what the build held is released. (The record is alone:
        // a cold start under the sanitizers takes longer than the limit for
        // any record's first model.)
        {"TimeOutInAFragment", "-i t=smiles -d wh,timeout=5", is(std::string(1000, 'C') + ".CC cut\n"),
         {"   fragment 1:    1000 atoms\nERROR gen3d(): Time out\n"}, "1 record(s) read, 0 converted\n   1 halvex error(s)\n",
         0, {}, {"cut"}},
        // Models a writer refuses count as failed records, like those.
        {"ModelOver999Atoms", "-i t=smiles -d wh", is(before + std::string(333, 'C') + " c333\n" + after),
         {"ERROR wmdl(): 1001 atoms and 1000 bonds do not fit into a V2000 connection table, record not written\n"},
         "3 record(s) read, 2 converted\n   1 halvex error(s)\n", 0, {"before\n", "after\n"}, {"c333"}},
        {"SdModelOver999AtomsKeepsItsInput", "-d wh", [] { return sdaround(sdchain(999)); },
         {"ERROR wmdl(): 2999 atoms and 2998 bonds do not fit", "   Writing original record from buffer\n"},
         "3 record(s) read, 2 converted\n   1 halvex error(s)\n", 0,
         {"before\n", "after\n"}, {}, true},
        {"ChainOver999AtomsWithoutBuild", "-i t=smiles -d no3d", is(before + std::string(1000, 'C') + " c1000\n" + after),
         {"ERROR wmdl(): 1000 atoms and 999 bonds do not fit"},
         "3 record(s) read, 2 converted\n   1 halvex error(s)\n", 0, {"before\n", "after\n"}, {"c1000"}},
        {"CoordinateOutOfItsColumn", "-d no3d", [] { return sdaround(wide()); },
         {"ERROR wmdl(): Coordinates of atom 1 do not fit into the atom block, record not written\n"},
         "3 record(s) read, 2 converted\n   1 halvex error(s)\n", 0,
         {"before\n", "after\n"}, {}, true},
        {"PdbWithout3D", "-d no3d -o t=pdb", [] { return sdaround(""); },
         {"ERROR wpdb(): No 3D coordinates, record not written\n"},
         "2 record(s) read, 0 converted\n   2 halvex error(s)\n", 0, {}, {"before", "after"}},
        // Inputs that cannot be read and outputs that cannot be written end
        // the run with exit code 1 and say why; an output is opened before
        // the first record, so no work is lost on it.
        {"DirectoryAsInputFile", "-d no3d .", is(before), {"ERROR: Can't read input file .: Is a directory\n"}, "", 1,
         {}, {"before"}},
        {"DirectoryOnStandardInput", "-d no3d < .", is(before), {"ERROR: Can't read standard input: Is a directory\n"},
         "", 1, {}, {"before"}},
        {"MissingInputFile", "-d no3d nosuchfile", is(before),
         {"ERROR: Can't read input file nosuchfile: No such file or directory\n"}, "", 1, {}, {}},
        {"OutputInMissingFolder", "-i t=smiles -d wh - nosuchdir/out.sdf", is(before),
         {"ERROR: Can't open output file nosuchdir/out.sdf: No such file or directory\n"}, "", 1, {}, {}},
        {"OutputFileOnFullDevice", "-i t=smiles -d wh - /dev/full", is(before),
         {"ERROR: Can't write output file /dev/full: No space left on device\n"},
         "1 record(s) read, 1 converted\n", 1, {}, {}},
        {"StandardOutputOnFullDevice", "-i t=smiles -d wh > /dev/full", is(before),
         {"ERROR: Can't write standard output: No space left on device\n"}, "1 record(s) read, 1 converted\n", 1, {},
         {}},
        // The manual page is an output like the records.
        {"ManualPageOnFullDevice", "-m > /dev/full", is(""),
         {"ERROR: Can't write standard output: No space left on device\n"}, "", 1, {}, {}},
    };
}

class HalvexFailures : public ::testing::TestWithParam<FailCase> {};

TEST_P(HalvexFailures, SayWhatFailedCountItAndGoOn)
{
    const FailCase &c = GetParam();
    if (c.args.find("/dev/full") != std::string::npos && !std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    std::string out, err;
    const std::string input = c.input();
    EXPECT_EQ(hxtest::runcommand(c.args, input, out, err), c.code);
    for (const std::string &s : c.said) EXPECT_THAT(err, HasSubstr(s));
    if (c.stats[0] != '\0') {
        EXPECT_THAT(err, HasSubstr(std::string("\n") + c.stats + "   Totally elapsed time"));
    } else {
        EXPECT_THAT(err, Not(HasSubstr("RECORD no.")));  // nothing was done
    }
    size_t at = 0;
    for (const std::string &s : c.written) {
        const size_t found = out.find(s, at);
        EXPECT_NE(found, std::string::npos) << s.substr(0, 60);
        if (found != std::string::npos) at = found + s.size();
    }
    for (const std::string &s : c.notwritten) EXPECT_THAT(out, Not(HasSubstr(s)));
    if (c.inplace) {
        const size_t from = input.find("$$$$\n") + 5;
        const std::string middle = input.substr(from, input.find("$$$$\n", from) + 5 - from);
        EXPECT_THAT(out, HasSubstr("$$$$\n" + middle + "after\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HalvexFailures, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<FailCase> &i) { return std::string(i.param.name); });

TEST(HalvexFailures, OutputFileIsOpenedOnlyAfterTheOptions)
{
    // An option error leaves no output file behind (the shell's test gives
    // the exit code), and -o a appends to the file it opens.
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-d nosuchoption - made.sdf; test ! -e made.sdf", before, out, err), 0);
    EXPECT_THAT(err, HasSubstr("Type \"halvex -h\" for online help\n"));
    EXPECT_EQ(hxtest::runcommand("-i t=smiles -d no3d -o a - made.sdf && " HALVEX_BINARY
                                 " -i t=smiles -d no3d -o a in made.sdf 2>/dev/null && cat made.sdf > out",
                                 before, out, err),
              0);
    EXPECT_EQ(out.find("before\n"), 0u);
    EXPECT_NE(out.find("$$$$\nbefore\n"), std::string::npos);
}

// An output that cannot be written ends the run at the first write that
// fails: no more records are read and built for it, and the statistics say
// what was read up to there.
TEST(HalvexFailures, AFailedOutputWriteEndsTheRun)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    std::string many;
    for (int k = 1; k <= 20000; ++k) many += "CC(O)C" + std::string(k % 7, 'C') + " mol" + std::to_string(k) + "\n";
    const struct {
        const char *args;
        const char *said;
        unsigned long most;  // records read at most
    } cases[] = {
        // A device that takes nothing: after the first record.
        {"-i t=smiles -d no3d - /dev/full", "ERROR: Can't write output file /dev/full: No space left on device\n", 1},
        {"-i t=smiles -d no3d > /dev/full", "ERROR: Can't write standard output: No space left on device\n", 1},
        // A file that can grow by 500 KB only (the limit holds for the
        // messages too, and theirs up to there fit): when the first block,
        // of 1 MiB, is written.
        {"-v; trap '' XFSZ; ulimit -f 1000; " HALVEX_BINARY " -i t=smiles -d no3d in out.sdf 2> err",
         "ERROR: Can't write output file out.sdf: File too large\n", 19999},
    };
    for (const auto &c : cases) {
        std::string out, err;
        EXPECT_EQ(hxtest::runcommand(c.args, many, out, err), 1) << c.args;
        EXPECT_THAT(err, HasSubstr(c.said)) << c.args;
        const size_t at = err.find(" record(s) read, ");
        ASSERT_NE(at, std::string::npos) << c.args;
        const unsigned long read = std::stoul(err.substr(err.rfind('\n', at) + 1));
        EXPECT_GE(read, 1u) << c.args;
        EXPECT_LE(read, c.most) << c.args;
        EXPECT_THAT(err, Not(HasSubstr("RECORD no.: " + std::to_string(read + 1) + " "))) << c.args;
    }
}

}  // namespace
