#include "driver/output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/exit.h"
#include "engine/run/mtext.h"
#include "engine/run/options.h"
#include "engine/run/runctl.h"

namespace hx::driver {

namespace {

// Writes n bytes in pieces of 1 MiB: a single write of a text of hundreds of
// megabytes is many times slower on some kernels than the same bytes in pieces.
bool putall(const char *text, size_t n, std::FILE *f)
{
    constexpr size_t piece = size_t{1} << 20;
    for (size_t at = 0; at < n; at += piece) {
        const size_t k = std::min(piece, n - at);
        if (std::fwrite(text + at, 1, k, f) != k) return false;
    }
    return true;
}

// The reason of the last failed call, or a general one when the library did
// not leave one.
const char *reason(int err)
{
    return err != 0 ? std::strerror(err) : "write error";
}

}  // namespace

bool openout(outfile &dest)
{
    if (dest.f != nullptr || dest.name.empty()) return true;
    errno = 0;
    dest.f = std::fopen(dest.name.c_str(), hx::genopt.append ? "ab" : "wb");
    if (dest.f != nullptr) return true;
    std::fprintf(stderr, "ERROR: Can't open output file %s: %s\n", dest.name.c_str(), reason(errno));
    return false;
}

int emit(outfile &dest, const char *out, size_t outlen, const char *msg)
{
    if (msg != nullptr) std::fputs(msg, stderr);
    if (out == nullptr) return 0;
    errno = 0;
    if (dest.name.empty()) {
        const bool ok = putall(out, outlen, stdout);
        if (std::fflush(stdout) == 0 && ok) return 0;
        std::fprintf(stderr, "ERROR: Can't write standard output: %s\n", reason(errno));
        return 1;
    }
    if (!openout(dest)) return 1;
    const bool ok = putall(out, outlen, dest.f);
    const int err = errno;
    const bool closed = std::fclose(dest.f) == 0;
    dest.f = nullptr;
    if (!ok || !closed) {
        std::fprintf(stderr, "ERROR: Can't write output file %s: %s\n", dest.name.c_str(), reason(ok ? errno : err));
        return 1;
    }
    return 0;
}

namespace {

outfile *startdest = nullptr;

void openstart()
{
    if (startdest != nullptr && !openout(*startdest)) hx::hxexit(1);
}

outfile *fataldest = nullptr;

void fatalflush(int)
{
    using namespace hx::engine;
    // Before the first record there is nothing of the run's own to keep.
    if (fataldest == nullptr || hx::nread == 0 || apiout == nullptr) return;
    emit(*fataldest, apiout->data, apiout->len, apimsg != nullptr ? apimsg->data : nullptr);
}

}  // namespace

void openatstart(outfile &dest)
{
    startdest = &dest;
    hx::engine::apistart = openstart;
}

void keeponfatal(outfile &dest)
{
    fataldest = &dest;
    hx::setexithook(fatalflush);
}

}  // namespace hx::driver
