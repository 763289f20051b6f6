// The inputs kept by the SYBYL readers' fuzz target: each one goes through
// the engine call as MOL2 and as MOL input and must end in the run
// statistics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/fuzzcorpus.h"

namespace {

TEST(Mol2FuzzCases, KeptInputsConvert)
{
    const std::vector<hxtest::corpusinput> files = hxtest::fuzzcorpus("fuzz_mol2reader");
    ASSERT_FALSE(files.empty());
    for (const hxtest::corpusinput &in : files) {
        SCOPED_TRACE(in.name);
        const std::string &text = in.text;
        for (const char *cmd : {"halvex -d no3d -i t=mol2 -o t=sdf", "halvex -d no3d -i t=mol2,csdmol2,xelement,dummies -o t=sdf",
                                "halvex -d no3d -i t=mol -o t=sdf"}) {
            const hxtest::result r = hxtest::run(cmd, text);
            EXPECT_THAT(r.msg, ::testing::HasSubstr(" record(s) read, ")) << cmd;
        }
    }
}

}  // namespace
