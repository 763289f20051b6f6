// Whole molecules through the geometry set-up of their internal coordinates
// and the Cartesian build: the model keeps the tables' bond lengths and
// passes the quality check.
#include <gtest/gtest.h>

#include <string>

#include "builder/bondang.h"
#include "builder/ictables.h"
#include "builder/intcoord.h"
#include "builder/inttocar.h"
#include "builder/quality.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "tests/builder/icsetup.h"

namespace {

using namespace hx;
using namespace hx::builder;

TEST(BuildSet, SetUpMoleculesBuildAndPassTheQualityCheck)
{
    const char *smiles[] = {"CCCC", "CC(C)(C)CO", "CC=CC", "CC#CC", "CC(=O)N", "OCC(O)CN", "CCCCCCCC"};
    for (const char *s : smiles) {
        hxtest::icinit();
        hxtest::icsetup(s);
        for (int i = 1; i <= curmol->nat; ++i) optang(i);
        hxtest::said.clear();
        ASSERT_EQ(inttocar(), 1) << s << "\n" << hxtest::said;
        for (int r = 0; r < nbl; ++r) {
            const blrow &b = bltab[static_cast<size_t>(r)];
            EXPECT_NEAR(dist3(xyz[static_cast<size_t>(b.a - 1)], xyz[static_cast<size_t>(b.b - 1)]), b.cur, 1e-5)
                << s << " bond " << b.a << "-" << b.b;
        }
        EXPECT_EQ(quality(1), 1) << s << "\n" << hxtest::said;
        EXPECT_GT(ccratio, 0.5) << s;
    }
}

}  // namespace
