#include "core/exit.h"

#include <cstdio>
#include <cstdlib>

#include "core/tracefile.h"

namespace hx {

namespace {
exithook_t exithook = nullptr;
}

void setexithook(exithook_t hook)
{
    exithook = hook;
}

void hxexit(int code)
{
    if (exithook != nullptr) {
        exithook_t hook = exithook;
        exithook = nullptr;  // a fatal end inside the hook must not loop
        hook(code);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    if (core::trcfp != nullptr) std::fflush(core::trcfp);
    std::exit(code);
}

}  // namespace hx
