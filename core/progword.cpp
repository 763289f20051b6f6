#include "core/progword.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/optblocks.h"
#include "core/trace.h"
#include "core/tracefile.h"

namespace hx::core {

void splitfn(std::string &name, std::string &dir, const char *path)
{
    // Directory separators of every platform the program word may come from.
    const char *cut = nullptr;
    for (const char *p = path; *p != '\0'; ++p)
        if (*p == ':' || *p == '\\' || *p == '/') cut = p;
    const char *base = cut != nullptr ? cut + 1 : path;
    dir.assign(path, base);
    name = base;
    if (size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
}

void initprog(const char *progword)
{
    trace.fp = stderr;
    trcfp = stderr;
    genopt.tron = 1;
    std::string name, dir;
    splitfn(name, dir, progword != nullptr ? progword : "");
    if (name.empty()) name = "halvex";
    std::snprintf(progname, sizeof progname, "%s", name.c_str());
    // Data files are looked up next to the running executable, never in a
    // directory taken from the program word.
    char exe[sizeof progdir];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    progdir[0] = '\0';
    if (n > 0) {
        exe[n] = '\0';
        if (char *slash = std::strrchr(exe, '/'); slash != nullptr) {
            slash[1] = '\0';
            std::snprintf(progdir, sizeof progdir, "%s", exe);
        }
    }
}

}  // namespace hx::core
