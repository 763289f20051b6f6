// The inputs kept from fuzzing the SMILES reader: each runs through the
// engine call to the end, every line that holds a word is one record, and
// records after a bad one are still read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;

int countrecords(const std::string &text)
{
    int n = 0;
    bool word = false;
    for (char c : text) {
        if (c == '\n') {
            n += word;
            word = false;
        } else if (!(c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\0')) {
            word = true;
        }
    }
    return n + word;
}

TEST(SmilesFuzzCorpus, EveryKeptInputRunsToTheEnd)
{
    const std::filesystem::path dir = std::filesystem::path(HALVEX_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_smiles";
    int files = 0;
    for (const auto &e : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        std::string input = ss.str();
        for (char &c : input)
            if (c == '\0') c = ' ';
        const hxtest::result r = hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles -o t=sdf -d no3d", input + "\nCCO last\n");
        const int n = countrecords(input) + 1;
        EXPECT_THAT(r.msg, HasSubstr("\n" + std::to_string(n) + " record(s) read")) << e.path();
        char last[64];
        std::snprintf(last, sizeof last, "*** RECORD no.: %2d read ****", n);
        EXPECT_THAT(r.msg, HasSubstr(last)) << e.path();
        ++files;
    }
    EXPECT_GT(files, 0);
}

}  // namespace
