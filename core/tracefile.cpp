#include "core/tracefile.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/linbuf.h"
#include "core/optblocks.h"
#include "core/progword.h"
#include "core/trace.h"

namespace hx::core {

namespace {

FILE *tracefile = nullptr;  // the trace file opened by the previous ioopen
std::string tracename;      // its name
int writeerr = 0;           // errno of its first write that failed

// A trace file name from the caller must name a file in the working directory.
bool plainname(const char *name)
{
    if (name[0] == '\0') return false;
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr || std::strchr(name, ':') != nullptr)
        return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

}  // namespace

int ioopen()
{
    std::string deflt = progname;
    if (size_t dot = deflt.find('.'); dot != std::string::npos) deflt.resize(dot);
    deflt += ".trc";
    std::string name = deflt;
    if (genopt.tracefile[0] != '\0') {
        if (plainname(genopt.tracefile))
            name = genopt.tracefile;
        else
            tprintf("WARNING ioopen(): Trace file name %s is not a plain file name, using %s\n", genopt.tracefile,
                    deflt.c_str());
    }
    trace.fp = stderr;
    trcfp = stderr;
    if (genopt.tron) {
        if (tracefile != nullptr) {
            std::fclose(tracefile);
            tracefile = nullptr;
        }
        if (const char *what = tracerefused != nullptr ? tracerefused(name.c_str()) : nullptr; what != nullptr) {
            tprintf("ERROR ioopen(): Can't write trace file %s: it is %s\n", name.c_str(), what);
        } else if ((tracefile = std::fopen(name.c_str(), "w")) == nullptr) {
            tprintf("ERROR ioopen(): Can't open trace file %s\n", name.c_str());
        } else {
            tracename = name;
            writeerr = 0;
            trcfp = tracefile;
            if (!genopt.trstderr) trace.fp = tracefile;
        }
    }
    trace.err = 1;
    trace.wrn = 1;
    return 1;
}

int traceflush(FILE *fp)
{
    errno = 0;
    const int r = std::fflush(fp);
    // The library drops what it failed to write, and the reason with it.
    if (r != 0 && fp == tracefile && writeerr == 0) writeerr = errno;
    return r;
}

const char *tracefailed(int &err)
{
    if (tracefile == nullptr) return nullptr;
    traceflush(tracefile);
    if (!std::ferror(tracefile)) return nullptr;
    err = writeerr;
    return tracename.c_str();
}

}  // namespace hx::core
