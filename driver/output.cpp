#include "driver/output.h"

#include <algorithm>
#include <cstdio>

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

}  // namespace

int emit(const outfile &dest, const char *out, size_t outlen, const char *msg)
{
    if (msg != nullptr) std::fputs(msg, stderr);
    if (out == nullptr) return 0;
    if (dest.name.empty()) {
        const bool ok = putall(out, outlen, stdout);
        return std::fflush(stdout) != 0 || !ok ? 1 : 0;
    }
    std::FILE *f = std::fopen(dest.name.c_str(), hx::genopt.append ? "ab" : "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "ERROR: Can't open output file %s\n", dest.name.c_str());
        return 1;
    }
    const bool ok = putall(out, outlen, f);
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "ERROR: Can't write output file %s\n", dest.name.c_str());
        return 1;
    }
    return 0;
}

namespace {

const outfile *fataldest = nullptr;

void fatalflush(int)
{
    using namespace hx::engine;
    // Before the first record there is nothing of the run's own to keep.
    if (fataldest == nullptr || hx::nread == 0 || apiout == nullptr) return;
    emit(*fataldest, apiout->data, apiout->len, apimsg != nullptr ? apimsg->data : nullptr);
}

}  // namespace

void keeponfatal(const outfile &dest)
{
    fataldest = &dest;
    hx::setexithook(fatalflush);
}

}  // namespace hx::driver
