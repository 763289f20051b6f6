// The trace file of an engine call: a file that cannot be opened is said, and
// what would have gone into it goes to the standard error stream; the run
// goes on. A file whose writes fail is said too: the run goes on, and ends
// with exit code 1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(TraceFile, OneThatCannotBeOpenedIsSaidAndTheTraceGoesToStandardError)
{
    // A directory of the trace file's name cannot be opened as a file.
    const struct {
        const char *what;
        const char *setup;    // shell commands run first in the program's folder
        const char *options;  // besides the CT trace
        const char *message;  // "" when the file is opened
    } cases[] = {
        {"a named trace file", "mkdir t.trc", "-t tracefile=t.trc", "ERROR ioopen(): Can't open trace file t.trc\n"},
        {"the default trace file", "mkdir halvex.trc", "", "ERROR ioopen(): Can't open trace file halvex.trc\n"},
        {"a trace file that opens", "true", "-t tracefile=t.trc", ""},
    };
    const std::string dump = "smilesct(): CT after conversion\n";
    for (const auto &c : cases) {
        const std::string args = std::string("-v >/dev/null 2>&1; ") + c.setup + " && " + HALVEX_BINARY +
                                 " -i t=smiles -d no3d -# c " + c.options +
                                 " < in > out 2> err; rc=$?; cat t.trc >> out 2>/dev/null; exit $rc";
        std::string out, err;
        EXPECT_EQ(hxtest::runcommand(args, "CCO ethanol\n", out, err), 0) << c.what;
        EXPECT_THAT(err, HasSubstr("\n1 record(s) read, 1 converted\n")) << c.what;
        EXPECT_THAT(out, HasSubstr("ethanol\n")) << c.what;
        if (*c.message != '\0') {
            EXPECT_THAT(err, HasSubstr(c.message)) << c.what;
            EXPECT_THAT(err, HasSubstr(dump)) << c.what;
            EXPECT_THAT(out, Not(HasSubstr(dump))) << c.what;
        } else {
            EXPECT_THAT(err, Not(HasSubstr("ERROR ioopen()"))) << c.what;
            EXPECT_THAT(err, Not(HasSubstr(dump))) << c.what;
            EXPECT_THAT(out, HasSubstr(dump)) << c.what;
        }
    }
}

TEST(TraceFile, OneWhoseWritesFailIsSaidOnceAndTheRunEndsWithExitCodeOne)
{
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const struct {
        const char *name;     // of the trace file, a link to the full device
        const char *options;  // besides -i t=smiles -d no3d
        int code;
        const char *message;  // "" when nothing is written into the file
    } cases[] = {
        {"t.trc", "-# c -t tracefile=t.trc", 1, "ERROR: Can't write trace file t.trc: No space left on device\n"},
        {"halvex.trc", "-# c", 1, "ERROR: Can't write trace file halvex.trc: No space left on device\n"},
        // A normal run writes nothing into its trace file, nor one whose
        // dumps go to standard error.
        {"halvex.trc", "", 0, ""},
        {"halvex.trc", "-# c -t s", 0, ""},
    };
    for (const auto &c : cases) {
        const std::string args = std::string("-v >/dev/null 2>&1; ln -s /dev/full ") + c.name + " && " +
                                 HALVEX_BINARY + " -i t=smiles -d no3d " + c.options + " < in > out 2> err";
        std::string out, err;
        EXPECT_EQ(hxtest::runcommand(args, "CCO first\nCCC second\n", out, err), c.code) << c.options;
        EXPECT_THAT(err, HasSubstr("\n2 record(s) read, 2 converted\n")) << c.options;
        EXPECT_THAT(out, HasSubstr("$$$$\nsecond\n")) << c.options;
        if (*c.message == '\0') {
            EXPECT_THAT(err, Not(HasSubstr("trace file"))) << c.options;
            continue;
        }
        const size_t at = err.find(c.message);
        ASSERT_NE(at, std::string::npos) << c.options << err;
        EXPECT_EQ(err.find(c.message, at + 1), std::string::npos) << "twice: " << err;
        // Said where it happened: after the first record.
        EXPECT_LT(at, err.find("RECORD no.:  2")) << err;
    }
}

}  // namespace
