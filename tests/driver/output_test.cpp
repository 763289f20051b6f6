// What the halvex command keeps when the engine ends the process after its
// option echo: the output and messages made before the fatal end; the blocks
// its output and messages are written in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <stdio_ext.h>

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

// The library takes a block of its own size (a page) for a stream that is
// given no buffer, whatever size it is asked for; the streams get theirs.
TEST(OutputBlocks, AreLarge)
{
    hx::driver::outfile file{"blocks.sdf"};
    ASSERT_TRUE(hx::driver::openout(file));
    EXPECT_GE(__fbufsize(file.f), size_t{1} << 20);
    std::fclose(file.f);
    std::remove("blocks.sdf");
    // Standard output and error, in a process of their own.
    EXPECT_EXIT(
        {
            static hx::driver::outfile out;
            hx::driver::openatstart(out);
            std::exit(__fbufsize(stdout) >= size_t{1} << 20 && __fbufsize(stderr) >= size_t{1} << 16 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
