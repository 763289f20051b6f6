// The two minimisers on analytic functions: a quadratic bowl, which
// conjugate gradients with an exact cubic line search solve in n
// iterations, Rosenbrock's valley, and bowls of points for the
// block-diagonal Newton method; then their endings and trace lines.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "core/linbuf.h"
#include "engine/options.h"
#include "rings/minimisers.h"
#include "tests/support/said.h"

namespace {

using namespace hx::ringconf;
using ::testing::AnyOf;
using ::testing::HasSubstr;

class Minimisers : public ::testing::Test {
protected:
    void SetUp() override
    {
        hx::trace = {};
        hxtest::said.clear();
        hx::tprintf = hxtest::keepsaid;
    }
    void TearDown() override { hx::trace = {}; }
};

// f = 1/2 (x - a)' A (x - a) with a symmetric positive definite A that
// couples every pair of coordinates.
struct bowl {
    int n;
    std::vector<double> A, a, x;
    int evals = 0;
    explicit bowl(int size) : n(size), A(size_t(size * size)), a(size_t(size)), x(size_t(size), 3.0)
    {
        for (int i = 0; i < n; ++i) {
            a[size_t(i)] = i - 2.5;
            for (int j = 0; j < n; ++j) A[size_t(i * n + j)] = i == j ? 2.0 + i : 0.3 / (1 + std::abs(i - j));
        }
    }
    double operator()(std::span<double> g)
    {
        ++evals;
        double f = 0.0;
        for (int i = 0; i < n; ++i) {
            double s = 0.0;
            for (int j = 0; j < n; ++j) s += A[size_t(i * n + j)] * (x[size_t(j)] - a[size_t(j)]);
            g[size_t(i)] = s;
            f += 0.5 * (x[size_t(i)] - a[size_t(i)]) * s;
        }
        return f;
    }
    double error() const
    {
        double e = 0.0;
        for (int i = 0; i < n; ++i) e = std::max(e, std::fabs(x[size_t(i)] - a[size_t(i)]));
        return e;
    }
};

// Rosenbrock's function in pairs of coordinates; minimum 0 at all ones.
struct rosenbrock {
    std::vector<double> x;
    double operator()(std::span<double> g)
    {
        double f = 0.0;
        for (size_t k = 0; k + 1 < x.size(); k += 2) {
            const double X = x[k], Y = x[k + 1];
            g[k] = -400 * X * (Y - X * X) - 2 * (1 - X);
            g[k + 1] = 200 * (Y - X * X);
            f += 100 * (Y - X * X) * (Y - X * X) + (1 - X) * (1 - X);
        }
        return f;
    }
};

TEST_F(Minimisers, ConjugateGradientsSolveAQuadraticBowlInNIterations)
{
    // The cubic through two points of a parabola is that parabola, so every
    // line search ends at the exact minimum along its line, and n conjugate
    // directions reach the bottom: the gradient test of iteration n + 1
    // ends the run.
    for (int n : {2, 6, 11}) {
        bowl f(n);
        EXPECT_EQ(fletcher(n, f.x, std::ref(f), n + 1, 1e-12), fr_gradient) << n;
        EXPECT_LT(f.error(), 1e-9) << n;
        bowl g(n);
        EXPECT_EQ(fletcher(n, g.x, std::ref(g), n, 1e-12), fr_maxit) << n;
    }
}

TEST_F(Minimisers, ConjugateGradientsFindTheBottomOfRosenbrocksValley)
{
    for (size_t n : {2u, 4u, 8u}) {
        rosenbrock f;
        for (size_t k = 0; k < n; k += 2) f.x.insert(f.x.end(), {-1.2, 1.0});
        // The run ends on a vanishing gradient or when four iterations in a
        // row change the value by less than eps.
        EXPECT_THAT(fletcher(int(n), f.x, std::ref(f), 2000, 1e-12), AnyOf(fr_gradient, fr_small)) << n;
        for (double v : f.x) EXPECT_NEAR(v, 1.0, 1e-4) << n;
    }
}

TEST_F(Minimisers, ZeroGradientReturnsAtOnceWithoutMoving)
{
    std::vector<double> x = {1.0, 2.0};
    int evals = 0;
    auto flat = [&](std::span<double> g) {
        ++evals;
        g[0] = g[1] = 0.0;
        return 5.0;
    };
    EXPECT_EQ(fletcher(2, x, flat, 10, 1e-4), fr_gradient);
    EXPECT_EQ(evals, 1);
    EXPECT_EQ(x, (std::vector<double>{1.0, 2.0}));
}

TEST_F(Minimisers, ExtrapolationThatRunsAwayReturns3)
{
    // A plane falls without end: the doubling steps pass 1e10.
    std::vector<double> x = {1.0};
    auto plane = [&](std::span<double> g) {
        g[0] = 1.0;
        return x[0];
    };
    EXPECT_EQ(fletcher(1, x, plane, 10, 1e-4), fr_runaway);
    EXPECT_LT(x[0], -1e9);
    EXPECT_EQ(hxtest::said, "");
}

TEST_F(Minimisers, ALineSearchWithItsMinimumMidwayEndsThere)
{
    // x^2 + 1 from 0.5: the first step of length 1 lands at -0.5, with the
    // same value and the opposite slope, so the cubic's middle term is 0.
    // Its minimum is the midpoint all the same, and the run ends on the
    // vanishing gradient there, not on an error.
    std::vector<double> x = {0.5};
    auto parabola = [&](std::span<double> g) {
        g[0] = 2.0 * x[0];
        return x[0] * x[0] + 1.0;
    };
    EXPECT_EQ(fletcher(1, x, parabola, 10, 1e-4), fr_gradient);
    EXPECT_EQ(x[0], 0.0);
    EXPECT_EQ(hxtest::said, "");
}

// f = sum over points of (p - a)' A_i (p - a) plus c |(p_i - a_i) - (p_j -
// a_j)|^2 for consecutive points: minimum 0 at p = a, the blocks coupled.
struct pointbowl {
    int n;
    std::vector<double> x, a;
    double c = 0.4;
    explicit pointbowl(int points) : n(points), x(size_t(3 * points)), a(size_t(3 * points))
    {
        for (size_t k = 0; k < a.size(); ++k) {
            a[k] = std::sin(1.0 + double(k));
            x[k] = a[k] + std::cos(3.0 * double(k));
        }
    }
    std::array<double, 6> block(int i) const  // xx xy xz yy yz zz of A_i
    {
        return {3.0 + i, 0.5, -0.2, 2.0, 0.3, 1.5 + 0.1 * i};
    }
    double d(std::span<const double> y, int i, int k) const { return y[size_t(3 * i + k)] - a[size_t(3 * i + k)]; }
    double value(std::span<const double> y) const
    {
        double f = 0.0;
        for (int i = 0; i < n; ++i) {
            const auto h = block(i);
            const double u = d(y, i, 0), v = d(y, i, 1), w = d(y, i, 2);
            f += h[0] * u * u + h[3] * v * v + h[5] * w * w + 2 * (h[1] * u * v + h[2] * u * w + h[4] * v * w);
            if (i + 1 < n)
                for (int k = 0; k < 3; ++k) f += c * (d(y, i, k) - d(y, i + 1, k)) * (d(y, i, k) - d(y, i + 1, k));
        }
        return f;
    }
    void grad(int i, double &gx, double &gy, double &gz) const  // point i from 1
    {
        const int p = i - 1;
        const auto h = block(p);
        const double u = d(x, p, 0), v = d(x, p, 1), w = d(x, p, 2);
        double g[3] = {2 * (h[0] * u + h[1] * v + h[2] * w), 2 * (h[1] * u + h[3] * v + h[4] * w),
                       2 * (h[2] * u + h[4] * v + h[5] * w)};
        for (int k = 0; k < 3; ++k) {
            if (p + 1 < n) g[k] += 2 * c * (d(x, p, k) - d(x, p + 1, k));
            if (p > 0) g[k] += 2 * c * (d(x, p, k) - d(x, p - 1, k));
        }
        gx = g[0], gy = g[1], gz = g[2];
    }
    void hess(int i, double &hxx, double &hxy, double &hxz, double &hyy, double &hyz, double &hzz) const
    {
        const int p = i - 1;
        const auto h = block(p);
        const double diag = 2 * c * ((p + 1 < n) + (p > 0));
        hxx = 2 * h[0] + diag, hxy = 2 * h[1], hxz = 2 * h[2], hyy = 2 * h[3] + diag, hyz = 2 * h[4];
        hzz = 2 * h[5] + diag;
    }
};

int runblk(pointbowl &b, int maxit, double eps, double maxmove, int *fevals = nullptr)
{
    return blkdiag(
        b.n, b.x,
        [&](std::span<const double> y) {
            if (fevals) ++*fevals;
            return b.value(y);
        },
        [&](int i, double &gx, double &gy, double &gz) { b.grad(i, gx, gy, gz); },
        [&](int i, double &a, double &bb, double &c, double &d, double &e, double &f) { b.hess(i, a, bb, c, d, e, f); },
        maxit, eps, maxmove);
}

TEST_F(Minimisers, BlockDiagonalNewtonMinimisesCoupledPoints)
{
    pointbowl b(7);
    ASSERT_GT(b.value(b.x), 1.0);
    EXPECT_EQ(runblk(b, 50, 1e-10, 0.25), 1);
    EXPECT_LT(b.value(b.x), 1e-9);
    for (size_t k = 0; k < b.x.size(); ++k) EXPECT_NEAR(b.x[k], b.a[k], 1e-4) << k;
}

TEST_F(Minimisers, BlockDiagonalNewtonBelowFiveIterationsNeverChecksTheValue)
{
    pointbowl b(3);
    int fevals = 0;
    EXPECT_EQ(runblk(b, 4, 1e-10, 0.25, &fevals), 0);
    EXPECT_EQ(fevals, 1);
}

TEST_F(Minimisers, BlockDiagonalNewtonCapsEachMove)
{
    // One point of f = |p - a|^2 starting (0.5, 0.3, -0.2) from a: the
    // Newton move has a sum of 1.0, scaled to 0.25.
    std::vector<double> x = {1.5, 2.3, 2.8};
    const double a[3] = {1.0, 2.0, 3.0};
    auto f = [&](std::span<const double> y) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += (y[size_t(k)] - a[k]) * (y[size_t(k)] - a[k]);
        return s;
    };
    auto gat = [&](int, double &gx, double &gy, double &gz) {
        gx = 2 * (x[0] - a[0]), gy = 2 * (x[1] - a[1]), gz = 2 * (x[2] - a[2]);
    };
    auto hess = [](int, double &hxx, double &hxy, double &hxz, double &hyy, double &hyz, double &hzz) {
        hxx = hyy = hzz = 2.0;
        hxy = hxz = hyz = 0.0;
    };
    EXPECT_EQ(blkdiag(1, x, f, gat, hess, 1, 1e-4, 0.25), 0);
    EXPECT_NEAR(x[0], 1.5 - 0.125, 1e-12);
    EXPECT_NEAR(x[1], 2.3 - 0.075, 1e-12);
    EXPECT_NEAR(x[2], 2.8 + 0.05, 1e-12);
}

