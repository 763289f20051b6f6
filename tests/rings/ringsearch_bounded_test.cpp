// Ring systems whose symbolic search once took minutes: a cage of fused
// five- and six-rings, a ladder of fifteen fused six-rings and a bridged
// polycycle the templates cannot combine. Each is built or refused in well
// under a second; the ctest wall bound of these tests breaks only when the
// search walks its whole space again. And the user time limit, which cuts
// any record: the record says so, counts as failed, and the run goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/engine_run.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const char *const cage = "C12C3C4C5C1C6C7C8C2C9C3C%10C4C%11C5C6C%12C7C%13C8C9C%10C%11C%12%13";
const char *const ladder =
    "C1CCC2CC3CC4CC5CC6CC7CC8CC9CC%10CC%11CC%12CC%13CC%14CC%15CCCCC%15CC%14CC%13CC%12CC%11CC%10CC9CC8CC7CC6CC5CC4CC3"
    "CC2C1";
const char *const bridged = "C1C2CC3C4CC5CC(C4)C(C2)C3C5C1";

// The C-C bond lengths of the first SD record, shortest and longest.
std::pair<double, double> ccbonds(const std::string &sd)
{
    std::istringstream in(sd);
    std::string line;
    for (int i = 0; i < 4; ++i) std::getline(in, line);
    const int na = std::stoi(line.substr(0, 3)), nb = std::stoi(line.substr(3, 3));
    std::vector<std::array<double, 3>> xyz;
    std::vector<std::string> el;
    for (int i = 0; i < na; ++i) {
        std::getline(in, line);
        xyz.push_back({std::stod(line.substr(0, 10)), std::stod(line.substr(10, 10)), std::stod(line.substr(20, 10))});
        el.push_back(line.substr(31, 3));
    }
    double lo = 1e9, hi = 0.0;
    for (int i = 0; i < nb; ++i) {
        std::getline(in, line);
        const int a = std::stoi(line.substr(0, 3)) - 1, b = std::stoi(line.substr(3, 3)) - 1;
        if (el[a] != "C  " || el[b] != "C  ") continue;
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k) d2 += (xyz[a][k] - xyz[b][k]) * (xyz[a][k] - xyz[b][k]);
        lo = std::min(lo, std::sqrt(d2));
        hi = std::max(hi, std::sqrt(d2));
    }
    return {lo, hi};
}

TEST(RingSearchBounded, CagesAndLaddersAreBuiltOrRefusedInTime)
{
    const struct {
        const char *smiles;
        bool built;
    } cases[] = {{cage, true}, {ladder, true}, {bridged, false}};
    for (const auto &c : cases) {
        const auto r = hxtest::run("halvex -i t=smiles -d wh -o t=sdf", std::string(c.smiles) + " poly\n");
        if (c.built) {
            EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 1 converted")) << c.smiles;
            const auto [lo, hi] = ccbonds(r.out);
            EXPECT_GT(lo, 1.40) << c.smiles;
            EXPECT_LT(hi, 1.60) << c.smiles;
        } else {
            EXPECT_THAT(r.msg, HasSubstr("ERROR getconf(): Can't build ring fragment")) << c.smiles;
            EXPECT_THAT(r.msg, HasSubstr("1 record(s) read, 0 converted")) << c.smiles;
        }
    }
}

TEST(RingSearchBounded, UserTimeLimitCutsTheRecordAndTheRunGoesOn)
{
    // Each first record takes many times its limit, in the ring search or
    // in the build of a long chain; the small records after it far less.
    const struct {
        std::string record;
        const char *limit;
        const char *said;
    } cases[] = {
        // The ring build tests the clock in its search (ringfrag) and while it
        // combines the conformations (ringconf): which one the limit meets
        // depends on the machine's speed.
        {std::string(cage) + " first\n", "50", "ERROR ring(frag|conf)\\(\\): Time out"},
        {std::string(1000, 'C') + " first\n", "5", "ERROR gen3d\\(\\): Time out"},
    };
    // The tables the first build loads (slow under the sanitizers) are
    // loaded before any limit is on.
    hxtest::run("halvex -i t=smiles -d wh -o t=mol2", "CCO warm\n");
    for (const auto &c : cases) {
        const auto r = hxtest::run(std::string("halvex -i t=smiles -d wh,timeout=") + c.limit + " -o t=mol2",
                                   c.record + "CCO after\nCCC last\n");
        EXPECT_THAT(r.msg, ::testing::ContainsRegex(c.said)) << c.said;
        EXPECT_THAT(r.msg, HasSubstr("3 record(s) read, 2 converted")) << c.said;
        EXPECT_THAT(r.msg, HasSubstr("1 halvex error(s)")) << c.said;
        EXPECT_THAT(r.out, Not(HasSubstr("first\n"))) << c.said;
        EXPECT_THAT(r.out, HasSubstr("after\n")) << c.said;
        EXPECT_THAT(r.out, HasSubstr("last\n")) << c.said;
    }
}

}  // namespace
