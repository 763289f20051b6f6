// Opening the engine's data files.
#include "core/datafile.h"

#include <string>

#include "core/linbuf.h"
#include "core/progword.h"

namespace hx::core {

FILE *pfopen(const char *name, const char *mode)
{
    if (FILE *fp = std::fopen(name, mode); fp != nullptr) return fp;
    // The parts are joined without a separator, so progdir must end in one. If this fails too, the
    // caller gets nullptr after the message.
    const std::string path = std::string(progdir) + name;
    FILE *fp = std::fopen(path.c_str(), mode);
    if (fp == nullptr) tprintf("ERROR pfopen(): Can't open %s(%s)\n", name, path.c_str());
    return fp;
}

}  // namespace hx::core
