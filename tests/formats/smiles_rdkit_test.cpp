// Real SMILES converted to SD without 3D generation: RDKit reads every
// written record back with the constitution, charges and isotopes that it
// reads from the SMILES itself, and every SMILES RDKit parses is converted.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/support/engine_run.h"
#include "tests/support/pyscript.h"

namespace {

using ::testing::HasSubstr;

// Runs the RDKit check on a fixture and the SD text converted from it;
// returns the checker's report.
std::string rdkitcheck(const std::string &fixture, const std::string &sd, int &status)
{
    char dir[] = "/tmp/hxsmiXXXXXX";
    if (mkdtemp(dir) == nullptr) return "no temp dir";
    const std::string d = dir;
    std::ofstream(d + "/out.sdf", std::ios::binary) << sd;
    const std::string cmd = "/usr/bin/python3 " HALVEX_SOURCE_DIR "/tests/formats/smiles_rdkit_check.py " HALVEX_SOURCE_DIR
                            "/tests/" + fixture + " " + d + "/out.sdf > " + d + "/report 2>&1";
    status = std::system(cmd.c_str());
    std::ifstream f(d + "/report");
    std::string report((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::system(("rm -rf " + d).c_str());
    return report;
}

std::string fixturename(const ::testing::TestParamInfo<const char *> &info)
{
    static const char *const names[] = {"sample", "isotopes", "given_charges"};
    return names[info.index];
}

class SmilesRdkit : public ::testing::TestWithParam<const char *> {};

TEST_P(SmilesRdkit, SdRecordsReadBackTheSame)
{
    HXTEST_PEERS("RDKit reads the SD records converted from SMILES with the constitution, charges and isotopes of the SMILES", ::hxtest::peer::rdkit);
    const std::string fixture = GetParam();
    const hxtest::result r = hxtest::run("halvex -t tracefile=smiles.trc -i t=smiles -o t=sdf -d no3d", hxtest::fixture(fixture));
    int status = 0;
    const std::string report = rdkitcheck(fixture, r.out, status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_THAT(report, HasSubstr(" checked, 0 problems\n"));
}

// given_charges: N-oxides written O=[n+] and a protonated ring amide, whose
// charges must come through as written, beside the usual forms of both.
INSTANTIATE_TEST_SUITE_P(Fixtures, SmilesRdkit,
                         ::testing::Values("formats/fixtures/smiles_sample.smi", "formats/fixtures/smiles_isotopes.smi",
                                           "formats/fixtures/smiles_given_charges.smi"),
                         fixturename);

}  // namespace
