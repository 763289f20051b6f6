// Combination of the ring conformations of several pieces in order of total
// energy, by direct calls on a small molecule whose pieces carry made-up
// conformation lists (every conformation the same model, with its own
// energy).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/confstore.h"
#include "gen3d/gen3d.h"
#include "builder/inttocar.h"
#include "builder/splitmol.h"
#include "core/mol.h"
#include "engine/options.h"
#include "tests/gen3d/gen3d_support.h"

namespace {

using namespace hx;
using ::testing::HasSubstr;

// The fixture builds one model of a small molecule, and piece() hangs lists of that model with
// chosen energies into the shared piece table. combconf() or combconfs() then reads the table and
// fills the conformation store, whose energies, size and messages the tests check. Options must be
// set before the combining call, and TearDown empties the tables and restores the options because
// they are globals.
class Combine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(hxtest::g3mol("CCCO"));
        ASSERT_EQ(builder::inttocar(nullptr), 1);
        model = xyz;
        // The rows live on in model; xyz is emptied so that the combination does not start with a
        // leftover model.
        xyz.clear();
        drvopt.rc = 1;
        // With dup at 1 identical models are kept. At 0 these lists would shrink to one
        // conformation, as the test of equal totals shows.
        drvopt.dup = 1;
    }
    void TearDown() override
    {
        builder::freepieces();
        builder::freeconf();
        drvopt = drvopt_t{};
        trace.r = 0;
    }
    // A piece (the whole molecule) with one conformation per energy, in
    // the order given (ascending, as the ring builders leave them).
    void piece(const std::vector<double> &energies)
    {
        builder::rsys p;
        p.part = core::dupmol(curmol);
        // at points to the link to fill next, so the list keeps the order of energies. It first
        // points into p itself, which is why p enters the table only after the loop.
        builder::pconf **at = &p.confs;
        for (double e : energies) {
            *at = new builder::pconf;
            (*at)->xyz = model;
            (*at)->energy = e;
            at = &(*at)->next;
        }
        builder::rsystab.push_back(p);
        // nrsys is set by hand because splitrs() is not run here; it must match the table size.
        builder::nrsys = static_cast<int>(builder::rsystab.size());
    }
    std::vector<vec3> model;
};

TEST_F(Combine, AllCombinationsInOrderOfTotalEnergy)
{
    // The totals are 0+0, 1+0, 2+0, 0+5, 1+5 and 2+5.
    piece({0.0, 1.0, 2.0});
    piece({0.0, 5.0});
    EXPECT_EQ(gen3d::combconf(), 6);
    EXPECT_EQ(builder::confde, (std::vector<double>{0, 1, 2, 5, 6, 7}));
    EXPECT_EQ(builder::confxyz.size(), 6u);
    EXPECT_THAT(hxtest::said, HasSubstr("INFORMATION gen3d(): 2 flexible ring system(s)\n"
                                          "INFORMATION gen3d(): 6 possible conformation(s)\n"
                                          "INFORMATION gen3d(): 6 conformation(s) cached\n"));
}

TEST_F(Combine, EqualTotalsAreBuiltInTheOrderOfTheWalk)
{
    // Every combination is the same model: all but the first are removed as
    // duplicates, in the order they are built.
    drvopt.dup = 0;
    // The removal lines looked for below are trace output.
    trace.r = 1;
    // The totals are 0, 1, 1, 2, 2 and 3, so two pairs tie.
    piece({0.0, 1.0, 2.0});
    piece({0.0, 1.0});
    EXPECT_EQ(gen3d::combconf(), 1);
    std::string removed;
    for (int s : {2, 3, 4, 5, 6}) removed += "Removing duplicate conformation " + std::to_string(s) + " (1, RMS 0.00)\n";
    std::string said;
    for (size_t at = 0; (at = hxtest::said.find("Removing", at)) != std::string::npos; ++at)
        said += hxtest::said.substr(at, hxtest::said.find('\n', at) + 1 - at);
    EXPECT_EQ(said, removed);
}

TEST_F(Combine, MaximumNumberOfConformations)
{
    // The cache has room for 10 x 2 = 20, so the six combinations fit and mc cuts the list only at
    // the build.
    drvopt.mc = 2;
    piece({0.0, 1.0, 2.0});
    piece({0.0, 0.5});
    EXPECT_EQ(gen3d::combconf(), 2);
    EXPECT_EQ(builder::confde, (std::vector<double>{0, 0.5}));
    EXPECT_THAT(hxtest::said, HasSubstr("6 conformation(s) cached\n")) << "the cache holds 10 x mc";
}

TEST_F(Combine, CacheIsCappedAtAThousand)
{
    // Ten times mc would be 1500, so the cap of 1000 decides.
    drvopt.mc = 150;
    std::vector<double> e(40);
    for (size_t i = 0; i < e.size(); ++i) e[i] = static_cast<double>(i);
    piece(e);
    piece(e);
    EXPECT_EQ(gen3d::combconf(), 150);
    EXPECT_THAT(hxtest::said, HasSubstr("1600 possible conformation(s)\nINFORMATION gen3d(): 1000 conformation(s) cached\n"));
    // A total t arises in t + 1 ways: totals 0 to 15 give 136 combinations, and 16 fills places
    // 137 to 150.
    EXPECT_DOUBLE_EQ(builder::confde.back(), 16.0) << "the 150 lowest totals: 0 once, 1 twice, ... 16 partly";
}

TEST_F(Combine, CountBeyondThirtyTwoBitsStillBuilds)
{
    drvopt.mc = 1;
    // 2048 cubed is 2 to the power 33.
    const std::vector<double> e(2048, 0.0);
    for (int i = 0; i < 3; ++i) piece(e);
    EXPECT_EQ(gen3d::combconf(), 1);
    EXPECT_THAT(hxtest::said, HasSubstr("INFORMATION gen3d(): 8589934592 possible conformation(s)\n"
                                          "INFORMATION gen3d(): 10 conformation(s) cached\n"));
}

TEST_F(Combine, SimultaneousConformationsKeepTheLastOfShortLists)
{
    // Entries are paired by rank, and the second list repeats its 0.5. The sums 0.5, 1.5 and 2.5
    // are stored relative to the lowest.
    piece({0.0, 1.0, 2.0});
    piece({0.5});
    EXPECT_EQ(gen3d::combconfs(), 3);
    EXPECT_EQ(builder::confde, (std::vector<double>{0, 1, 2}));
    EXPECT_THAT(hxtest::said, HasSubstr("INFORMATION gen3d(): 3 conformation(s) cached\n"));
}

TEST_F(Combine, NoPiecesBuildsOneConformation)
{
    EXPECT_EQ(gen3d::combconf(), 1);
    EXPECT_EQ(builder::confde, (std::vector<double>{0}));
    EXPECT_THAT(hxtest::said, HasSubstr("0 flexible ring system(s)\nINFORMATION gen3d(): 1 possible conformation(s)\n"));
    // The store is emptied so that the second call starts afresh.
    builder::freeconf();
    EXPECT_EQ(gen3d::combconfs(), 1);
}

TEST_F(Combine, NoRoomStoresNothing)
{
    drvopt.mc = 0;
    piece({0.0});
    EXPECT_EQ(gen3d::combconf(), 0);
    EXPECT_EQ(gen3d::combconfs(), 0);
    EXPECT_EQ(builder::nconf, 0);
}

}  // namespace
