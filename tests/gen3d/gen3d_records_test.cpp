// A record's model and its data items do not depend on the records before
// it: built after others it is written as when it is built alone; a
// structure too large to build does not stop the records after it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_run.h"

namespace {

// The SD text from the first line of the record named name to the end.
std::string from(const std::string &sd, const std::string &name)
{
    const size_t at = sd.find(name + "\n");
    return at == std::string::npos ? std::string() : sd.substr(at);
}

TEST(Gen3dRecords, OutputDoesNotDependOnEarlierRecords)
{
    // A cis alkene whose default model fails the contact check, a plain
    // ether that builds cleanly, and the record that is compared.
    const std::string crowded = "CC/C=C\\CCCCCO crowded\n";
    const std::string clean = "CCOCC clean\n";
    const std::string last = "OCC(C)CC#N last\n";
    for (const char *cmd : {"halvex -i t=smiles -o mdldb -d wh", "halvex -i t=smiles -o mdldb -d wh,wb",
                            "halvex -i t=smiles -o mdldb -d wb"}) {
        SCOPED_TRACE(cmd);
        const std::string alone = hxtest::run(cmd, last).out;
        ASSERT_NE(alone.find("MODEL.CCRATIO"), std::string::npos);
        for (const std::string &before : {crowded, clean, crowded + clean, clean + crowded}) {
            const std::string all = hxtest::run(cmd, before + last).out;
            EXPECT_EQ(from(all, "last"), alone) << before;
        }
    }
}

TEST(Gen3dRecords, StructureTooLargeToBuildIsRefusedUpFront)
{
    // 5500 carbons make 16502 atoms with their hydrogens.
    const std::string in = "CCO first\n" + std::string(5500, 'C') + " big\nCCN third\n";
    const hxtest::result r = hxtest::run("halvex -i t=smiles -d wh", in);
    EXPECT_NE(r.msg.find("   5500 atoms\nERROR gen3d(): 16502 atoms, more than a 3D build can hold (16384)\n"),
              std::string::npos)
        << r.msg;
    EXPECT_NE(r.msg.find("\n3 record(s) read, 2 converted\n   1 halvex error(s)\n"), std::string::npos) << r.msg;
    EXPECT_EQ(r.out.find("first\n"), 0u);
    EXPECT_NE(r.out.find("$$$$\nthird\n"), std::string::npos);
    EXPECT_EQ(r.out.find("big"), std::string::npos);
}

}  // namespace
