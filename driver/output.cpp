#include "driver/output.h"

#include <cerrno>
#include <cstring>

#include "core/exit.h"
#include "engine/mtext.h"
#include "engine/options.h"
#include "engine/runctl.h"

namespace hx::driver {

namespace {

// Writes go out in pieces of this size: a single write of a text of hundreds
// of megabytes is many times slower on some kernels than the same bytes in
// pieces, and a line at a time is slower still.
constexpr size_t bufsize = size_t{1} << 20;

outfile *dest = nullptr;
std::FILE *to = nullptr;   // the output stream once known
std::string heldout, heldmsg;
bool failed = false;       // a write failed: the rest of the output is dropped
int writeerr = 0;

// The reason of the last failed call, or a general one when the library did
// not leave one.
const char *reason(int err)
{
    return err != 0 ? std::strerror(err) : "write error";
}

void put(const char *text, size_t n)
{
    if (failed || n == 0) return;
    if (to == nullptr) {
        if (dest == nullptr || !openout(*dest)) hx::hxexit(1);
        to = dest->name.empty() ? stdout : dest->f;
    }
    errno = 0;
    if (std::fwrite(text, 1, n, to) != n) {
        failed = true;
        writeerr = errno;
    }
}

// Before the first record the texts are held; from then on they go out.
bool holding()
{
    return hx::nread == 0;
}

void release()
{
    if (!heldmsg.empty()) {
        std::fputs(heldmsg.c_str(), stderr);
        heldmsg.clear();
        heldmsg.shrink_to_fit();
    }
    if (!heldout.empty()) {
        put(heldout.data(), heldout.size());
        heldout.clear();
        heldout.shrink_to_fit();
    }
}

void fatalflush(int)
{
    // Before the first record there is nothing of the run's own to keep.
    if (holding()) return;
    closeout();
}

}  // namespace

bool openout(outfile &d)
{
    if (d.f != nullptr) return true;
    if (d.name.empty()) {
        static bool buffered = false;
        if (!buffered) std::setvbuf(stdout, nullptr, _IOFBF, bufsize);
        buffered = true;
        return true;
    }
    errno = 0;
    d.f = std::fopen(d.name.c_str(), hx::genopt.append ? "ab" : "wb");
    if (d.f != nullptr) {
        std::setvbuf(d.f, nullptr, _IOFBF, bufsize);
        return true;
    }
    std::fprintf(stderr, "ERROR: Can't open output file %s: %s\n", d.name.c_str(), reason(errno));
    return false;
}

namespace {

void openstart()
{
    if (dest != nullptr && !openout(*dest)) hx::hxexit(1);
}

}  // namespace

void openatstart(outfile &d)
{
    dest = &d;
    // Messages come in many short lines: one write each would be slow.
    static bool buffered = false;
    if (!buffered) std::setvbuf(stderr, nullptr, _IOFBF, size_t{1} << 16);
    buffered = true;
    hx::engine::apistart = openstart;
}

int outputs(const char *text)
{
    if (holding()) {
        heldout += text;
        return 1;
    }
    release();
    put(text, std::strlen(text));
    return 1;
}

int msgputs(const char *text)
{
    if (holding()) {
        heldmsg += text;
        return 1;
    }
    release();
    std::fputs(text, stderr);
    return 1;
}

int closeout()
{
    release();
    if (dest == nullptr) return 0;
    int rc = 0;
    if (dest->name.empty()) {
        errno = 0;
        const bool flushed = to == nullptr || std::fflush(stdout) == 0;
        if (failed || !flushed) {
            std::fprintf(stderr, "ERROR: Can't write standard output: %s\n", reason(failed ? writeerr : errno));
            rc = 1;
        }
    } else if (dest->f != nullptr) {
        errno = 0;
        const bool closed = std::fclose(dest->f) == 0;
        const int err = errno;
        dest->f = nullptr;
        if (failed || !closed) {
            std::fprintf(stderr, "ERROR: Can't write output file %s: %s\n", dest->name.c_str(),
                         reason(failed ? writeerr : err));
            rc = 1;
        }
    }
    dest = nullptr;
    to = nullptr;
    return rc;
}

void keeponfatal()
{
    hx::setexithook(fatalflush);
}

}  // namespace hx::driver
