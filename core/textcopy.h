// Copies of texts.
#pragma once

#include <cstddef>

namespace hx::core {

char *strsave(const char *text);                      // copy in a block from Malloc
char *strcpyn(char *dst, const char *src, size_t n);  // at most n characters, then NUL
char *cpbuf(char *dst, const char *src);              // text copy that may overlap

}  // namespace hx::core
