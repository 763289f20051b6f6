// Memory text streams and the molecule record's lifecycle routines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/linbuf.h"
#include "core/memory.h"
#include "core/mol.h"
#include "engine/mtext.h"

namespace {

using namespace hx;
using namespace hx::engine;

TEST(MemoryText, LinesPiecesAndTheLastLineWithoutNewline)
{
    // The line of x is longer than one read returns: mgets delivers 32767 characters without a
    // newline, then the remaining 7233 with it, 7234 in all. A piece without a newline is
    // therefore not proof that the text has ended.
    std::string text = "one\n" + std::string(40000, 'x') + "\nlast";
    mtext *m = mopen(text.data(), "r");
    static char buf[linelen];
    ASSERT_NE(mgets(buf, linelen, m), nullptr);
    EXPECT_STREQ(buf, "one\n");
    ASSERT_NE(mgets(buf, linelen, m), nullptr);
    EXPECT_EQ(std::strlen(buf), 32767u);
    ASSERT_NE(mgets(buf, linelen, m), nullptr);
    EXPECT_EQ(std::strlen(buf), 40000u - 32767u + 1);
    ASSERT_NE(mgets(buf, linelen, m), nullptr);
    EXPECT_STREQ(buf, "last");
    EXPECT_EQ(mgets(buf, linelen, m), nullptr);
    mclose(m);
    EXPECT_EQ(mopen(nullptr, "x"), nullptr);
}

TEST(MemoryText, WriteStreamGrowsWhenTextAndNulNoLongerFit)
{
    mtext *m = mopen(nullptr, "w");
    EXPECT_EQ(m->cap, 32768);
    // 32767 characters and the terminating NUL fill the first 32768 bytes exactly, so the buffer
    // must not grow yet. One more character needs 32769 bytes and doubles it; len leaves the NUL
    // out.
    std::string piece(32767, 'a');
    EXPECT_EQ(mputs(piece.c_str(), m), 1);
    EXPECT_EQ(m->cap, 32768);
    EXPECT_EQ(mputs("b", m), 1);
    EXPECT_EQ(m->cap, 65536);
    EXPECT_EQ(m->len, 32768);
    EXPECT_EQ(std::string(m->data), piece + "b");
    mclose(m);
}

TEST(MoleculeRecord, NewCopyAppendFree)
{
    mol *e = core::newmol(0);
    EXPECT_EQ(e->nat, 0);
    EXPECT_EQ(e->room(), 1);
    EXPECT_EQ(e->nfrag, 0);
    mol *c = core::dupmol(e);
    EXPECT_EQ(c->nfrag, 0);
    EXPECT_TRUE(c->ffirst.empty());
    core::freemol(c);
    core::freemol(e);
    core::freemol(nullptr);

    mol *a = core::newmol(4);
    a->nat = 2;
    a->at(1) = atom{};
    a->at(1).la = 1;
    a->at(1).nb[0] = 2;
    a->at(2).la = 2;
    a->at(2).nb[0] = 1;
    a->nfrag = 1;
    a->ffirst = {1};
    a->flast = {2};
    mol *b = core::dupmol(a);
    // Atom numbers count from 1, so those of the appended copy shift by the 2 atoms already
    // present: its bond 1-2 becomes 3-4 and its fragment 1..2 becomes 3..4. The la values stay as
    // they were.
    core::appendmol(a, b);
    EXPECT_EQ(a->nat, 4);
    EXPECT_EQ(a->at(3).nb[0], 4);
    EXPECT_EQ(a->at(4).nb[0], 3);
    EXPECT_EQ(a->at(3).la, 1);
    EXPECT_EQ(a->nfrag, 2);
    EXPECT_EQ(a->ffirst, (std::vector<int>{1, 3}));
    EXPECT_EQ(a->flast, (std::vector<int>{2, 4}));
    core::freemol(a);
    core::freemol(b);
    freework();
}

TEST(Memory, ZeroSizeAndOverflow)
{
    void *p = Malloc(0);
    ASSERT_NE(p, nullptr);
    std::free(p);
    // 2^31 items of 4 bytes make 2^33 bytes, which a 64-bit size could hold, yet the request is
    // refused.
    EXPECT_EXIT(Calloc(1ul << 31, 4), ::testing::ExitedWithCode(255),
                ::testing::HasSubstr("\nEXIT ON FATAL ERROR: Memory allocation error: Size overflow\n"));
}

}  // namespace
