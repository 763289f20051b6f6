// Vector geometry, rotations, superposition, the Jacobi solver, sorting and
// the iterators, checked by measuring their results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "builder/pathtools.h"
#include "core/combinat.h"
#include "core/jacobi.h"
#include "core/sorting.h"
#include "core/superpose.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/stereosetup.h"
#include "perception/topdist.h"
#include "tests/builder/chainmol.h"

using hxtest::chainmol;

namespace {

using namespace hx;
using namespace hx::builder;

constexpr double deg = 0.0174532925199433;

TEST(NumTools, AnglesOfKnownGeometries)
{
    EXPECT_NEAR(angle3({1, 0, 0}, {0, 0, 0}, {0, 2, 0}), 90 * deg, 1e-12);
    EXPECT_NEAR(angle3({1, 1, 1}, {0, 0, 0}, {1, -1, -1}), std::acos(-1.0 / 3.0), 1e-12);
    EXPECT_NEAR(angle3({1, 0, 0}, {0, 0, 0}, {-3, 0, 0}), pi, 1e-12);
    // A point on the centre gives 0, not NaN.
    EXPECT_EQ(angle3({0, 0, 0}, {0, 0, 0}, {1, 0, 0}), 0.0);
    EXPECT_EQ(acosc(1.0000000001), 0.0);
    EXPECT_EQ(acosc(-1.0000000001), pi);
    EXPECT_NEAR(acosc(0.5), 60 * deg, 1e-12);
    EXPECT_NEAR(dist3({1, 2, 3}, {4, 6, 3}), 5.0, 1e-12);
    vec3 v = {3, 0, 4};
    ASSERT_EQ(vnorm(v, v), 1);
    EXPECT_NEAR(v[0], 0.6, 1e-15);
    vec3 z = {0, 0, 0}, keep = {7, 7, 7};
    EXPECT_EQ(vnorm(z, keep), 0);
    EXPECT_EQ(keep[0], 7.0);
    EXPECT_NEAR(tripprod({1, 0, 0}, {0, 1, 0}, {0, 0, 2}), 2.0, 1e-15);
}

TEST(NumTools, TorsionSignsFollowTheRightHandedConvention)
{
    struct { vec3 a, d; double want; } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{1, 0, 0}, {0, -1, 0}, -90},
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{1, 0, 0}, {2, 0, 0}, 0},
        {{1, 0, 0}, {0.5, std::sqrt(0.75), 0}, 60},
        {{1, 0, 0}, {-0.5, -std::sqrt(0.75), 0}, -120},
    };
    vec3 b = {0, 0, 0}, c = {0, 0, 1.5};
    for (auto &k : cases) {
        double t = torang(k.a, b, c, {k.d[0], k.d[1], 1.5});
        if (k.want == 180)
            EXPECT_NEAR(std::fabs(t), pi, 1e-9);
        else
            EXPECT_NEAR(t, k.want * deg, 1e-9) << k.want;
    }
    // Moving all four points together does not change the torsion.
    vec3 s = {3.1, -2.2, 0.7};
    auto mv = [&](vec3 p) { return vec3{p[0] + s[0], p[1] + s[1], p[2] + s[2]}; };
    EXPECT_NEAR(torang(mv({1, 0, 0}), mv(b), mv(c), mv({0, 1, 1.5})), 90 * deg, 1e-9);
    // Turning the d side about b->c by +x raises the torsion by x.
    mat3 r;
    rotaxis(0.4, b, c, r);
    vec3 d = {0.5, std::sqrt(0.75), 1.5};
    rotpnt(d, b, r);
    EXPECT_NEAR(torang({1, 0, 0}, b, c, d), 60 * deg + 0.4, 1e-9);
    // Three collinear points leave a plane undefined.
    EXPECT_EQ(torang({0, 0, -1}, b, c, {1, 0, 2}), notorsion);
    EXPECT_EQ(torang({1, 0, 0}, b, c, {0, 0, 3}), notorsion);
}

// Rodrigues' formula for a right-handed rotation about the unit axis k.
vec3 rodrigues(vec3 p, vec3 k, double t)
{
    vec3 kxp;
    cross(k, p, kxp);
    double kp = vdot(k, p), c = std::cos(t), s = std::sin(t);
    vec3 r;
    for (int i = 0; i < 3; i++) r[i] = p[i] * c + kxp[i] * s + k[i] * kp * (1 - c);
    return r;
}

