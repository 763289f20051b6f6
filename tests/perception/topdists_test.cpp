// Topological distances pair by pair and row by row agree with the full
// table, whether the table is kept in tdist or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/mol.h"
#include "core/workarrays.h"
#include "perception/topdist.h"
#include "tests/perception/skelmol.h"

namespace {

using namespace hx;
namespace hp = hx::perception;

// Builds each molecule, takes the full table from topdist() as the reference, and holds the other
// two interfaces to it: topdrow() for whole rows, then topdists for every ordered pair, diagonal
// included. The pair checks run with the shared tdist filled and then emptied, so tdist must match
// the current molecule or be empty before a lookup.
TEST(Topdists, AgreeWithTheTableWithAndWithoutIt)
{
    std::mt19937 rng(2677);
    for (const char *smi : {"CC1CCCCC1.O", "CC(C)(C)CC(=O)OCC1=CC=CC=C1C#N", "C1CC2CCC1CC2CCCN.CCO.C",
                            "OC1=CC=C(C=C1)C1=CC2=CC=CC=C2C=C1", "C", "CO"}) {
        SCOPED_TRACE(smi);
        hxtest::skelmol(smi, false);
        const int n = curmol->nat;
        const std::vector<int> table = hp::topdist();
        // Atoms count from 1 but the table is row-major from 0: with n = 8, pair (2, 5) reads
        // entry 1 * 8 + 4 = 12.
        auto want = [&](int i, int j) { return table[static_cast<size_t>(i - 1) * static_cast<size_t>(n) + static_cast<size_t>(j - 1)]; };
        std::vector<int> row;
        for (int i = 1; i <= n; ++i) {
            hp::topdrow(i, row);
            EXPECT_EQ(row, std::vector<int>(table.begin() + (i - 1) * n, table.begin() + i * n)) << i;
        }
        std::vector<std::pair<int, int>> pairs;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) pairs.push_back({i, j});
        for (bool kept : {true, false}) {
            if (kept)
                tdist = table;
            else
                tdist.clear();
            // In atom order, so that rows are reused, and shuffled, so that
            // they are not.
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 1) std::shuffle(pairs.begin(), pairs.end(), rng);
                // Full and capped queries go through separate objects, new for each pass, so
                // neither can lean on rows the other has fetched.
                hp::topdists of, capped;
                for (const auto &[i, j] : pairs) {
                    const int d = want(i, j);
                    EXPECT_EQ(of.of(i, j), d) << i << "-" << j;
                    for (int max : {0, 1, 3, 4}) {
                        // Anything beyond the cap reads as max + 1: distance 4 gives 2 under cap
                        // 1, but 4 under cap 3.
                        EXPECT_EQ(capped.capped(i, j, max), std::min(d, max + 1)) << i << "-" << j << " " << max;
                        // Distance 0 means the same atom or another fragment, so neither counts as
                        // within, and max 0 is false for every pair.
                        EXPECT_EQ(capped.within(i, j, max), d >= 1 && d <= max) << i << "-" << j << " " << max;
                    }
                }
            }
        }
    }
    tdist.clear();
}

}  // namespace
