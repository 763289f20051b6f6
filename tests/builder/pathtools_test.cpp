// Path search, angle normalisation, neighbourhood tests, block exchange and
// the fixed random generator.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "builder/pathtools.h"
#include "core/sorting.h"
#include "perception/topdist.h"
#include "tests/builder/chainmol.h"

using hxtest::chainmol;

namespace {

using namespace hx;
using namespace hx::builder;

// Exercises the path tools on small hand-made graphs and fixed inputs. chainmol() sets up the
// current molecule, topdmax() derives from it a flat n by n distance matrix, and fndpath()
// searches that matrix, so the matrix has to be rebuilt after each new molecule. The remaining
// tests cover angle folding, neighbour relations, block exchange and the random generator, whose
// state lives between calls and is reset with fseed().
TEST(PathTools, FndpathFollowsShortestPathsFromTheLowerEnd)
{
    chainmol(5, {{1, 2}, {2, 3}, {3, 4}, {4, 5}});
    std::vector<int> d = perception::topdmax(5);
    EXPECT_EQ(fndpath(1, 5, d, 5), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(fndpath(5, 1, d, 5), (std::vector<int>{2, 3, 4}));
    // An empty path means directly bonded atoms; nullopt means that there is no path, as for an
    // atom to itself or between separate fragments.
    EXPECT_EQ(fndpath(2, 3, d, 5), std::vector<int>{});
    EXPECT_EQ(fndpath(3, 3, d, 5), std::nullopt);

    // Two paths of equal length from 1 to 2, through 7 and through 9, and a
    // longer one through 3-4.
    chainmol(10, {{1, 9}, {9, 2}, {1, 7}, {7, 2}, {1, 3}, {3, 4}, {4, 2}, {5, 6}});
    d = perception::topdmax(10);
    // The tie goes to 7 although the bonds of 9 were given first.
    EXPECT_EQ(fndpath(1, 2, d, 10), std::vector<int>{7});
    EXPECT_EQ(fndpath(2, 1, d, 10), std::vector<int>{7});
    EXPECT_EQ(fndpath(1, 5, d, 10), std::nullopt);
}

TEST(PathTools, FndpathBacktracksOutOfDeadEnds)
{
    // Only bonds are known (1 = bonded, 0 otherwise): the search tries 2-3
    // first, finds it a dead end and goes on through 4.
    const int n = 5;
    std::vector<int> m(n * n, 0);
    // Entry (i, j) sits at (i - 1) * n + (j - 1); both halves are set, so the search can walk a
    // bond either way.
    auto bond = [&](int i, int j) { m[(i - 1) * n + (j - 1)] = m[(j - 1) * n + (i - 1)] = 1; };
    bond(1, 2);
    bond(2, 3);
    bond(2, 4);
    bond(4, 5);
    EXPECT_EQ(fndpath(1, 5, m, n), (std::vector<int>{2, 4}));
    EXPECT_EQ(fndpath(3, 5, m, n), (std::vector<int>{2, 4}));
}

TEST(PathTools, NormdegFoldsIntoTheHalfTurns)
{
    // Both half turns are kept with their sign: 540 gives 180 and -540 gives -180, while 190 - 360
    // gives -170.
    struct { int in, out; } cases[] = {{-180, -180}, {180, 180}, {190, -170}, {-190, 170},
                                       {540, 180},   {-540, -180}, {725, 5},   {0, 0}};
    for (auto c : cases) EXPECT_EQ(normdeg(c.in), c.out) << c.in;
    for (int x : {INT_MIN, INT_MAX}) {
        int r = normdeg(x);
        EXPECT_GE(r, -180);
        EXPECT_LE(r, 180);
        // INT_MIN is -5965232 * 360 - 128, so only -128 fits. The subtraction runs in long long so
        // that a wrong r cannot overflow int.
        EXPECT_EQ((static_cast<long long>(x) - r) % 360, 0);
    }
}

TEST(PathTools, RingBondAndNeighbourhoodRelations)
{
    // 1-2-3 with 4 on 2; the bond 1-2 carries the ring-bond flag.
    chainmol(4, {{1, 2}, {2, 3}, {2, 4}});
    // The flag is stored with both atoms of the bond, in the slot of the respective neighbour.
    curmol->at(1).blabel[0] = bring;
    curmol->at(2).blabel[0] = bring;
    EXPECT_EQ(isrbond(1, 2), 1);
    EXPECT_EQ(isrbond(2, 1), 1);
    EXPECT_EQ(isrbond(2, 3), 0);
    EXPECT_EQ(isrbond(1, 3), 0);
    EXPECT_EQ(toprel(1, 3, 2), 3);
    EXPECT_EQ(toprel(1, 4, 3), 4);
    EXPECT_EQ(toprel(1, 2, 3), 0);  // the only shared neighbour is b
    // Atoms 1 and 3 share neighbour 2, yet the result is 3, not that atom's number.
    EXPECT_EQ(comnbr(1, 3), 3);
    EXPECT_EQ(comnbr(1, 2), 0);
}

TEST(PathTools, MemswapExchangesSmallAndLargeBlocks)
{
    for (size_t len : {16u, 6000u}) {
        std::vector<unsigned char> p(len), q(len);
        for (size_t i = 0; i < len; i++) {
            p[i] = static_cast<unsigned char>(i % 251);
            q[i] = static_cast<unsigned char>(255 - i % 7);
        }
        // Copies of both blocks are needed, since the exchange overwrites the originals.
        std::vector<unsigned char> p0 = p, q0 = q;
        memswap(p.data(), q.data(), len);
        EXPECT_EQ(p, q0);
        EXPECT_EQ(q, p0);
    }
}

TEST(PathTools, FrandRepeatsItsSequenceAndStaysInRange)
{
    // The generator's first values from seed 1 are 41, 18467, 6334, 26500.
    fseed(1);
    for (int want : {41, 18467, 6334, 26500}) EXPECT_DOUBLE_EQ(frand(), want / 32767.0);
    fseed(randseed);
    std::vector<double> first;
    // The extremes start at the opposite ends of the range so that the draws replace them.
    double lo = 1, hi = 0, sum = 0;
    for (int i = 0; i < 100000; i++) {
        double x = frand();
        if (i < 10) first.push_back(x);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        sum += x;
    }
    EXPECT_GE(lo, 0.0);
    EXPECT_LE(hi, 1.0);
    // The mean of 100000 uniform draws scatters by about 0.001, so this limit is ten times wider.
    EXPECT_NEAR(sum / 100000, 0.5, 0.01);
    fseed(randseed);
    // Compared exactly: the same seed has to replay identical values, not merely close ones.
    for (double x : first) EXPECT_EQ(frand(), x);
}

}  // namespace
