// The halvex command reads, converts and writes record after record; what it
// writes and says is what the engine call returns for the same text, for
// line ends, line lengths, damaged bytes and inputs larger than its blocks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;

// The elapsed times of the messages differ from run to run.
std::string maskelapsed(const std::string &msg)
{
    static const std::regex rec("Elapsed time: [0-9]+ ms"), total("Totally elapsed time: [0-9]+ s");
    return std::regex_replace(std::regex_replace(msg, rec, "Elapsed time: N ms"), total, "Totally elapsed time: N s");
}

std::string sdrecord(const std::string &name, const std::string &eol)
{
    std::string r = name + eol + "  hxtest  0101041230 2D" + eol + eol +
                    "  3  2  0  0  0  0  0  0  0  0999 V2000" + eol;
    r += "    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0" + eol;
    r += "    1.3000    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0" + eol;
    r += "    2.6000    0.0000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0" + eol;
    r += "  1  2  1  0  0  0  0" + eol + "  2  3  1  0  0  0  0" + eol + "M  END" + eol;
    r += "> <NOTE>" + eol + "kept as given" + eol + eol + "$$$$" + eol;
    return r;
}

// Records whose lines run across the command's 1 MiB read blocks.
std::string manysmiles(size_t bytes, const std::string &eol)
{
    std::string t;
    for (int i = 0; t.size() < bytes; ++i)
        t += (i % 3 == 0 ? "c1ccccc1O phenol_" : i % 3 == 1 ? "CC(=O)N amide_" : "C/C=C/Cl ene_") + std::to_string(i) +
             std::string(static_cast<size_t>(200 + i % 97), 'x') + eol;
    return t;
}

struct StreamCase {
    const char *name;
    std::string options;
    std::string input;
};

std::ostream &operator<<(std::ostream &os, const StreamCase &c)
{
    return os << c.name;
}

class HalvexStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(HalvexStream, WritesAndSaysWhatTheEngineCallReturns)
{
    const StreamCase &c = GetParam();
    const hxtest::result api = hxtest::run("halvex " + c.options, c.input);
    ASSERT_THAT(api.msg, HasSubstr(" record(s) read, "));
    std::string out, err;
    // Standard input to standard output, and file names for both.
    EXPECT_EQ(hxtest::runcommand(c.options, c.input, out, err), 0);
    EXPECT_TRUE(out == api.out) << "standard output differs";
    EXPECT_EQ(maskelapsed(err), maskelapsed(api.msg));
    EXPECT_EQ(hxtest::runcommand(c.options + " in made.out && cat made.out > out", c.input, out, err), 0);
    EXPECT_TRUE(out == api.out) << "output file differs";
    EXPECT_EQ(maskelapsed(err), maskelapsed(api.msg));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HalvexStream,
    ::testing::Values(
        // Carriage returns are passed on as the engine call gets them.
        StreamCase{"SdWithCrLf", "-d no3d", sdrecord("first", "\r\n") + sdrecord("second", "\r\n")},
        StreamCase{"SdMixedLineEndsToCtx", "-d no3d -o t=ctx", sdrecord("first", "\r\n") + sdrecord("second", "\n")},
        StreamCase{"SdWithoutLastLineFeed", "-d no3d", sdrecord("first", "\n") + sdrecord("second", "\n").substr(0, 200)},
        // A line longer than the engine's line buffer, and one past two of them.
        StreamCase{"LongNames", "-i t=smiles -d no3d",
                   "CCO " + std::string(40000, 'n') + "\nCCN " + std::string(70000, 'm') + "\nCCC last"},
        StreamCase{"BeyondReadBlocks", "-i t=smiles -d no3d", manysmiles(size_t{5} << 19, "\n")},
        StreamCase{"BeyondReadBlocksCrLf", "-i t=smiles -d no3d", manysmiles(size_t{5} << 19, "\r\n")},
        StreamCase{"Built", "-i t=smiles -d wh", "CN1CCC[C@H]1c2cccnc2 nicotine\r\nXX bad\nC1CCCCC1 cyclohexane\n"},
        StreamCase{"Empty", "-d no3d", ""}),
    [](const ::testing::TestParamInfo<StreamCase> &i) { return std::string(i.param.name); });

