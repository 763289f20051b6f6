// Stereo centres survive the build whatever order the input lists their
// neighbours in: RDKit re-perceives every written model from its 3D
// coordinates (gen3d_chirality_rdkit.py).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pyscript.h"

namespace {

TEST(Gen3dChiralityRdkit, EveryNeighbourOrderKeepsTheConfiguration)
{
    if (!hxtest::haverdkit()) GTEST_SKIP() << "RDKit is not available";
    std::string out;
    const int rc = hxtest::runscript("tests/builder/gen3d/gen3d_chirality_rdkit.py", HALVEX_BINARY, out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.rfind("0 of ", 0), 0u) << out;
}

}  // namespace
