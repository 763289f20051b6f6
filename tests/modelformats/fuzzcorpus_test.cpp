// The inputs kept by the fuzz targets of the Maestro and MacroModel readers:
// each one goes through the engine call, read in its format and written to
// SD and to its own format, and ends in the run statistics.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/engine_run.h"

namespace {

TEST(ModelReaderFuzzCases, KeptInputsConvert)
{
    namespace fs = std::filesystem;
    for (const char *format : {"mae", "mmod"}) {
        const fs::path dir = fs::path(HALVEX_SOURCE_DIR) / "tests/fuzz/corpus" / (std::string("fuzz_") + format + "reader");
        int files = 0;
        for (const fs::directory_entry &e : fs::directory_iterator(dir)) {
            SCOPED_TRACE(e.path().filename().string());
            std::ifstream f(e.path(), std::ios::binary);
            std::ostringstream ss;
            ss << f.rdbuf();
            std::string text = ss.str();
            std::replace(text.begin(), text.end(), '\0', ' ');
            for (const char *out : {"sdf", format}) {
                const hxtest::result r = hxtest::run(std::string("halvex -d no3d -i t=") + format + " -o t=" + out, text);
                EXPECT_THAT(r.msg, ::testing::HasSubstr(" record(s) read, ")) << format << " to " << out;
            }
            ++files;
        }
        EXPECT_GT(files, 0) << format;
    }
}

}  // namespace
