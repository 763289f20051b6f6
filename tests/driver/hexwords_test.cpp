// The word encoding of the host link, both ways: the driver's words put the
// first byte of a group lowest, the host's words put it highest.
#include <gtest/gtest.h>

#include <string>

#include "driver/hexwords.h"

namespace {

struct WordCase {
    std::string text;
    const char *words;
};

std::ostream &operator<<(std::ostream &os, const WordCase &c)
{
    return os << c.text.size() << " bytes to " << c.words;
}

std::string wordname(const ::testing::TestParamInfo<WordCase> &i)
{
    static const char *const names[] = {"Empty", "FourLetters", "TenDigits", "RecordEnd", "HighAndNulBytes"};
    return names[i.index];
}

class PutWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(PutWords, GroupsOfFourBytesFirstByteLowestPaddedWithBlanks)
{
    std::string words = "x";  // appended to, not replaced
    hx::driver::putwords(GetParam().text, words);
    EXPECT_EQ(words, std::string("x") + GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PutWords,
    ::testing::Values(WordCase{"", "20202020"}, WordCase{"ABCD", "44434241"},
                      // Ten bytes: three groups, the last with two bytes and two blanks.
                      WordCase{"0123456789", "333231303736353420203938"},
                      WordCase{"$$$$\n", "242424242020200a"},
                      WordCase{std::string("\xff\x80\x00\x01", 4), "010080ff"}),
    wordname);

TEST(GetWords, EachWordGivesItsFourBytesHighestFirst)
{
    std::string bytes = "x";
    EXPECT_TRUE(hx::driver::getwords("414243440a202020", bytes));
    EXPECT_EQ(bytes, "xABCD\n   ");
    EXPECT_TRUE(hx::driver::getwords("", bytes));
    EXPECT_TRUE(hx::driver::getwords("FF80007f", bytes));
    EXPECT_EQ(bytes, std::string("xABCD\n   \xff\x80\x00\x7f", 13));
}

TEST(GetWords, ALineOfNoWholeWordsLeavesTheBytesAsTheyWere)
{
    for (const char *line : {"4142434", "414243444", "4142434g", "41424344 ", " 4142434", "0x414243", "4142\n434"}) {
        std::string bytes = "kept";
        EXPECT_FALSE(hx::driver::getwords(line, bytes)) << line;
        EXPECT_EQ(bytes, "kept") << line;
    }
}

}  // namespace
