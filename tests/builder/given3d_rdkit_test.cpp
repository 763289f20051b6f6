// Given 3D structures against RDKit (formats/data/stereo3d.sdf, MMFF94
// structures with stereo centres): built anew they keep their stereo, and
// with their hydrogens removed "-d no3d,wh" puts the hydrogens back as
// RDKit's AddHs(addCoords=True) does. The comparisons are the measurement
// scripts of bench/, run on this sample.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pyscript.h"

namespace {

const std::string sample = std::string(HALVEX_SOURCE_DIR) + "/tests/formats/data/stereo3d.sdf";

TEST(Given3dRdkit, RebuiltModelsKeepTheStereoOfTheirCoordinates)
{
    HXTEST_PEERS("3D records built anew keep the stereo centres RDKit reads from their given coordinates", ::hxtest::peer::rdkit);
    std::string out;
    const std::string args = "--halvex " + std::string(HALVEX_BINARY) + " " + sample;
    const int rc = hxtest::runscript("bench/rebuild3d_rdkit.py", args, out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("24 built; 46 stereocentres"), std::string::npos) << out;
}

TEST(Given3dRdkit, HydrogensPutBackLikeRdkit)
{
    HXTEST_PEERS("hydrogens put back on given 3D structures where RDKit's AddHs puts them", ::hxtest::peer::rdkit);
    std::string out;
    const std::string args = "--check --halvex " + std::string(HALVEX_BINARY) + " " + sample;
    const int rc = hxtest::runscript("bench/addh3d_rdkit.py", args, out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("hydrogens 173 of 173 put back, 0 parents with another count"), std::string::npos) << out;
}

}  // namespace
