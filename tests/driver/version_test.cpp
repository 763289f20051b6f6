// The version line of the halvex command is the project's version, so that
// the build and the program cannot say different things.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/engine_run.h"

namespace {

TEST(HalvexVersion, LineGivesTheProjectVersion)
{
    char expected[64];
    std::snprintf(expected, sizeof expected, "halvex %d.%02d %04d  ", HALVEX_VERSION_MAJOR, HALVEX_VERSION_MINOR,
                  HALVEX_VERSION_BUILD);
    for (const char *args : {"-v", "--version"}) {
        std::string out, err;
        EXPECT_EQ(hxtest::runcommand(args, "", out, err), 1) << args;
        EXPECT_THAT(err, ::testing::StartsWith(expected)) << args;
        EXPECT_EQ(out, "") << args;
    }
}

}  // namespace
