// The inputs kept by the fuzz target of the 3D build: each one goes through
// the engine call with 3D generation, as SMILES and as SD input, as the
// target runs it, and ends in the run statistics.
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

TEST(Gen3dFuzzCases, KeptInputsBuild)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HALVEX_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_gen3d";
    std::vector<fs::path> files;
    for (const fs::directory_entry &e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    int built = 0;
    for (const fs::path &p : files) {
        SCOPED_TRACE(p.filename().string());
        std::ifstream f(p, std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        std::string text = ss.str();
        std::replace(text.begin(), text.end(), '\0', ' ');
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
