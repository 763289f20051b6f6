/*
 * Fills the global property list by hand and checks that freexl leaves it empty.
 */
#include <gtest/gtest.h>

#include "core/proplist.h"
#include "perception/structcheck.h"

namespace {

TEST(Freexl, EmptiesThePropertyList)
{
    hx::proplist.emplace_front();
    EXPECT_STREQ(hx::proplist.front().pname, "Unknown");
    EXPECT_STREQ(hx::proplist.front().punit, "[?]");
    hx::proplist.front().ptype = 2;
    hx::proplist.front().preal.assign(3, 0.5);
    // Pushes the filled entry to second place, so removing only the head would fail.
    hx::proplist.emplace_front();
    hx::perception::freexl();
    EXPECT_TRUE(hx::proplist.empty());
}

}  // namespace
