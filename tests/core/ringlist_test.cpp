// The ring list read ring by ring.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "core/mol.h"
#include "core/ringlist.h"

namespace {

using namespace hx;
using ::testing::ElementsAre;

struct walked {
    int number, size;
    std::vector<int> atoms;
    bool operator==(const walked &) const = default;
};

std::vector<walked> walk()
{
    std::vector<walked> v;
    for (const ringref r : ringwalk()) v.push_back({r.number, r.size, {r.begin(), r.end()}});
    return v;
}

TEST(RingList, WalksTheRingsInListOrder)
{
    // Entry 0 is no ring's: whatever it holds, it is not read.
    for (const int first : {0, 2, 13}) {
        rings = {first, 3, 4, 1, 2, 3, 4, 5, 6, 7};
        nring = 2;
        EXPECT_EQ(walk(), (std::vector<walked>{{1, 3, {1, 2, 3}}, {2, 4, {4, 5, 6, 7}}})) << first;
    }
    rings = {0, 4, 1, 2, 3, 4};
    nring = 1;
    for (const ringref r : ringwalk()) {
        EXPECT_EQ(r[0], 1);
        EXPECT_EQ(r.next(3), 1);  // round the ring
        EXPECT_EQ(r.next(1, 2), 4);
    }
}

TEST(RingList, StopsBeforeARingTheListDoesNotHoldWhole)
{
    rings.clear();
    nring = 0;
    EXPECT_TRUE(walk().empty());
    rings = {0, 3, 1, 2, 3};
    nring = 0;
    EXPECT_TRUE(walk().empty());
    // The second ring runs past the end of the list.
    rings = {0, 3, 5, 1, 2, 3, 4, 5};
    nring = 2;
    EXPECT_EQ(walk(), (std::vector<walked>{{1, 3, {1, 2, 3}}}));
    // A ring without atoms ends the walk.
    rings = {0, 3, 0, 3, 1, 2, 3, 4, 5, 6};
    nring = 3;
    EXPECT_EQ(walk(), (std::vector<walked>{{1, 3, {1, 2, 3}}}));
    // A count beyond the sizes the list holds: the atoms would start past
    // its end.
    rings = {0, 3, 1, 2, 3};
    nring = 5;
    EXPECT_TRUE(walk().empty());
}

}  // namespace
