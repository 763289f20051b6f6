// The halvex command's output names: an output that is the input file is
// refused before it is touched, "-" is standard output, and an option after
// the file names is an option error, not the name of an output file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

std::string threesd()
{
    using namespace hxtest;
    std::string t;
    for (const char *name : {"one", "two", "three"})
        t += sdrec(name, {atomline(0, 0, 0, "C"), atomline(1.5, 0, 0, "O")}, {bondline(1, 2, 1)});
    return t;
}

// Runs command (@H stands for the program) in a folder where in.sdf is the
// input text; gives the program's exit code, and its standard output and
// error as the command left them in out and err. The words "in.sdf changed"
// are added to err when in.sdf is not as it was.
int inplace(const std::string &command, const std::string &input, std::string &out, std::string &err)
{
    std::string cmd = command;
    for (size_t at = 0; (at = cmd.find("@H", at)) != std::string::npos; at += std::string(HALVEX_BINARY).size())
        cmd.replace(at, 2, HALVEX_BINARY);
    const std::string args = "-v >/dev/null 2>&1; cp in in.sdf && " + cmd +
                             "; rc=$?; cmp -s in in.sdf || echo in.sdf changed >> err; exit $rc";
    return hxtest::runcommand(args, input, out, err);
}

struct SameCase {
    const char *name;
    const char *command;
    const char *said;
};

std::ostream &operator<<(std::ostream &os, const SameCase &c)
{
    return os << c.name;
}

class SameFile : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameFile, IsRefusedAndLeftAsItWas)
{
    std::string out, err;
    EXPECT_EQ(inplace(GetParam().command, threesd(), out, err), 1);
    EXPECT_THAT(err, HasSubstr(GetParam().said));
    EXPECT_THAT(err, Not(HasSubstr("in.sdf changed")));
    EXPECT_THAT(err, Not(HasSubstr("RECORD no.")));
    EXPECT_THAT(out, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, SameFile,
    ::testing::Values(
        SameCase{"SameName", "@H -d no3d in.sdf in.sdf > out 2> err",
                 "ERROR: Can't write output file in.sdf: it is the input file\n"},
        SameCase{"Appended", "@H -d no3d -o a in.sdf in.sdf > out 2> err",
                 "ERROR: Can't write output file in.sdf: it is the input file\n"},
        SameCase{"OtherSpelling", "@H -d no3d in.sdf ../$(basename $PWD)/in.sdf > out 2> err",
                 "/in.sdf: it is the input file\n"},
        SameCase{"HardLink", "ln in.sdf link.sdf && @H -d no3d in.sdf link.sdf > out 2> err",
                 "ERROR: Can't write output file link.sdf: it is the input file\n"},
        SameCase{"SymbolicLink", "ln -s in.sdf link.sdf && @H -d no3d link.sdf in.sdf > out 2> err",
                 "ERROR: Can't write output file in.sdf: it is the input file\n"},
        SameCase{"InputOnStandardInput", "@H -d no3d - in.sdf < in.sdf > out 2> err",
                 "ERROR: Can't write output file in.sdf: it is the input file\n"},
        SameCase{"StandardOutputAppended", "@H -d no3d in.sdf >> in.sdf 2> err",
                 "ERROR: Can't write standard output: it is the input file\n"},
        // The trace file is emptied when it is opened, before the output.
        SameCase{"TraceFileNamedAsTheInput", "@H -d no3d -t tracefile=in.sdf in.sdf out.sdf > out 2> err",
                 "ERROR: Can't write trace file in.sdf: it is the input file\n"},
        SameCase{"DefaultTraceFileIsTheInput", "ln in.sdf halvex.trc && @H -d no3d halvex.trc out.sdf > out 2> err",
                 "ERROR: Can't write trace file halvex.trc: it is the input file\n"},
        SameCase{"TraceFileLinkedToTheInput",
                 "ln -s in.sdf t.trc && @H -d no3d -t tracefile=t.trc - out.sdf < in.sdf > out 2> err",
                 "ERROR: Can't write trace file t.trc: it is the input file\n"}),
    [](const ::testing::TestParamInfo<SameCase> &i) { return std::string(i.param.name); });

// A trace file that is the output would put the trace into the models; one
// that is an output file already there is left as it was, and none is made.
TEST(OutputName, TraceFileThatIsTheOutputIsRefusedBeforeEitherIsTouched)
{
    const char *const commands[] = {
        "@H -d no3d -# c -t tracefile=out.sdf in.sdf out.sdf",
        "@H -d no3d -# c -t tracefile=out.sdf in.sdf ./out.sdf",
        "echo kept > out.sdf && @H -d no3d -t tracefile=out.sdf in.sdf out.sdf",
        "echo kept > out.sdf && ln out.sdf t.trc && @H -d no3d -o a -t tracefile=t.trc in.sdf out.sdf",
        "echo kept > out.sdf && ln -s out.sdf halvex.trc && @H -d no3d in.sdf out.sdf",
        "@H -d no3d -t tracefile=t.trc in.sdf > t.trc",
    };
    for (const char *command : commands) {
        std::string out, err;
        const std::string cmd = std::string("rm -f out.sdf t.trc halvex.trc; ") + command +
                                " 2> err; rc=$?; for f in out.sdf t.trc; do { test ! -s $f || grep -qx kept $f; } || "
                                "echo $f changed >> err; done; (exit $rc)";
        EXPECT_EQ(inplace(cmd, threesd(), out, err), 1) << command;
        EXPECT_THAT(err, ::testing::MatchesRegex("ERROR: Can't write trace file [a-z.]*: it is the output file\n"))
            << command;
    }
}

TEST(OutputName, DashIsStandardOutput)
{
    std::string out, err;
    EXPECT_EQ(inplace("@H -d no3d in.sdf - > out 2> err && test ! -e ./-", threesd(), out, err), 0);
    EXPECT_THAT(out, HasSubstr("one\n"));
    EXPECT_THAT(out, HasSubstr("three\n"));
    EXPECT_THAT(err, HasSubstr("3 record(s) read, 3 converted\n"));
}

struct LateCase {
    const char *name;
    const char *command;
    const char *word;
};

std::ostream &operator<<(std::ostream &os, const LateCase &c)
{
    return os << c.name;
}

class LateOption : public ::testing::TestWithParam<LateCase> {};

TEST_P(LateOption, IsAnOptionErrorNotAFileName)
{
    const LateCase &c = GetParam();
    std::string out, err;
    const std::string nofile = std::string(" && test ! -e ./") + c.word;
    EXPECT_EQ(inplace(std::string(c.command) + " > out 2> err; test $? = 1" + nofile, threesd(), out, err), 0);
    EXPECT_EQ(err, std::string("ERROR: Option ") + c.word +
                       " after the file names; options come first\nType \"halvex -h\" for online help\n");
    EXPECT_THAT(out, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Words, LateOption,
                         ::testing::Values(LateCase{"AfterInput", "@H -d no3d in.sdf -v", "-v"},
                                           LateCase{"AfterOutput", "@H in.sdf out.sdf -dno3d", "-dno3d"},
                                           LateCase{"AfterStandardInput", "@H -d no3d - -o < in.sdf", "-o"}),
                         [](const ::testing::TestParamInfo<LateCase> &i) { return std::string(i.param.name); });

TEST(OutputName, AfterDoubleDashADashIsAName)
{
    std::string out, err;
    EXPECT_EQ(inplace("@H -d no3d -- in.sdf -made.sdf > out 2> err && cat ./-made.sdf > out", threesd(), out, err), 0);
    EXPECT_THAT(out, HasSubstr("three\n"));
}

}  // namespace