TEST(NumTools, RotationMatricesAreRightHandedAboutAnyAxis)
{
    vec3 axes[] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 2, -3}, {-0.3, 0, 0.4}, {2, -1, 0}};
    for (auto n : axes) {
        vec3 u;
        ASSERT_EQ(alignax(n, u), 1);
        EXPECT_NEAR(vlen(u), 1.0, 1e-12);
        EXPECT_NEAR(vdot(u, n), 0.0, 1e-12);
        mat3 r;
        ASSERT_EQ(rotmat(0.7, n, r), 1);
        vec3 k;
        vnorm(n, k);
        vec3 p = {0.3, -1.2, 2.5};
        vec3 want = rodrigues(p, k, 0.7);
        vec3 got = p;
        rotpnt(got, {0, 0, 0}, r);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(got[i], want[i], 1e-12);
    }
    mat3 r;
    EXPECT_EQ(rotmat(1.0, {0, 0, 0}, r), 0);
    // About the axis through two points: points on the axis stay.
    vec3 p1 = {1, 1, 1}, p2 = {2, 3, 1}, q = {3, 5, 1};
    ASSERT_EQ(rotaxis(2.0, p1, p2, r), 1);
    rotpnt(q, p1, r);
    EXPECT_NEAR(q[0], 3, 1e-12);
    EXPECT_NEAR(q[1], 5, 1e-12);
    mat3 rt, prod;
    transp3(r, rt);
    matmul3(r, rt, prod);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(prod[i][j], i == j ? 1.0 : 0.0, 1e-12);
}

std::vector<vec3> sampleset()
{
    return {{0, 0, 0}, {1.5, 0, 0}, {2.0, 1.4, 0}, {3.5, 1.4, 0.3}, {4.1, 2.6, -0.9}, {1.0, -1.0, 1.2}};
}

TEST(NumTools, RmsfitOfARotatedAndMovedCopyIsZeroAndRecoversTheRotation)
{
    std::vector<vec3> a = sampleset(), b = a;
    mat3 rot;
    rotmat(1.1, {0.2, -0.7, 0.5}, rot);
    applymat(6, b, rot);
    for (auto &p : b) p = {p[0] + 5, p[1] - 3, p[2] + 2};
    std::vector<vec3> a0 = a, b0 = b;
    EXPECT_NEAR(rmsfit(6, a, 6, b, 1e-6), 0.0, 1e-6);
    for (int k = 0; k < 6; k++)
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(a[k][i], a0[k][i], 1e-12);
            EXPECT_NEAR(b[k][i], a0[k][i], 1e-6);
        }
    // The fitting rotation undoes the applied one.
    std::vector<vec3> a1 = a0, b1 = b0;
    mat3 r, prod;
    rotfit(6, a1, b1, 1e-9, r);
    matmul3(r, rot, prod);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(prod[i][j], i == j ? 1.0 : 0.0, 1e-6);
}

TEST(NumTools, RmsfitLeavesIdenticalAndUnpairableSetsAlone)
{
    std::vector<vec3> a = sampleset(), b = a;
    EXPECT_NEAR(rmsfit(6, a, 6, b, 1 * deg), 0.0, 1e-12);
    for (int k = 0; k < 6; k++)
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(a[k][i], sampleset()[k][i], 1e-12);
            EXPECT_NEAR(b[k][i], sampleset()[k][i], 1e-12);
        }
    std::vector<vec3> c(b.begin(), b.end() - 1);
    EXPECT_EQ(rmsfit(6, a, 5, c, 1 * deg), nofit);
    for (int k = 0; k < 5; k++) EXPECT_EQ(c[k], sampleset()[k]);
    // A negative limit only measures.
    std::vector<vec3> d = a;
    for (auto &p : d) p[0] += 2;
    EXPECT_NEAR(rmsfit(6, a, 6, d, -1), 2.0, 1e-12);
    EXPECT_EQ(d[0][0], 2.0);
}

TEST(NumTools, RmsfitWithAPairListMovesTheWholeSecondSet)
{
    // b lists a's points in reverse order, rotated and moved, plus one point
    // that is not paired.
    std::vector<vec3> a = sampleset(), b;
    mat3 rot;
    rotmat(-0.6, {1, 1, 0}, rot);
    for (int k = 5; k >= 0; k--) b.push_back(a[k]);
    b.push_back({9, 9, 9});
    std::vector<vec3> b0 = b;
    applymat(7, b, rot);
    for (auto &p : b) p[2] += 4;
    std::vector<std::pair<int, int>> pairs;
    for (int i = 1; i <= 6; i++) pairs.push_back({i, 7 - i});
    EXPECT_NEAR(rmsfit(6, a, 7, b, 1e-6, &pairs), 0.0, 1e-6);
    for (int k = 0; k < 7; k++)
        for (int i = 0; i < 3; i++) EXPECT_NEAR(b[k][i], b0[k][i], 1e-4);
    std::vector<std::pair<int, int>> bad = {{1, 8}};
    EXPECT_EQ(rmsfit(6, a, 7, b, 1e-6, &bad), nofit);
}

