// The token and column scanners on the lines their readers meet.
#include <gtest/gtest.h>

#include <string>

#include "core/linbuf.h"
#include "formats/scanners.h"
#include "tests/support/said.h"

namespace {

using namespace hx;
using formats::StringTokens;
using formats::colscanf;
using formats::tokrec;

// Only the first count entries belong to the latest scan, so comparing this copy checks both the
// number of tokens and their texts.
std::vector<std::string> tokens(const tokrec &r)
{
    return {r.token.begin(), r.token.begin() + r.count};
}

// Mode 3 collects all tokens, mode 1 stops after the first and mode 2 keeps the last. A blank line
// still returns 1, so a caller must look at count to learn that nothing was found.
TEST(StringTokens, SplitsAtBlanksAndTabsInEveryMode)
{
    struct row {
        const char *line;
        int mode;
        std::vector<std::string> want;
    } rows[] = {
        {"  x  y\tz\n", 3, {"x", "y", "z"}},
        {"  x  y\tz\n", 1, {"x"}},
        {"x y z", 2, {"z"}},
        {"x y z \n", 2, {"z"}},
        {"   \n", 3, {}},
        {"   \n", 2, {}},
        {"a b\nc d", 3, {"a", "b"}},  // the line ends at its line feed
    };
    // One record serves all rows, so each call must replace the result of the row before it.
    tokrec r;
    for (const row &x : rows) {
        EXPECT_EQ(StringTokens(x.line, " \t", r, x.mode), 1) << x.line;
        EXPECT_EQ(tokens(r), x.want) << x.line << " mode " << x.mode;
    }
}

TEST(StringTokens, QuotedTextsAreOneTokenWithTheQuoteAmongTheDelimiters)
{
    tokrec r;
    StringTokens("1 \"methyl ester\" x\n", " \t\"", r, 3);
    EXPECT_EQ(tokens(r), (std::vector<std::string>{"1", "methyl ester", "x"}));
    // Two adjacent quotes give an empty token that keeps its place, so b stays the third token.
    StringTokens("a \"\" b", " \"", r, 3);
    EXPECT_EQ(tokens(r), (std::vector<std::string>{"a", "", "b"}));
    // Without the quote among the delimiters it is an ordinary character.
    StringTokens("1 \"methyl ester\"", " ", r, 3);
    EXPECT_EQ(tokens(r), (std::vector<std::string>{"1", "\"methyl", "ester\""}));
}

TEST(StringTokens, OverlongTokensAndTooManyTokensGiveAMessageNotAnExit)
{
    hxtest::said.clear();
    // The message hook is global. The checks up to its restoration are all EXPECTs, so a failed
    // one does not leave the test before the hook is put back.
    const tprintf_t saved = tprintf;
    tprintf = hxtest::keepsaid;
    tokrec r;
    std::string many;
    // 1023 tokens is the most one record takes; the u added below is number 1024 and empties the
    // result.
    for (int i = 0; i < 1023; ++i) many += "t ";
    EXPECT_EQ(StringTokens(many.c_str(), " ", r, 3), 1);
    EXPECT_EQ(r.count, 1023);
    EXPECT_EQ(hxtest::said, "");
    many += "u";
    EXPECT_EQ(StringTokens(many.c_str(), " ", r, 3), 0);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(hxtest::said, "ERROR StringTokens(): Too many tokens\n");

    hxtest::said.clear();
    std::string longest(1024, 'x');
    EXPECT_EQ(StringTokens(("a " + longest).c_str(), " ", r, 3), 1);
    EXPECT_EQ(r.count, 2);
    EXPECT_EQ(StringTokens(("a " + longest + "x").c_str(), " ", r, 3), 0);
    EXPECT_EQ(hxtest::said, "ERROR StringTokens(): Token too long\n");
    tprintf = saved;
}

TEST(colscanf, ReadsFixedColumnsWithOneColumnSkippedPerBlank)
{
    int a = 0, b = 0;
    // The first blank skips column 0, %3d takes " 12", the next blank skips one more column and
    // %5d accepts the four characters left.
    EXPECT_EQ(colscanf("  12  345", " %3d %5d", &a, &b), 2);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 345);

    float f = 0;
    double d = 0;
    EXPECT_EQ(colscanf("   1.234567  2.718281828", "%11.6f%9.5lf", &f, &d), 2);
    EXPECT_FLOAT_EQ(f, 1.234567f);
    EXPECT_DOUBLE_EQ(d, 2.71828);  // nine columns: "  2.71828"

    char c = 0;
    std::string s;
    long l = 0;
    // Unlike scanf, %3s counts the leading blank as one of its columns and keeps it.
    EXPECT_EQ(colscanf("X ab 1234567890", "%c%3s%11ld", &c, &s, &l), 3);
    EXPECT_EQ(c, 'X');
    EXPECT_EQ(s, " ab");
    EXPECT_EQ(l, 1234567890L);
}

TEST(colscanf, AShortLineEndsTheScanAndAWrongPointerToo)
{
    int a = 0, b = 0, k = 0;
    EXPECT_EQ(colscanf("  7\r\n", "%3d%3d%3d", &a, &b, &k), 1);
    EXPECT_EQ(a, 7);
    // An unknown conversion takes its columns and no pointer.
    EXPECT_EQ(colscanf("ab 42", "%2x %2d", &b), 2);
    EXPECT_EQ(b, 42);
    // Text that is no number reads as 0.
    EXPECT_EQ(colscanf("abc", "%3d", &a), 1);
    EXPECT_EQ(a, 0);
    double d = 0;
    // The pointer's type is checked against the conversion: %3d refuses a double, so only the
    // first item counts.
    EXPECT_EQ(colscanf("  1  2", "%3d%3d", &a, &d), 1);
    EXPECT_EQ(colscanf("12", "%1024d", &a), 0);
    // An integer that its item cannot hold ends the scan.
    a = b = 0;
    // 4294967297 is 2^32 + 1 and would wrap to 1 in a 32-bit int; b must stay 0 instead.
    EXPECT_EQ(colscanf("  7 4294967297", "%3d%11d", &a, &b), 1);
    EXPECT_EQ(b, 0);
    long l = 0;
    EXPECT_EQ(colscanf("  7 4294967297", "%3d%11ld", &a, &l), 2);
    EXPECT_EQ(l, 4294967297L);
    EXPECT_EQ(colscanf("  799999999999999999999", "%3d%20ld", &a, &l), 1);
}

}  // namespace
