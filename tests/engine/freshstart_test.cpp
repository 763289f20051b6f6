// A fresh start makes the next engine call run as the first call of a new
// process: it writes and says what it did as the first call, whatever the
// calls between left behind.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/runctl.h"
#include "formats/provline.h"
#include "rings/templates.h"
#include "tests/formats/mdl_support.h"
#include "tests/support/engine_run.h"

namespace {

using namespace hx;

// The elapsed times of the messages differ from call to call.
std::string maskelapsed(const std::string &msg)
{
    static const std::regex rec("Elapsed time: [0-9]+ ms"), total("Totally elapsed time: [0-9]+ s");
    return std::regex_replace(std::regex_replace(msg, rec, "Elapsed time: N ms"), total, "Totally elapsed time: N s");
}

const std::string tomol2head = "# @<TRIPOS>HEADER\n# kept text\n"
                               "@<TRIPOS>MOLECULE\nmeth\n 2 1 0 0 0\nSMALL\nNO_CHARGES\n\n\n"
                               "@<TRIPOS>ATOM\n"
                               "      1 C1          0.0000    0.0000    0.0000 C.3       1 LIG         0.0000\n"
                               "      2 O1          1.4000    0.0000    0.0000 O.3       1 LIG         0.0000\n"
                               "@<TRIPOS>BOND\n     1     1     2    1\n";

struct freshcase {
    const char *what;
    std::string cmd, input;            // the call compared
    std::string betweencmd, between;   // a call that leaves its state behind
};

TEST(FreshStart, TheNextCallWritesAndSaysWhatTheFirstDid)
{
    const std::string badsd = hxtest::sdrec("bad", {hxtest::atomline(0, 0, 0, "Xx")}, {});
    const freshcase cases[] = {
        {"RD file head", "halvex -d no3d -o t=rdf", hxtest::ethanol("a"), "halvex -d no3d -o t=rdf",
         hxtest::ethanol("b")},
        {"reader's error summary", "halvex -d no3d", hxtest::ethanol("a"), "halvex -d no3d", badsd},
        {"free text lines", "halvex -d no3d -o t=ctx", hxtest::ethanol("a"), "halvex -d no3d -i t=mol2 -o t=sdf",
         tomol2head},
    };
    for (const freshcase &c : cases) {
        SCOPED_TRACE(c.what);
        engine::freshstart();
        const hxtest::result first = hxtest::run(c.cmd, c.input);
        const hxtest::result between = hxtest::run(c.betweencmd, c.between);
        EXPECT_NE(between.msg.find("\n1 record(s) read, "), std::string::npos) << between.msg;
        engine::freshstart();
        const hxtest::result again = hxtest::run(c.cmd, c.input);
        EXPECT_EQ(again.out, first.out);
        EXPECT_EQ(maskelapsed(again.msg), maskelapsed(first.msg));
    }
    // The record's origin and the ring templates, which the next call sets
    // and loads anew.
    hxtest::run("halvex -d no3d -i t=smiles -o t=sdf", "CCO ethanol\n");
    EXPECT_STRNE(provline, "");
    EXPECT_GT(ringconf::ntmpl, 0);
    engine::freshstart();
    EXPECT_STREQ(provline, "");
    EXPECT_EQ(ringconf::ntmpl, 0);
}

// A reader driven outside an engine call counts a call of its own, to
// start a new line source; when that is the first count of the process, the
// fresh start after it still gives the writers their defaults (residue UNK
// number 1) and the next call its options. Alone in its process, as ctest
// runs each test, this is the order that once left them empty and 0.
TEST(FreshStart, ACallCountedBeforeTheFirstEngineCallKeepsTheDefaults)
{
    ncalls += 1;
    engine::freshstart();
    const hxtest::result r = hxtest::run("halvex -i t=smiles -o t=pdb", "CCO e\n");
    EXPECT_NE(r.out.find("HETATM    1  C1  UNK     1 "), std::string::npos) << r.out << r.msg;
    EXPECT_NE(r.msg.find("\n1 record(s) read, "), std::string::npos) << r.msg;
}

}  // namespace
