// Stand-in for pfopen until the connection-table routines are in: opens the
// name in the working directory only. Delete this file when engine/ctedit.cpp
// arrives (it defines the real pfopen).
#include <cstdio>

#include "engine/ctedit.h"

namespace hx::engine {

FILE *pfopen(const char *name, const char *mode)
{
    return std::fopen(name, mode);
}

}  // namespace hx::engine
