// What the fuzz targets share: the input as the engine takes it, and one
// conversion through the engine call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/mtext.h"

namespace hxfuzz {

// The engine takes a C text: NUL bytes become blanks, as the halvex command does.
inline std::string text(const uint8_t *data, size_t size)
{
    std::string t(reinterpret_cast<const char *>(data), size);
    for (char &c : t)
        if (c == '\0') c = ' ';
    return t;
}

// One engine call on the text; the call owns the command line it is given.
inline void convert(const char *cmdline, std::string &text)
{
    const size_t n = std::strlen(cmdline) + 1;
    char *cmd = static_cast<char *>(std::malloc(n));
    std::memcpy(cmd, cmdline, n);
    char *out = nullptr;
    char *msg = nullptr;
    runapi(cmd, text.data(), &out, &msg);
}

}  // namespace hxfuzz
