// The one way the engine ends the process: every fatal condition comes here.
#pragma once

namespace hx {

// Flushes the standard streams and the trace file, calls the exit hook if one
// is set, then ends the process.
[[noreturn]] void hxexit(int code);

// A program around the engine may keep what the engine call collected so far
// (its output and message texts) when the process ends early.
using exithook_t = void (*)(int code);
void setexithook(exithook_t hook);

}  // namespace hx
