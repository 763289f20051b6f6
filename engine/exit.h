// The one way the engine ends the process: every fatal condition comes here.
#pragma once

namespace hx {

// Flushes the standard streams and the trace file, then ends the process.
[[noreturn]] void hxexit(int code);

}  // namespace hx
