// The stereoisomers of whole runs read by RDKit (stergen_rdkit.py): each
// isomer has the constitution of its input, no two isomers of a record are
// the same molecule, the counts of the listed cases are those that exist,
// and the 3D model of every isomer has that isomer's stereo.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/pyscript.h"

namespace {

// Output and exit status of the check script in one mode.
int script(const std::string &args, std::string &report)
{
    const std::string cmd = "/usr/bin/python3 " + std::string(HALVEX_SOURCE_DIR) + "/tests/perception/stergen_rdkit.py " +
                            args + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    if (p == nullptr) return -1;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p) != nullptr) report += buf;
    return pclose(p);
}

std::string fixture(const char *name)
{
    return std::string(HALVEX_SOURCE_DIR) + "/tests/perception/data/" + name;
}

class StergenRdkit : public ::testing::Test {
protected:
    void SetUp() override
    {
        HXTEST_PEERS("RDKit reads the stereoisomers of whole runs: their constitution, distinct, counted as they exist, with the stereo of their 3D models", ::hxtest::peer::rdkit);
    }
};

TEST_F(StergenRdkit, CountsOfTheListedCases)
{
    std::string report;
    EXPECT_EQ(script(std::string("check ") + HALVEX_BINARY + " " + fixture("stergen_cases.smi"), report), 0) << report;
    EXPECT_NE(report.find("0 problems"), std::string::npos) << report;
}

TEST_F(StergenRdkit, IsomersOfRealMoleculesAreDistinctWithTheirConstitution)
{
    std::string report;
    EXPECT_EQ(script(std::string("check ") + HALVEX_BINARY + " " + fixture("chembl_sample.smi") + " --every 3", report), 0)
        << report;
    EXPECT_NE(report.find("101 records"), std::string::npos) << report;
}

TEST_F(StergenRdkit, EveryModelHasTheStereoOfItsIsomer)
{
    std::string report;
    EXPECT_EQ(script(std::string("models ") + HALVEX_BINARY + " " + fixture("stergen_models.smi"), report), 0) << report;
    EXPECT_NE(report.find("21 isomers, 21 models built"), std::string::npos) << report;
}

}  // namespace
