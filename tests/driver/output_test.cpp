// What the halvex command keeps when the engine ends the process after its
// option echo: the output and messages made before the fatal end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "driver/output.h"
#include "core/exit.h"
#include "engine/runctl.h"

namespace {

std::string slurp(const char *name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Stands for a run that wrote one record and then hit a fatal end, or that
// ended in its options (before the echo).
[[noreturn]] void fatalafterrecord(bool echoed)
{
    static hx::driver::outfile dest{"kept.sdf"};
    hx::driver::openatstart(dest);
    hx::driver::keeponfatal();
    if (echoed) hx::engine::echodone();
    hx::driver::outputs("record 1\n$$$$\n");
    hx::driver::msgputs("WARNING said before the end\n");
    hx::hxexit(-1);
}

TEST(KeepOnFatal, WritesTheOutputAndMessagesCollectedBeforeTheEnd)
{
    EXPECT_EXIT(fatalafterrecord(true), ::testing::ExitedWithCode(255),
                ::testing::HasSubstr("WARNING said before the end"));
    EXPECT_EQ(slurp("kept.sdf"), "record 1\n$$$$\n");
}

TEST(KeepOnFatal, WritesNothingBeforeTheOptionEcho)
{
    std::remove("kept.sdf");
    EXPECT_EXIT(fatalafterrecord(false), ::testing::ExitedWithCode(255), ::testing::Not(::testing::HasSubstr("WARNING")));
    EXPECT_FALSE(std::ifstream("kept.sdf").good());
}

}  // namespace