TEST(HalvexStream, NulBytesBecomeBlanksAndAreCounted)
{
    std::string input = sdrecord("first", "\n") + sdrecord("second", "\n");
    input[input.find("kept")] = '\0';
    input[input.find("second") + 2] = '\0';
    std::string blanked = input;
    for (char &ch : blanked)
        if (ch == '\0') ch = ' ';
    const hxtest::result api = hxtest::run("halvex -d no3d", blanked);
    std::string out, err;
    EXPECT_EQ(hxtest::runcommand("-d no3d", input, out, err), 0);
    EXPECT_TRUE(out == api.out);
    const std::string warning = "WARNING halvex: 2 NUL byte(s) in the input replaced by blanks\n";
    ASSERT_THAT(err, HasSubstr(warning));
    err.erase(err.find(warning), warning.size());
    EXPECT_EQ(maskelapsed(err), maskelapsed(api.msg));
}

// The line that sums up a run.
std::string counts(const std::string &msg)
{
    const size_t at = msg.find(" record(s) read, ");
    if (at == std::string::npos) return "";
    const size_t from = msg.rfind('\n', at) + 1;
    return msg.substr(from, msg.find('\n', at) - from);
}

// A UTF-8 byte-order mark before the first line (Windows tools write one)
// is no part of the first record, in every input format, for the engine
// call's text as for a file and standard input of the command.
TEST(HalvexStream, ByteOrderMarkAtTheStartIsSkipped)
{
    std::string sd;
    for (const char *n : {"first", "second", "third", "fourth", "fifth"}) sd += sdrecord(n, "\n");
    const std::string bom = "\xEF\xBB\xBF";
    for (const char *fmt : {"sdf", "smiles", "mmod", "ctx", "mol2", "mol", "mae", "rdf"}) {
        SCOPED_TRACE(fmt);
        const std::string f = fmt;
        // Each input as the engine writes it from the SD records (models:
        // some writers need coordinates in 3D).
        std::string input = sd;
        if (f == "smiles")
            input = "CCO first\nCCN second\nc1ccccc1 third\nCC(=O)O fourth\nC=C fifth\n";
        else if (f != "sdf")
            input = hxtest::run("halvex -o t=" + f, sd).out;
        const std::string options = "-d no3d -i t=" + f;
        const hxtest::result plain = hxtest::run("halvex " + options, input);
        ASSERT_EQ(counts(plain.msg), "5 record(s) read, 5 converted");
        const hxtest::result api = hxtest::run("halvex " + options, bom + input);
        EXPECT_TRUE(api.out == plain.out);
        EXPECT_EQ(counts(api.msg), counts(plain.msg));
        std::string out, err;
        EXPECT_EQ(hxtest::runcommand(options, bom + input, out, err), 0);
        EXPECT_TRUE(out == plain.out) << "standard input";
        EXPECT_EQ(counts(err), counts(plain.msg));
        EXPECT_EQ(hxtest::runcommand(options + " in made.out && cat made.out > out", bom + input, out, err), 0);
        EXPECT_TRUE(out == plain.out) << "input file";
    }
    // A mark alone is an empty input; one after the start belongs to the text.
    EXPECT_EQ(counts(hxtest::run("halvex -d no3d", bom).msg), "0 record(s) read, 0 converted");
    const hxtest::result later = hxtest::run("halvex -d no3d -i t=smiles", "CCO first\n" + bom + "CCN second\n");
    EXPECT_EQ(counts(later.msg), "2 record(s) read, 1 converted");
}

// A run that converts nothing reads nothing of its input: a shell loop that
// reads a list line by line and runs halvex on each line goes on to the next
// line, whatever the run was asked for.
TEST(HalvexStream, RunThatConvertsNothingLeavesItsInputToTheNextReader)
{
    for (const char *options : {"-v", "--version", "-h", "-h d", "--help", "-m", "-q", "-d mc=x", "-i t=nosuch"}) {
        std::string out, err;
        const std::string loop = std::string("-v >/dev/null 2>&1; while read x; do ") + HALVEX_BINARY + " " + options +
                                 " >/dev/null 2>&1; echo \"$x\" >> out; done < in";
        hxtest::runcommand(loop, "first\nsecond\nthird\n", out, err);
        EXPECT_EQ(out, "first\nsecond\nthird\n") << options;
    }
}

}  // namespace
