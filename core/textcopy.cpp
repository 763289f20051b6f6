// Copies of texts.
#include "core/textcopy.h"

#include <cstring>
#include <string>

#include "core/memory.h"

namespace hx::core {

char *strsave(const char *text)
{
    const size_t n = std::strlen(text) + 1;
    char *p = static_cast<char *>(Malloc(n));
    std::memcpy(p, text, n);
    return p;
}

char *strcpyn(char *dst, const char *src, size_t n)
{
    // dst needs room for n + 1 characters, because the NUL comes on top of n copied ones.
    size_t i = 0;
    for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
    dst[i] = '\0';
    return dst;
}

char *cpbuf(char *dst, const char *src)
{
    // The whole text is held in tmp before dst is written, so overlap cannot spoil it.
    const std::string tmp(src);
    std::memcpy(dst, tmp.c_str(), tmp.size() + 1);
    return dst;
}

}  // namespace hx::core
