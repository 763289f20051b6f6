// A message sink for tests: what the engine prints through tprintf is kept in
// said (point hx::tprintf at keepsaid).
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

namespace hxtest {

inline std::string said;

inline int keepsaid(const char *fmt, ...)
{
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    said += buf;
    return n;
}

}  // namespace hxtest
