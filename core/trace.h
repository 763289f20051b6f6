// Trace switches: one per trace letter of the hidden options, the error and
// warning switches and the trace stream, read by every layer.
#pragma once

#include <cstdio>

namespace hx {

struct trace_t {
    int c = 0, g = 0, b = 0, a = 0, t = 0, i = 0, x = 0, p = 0, y = 0, r = 0, l = 0, f = 0;
    int err = 0;
    int wrn = 0;
    FILE *fp = nullptr;  // trace stream
    int tor = 0;
};

inline trace_t trace;

}  // namespace hx
