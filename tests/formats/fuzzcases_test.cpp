// The inputs kept by the SD reader's fuzz target: each one goes through the
// engine call as SD and as RD input and must end in the run statistics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/fuzzcorpus.h"

namespace {

TEST(MdlFuzzCases, KeptInputsConvert)
{
    const std::vector<hxtest::corpusinput> files = hxtest::fuzzcorpus("fuzz_sdreader");
    ASSERT_FALSE(files.empty());
    for (const hxtest::corpusinput &in : files) {
        SCOPED_TRACE(in.name);
        const std::string &text = in.text;
        for (const char *cmd : {"halvex -d no3d", "halvex -d no3d -i t=rdf -o t=rdf"}) {
            const hxtest::result r = hxtest::run(cmd, text);
            EXPECT_THAT(r.msg, ::testing::HasSubstr(" record(s) read, ")) << cmd;
        }
    }
}

}  // namespace
