// The variable-metric minimiser and its line search on functions with known
// minima, flat directions and kinks.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gen3d/varmet.h"

namespace {

using namespace hx::gen3d;

constexpr double step = 0.17453292519943298;

TEST(Varmet, FindsTheMinimumOfAnElongatedBowl)
{
    std::vector<double> x{1.0, -0.5};
    auto f = [](const std::vector<double> &v) { return (v[0] - 0.3) * (v[0] - 0.3) + 10 * (v[1] + 0.2) * (v[1] + 0.2); };
    auto g = [](const std::vector<double> &v, std::vector<double> &d) {
        d = {2 * (v[0] - 0.3), 20 * (v[1] + 0.2)};
    };
    const double e = varmet(x, 1e-12, notarget, 20, f, g, step);
    EXPECT_NEAR(x[0], 0.3, 1e-4);
    EXPECT_NEAR(x[1], -0.2, 1e-4);
    EXPECT_NEAR(e, 0.0, 1e-8);
}

TEST(Varmet, StopsBelowTheTarget)
{
    std::vector<double> x{2.0};
    int evaluations = 0;
    auto f = [&](const std::vector<double> &v) {
        evaluations += 1;
        return v[0] * v[0];
    };
    auto g = [](const std::vector<double> &v, std::vector<double> &d) { d = {2 * v[0]}; };
    EXPECT_EQ(varmet(x, 0.01, 5.0, 5, f, g, step), 4.0);
    EXPECT_EQ(x[0], 2.0);
    EXPECT_EQ(evaluations, 1);
}

TEST(Bracket, EndsAlongAFlatDirection)
{
    int evaluations = 0;
    const linefn flat = [&](double) {
        evaluations += 1;
        return 1.0;
    };
    const bracket3 b = bracket(0.0, step, flat, notarget, 2 * 3.141592653589793);
    EXPECT_TRUE(std::isfinite(b.cx));
    EXPECT_LE(evaluations, 3);
    // A zero search direction (a zero gradient) moves nothing.
    std::vector<double> x{0.5, -1.0}, xi{0.0, 0.0};
    const double e = linesrch(x, xi, step, [](const std::vector<double> &) { return 2.0; }, notarget);
    EXPECT_EQ(e, 2.0);
    EXPECT_EQ(x, (std::vector<double>{0.5, -1.0}));
}

TEST(Bracket, EndsAlongADirectionThatFallsForEver)
{
    // Rounding-noise slopes must not carry the bracket off to infinity.
    const linefn falling = [](double t) { return -1e-12 * t; };
    const bracket3 b = bracket(0.0, step, falling, notarget, 2 * 3.141592653589793 / 0.5);
    EXPECT_TRUE(std::isfinite(b.cx));
    EXPECT_LT(std::fabs(b.cx), 1e3);
}

TEST(Varmet, StaysFiniteWhereTheCurvatureConditionFails)
{
    // Kinks and flat parts: a line search ends where the slope has not
    // changed, and the update would divide by zero.
    for (double a : {0.7, 1.0, 1.3, 2.9}) {
        SCOPED_TRACE(a);
        std::vector<double> x{0.0, 0.0};
        auto f = [a](const std::vector<double> &v) { return std::fabs(v[0] - a) + std::fabs(v[1] + 0.5 * a); };
        auto g = [a](const std::vector<double> &v, std::vector<double> &d) {
            d = {v[0] >= a ? 1.0 : -1.0, v[1] >= -0.5 * a ? 1.0 : -1.0};
        };
        const double start = f(x);
        const double e = varmet(x, 1e-12, notarget, 10, f, g, step);
        EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1]));
        EXPECT_LT(e, 0.1 * start);
    }
}

}  // namespace
