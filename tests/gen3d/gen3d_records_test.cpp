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

// The records of an output from the first one named name to the end; each
// record begins with a line that starts with start.
std::string recordsfrom(const std::string &out, const std::string &start, const std::string &name)
{
    const size_t at = out.find("\n" + name + "\n");
    if (at == std::string::npos) return std::string();
    const size_t begin = out.rfind(start, at);
    return begin == std::string::npos ? std::string() : out.substr(begin);
}

TEST(Gen3dRecords, ConformationTextsAndChoicesStayWithTheirRecord)
{
    const struct {
        const char *cmd;
        const char *start;   // of each record in the output
        std::string before;  // a record whose conformations leave them behind
        std::string last;    // the record compared
        const char *name;
        bool conformations;  // the record compared is written as conformations, each with its energy text
    } cases[] = {
        // The energy text of the last conformation written: a record of
        // several fragments has one model and no such text.
        {"halvex -i t=smiles -d rc -o t=ctx", " /HISTORY", "C1CCCCC1C ring\n", "CCO.O frag\n", "frag", false},
        {"halvex -i t=smiles -d rc -o t=mol2", "#\tName: ", "C1CCCCC1C ring\n", "CCO.O frag\n", "frag", false},
        // The ring system that ringatom names in the record before: here
        // the atom is not in a ring, and the only ring system is analysed.
        {"halvex -i t=smiles -d rc,ringatom=9 -o t=mol2", "#\tName: ", "C1CCCCC1CC1CCCCC1 two\n",
         "C1CCCCC1CCC one\n", "one", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cmd);
        const std::string alone = recordsfrom(hxtest::run(c.cmd, c.last).out, c.start, c.name);
        ASSERT_FALSE(alone.empty());
        EXPECT_EQ(alone.find("DeltaE") != std::string::npos, c.conformations) << alone;
        EXPECT_EQ(recordsfrom(hxtest::run(c.cmd, c.before + c.last).out, c.start, c.name), alone);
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

size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Gen3dRecords, ARecordWhoseIsomersAllFailCountsOnce)
{
    // The bridgehead configurations given with the norbornane cannot be
    // built; every isomer of its free centres fails the same way. The record
    // is one error and, from SD to SD, one failure record.
    const std::string nb = "[C@H]12CC[C@H](C2)CC1C(O)N nb\n";
    const std::string sdnb = hxtest::run("halvex -i t=smiles -d no3d", nb).out;
    const std::string sdone = hxtest::run("halvex -i t=smiles -d no3d", "CC(O)N first\n").out;
    ASSERT_NE(sdnb.find("$$$$\n"), std::string::npos);
    struct {
        const char *cmd;
        std::string input;
        size_t written;  // failure records of nb in the output
    } cases[] = {
        {"halvex -i t=smiles -d stergen,preserve", "CC(O)N first\n" + nb + "CC(O)N third\n", 0},
        {"halvex -d stergen,preserve", sdone + sdnb + sdone, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.cmd);
        const hxtest::result r = hxtest::run(c.cmd, c.input);
        const size_t at = r.msg.find("   Name nb\n"), end = r.msg.find("*** RECORD no.:  3", at);
        ASSERT_NE(end, std::string::npos) << r.msg;
        const std::string rec = r.msg.substr(at, end - at);
        const size_t isomers = count(rec, "   isomer ");
        EXPECT_GE(isomers, 2u) << rec;
        EXPECT_EQ(count(rec, "ERROR gen3d(): Unable to build a 3D structure\n"), isomers) << rec;
        EXPECT_EQ(count(rec, "   Writing original record from buffer\n"), c.written) << rec;
        EXPECT_EQ(count(r.out, "nb\n"), c.written) << r.out;
        const std::string stats = "\n3 record(s) read, 4 converted\n   " + std::to_string(isomers + 1) +
                                  " isomer(s) generated\n   1 halvex error(s)\n";
        EXPECT_NE(r.msg.find(stats), std::string::npos) << r.msg.substr(end);
    }
}

}  // namespace
