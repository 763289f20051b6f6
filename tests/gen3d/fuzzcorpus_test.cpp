// The inputs kept by the fuzz target of the 3D build: each one goes through
// the engine call with 3D generation, as SMILES and as SD input, as the
// target runs it, and ends in the run statistics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/fuzzcorpus.h"

namespace {

TEST(Gen3dFuzzCases, KeptInputsBuild)
{
    const std::vector<hxtest::corpusinput> files = hxtest::fuzzcorpus("fuzz_gen3d");
    ASSERT_FALSE(files.empty());
    int built = 0;
    for (const hxtest::corpusinput &in : files) {
        SCOPED_TRACE(in.name);
        const std::string &text = in.text;
        for (const char *cmd : {"halvex -i t=smiles -d wh -n t=4", "halvex -d wh -n t=2"}) {
            const hxtest::result r = hxtest::run(cmd, text);
            EXPECT_THAT(r.msg, ::testing::HasSubstr(" record(s) read, ")) << cmd;
            built += r.out.find("$$$$\n") != std::string::npos;
        }
    }
    // The seeds are molecules the build handles: the target starts from models.
    EXPECT_GE(built, static_cast<int>(files.size()));
}

}  // namespace
