// The record loop: ranges, banners, statistics and failure records, over a
// small line-per-record reader and writer installed in the slots.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/linbuf.h"
#include "core/mol.h"
#include "engine/mtext.h"
#include "engine/options.h"
#include "engine/registry.h"
#include "engine/runctl.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;

// A record is one line "name atoms"; "bad" is a record that cannot be used.
int linereader(int process, int)
{
    char buf[linelen];
    if (bgets(buf) == nullptr) return 0;
    // The raw line is kept before any decision about it, because a record that is later discarded
    // or fails is written out from this buffer.
    recbuf.assign(1, buf);
    if (!process || std::strncmp(buf, "bad", 3) == 0) return 1;
    char name[namelen] = {};
    int n = 0;
    std::sscanf(buf, "%1023s %d", name, &n);
    // Only a usable record replaces the current molecule; the early return above leaves the old
    // one in place.
    core::freemol(curmol);
    curmol = core::newmol(n);
    curmol->nat = n;
    // Atoms are numbered from 1 to n. No bonds are set here, and with "empty 0" the loop does
    // nothing, yet the reader still returns 2.
    for (int i = 1; i <= n; ++i) curmol->at(i).sy = 6;
    std::snprintf(curmol->name, namelen, "%s", name);
    return 2;
}

// Writes the name without the atom count, so a converted "abc 3" shows as "abc" while a record
// copied from the buffer keeps its "3".
void linewriter(int)
{
    bprintf("%s\n", curmol->name);
}

struct loopresult {
    std::string out, msg;
    // As the tests below expect them: 1 converted, 2 passed over by the range, 3 discarded, 4
    // failed in the build. The 0 that ends the loop is not stored.
    std::vector<int> codes;  // dorecord results
};

