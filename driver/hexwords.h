// The word encoding of the host link: texts cross the pipes as runs of
// eight-digit hexadecimal words, four bytes to a word, with no separators.
#pragma once

#include <string>
#include <string_view>

namespace hx::driver {

// Appends the words of text to words. Each group of four bytes is one 32-bit
// number with its first byte as the least significant, written "%08lx"; the
// last group is padded with blanks, and an empty text is one group of blanks.
void putwords(std::string_view text, std::string &words);

// Appends the four bytes of each word of line to bytes, most significant
// first. A line that is not a whole number of eight-digit hexadecimal words
// leaves bytes as it was and gives false.
bool getwords(std::string_view line, std::string &bytes);

}  // namespace hx::driver
