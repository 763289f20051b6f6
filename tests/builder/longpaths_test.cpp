// The pair order of the longest-path search, that of quicksrt over every
// pair, and the paths it finds, which must not depend on how the walks find
// their steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "builder/longpaths.h"
#include "core/sorting.h"
#include "core/mol.h"
#include "core/workarrays.h"
#include "perception/topdist.h"
#include "tests/builder/chainmol.h"

namespace {

using namespace hx;
using namespace hx::builder;

// A random tree of n atoms (at most four neighbours each, one extra bond
// closing a ring when ring is set), elements and contact radii drawn from
// nkinds kinds.
void randommol(std::mt19937 &rng, int n, int nkinds, bool ring)
{
    std::vector<std::pair<int, int>> bonds;
    std::vector<int> degree(static_cast<size_t>(n) + 1, 0);
    for (int i = 2; i <= n; ++i) {
        int p = 1 + static_cast<int>(rng() % static_cast<unsigned>(i - 1));
        while (degree[static_cast<size_t>(p)] >= 4) p = p % (i - 1) + 1;
        bonds.push_back({p, i});
        ++degree[static_cast<size_t>(p)];
        ++degree[static_cast<size_t>(i)];
    }
    if (ring && n > 6 && degree[1] < 4 && degree[static_cast<size_t>(n)] < 4) bonds.push_back({1, n});
    hxtest::chainmol(n, bonds);
    crad.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        const int kind = static_cast<int>(rng() % static_cast<unsigned>(nkinds));
        curmol->at(i).sy = kind % 3 == 0 ? 1 : 6 + kind % 3;
        crad[static_cast<size_t>(i)] = 0.9 + 0.0437 * kind;
    }
}

// Every pair at least three bonds apart, in the order the search takes
// them: all pairs listed by j and then k, sorted by quicksrt, longest first,
// then by the radius sum and the element sum, both the larger first.
std::vector<std::tuple<int, int, int>> expectedorder(const std::vector<int> &d, int n)
{
    struct row {
        int dist, rad, elsum, j, k;
    };
    std::vector<row> rows;
    for (int j = 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k)
            rows.push_back({d[static_cast<size_t>(j - 1) * static_cast<size_t>(n) + static_cast<size_t>(k - 1)],
                            static_cast<int>(1000.0 * (crad[static_cast<size_t>(j)] + crad[static_cast<size_t>(k)])),
                            curmol->at(j).sy + curmol->at(k).sy, j, k});
    quicksrt(rows, [](const row &a, const row &b) {
        if (a.dist != b.dist) return a.dist > b.dist ? -1 : 1;
        if (a.rad != b.rad) return a.rad > b.rad ? -1 : 1;
        return (a.elsum < b.elsum) - (a.elsum > b.elsum);
    });
    std::vector<std::tuple<int, int, int>> out;
    for (const row &r : rows)
        if (r.dist >= 3) out.emplace_back(r.j, r.k, r.dist);
    return out;
}

std::vector<std::tuple<int, int, int>> madeorder(const std::vector<int> &d, int n)
{
    dpairs pairs(n, d);
    std::vector<std::tuple<int, int, int>> out;
    for (int j, k, dist; pairs.next(j, k, dist);)
        if (dist >= 3) out.emplace_back(j, k, dist);
    return out;
}

TEST(LongPaths, PairsComeInTheOrderQuicksrtLeaves)
{
    std::mt19937 rng(2677);
    // Few kinds, so that many pairs tie, up to one kind for every atom.
    for (int t = 0; t < 12; ++t) {
        randommol(rng, 20 + 7 * t, 1 + t % 6, t % 3 == 0);
        const int n = curmol->nat;
        const std::vector<int> d = perception::topdist();
        EXPECT_EQ(madeorder(d, n), expectedorder(d, n)) << "molecule " << t;
    }
    // More classes of radius and element than the rank table takes.
    randommol(rng, 1100, 1, false);
    for (int i = 1; i <= 1100; ++i) crad[static_cast<size_t>(i)] = 1.0 + 0.001 * i;
    std::vector<int> d = perception::topdist();
    EXPECT_EQ(madeorder(d, 1100), expectedorder(d, 1100));
    // Distances too far apart for a key beside the atoms in one word.
    randommol(rng, 60, 40, false);
    d = perception::topdist();
    for (int &v : d) v = v * 30000000 + static_cast<int>(rng() % 3);
    EXPECT_EQ(madeorder(d, 60), expectedorder(d, 60));
}

