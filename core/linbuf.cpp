#include "core/linbuf.h"

#include <cstdarg>
#include <cstring>

#include "core/callstate.h"
#include "core/exit.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "core/tracefile.h"

namespace hx {

bgets_t bgets = fbgets;
bputs_t bputs = fbputs;
bputs_t eputs = feputs;
tprintf_t tprintf = ftprintf;

namespace {

int startcall = -1;  // engine call whose input has been started

// A UTF-8 byte-order mark that Windows tools put before the first line of a
// text; left there, it is taken for the first characters of a SMILES, an SD
// record name or a MacroModel atom count.
constexpr char bom[] = "\xEF\xBB\xBF";
constexpr size_t bomlen = sizeof bom - 1;

}  // namespace

bool bgetline(std::string &line)
{
    static char chunk[linelen];
    if (bgets(chunk) == nullptr) return false;
    size_t n = std::strlen(chunk);
    size_t skip = 0;
    if (startcall != ncalls) {
        // The first line of the engine call's input.
        startcall = ncalls;
        if (n >= bomlen && std::memcmp(chunk, bom, bomlen) == 0) skip = bomlen;
        // A text that held nothing but the mark.
        if (skip != 0 && skip == n) {
            if (bgets(chunk) == nullptr) return false;
            n = std::strlen(chunk);
            skip = 0;
        }
    }
    line.assign(chunk + skip, n - skip);
    bool refused = false;
    while (n == static_cast<size_t>(linelen - 1) && chunk[n - 1] != '\n') {
        if (bgets(chunk) == nullptr) break;
        n = std::strlen(chunk);
        if (refused) continue;
        if (line.size() + n <= maxline || (line.size() + n == maxline + 1 && chunk[n - 1] == '\n')) {
            line.append(chunk, n);
            continue;
        }
        // Past the limit: what was kept is let go at once, the rest of the
        // line is read a piece at a time and dropped.
        refused = true;
        std::string().swap(line);
        tprintf("ERROR bgetline(): Input line longer than %zu bytes refused\n", maxline);
    }
    if (refused) {
        line.assign(n > 0 && chunk[n - 1] == '\n' ? "\n" : "");
        linesrefused += 1;
    }
    return true;
}

namespace {

// Formats into a 32768-byte buffer; longer texts grow a heap buffer instead
// of being cut.
struct formatted {
    char small[linelen];
    std::string big;
    const char *text = small;
    int len = 0;

    formatted(const char *fmt, va_list ap)
    {
        va_list ap2;
        va_copy(ap2, ap);
        len = std::vsnprintf(small, sizeof small, fmt, ap);
        if (len >= static_cast<int>(sizeof small)) {
            big.resize(static_cast<size_t>(len) + 1);
            std::vsnprintf(big.data(), big.size(), fmt, ap2);
            text = big.c_str();
        } else if (len < 0) {
            small[0] = '\0';
            len = 0;
        }
        va_end(ap2);
    }
};

}  // namespace

int bprintf(const char *fmt, ...)
{
    if (bputs == nullptr) {
        errfile = "linbuf";
        errline = __LINE__;
        fatal("bputs() not defined");
    }
    va_list ap;
    va_start(ap, fmt);
    formatted f(fmt, ap);
    va_end(ap);
    bputs(f.text);
    return f.len;
}

int bputtext(const char *text, int len)
{
    if (bputs == nullptr) {
        errfile = "linbuf";
        errline = __LINE__;
        fatal("bputs() not defined");
    }
    bputs(text);
    return len;
}

int eprintf(const char *fmt, ...)
{
    if (!genopt.tron) return 0;
    if (eputs == nullptr) {
        errfile = "linbuf";
        errline = __LINE__;
        fatal("eputs() not defined");
    }
    va_list ap;
    va_start(ap, fmt);
    formatted f(fmt, ap);
    va_end(ap);
    eputs(f.text);
    return f.len;
}

char *fbgets(char *buf)
{
    if (infp == nullptr || std::fgets(buf, linelen, infp) == nullptr) return nullptr;
    size_t n = std::strlen(buf);
    if (n >= 2 && buf[n - 2] == '\r' && buf[n - 1] == '\n') {
        buf[n - 2] = '\n';
        buf[n - 1] = '\0';
    }
    return buf;
}

int fbputs(const char *text)
{
    if (outfp == nullptr) return -1;
    int r = std::fputs(text, outfp);
    std::fflush(outfp);
    return r;
}

int feputs(const char *text)
{
    if (trace.fp == nullptr) return 0;
    int r = std::fputs(text, trace.fp);
    core::traceflush(trace.fp);
    return r;
}

int ftputs(const char *text)
{
    if (core::trcfp == nullptr) return 0;
    int r = std::fputs(text, core::trcfp);
    core::traceflush(core::trcfp);
    return r;
}

int ftprintf(const char *fmt, ...)
{
    if (trace.fp == nullptr) return 0;
    va_list ap;
    va_start(ap, fmt);
    int r = std::vfprintf(trace.fp, fmt, ap);
    va_end(ap);
    core::traceflush(trace.fp);
    return r;
}

void fatal(const char *fmt, ...)
{
    std::fprintf(stderr, "ERROR in file %s, line %d\n", errfile, errline);
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(stderr, fmt, ap);
    va_end(ap);
    std::fputs("   exiting...\n", stderr);
    std::fflush(stderr);
    hxexit(1);
}

void wctxbuff()
{
    if (bputs == nullptr) {
        errfile = "wctxbuff";
        errline = __LINE__;
        fatal("bputs() not defined");
    }
    for (const std::string &line : recbuf) {
        if (bputs(line.c_str()) == -1) {
            std::fputs("ERROR wctxbuff(): Unable to write on output file. Program exit\n", stderr);
            hxexit(-1);
        }
        if (line.empty() || line.back() != '\n') bputs("\n");
    }
}

}  // namespace hx

namespace hx::core {

void freerecl()
{
    recbuf.clear();
}

int nolog(const char *, ...)
{
    return 0;
}

}  // namespace hx::core
