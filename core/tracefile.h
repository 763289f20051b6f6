// The trace file: opened for every engine call by the trace settings.
#pragma once

#include <cstdio>

namespace hx::core {

inline FILE *trcfp = nullptr;  // the stream ioopen opened: trace file or stderr

// A program around the engine keeps the files it reads and writes from being
// emptied as the trace file: called with the trace file's name before it is
// opened, a non-null result refuses it and says what the file is ("the input
// file"); the trace then goes to the standard error stream.
inline const char *(*tracerefused)(const char *name) = nullptr;

// Opens the trace file (the program name with ".trc", or the plain file name
// the trace settings give) and points the trace streams at it.
int ioopen();

// Flushes a trace stream (0, or EOF after a failed write, as fflush); the
// reason of a failed write of the trace file is kept for tracefailed().
int traceflush(FILE *fp);

// Flushes the trace file that ioopen opened; its name when a write of it has
// failed since then, with the reason in err (0 when the library left none);
// null while every write has gone through, and when no trace file is open.
const char *tracefailed(int &err);

}  // namespace hx::core
