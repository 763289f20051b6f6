// Format registry: format names, codes and set-up routines that fill the
// reader and writer slots and the values readers and writers read.
#pragma once

#include "core/fmtslots.h"

namespace hx::engine {

struct fmtdef {
    int code;
    const char *name;
    void (*setup)();
};

extern fmtdef infmts[9];   // 8 rows and the all-zero end row
extern fmtdef outfmts[15]; // 14 rows and the all-zero end row

const fmtdef *findfmt(int code, const fmtdef *registry);

}  // namespace hx::engine