TEST_F(Minimisers, BlockDiagonalNewtonStopsAtASingularBlock)
{
    // Point 2 has hxx = 0: point 1 has moved, points 2 and 3 have not.
    hx::trace.p = 1;
    pointbowl b(3);
    const std::vector<double> start = b.x;
    auto hess = [&](int i, double &hxx, double &hxy, double &hxz, double &hyy, double &hyz, double &hzz) {
        b.hess(i, hxx, hxy, hxz, hyy, hyz, hzz);
        if (i == 2) hxx = 0.0;
    };
    EXPECT_EQ(blkdiag(
                  3, b.x, [&](std::span<const double> y) { return b.value(y); },
                  [&](int i, double &gx, double &gy, double &gz) { b.grad(i, gx, gy, gz); }, hess, 50, 1e-6, 0.25),
              0);
    EXPECT_NE(b.x[0], start[0]);
    for (size_t k = 3; k < 9; ++k) EXPECT_EQ(b.x[k], start[k]) << k;
    EXPECT_THAT(hxtest::said, HasSubstr("ERROR blkdiag(): dxx = 0 (point 2)\n"));
}

TEST_F(Minimisers, BlockDiagonalNewtonStopsWhenTheValueRises)
{
    // On a dome the Newton step climbs to the top.
    hx::trace.p = 1;
    std::vector<double> x = {0.3, -0.2, 0.1};
    auto f = [](std::span<const double> y) { return -(y[0] * y[0] + y[1] * y[1] + y[2] * y[2]); };
    auto gat = [&](int, double &gx, double &gy, double &gz) { gx = -2 * x[0], gy = -2 * x[1], gz = -2 * x[2]; };
    auto hess = [](int, double &hxx, double &hxy, double &hxz, double &hyy, double &hyz, double &hzz) {
        hxx = hyy = hzz = -2.0;
        hxy = hxz = hyz = 0.0;
    };
    EXPECT_EQ(blkdiag(1, x, f, gat, hess, 50, 1e-6, 0.25), 0);
    EXPECT_EQ(hxtest::said,
              "INFORMATION blkdiag(): Initial function value    -0.1400\n"
              "          Iteration     1     avg. movement = 0.25000\n"
              "          Iteration     2     avg. movement = 0.25000\n"
              "          Iteration     3     avg. movement = 0.10000\n"
              "          Iteration     4     avg. movement = 0.00000\n"
              "          Iteration     5     avg. movement = 0.00000\n"
              "   Function value    -0.0000\n"
              "WARNING blkdiag(): Function value has gone up\n");
}

TEST_F(Minimisers, BlockDiagonalNewtonTraceOnlyWithTheSwitch)
{
    pointbowl quiet(4);
    EXPECT_EQ(runblk(quiet, 50, 1e-8, 0.25), 1);
    EXPECT_EQ(hxtest::said, "");
    hx::trace.p = 1;
    pointbowl traced(4);
    EXPECT_EQ(runblk(traced, 50, 1e-8, 0.25), 1);
    EXPECT_THAT(hxtest::said, HasSubstr("INFORMATION blkdiag(): Initial function value "));
    EXPECT_THAT(hxtest::said, HasSubstr("INFORMATION blkdiag(): Function is minimized within     0.0000\n"));
    EXPECT_EQ(traced.x, quiet.x);
}

}  // namespace
