/*
 * Converts between bytes and eight-digit hexadecimal words, with opposite byte orders in the two
 * directions. putwords makes the first byte the lowest of its word, while getwords takes the
 * highest first, so passing a text through both reverses each group of four.
 */
#include "driver/hexwords.h"

#include <cstdint>

namespace hx::driver {

namespace {

constexpr size_t groupbytes = 4;
constexpr size_t groupdigits = 8;
constexpr char pad = ' ';
constexpr char digits[] = "0123456789abcdef";

int hexvalue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void putwords(std::string_view text, std::string &words)
{
    // Rounds up: five bytes take two groups.
    const size_t ngroups = text.empty() ? 1 : (text.size() + groupbytes - 1) / groupbytes;
    words.reserve(words.size() + ngroups * groupdigits);
    for (size_t g = 0; g < ngroups; ++g) {
        uint32_t word = 0;
        for (size_t k = 0; k < groupbytes; ++k) {
            const size_t at = g * groupbytes + k;
            // The unsigned cast keeps bytes from 0x80 up from turning negative. "AB" with two
            // blanks becomes 20204241.
            const unsigned char byte = at < text.size() ? static_cast<unsigned char>(text[at]) : pad;
            word |= uint32_t{byte} << (8 * k);
        }
        for (int shift = 28; shift >= 0; shift -= 4) words += digits[(word >> shift) & 0xf];
    }
}

bool getwords(std::string_view line, std::string &bytes)
{
    // Everything is checked before the first append, so a bad line changes nothing; an empty line
    // succeeds and adds nothing.
    if (line.size() % groupdigits != 0) return false;
    for (char c : line)
        if (hexvalue(c) < 0) return false;
    bytes.reserve(bytes.size() + line.size() / 2);
    // Two digits make one byte: in a word written most significant first the
    // bytes come out in their order.
    for (size_t at = 0; at < line.size(); at += 2)
        bytes += static_cast<char>(hexvalue(line[at]) << 4 | hexvalue(line[at + 1]));
    return true;
}

}  // namespace hx::driver
