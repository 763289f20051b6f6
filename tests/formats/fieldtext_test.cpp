// The hand-made number fields of the record writers against snprintf with
// the format they stand for, on edge values and on many random ones.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/fieldtext.h"

namespace {

using namespace hx;

struct rng {
    uint64_t s;
    uint64_t next()
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return s;
    }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

std::string coordtext(double v)
{
    char b[64];
    const int n = formats::fmtcoord(v, b);
    EXPECT_EQ(n, static_cast<int>(std::string(b).size())) << v;
    return b;
}

std::string coordprintf(double v)
{
    char b[512];
    std::snprintf(b, sizeof b, "%10.4f", v);
    return b;
}

TEST(FieldText, CoordinateAsPrintf)
{
    std::vector<double> v = {0.0, -0.0, 0.00005, -0.00005, 0.00004, -0.00004, 0.00006, -0.00001, 0.03125,
                             -0.03125, 1.23445, 1.23455, -1.23445, 0.99995, -0.99995, 9999.99995, -9999.99995,
                             99999.99995, 99999.9999, -9999.9999, 12345.67895, 2.0, -1.5, 1e-300, -1e-300,
                             DBL_MIN, -DBL_MIN, 5e-324, 429496.7295, 429496.72955, 429496.7296, 429496.8,
                             -429496.7296, 1e6, -1e6, 123456789.0, 1e15, -1e15, 1e22, 1e300, -1e300, DBL_MAX,
                             -DBL_MAX, HUGE_VAL, -HUGE_VAL, NAN, -NAN};
    // Ties of the fifth decimal that a double holds exactly (odd 32nds), and their
    // neighbours one unit in the last place away.
    for (int k = 0; k < 2000; ++k) {
        const double t = (2 * k + 1) / 32.0 + (k % 7) * 4096.0;
        v.push_back(t);
        v.push_back(-t);
        v.push_back(std::nextafter(t, 0.0));
        v.push_back(std::nextafter(t, 1.0));
        v.push_back((k + 0.5) / 10000.0);
        v.push_back(-(k + 0.5) / 10000.0);
        v.push_back(k * 1.0000 + 0.00005);
        v.push_back(-k * 1.0000 - 0.00005);
    }
    rng r{2677};
    for (int i = 0; i < 300000; ++i) {
        const double u = r.unit();
        const double scale = i % 4 == 0 ? 20.0 : i % 4 == 1 ? 2000.0 : i % 4 == 2 ? 2e5 : 1e10;
        v.push_back((u - 0.4) * scale);
        v.push_back(std::round(v.back() * 10000.0) / 10000.0);
        v.push_back((std::floor(v.back() * 10000.0) + 0.5) / 10000.0);
        // Any bit pattern: subnormals, huge values, infinities, NaNs.
        if (i % 16 == 0) {
            const uint64_t bits = r.next();
            double d;
            static_assert(sizeof d == sizeof bits);
            std::memcpy(&d, &bits, sizeof d);
            v.push_back(d);
        }
    }
    // The field's buffer holds 31 characters: a longer text is cut there.
    for (double x : v) ASSERT_EQ(coordtext(x), coordprintf(x).substr(0, 31)) << x;
}

TEST(FieldText, IntegerAsPrintf)
{
    std::vector<int> v = {0, 1, -1, 9, 10, 99, 100, 999, 1000, -9, -10, -99, -100, -999, -1000, 99999, 1000000,
                          INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX - 1};
    rng r{91};
    for (int i = 0; i < 200000; ++i) {
        const uint64_t x = r.next();
        const int shift = static_cast<int>(x % 32);
        v.push_back(static_cast<int>(static_cast<int64_t>(x >> 32) >> shift) - (i % 2 ? 0 : 0x7000));
    }
    for (int width : {0, 1, 2, 3, 6, 12, 15}) {
        for (int x : v) {
            char a[64], b[64];
            char *e = formats::fmtint(x, width, a);
            *e = '\0';
            std::snprintf(b, sizeof b, "%*d", width, x);
            ASSERT_STREQ(a, b) << x << " width " << width;
        }
    }
}

}  // namespace
