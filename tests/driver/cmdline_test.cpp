// The halvex command's split of its arguments into engine options and file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/cmdline.h"

namespace {

struct SplitCase {
    std::vector<const char *> args;
    const char *engineline;
    std::vector<std::string> files;
    const char *misplaced = "";  // an option word after the file names
};

std::ostream &operator<<(std::ostream &os, const SplitCase &c)
{
    return os << c.engineline;
}

class CommandLine : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CommandLine, OptionWordsGoToTheEngineTheRestAreFiles)
{
    std::vector<const char *> argv{"halvex"};
    argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
    const hx::driver::cmdline c = hx::driver::splitcmdline(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(c.engineline, GetParam().engineline);
    EXPECT_EQ(c.files, GetParam().files);
    EXPECT_EQ(c.misplaced, GetParam().misplaced);
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLine,
    ::testing::Values(SplitCase{{"-d", "no3d", "in.sdf"}, "halvex -d no3d", {"in.sdf"}},
                      SplitCase{{"-dno3d", "in.sdf", "out.sdf"}, "halvex -dno3d", {"in.sdf", "out.sdf"}},
                      // The value starts at the word's third character, as in the engine.
                      SplitCase{{"-Xd", "in.sdf"}, "halvex -Xd", {"in.sdf"}},
                      SplitCase{{"-h", "d"}, "halvex -h d", {}},
                      SplitCase{{"--", "-x"}, "halvex", {"-x"}},
                      SplitCase{{"--help"}, "halvex -h", {}},
                      SplitCase{{"--help", "d"}, "halvex -h d", {}},
                      SplitCase{{"--version", "in.sdf"}, "halvex -v", {"in.sdf"}},
                      // "-" is standard input or output; any other word that
                      // begins with '-' after a name is an option out of place,
                      // unless "--" came before it.
                      SplitCase{{"in.smi", "-"}, "halvex", {"in.smi", "-"}},
                      SplitCase{{"-d", "no3d", "in.sdf", "-v"}, "halvex -d no3d", {"in.sdf", "-v"}, "-v"},
                      SplitCase{{"in.sdf", "out.sdf", "-dno3d"}, "halvex", {"in.sdf", "out.sdf", "-dno3d"}, "-dno3d"},
                      SplitCase{{"in.sdf", "--", "-x"}, "halvex", {"in.sdf", "-x"}},
                      SplitCase{{"--", "-in", "-out"}, "halvex", {"-in", "-out"}}));

}  // namespace
