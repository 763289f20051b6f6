// Opening the engine's data files.
#pragma once

#include <cstdio>

namespace hx::core {

// Opens a data file of the engine: the working directory first, then the
// directory of the running executable. The name is the engine's own.
FILE *pfopen(const char *name, const char *mode);

}  // namespace hx::core
