// Molecules too large for the full topological distance table are built
// without it: the same molecules built with and without the table give the
// same models and the same traces of the torsion set-up and clash relief.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "perception/topdist.h"
#include "tests/support/engine_run.h"

namespace {

// The messages of the records (the tables are announced by the first run
// only) without the processor times.
std::string records(const std::string &msg)
{
    const size_t at = msg.find("*** RECORD");
    return std::regex_replace(at == std::string::npos ? msg : msg.substr(at),
                              std::regex("elapsed time: [0-9]+", std::regex::icase), "elapsed time: N");
}

TEST(Gen3dNoTable, ModelsAndTracesAsWithTheTable)
{
    // Crowded chains (clash relief), cumulated double bonds (torsions
    // along a chain of them), rings (longest paths through the matrix),
    // branches and two fragments.
    const std::string in =
        "CC/C=C\\CCCCCO crowded\n"
        "CC(C)(C)C(C)(C)C(C)(C)C(C)(C)C branched\n"
        "CC=C=C=CC cumulene\n"
        "CC=C=C=C=CCC(Cl)C(Cl)CC=CC chains\n"
        "c1ccccc1CCC(=O)NC1CCCCC1 rings\n"
        "CCCCCCCCCC(=O)O.NCCN salt\n";
    const char *cmd = "halvex -i t=smiles -d wh -# y,t -t s";
    const hxtest::result with = hxtest::run(cmd, in);
    ASSERT_NE(with.msg.find("rotbonds(): Crowded atoms"), std::string::npos) << with.msg;
    ASSERT_NE(with.msg.find("stretch(): initial torsional angles"), std::string::npos);
    const int saved = hx::perception::tdistmaxatoms;
    hx::perception::tdistmaxatoms = 0;
    const hxtest::result without = hxtest::run(cmd, in);
    hx::perception::tdistmaxatoms = saved;
    EXPECT_EQ(without.out, with.out);
    EXPECT_EQ(records(without.msg), records(with.msg));
    EXPECT_NE(with.out.find("rings\n"), std::string::npos);
}

}  // namespace
