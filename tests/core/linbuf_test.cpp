// File-mode line reader and the failure record written from the input buffer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/linbuf.h"

namespace {

using namespace hx;

TEST(FileLines, CrLfBecomesNewlineALoneCrStays)
{
    infp = std::tmpfile();
    ASSERT_NE(infp, nullptr);
    std::fputs("a\r\nb\rc\nlast", infp);
    std::rewind(infp);
    static char buf[linelen];
    ASSERT_NE(fbgets(buf), nullptr);
    EXPECT_STREQ(buf, "a\n");
    ASSERT_NE(fbgets(buf), nullptr);
    EXPECT_STREQ(buf, "b\rc\n");
    ASSERT_NE(fbgets(buf), nullptr);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(fbgets(buf), nullptr);
    std::fclose(infp);
    infp = nullptr;
}

std::string written;
int collect(const char *text)
{
    written += text;
    return 1;
}

TEST(FailureRecord, BufferedLinesEndWithANewline)
{
    bputs = collect;
    recbuf = {"title\n", "no newline", "", "M  END\n"};
    wctxbuff();
    EXPECT_EQ(written, "title\nno newline\n\nM  END\n");
}

TEST(FailureRecord, UnwritableOutputEndsTheProcess)
{
    bputs = [](const char *) { return -1; };
    recbuf = {"x\n"};
    EXPECT_EXIT(wctxbuff(), ::testing::ExitedWithCode(255), "");
}

}  // namespace
