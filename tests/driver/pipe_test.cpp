// The halvex command between two pipes, as a program that talks to it record
// by record uses it: each record's model comes out before the next record is
// sent, and what needs no input (the version) does not wait for any.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/driver/linkhost.h"
#include "tests/formats/mdl_support.h"

namespace {

using ::testing::HasSubstr;

// Far beyond what a record takes: only a program that waits for ever for
// more input before it answers reaches it.
constexpr int deadlock = 60;

struct PipeCase {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::string> records;
    const char *model = "$$$$\n";  // a text each model of the output holds once
};

std::ostream &operator<<(std::ostream &os, const PipeCase &c)
{
    return os << c.name;
}

std::string sdsmall(const std::string &name)
{
    using namespace hxtest;
    return sdrec(name, {atomline(0, 0, 0, "C"), atomline(1.5, 0, 0, "C"), atomline(2.2, 1.2, 0, "O")},
                 {bondline(1, 2, 1), bondline(2, 3, 1)});
}

class HalvexPipe : public ::testing::TestWithParam<PipeCase> {};

TEST_P(HalvexPipe, AnswersEachRecordBeforeTheNextIsSent)
{
    const PipeCase &c = GetParam();
    hxtest::linkhost host(HALVEX_BINARY, c.args);
    for (size_t k = 0; k < c.records.size(); ++k) {
        host.send(c.records[k]);
        ASSERT_TRUE(host.waituntil(host.out, c.model, k + 1, deadlock))
            << "no model for record " << k + 1 << " while the input stays open\n"
            << host.err;
        // The messages of the record have come too.
        EXPECT_TRUE(host.waituntil(host.err, "   Elapsed time: ", k + 1, deadlock)) << host.err;
    }
    EXPECT_EQ(host.finish(), 0);
    EXPECT_THAT(host.err, HasSubstr("3 record(s) read, 3 converted\n"));
    for (const char *name : {"e1\n", "e2\n", "e3\n"}) EXPECT_THAT(host.out, HasSubstr(name));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, HalvexPipe,
    ::testing::Values(PipeCase{"Smiles", {"-i", "t=smiles", "-d", "wh"}, {"CCO e1\n", "CCN e2\n", "CCC e3\n"}},
                      // A record ends at its "$$$$" line: the reader does not
                      // wait for the line after it.
                      PipeCase{"Sd", {"-d", "wh"}, {sdsmall("e1"), sdsmall("e2"), sdsmall("e3")}},
                      PipeCase{"SdToMol2",
                               {"-d", "wh", "-o", "t=mol2"},
                               {sdsmall("e1"), sdsmall("e2"), sdsmall("e3")},
                               "@<TRIPOS>MOLECULE\n"}),
    [](const ::testing::TestParamInfo<PipeCase> &i) { return std::string(i.param.name); });

TEST(HalvexPipe, VersionDoesNotWaitForInput)
{
    hxtest::linkhost host(HALVEX_BINARY, {"-v"});
    EXPECT_TRUE(host.waituntil(host.err, "halvex 3.10", 1, deadlock)) << host.err;
    EXPECT_EQ(host.finish(), 1);
}

}  // namespace