// The engine call's steps, with the test reader and writer in the slots.
loopresult runloop(const std::string &cmdline, const std::string &input)
{
    using namespace hx::engine;
    // A writable copy that lives until this function returns, since opentxt gets a pointer into it
    // and the loop reads later.
    std::string in = input;
    freetxt();
    opentxt(in.data());
    bgets = mbgets;
    bputs = mbputs;
    eputs = meputs;
    tprintf = eprintf;
    std::vector<std::string> words;
    // Splits at spaces; a run of spaces gives q equal to p and adds no word. "halvex -d no3d"
    // becomes three words.
    for (size_t p = 0; p < cmdline.size();) {
        size_t q = cmdline.find(' ', p);
        if (q == std::string::npos) q = cmdline.size();
        if (q > p) words.push_back(cmdline.substr(p, q - p));
        p = q + 1;
    }
    std::vector<char *> argv;
    // These pointers lead into the strings of words, so words must not change from here on. The
    // closing null is not part of the count passed on.
    for (std::string &w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    halvex(static_cast<int>(words.size()), argv.data());
    // Set after halvex has handled the options, so that these two are in the slots when dorecord
    // runs.
    rdmol = linereader;
    wrmol = linewriter;
    loopresult r;
    for (int c; (c = dorecord()) != 0;) r.codes.push_back(c);
    // Has to come before gettxt, or the statistics would be absent from the collected messages.
    runstat();
    char *out, *msg;
    gettxt(&out, &msg);
    r.out = out;
    r.msg = msg;
    return r;
}

const std::string five = "a 2\nb 2\nc 2\nd 2\ne 2\n";

TEST(RecordLoop, RangeOfOneRecordSkipsThenStopsUncounted)
{
    loopresult r = runloop("halvex -d no3d -n n=3", five);
    // Records a and b are passed over and c is converted. Reading d ends the loop, and nread stays
    // at 3.
    EXPECT_EQ(r.codes, (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(r.out, "c\n");
    EXPECT_EQ(nread, 3u);
    EXPECT_NE(r.msg.find("\n3 record(s) read, 1 converted\n"), std::string::npos);
}

struct RangeCase {
    const char *range;
    std::vector<int> codes;
    const char *out;
};

// Lets GoogleTest print the range text for a case instead of its raw bytes.
std::ostream &operator<<(std::ostream &os, const RangeCase &c)
{
    return os << c.range;
}

class RecordRange : public ::testing::TestWithParam<RangeCase> {};

// Each form of the range admits a record on its own; reading stops at the
// first record past n or t.
TEST_P(RecordRange, ProcessesTheAdmittedRecordsAndStopsPastTheRange)
{
    loopresult r = runloop(std::string("halvex -d no3d -n ") + GetParam().range, five);
    EXPECT_EQ(r.codes, GetParam().codes);
    EXPECT_EQ(r.out, GetParam().out);
}

// With "n=4,f=2" a is passed over, b and c come in through f, and e ends the run. With "n=2,t=4" c
// ends it, being past n although t would admit it. "f=4" has no upper end and runs to the end of
// the input.
INSTANTIATE_TEST_SUITE_P(
    Forms, RecordRange,
    ::testing::Values(RangeCase{"f=2,t=3", {2, 1, 1}, "b\nc\n"}, RangeCase{"f=4", {2, 2, 2, 1, 1}, "d\ne\n"},
                      RangeCase{"t=2", {1, 1}, "a\nb\n"}, RangeCase{"n=3,f=1,t=5", {1, 1, 1}, "a\nb\nc\n"},
                      RangeCase{"n=4,f=2", {2, 1, 1, 1}, "b\nc\nd\n"}, RangeCase{"n=2,t=4", {1, 1}, "a\nb\n"}));

TEST(RecordLoop, BannersAndStatistics)
{
    loopresult r = runloop("halvex -d no3d", "abc 3\nbad\nempty 0\n");
    // The reader refuses "bad", whereas "empty 0" is read as a molecule without atoms; both end as
    // 3.
    EXPECT_EQ(r.codes, (std::vector<int>{1, 3, 3}));
    EXPECT_NE(r.msg.find("\n*** RECORD no.:  1 read ***********************\n   Name abc\n   Elapsed time: "),
              std::string::npos);
    // SD output writes a failed record from the input buffer.
    EXPECT_NE(r.msg.find("\n### RECORD no.:  2 discarded ##################\n"
                         "   Insufficient structural information\n   Writing original record from buffer\n"),
              std::string::npos);
    EXPECT_NE(r.msg.find("\n### RECORD no.:  3 discarded ##################\n"), std::string::npos);
    EXPECT_NE(r.msg.find("\n3 record(s) read, 1 converted\n   2 record(s) discarded due to insuffiencies\n"
                         "   Totally elapsed time: "),
              std::string::npos);
    EXPECT_EQ(r.out, "abc\nbad\nempty 0\n");
    EXPECT_EQ(curmol, nullptr);  // the statistics free the current molecule
}

TEST(RecordLoop, FailedBuildIsCountedAndWrittenOnce)
{
    // Without no3d the 3D generation is attempted on three unbonded atoms and fails.
    loopresult r = runloop("halvex", "abc 3\n");
    EXPECT_EQ(r.codes, (std::vector<int>{4}));
    EXPECT_EQ(nerr, 1u);
    EXPECT_NE(r.msg.find("   1 halvex error(s)\n"), std::string::npos);
    // The whole input line, count included, shows that it came from the buffer and not from
    // linewriter.
    EXPECT_EQ(r.out, "abc 3\n");
}

TEST(RecordLoop, RemovingFailureRecordsWritesNothing)
{
    loopresult r = runloop("halvex -d r2d", "abc 3\n");
    EXPECT_EQ(r.out, "");
}

TEST(RecordLoop, IsomerNamesAreExtendedAndRestored)
{
    loopresult r = runloop("halvex -d no3d,stergen,names", "abc 2\n");
    EXPECT_EQ(r.out, "abc_i001\n");
    EXPECT_NE(r.msg.find("   isomer 1: "), std::string::npos);
    // Below the reader's limit of 1023 characters, so the engine receives the name uncut.
    const std::string longname(1020, 'x');
    r = runloop("halvex -d no3d,stergen,names", longname + " 2\n");
    // The long name is cut to 74 characters and takes the shorter suffix "_001", 78 in all, where
    // "abc" gets "_i001".
    EXPECT_EQ(r.out, std::string(74, 'x') + "_001\n");
}

TEST(RecordLoop, TraceOffSilencesEverythingAfterTheBanner)
{
    loopresult r = runloop("halvex -d no3d -t n", "abc 2\n");
    EXPECT_EQ(r.msg, "HALVEX API\n");
    EXPECT_EQ(r.out, "abc\n");
}

TEST(EngineCall, TwoCallsAndTheCleanUpCall)
{
    hxtest::result a = hxtest::run("halvex -d no3d", "");
    hxtest::result b = hxtest::run("halvex -d no3d", "");
    EXPECT_NE(a.msg.find("Torsion angle library:"), std::string::npos);
    EXPECT_EQ(b.msg.find("Torsion angle library:"), std::string::npos);
    char *out = nullptr, *msg = nullptr;
    // Null for both the command line and the input makes this the clean-up call.
    runapi(nullptr, nullptr, &out, &msg);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(engine::apiout, nullptr);
}

TEST(EngineCall, TraceFileNames)
{
    // Leftovers of an earlier run would make the existence checks below meaningless.
    std::remove("halvex.trc");
    std::remove("mine.trc");
    hxtest::run("halvex.exe -t tracefile=mine.trc", "");
    EXPECT_TRUE(std::ifstream("mine.trc").good());
    EXPECT_FALSE(std::ifstream("halvex.trc").good());
    hxtest::run("halvex", "");
    EXPECT_TRUE(std::ifstream("halvex.trc").good());
    // The call before created this file, so it must go before the check that "-t n" creates none.
    std::remove("halvex.trc");
    hxtest::run("halvex -t n", "");
    EXPECT_FALSE(std::ifstream("halvex.trc").good());
}

// A file that cannot be opened also gives an empty string, so callers check separately that it
// exists.
std::string slurp(const char *path)
{
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(EngineCall, EveryCallEmptiesTheTraceFileOfTheCallBefore)
{
    // The first call dumps the phenol to the trace file; the second call
    // writes there what it traces, or nothing.
    struct {
        const char *second;
        const char *input;
        // An empty kept means that the file must end up empty; otherwise kept must occur in it.
        const char *kept, *gone;
    } cases[] = {
        {"halvex -t tracefile=calls.trc -d no3d", "", "", "phenol"},
        {"halvex -t tracefile=calls.trc -i t=smiles -# x,f", "CCN ethylamine\n", "ethylamine", "phenol"},
    };
    for (auto &c : cases) {
        std::remove("calls.trc");
        hxtest::run("halvex -t tracefile=calls.trc -i t=smiles -# x,f", "c1ccccc1O phenol\n");
        // Makes sure the first call did write the phenol, without which its absence later would
        // prove nothing.
        ASSERT_NE(slurp("calls.trc").find("phenol\n"), std::string::npos);
        hxtest::run(c.second, c.input);
        ASSERT_TRUE(std::ifstream("calls.trc").good()) << c.second;
        const std::string now = slurp("calls.trc");
        EXPECT_EQ(now.find(c.gone), std::string::npos) << c.second;
        if (*c.kept == 0)
            EXPECT_EQ(now, "") << c.second;
        else
            EXPECT_NE(now.find(c.kept), std::string::npos) << c.second;
    }
    std::remove("calls.trc");
}

}  // namespace
