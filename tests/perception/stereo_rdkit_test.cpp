// Stereo perceived from 2D drawings with wedges and from 3D coordinates,
// against RDKit on real records: the PubChem drawings of
// formats/data/rdkit_sample.sdf (every record of the source with wedges)
// and the 3D structures of formats/data/stereo3d.sdf. The comparisons are
// the measurement scripts of bench/, run on these samples.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pyscript.h"

namespace {

const std::string data = std::string(HALVEX_SOURCE_DIR) + "/tests/formats/data/";

TEST(StereoRdkit, EveryCentreAndDoubleBondRdkitReadsFromTheDrawing)
{
    HXTEST_PEERS("the stereo centres and double bonds perceived from 2D drawings with wedges are those RDKit reads", ::hxtest::peer::rdkit);
    std::string out;
    const std::string args = "--quiet --dump " + std::string(HALVEX_STEREODUMP) + " " + data + "rdkit_sample.sdf";
    const int rc = hxtest::runscript("bench/stereo2d_rdkit.py", args, out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("RDKit assigns 110 centres (110 the same here) and 76 double bonds (76 the same here); "
                       "0 differences"),
              std::string::npos)
        << out;
}

TEST(StereoRdkit, EveryCentreRdkitMarksInTheCoordinates)
{
    HXTEST_PEERS("the parities perceived from 3D coordinates are those RDKit reads", ::hxtest::peer::rdkit);
    std::string out;
    const int rc = hxtest::runscript("bench/stereo3d_rdkit.py",
                                     "--halvex " + std::string(HALVEX_BINARY) + " " + data + "stereo3d.sdf", out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_NE(out.find("46 centres RDKit marks, 44 with the same parity, 2 none here for a known reason, "
                       "0 other differences"),
              std::string::npos)
        << out;
}

}  // namespace
