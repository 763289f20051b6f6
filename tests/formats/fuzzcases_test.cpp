// The inputs kept by the SD reader's fuzz target: each one goes through the
// engine call as SD and as RD input and must end in the run statistics.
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

TEST(MdlFuzzCases, KeptInputsConvert)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(HALVEX_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_sdreader";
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
        for (const char *cmd : {"halvex -d no3d", "halvex -d no3d -i t=rdf -o t=rdf"}) {
            const hxtest::result r = hxtest::run(cmd, text);
            EXPECT_THAT(r.msg, ::testing::HasSubstr(" record(s) read, ")) << cmd;
        }
    }
}

}  // namespace
