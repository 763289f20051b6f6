/*
 * Flushes stdout, stderr and the trace stream, if set, then ends through std::exit.
 */
#include "engine/exit.h"

#include <cstdio>
#include <cstdlib>

#include "engine/help.h"

namespace hx {

void hxexit(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
    if (engine::trcfp != nullptr) std::fflush(engine::trcfp);
    std::exit(code);
}

}  // namespace hx
