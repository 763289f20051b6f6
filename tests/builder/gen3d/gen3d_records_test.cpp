// A record's model and its data items do not depend on the records before
// it: built after others it is written as when it is built alone.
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
        const std::string alone = hxtest::maskdates(hxtest::run(cmd, last).out);
        ASSERT_NE(alone.find("MODEL.CCRATIO"), std::string::npos);
        for (const std::string &before : {crowded, clean, crowded + clean, clean + crowded}) {
            const std::string all = hxtest::maskdates(hxtest::run(cmd, before + last).out);
            EXPECT_EQ(from(all, "last"), alone) << before;
        }
    }
}

}  // namespace
