// Stereo centres and double bonds survive the build whatever order the
// input lists their neighbours in, from SMILES and from RDKit's 2D drawings
// with wedges: RDKit re-perceives every written model from its 3D
// coordinates (gen3d_chirality_rdkit.py).
#include <gtest/gtest.h>

#include <string>

#include "tests/support/pyscript.h"

namespace {

void expectsame(const std::string &args, const char *checks)
{
    HXTEST_PEERS(checks, ::hxtest::peer::rdkit);
    std::string out;
    const int rc = hxtest::runscript("tests/gen3d/gen3d_chirality_rdkit.py", args, out);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.rfind("0 of ", 0), 0u) << out;
}

TEST(Gen3dChiralityRdkit, EveryNeighbourOrderKeepsTheConfiguration)
{
    expectsame(HALVEX_BINARY, "RDKit perceives the stereo of every model built from SMILES as that of its input, in every "
                              "neighbour order");
}

TEST(Gen3dChiralityRdkit, RdkitDrawingsWithWedgesKeepTheConfiguration)
{
    expectsame(std::string("--drawings ") + HALVEX_BINARY,
               "RDKit perceives the stereo of every model built from its 2D drawings with wedges as that of the drawing");
}

}  // namespace
