// The trace file: opened for every engine call by the trace settings.
#pragma once

#include <cstdio>

namespace hx::core {

inline FILE *trcfp = nullptr;  // the stream ioopen opened: trace file or stderr

// Opens the trace file (the program name with ".trc", or the plain file name
// the trace settings give) and points the trace streams at it.
int ioopen();

}  // namespace hx::core