TEST(NumTools, JacobiFindsEigenpairsOfKnownMatrices)
{
    mat3 a = {vec3{2, 1, 0}, vec3{1, 2, 1}, vec3{0, 1, 2}}, a0 = a, v;
    jacobi(3, a, v);
    std::vector<double> ev = {a[0][0], a[1][1], a[2][2]};
    std::sort(ev.begin(), ev.end());
    EXPECT_NEAR(ev[0], 2 - std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(ev[1], 2.0, 1e-6);
    EXPECT_NEAR(ev[2], 2 + std::sqrt(2.0), 1e-6);
    for (int k = 0; k < 3; k++) {
        vec3 col = {v[0][k], v[1][k], v[2][k]}, av;
        for (int i = 0; i < 3; i++) av[i] = vdot(a0[i], col);
        EXPECT_NEAR(vlen(col), 1.0, 1e-12);
        for (int i = 0; i < 3; i++) EXPECT_NEAR(av[i], a[k][k] * col[i], 1e-3);
    }
    // The Hueckel matrix of a four-atom chain: +-1.618 and +-0.618.
    std::vector<double> h = {0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0}, hv;
    jacobi(4, h, hv);
    std::vector<double> e = {h[0], h[5], h[10], h[15]};
    std::sort(e.begin(), e.end());
    double g = (1 + std::sqrt(5.0)) / 2;
    std::vector<double> want = {-g, -1 / g, 1 / g, g};
    for (int k = 0; k < 4; k++) EXPECT_NEAR(e[k], want[k], 1e-6);
    // A diagonal matrix makes no rotation.
    mat3 d = {vec3{3, 0, 0}, vec3{0, -1, 0}, vec3{0, 0, 5}}, d0 = d;
    jacobi(3, d, v);
    EXPECT_EQ(d, d0);
    mat3 id;
    unitmat(id);
    EXPECT_EQ(v, id);
}

int cmpint(const void *p, const void *q)
{
    int a = *static_cast<const int *>(p), b = *static_cast<const int *>(q);
    return (a > b) - (a < b);
}

TEST(NumTools, QuicksrtSortsRandomSortedAndEqualInput)
{
    fseed(randseed);
    std::vector<int> v(2000);
    for (auto &x : v) x = static_cast<int>(frand() * 100);
    std::vector<int> want = v;
    std::sort(want.begin(), want.end());
    quicksrt(v.data(), v.size(), sizeof(int), cmpint);
    EXPECT_EQ(v, want);
    // Sorted input is the deepest case of a last-element pivot.
    std::vector<int> s(5000);
    for (size_t i = 0; i < s.size(); i++) s[i] = static_cast<int>(i);
    std::vector<int> s0 = s;
    quicksrt(s, [](int a, int b) { return (a > b) - (a < b); });
    EXPECT_EQ(s, s0);
    struct row { int key, tag; };
    std::vector<row> r = {{2, 0}, {1, 1}, {2, 2}, {0, 3}, {1, 4}};
    quicksrt(r, [](const row &a, const row &b) { return b.key - a.key; });  // descending
    for (size_t i = 1; i < r.size(); i++) EXPECT_GE(r[i - 1].key, r[i].key);
    // Equal elements stand as the partitions leave them: in (B, A1, A2) the
    // pivot A2 changes place with B and comes out before A1.
    std::vector<row> t = {{1, 0}, {0, 1}, {0, 2}};
    quicksrt(t, [](const row &a, const row &b) { return a.key - b.key; });
    EXPECT_EQ(t[0].tag, 2);
    EXPECT_EQ(t[1].tag, 1);
    EXPECT_EQ(t[2].tag, 0);
}

TEST(NumTools, QuicksrtFrontLeavesTheOrderOfQuicksrt)
{
    // Few distinct keys (the case it takes apart without full passes),
    // many, runs and sorted input; read whole and read in part.
    fseed(randseed);
    struct kind {
        size_t size;
        int keys;
        int run;  // equal keys in a row
    };
    for (const kind c : {kind{1, 1, 1}, kind{2, 2, 1}, kind{300, 1, 1}, kind{300, 2, 1}, kind{500, 3, 1},
                         kind{500, 5, 7}, kind{800, 40, 1}, kind{800, 1000, 1}, kind{600, 4, 50}}) {
        for (int t = 0; t < 20; ++t) {
            std::vector<std::pair<int, int>> v(c.size);  // key, tag
            int key = 0;
            for (size_t i = 0; i < v.size(); ++i) {
                if (i % static_cast<size_t>(c.run) == 0) key = static_cast<int>(frand() * c.keys) % c.keys;
                v[i] = {t == 19 ? static_cast<int>(i) % c.keys : key, static_cast<int>(i)};
            }
            std::vector<std::pair<int, int>> want = v, front = v;
            quicksrt(want, [](const auto &a, const auto &b) { return (a.first > b.first) - (a.first < b.first); });
            auto keyof = [](const std::pair<int, int> &e) { return e.first; };
            quicksrtfront<std::pair<int, int>, decltype(keyof)> sorter(front, keyof);
            const size_t stop = t % 2 == 0 ? v.size() : v.size() / 3;
            std::vector<std::pair<int, int>> got;
            for (const auto *e = sorter.next(); e != nullptr && got.size() < stop; e = sorter.next()) got.push_back(*e);
            want.resize(stop);
            EXPECT_EQ(got, want) << c.size << " elements, " << c.keys << " keys, try " << t;
        }
    }
}

TEST(NumTools, BubsortCountsExchanges)
{
    int v[] = {3, 1, 2, 9, 9};
    EXPECT_EQ(bubsort(v, 3), 2);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    int w[] = {4, 3, 2, 1};
    EXPECT_EQ(bubsort(w, 4), 6);
}

TEST(NumTools, IteratorsVisitEveryStateInOrder)
{
    std::vector<int> c = {0, 1, 2, 3};
    std::vector<std::vector<int>> seen = {{1, 2, 3}};
    while (nextcomb(3, 4, c)) seen.push_back({c[1], c[2], c[3]});
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1, 2, 3}, {1, 2, 4}, {1, 3, 4}, {2, 3, 4}}));

    std::vector<int> p = {0, 1, 2, 3};
    seen = {{1, 2, 3}};
    while (nextperm(3, p)) seen.push_back({p[1], p[2], p[3]});
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{
                        {1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}}));

    std::vector<int> o = {0, 0, 0};
    seen.clear();
    while (nextodo(3, 0, 1, o)) seen.push_back(o);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0], (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(seen[1], (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(seen[6], (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(o, (std::vector<int>{0, 0, 0}));
}

TEST(NumTools, TopdmaxCapsDistancesAndSeparatesFragments)
{
    // Hexane 1..6 and a separate ethane 7-8.
    chainmol(8, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {7, 8}});
    std::vector<int> d = perception::topdmax(3);
    auto at = [&](int i, int j) { return d[static_cast<size_t>((i - 1) * 8 + (j - 1))]; };
    EXPECT_EQ(at(1, 1), 0);
    EXPECT_EQ(at(1, 2), 1);
    EXPECT_EQ(at(1, 4), 3);
    EXPECT_EQ(at(1, 5), 4);
    EXPECT_EQ(at(1, 6), 4);
    EXPECT_EQ(at(6, 1), 4);
    EXPECT_EQ(at(1, 7), 4);
    EXPECT_EQ(at(7, 8), 1);
    std::vector<int> full = perception::topdmax(10);
    EXPECT_EQ(full[5], 5);
    chainmol(1, {});
    EXPECT_EQ(perception::topdmax(3), std::vector<int>{0});
}

TEST(NumTools, StereoCentreTest)
{
    // 1,1-dimethylcyclohexane: ring 1..6, methyls 7 and 8 on atom 1.
    chainmol(8, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 1}, {1, 7}, {1, 8}});
    for (int i = 1; i <= 6; i++) curmol->at(i).alabel |= aring;
    rings = {0, 6, 1, 2, 3, 4, 5, 6};
    nring = 1;
    int sym[] = {0, 1, 2, 3, 4, 3, 2, 5, 5};
    for (int i = 1; i <= 8; i++) curmol->at(i).sym = sym[i];
    geotyp.assign(9, 4);
    EXPECT_EQ(perception::isstcen(1), 1);
    curmol->at(3).ha = 2;
    EXPECT_EQ(perception::isstcen(3), 0);

    // 2-methylbutane: C2 carries two methyls (1 and 5) and one hydrogen.
    chainmol(5, {{1, 2}, {2, 3}, {3, 4}, {2, 5}});
    int sym2[] = {0, 1, 2, 3, 4, 1};
    for (int i = 1; i <= 5; i++) curmol->at(i).sym = sym2[i];
    curmol->at(2).ha = 1;
    geotyp.assign(6, 4);
    EXPECT_EQ(perception::isstcen(2), 0);
    curmol->at(5).sym = 5;  // neighbours all different now
    EXPECT_EQ(perception::isstcen(2), 1);
    geotyp[2] = 3;  // trigonal without a lone pair
    EXPECT_EQ(perception::isstcen(2), 0);
    curmol->at(2).fe = 2;
    EXPECT_EQ(perception::isstcen(2), 1);
    curmol->at(2).sy = 7;  // a trigonal nitrogen never
    EXPECT_EQ(perception::isstcen(2), 0);
    EXPECT_EQ(perception::isstcen(3), 0);  // two connections
}

}  // namespace
