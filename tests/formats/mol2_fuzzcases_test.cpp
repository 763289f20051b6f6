// The inputs kept by the SYBYL readers' fuzz target: each one goes through
// the engine call as MOL2 and as MOL input and must end in the run
// statistics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"

namespace {

TEST(Mol2FuzzCases, KeptInputsConvert)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HALVEX_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_mol2reader";
    std::vector<fs::path> files;
    for (const fs::directory_entry &e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path &p : files) {
        SCOPED_TRACE(p.filename().string());
        std::ifstream f(p, std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        std::string text = ss.str();
        std::replace(text.begin(), text.end(), '\0', ' ');
        for (const char *cmd : {"halvex -d no3d -i t=mol2 -o t=sdf", "halvex -d no3d -i t=mol2,csdmol2,xelement,dummies -o t=sdf",
                                "halvex -d no3d -i t=mol -o t=sdf"}) {
            const hxtest::result r = hxtest::run(cmd, text);
            EXPECT_THAT(r.msg, ::testing::HasSubstr(" record(s) read, ")) << cmd;
        }
    }
}

}  // namespace