TEST(LongPaths, TreeWalksFindThePathsOfTheMatrixWalks)
{
    std::mt19937 rng(11);
    for (int t = 0; t < 20; ++t) {
        randommol(rng, 15 + 9 * t, 1 + t % 4, t % 4 == 1);
        const int n = curmol->nat;
        const std::vector<int> d = perception::topdist();
        std::vector<int> walked, marked = d, part;
        const int np = lpaths(n, 3, std::span<const int>(d), walked);
        EXPECT_GT(np, 0);
        EXPECT_EQ(lpaths(n, 3, marked, part), np);
        EXPECT_EQ(part, walked) << "molecule " << t;
    }
}

TEST(LongPaths, ChainWithHydrogensHasOnePathAsInTheFullSearch)
{
    // An alkane of 60 carbons with its hydrogens: the first path runs from a
    // hydrogen at one end to one at the other and takes every carbon-carbon
    // bond, so no other pair can be walked; the search that stops there
    // finds what the search over every pair finds.
    const int nc = 60, n = 3 * nc + 2;
    std::vector<std::pair<int, int>> bonds;
    for (int c = 1; c < nc; ++c) bonds.push_back({c, c + 1});
    int h = nc;
    for (int c = 1; c <= nc; ++c)
        for (int k = 0; k < (c == 1 || c == nc ? 3 : 2); ++k) bonds.push_back({c, ++h});
    hxtest::chainmol(n, bonds);
    for (int a = nc + 1; a <= n; ++a) curmol->at(a).sy = 1;
    crad.assign(static_cast<size_t>(n) + 1, 1.0);
    const std::vector<int> d = perception::topdist();
    std::vector<int> early, full;
    EXPECT_EQ(lpaths(n, 3, std::span<const int>(d), early), 1);
    std::vector<int> marked = d;
    EXPECT_EQ(lpaths(n, 3, marked, full), 1);
    EXPECT_EQ(early, full);
    ASSERT_EQ(early.size(), static_cast<size_t>(2 + nc + 2));
    EXPECT_EQ(early[1], nc + 2);
    EXPECT_GT(early[2], nc);         // a hydrogen
    EXPECT_EQ(early[3], 1);          // then the chain from its first carbon
    EXPECT_EQ(early[2 + nc], nc);    // to its last
    EXPECT_GT(early[3 + nc], nc);    // and a hydrogen of the last carbon
}

TEST(LongPaths, ForestPathsWithoutTheMatrixAreThoseOfTheFullSearch)
{
    std::mt19937 rng(5);
    for (int t = 0; t < 60; ++t) {
        // Trees, and forests of a tree and a second one made of its last
        // atoms, with few kinds so that many pairs tie.
        randommol(rng, 4 + 5 * t, 1 + t % 5, false);
        const int n = curmol->nat;
        if (t % 3 == 2) {
            const int cut = n - n / 3;
            for (int a = 1; a <= n; ++a)
                for (int &b : curmol->at(a).nb)
                    if (b != 0 && (a <= cut) != (b <= cut)) b = 0;
        }
        std::vector<int> marked = perception::topdist(), full, forest;
        const int np = lpaths(n, 3, marked, full);
        EXPECT_EQ(lpathsforest(3, forest), np) << "molecule " << t;
        EXPECT_EQ(forest, full) << "molecule " << t;
    }
    // The chain with hydrogens of the search that stops early.
    const int nc = 40, n = 3 * nc + 2;
    std::vector<std::pair<int, int>> bonds;
    for (int c = 1; c < nc; ++c) bonds.push_back({c, c + 1});
    int h = nc;
    for (int c = 1; c <= nc; ++c)
        for (int k = 0; k < (c == 1 || c == nc ? 3 : 2); ++k) bonds.push_back({c, ++h});
    hxtest::chainmol(n, bonds);
    for (int a = nc + 1; a <= n; ++a) curmol->at(a).sy = 1;
    crad.assign(static_cast<size_t>(n) + 1, 1.0);
    std::vector<int> marked = perception::topdist(), full, forest;
    EXPECT_EQ(lpathsforest(3, forest), lpaths(n, 3, marked, full));
    EXPECT_EQ(forest, full);
}

TEST(LongPaths, ForestSearchLeavesRingsToTheMatrix)
{
    // Methylcyclohexane.
    hxtest::chainmol(7, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {1, 7}});
    crad.assign(8, 1.0);
    std::vector<int> out{7};
    EXPECT_EQ(lpathsforest(3, out), -1);
    EXPECT_EQ(out, std::vector<int>{7});
}

}  // namespace
