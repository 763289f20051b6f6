// Stereo centres survive the build whatever order the input lists their
// neighbours in: RDKit re-perceives every written model from its 3D
// coordinates (gen3d_chirality_rdkit.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(Gen3dChiralityRdkit, EveryNeighbourOrderKeepsTheConfiguration)
{
    if (std::system("/usr/bin/python3 -c 'import rdkit' >/dev/null 2>&1") != 0) GTEST_SKIP() << "RDKit is not available";
    const std::string cmd = "/usr/bin/python3 " + std::string(HALVEX_SOURCE_DIR) +
                            "/tests/builder/gen3d/gen3d_chirality_rdkit.py " + std::string(HALVEX_BINARY) + " 2>&1";
    FILE *p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    const int rc = pclose(p);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out.rfind("0 of ", 0), 0u) << out;
}

}  // namespace
