#include "driver/instream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/linbuf.h"

namespace hx::driver {

namespace {

constexpr size_t blocksize = size_t{1} << 20;

struct instream {
    std::string name;  // empty for standard input
    std::FILE *f = nullptr;
    std::vector<char> block;
    size_t at = 0, end = 0;
    bool done = false;
    int err = 0;  // errno of a failed read, -1 when the library gave none
    size_t nuls = 0;
    bool ended = false;  // the end was handed to the engine
} in;

const char *reason(int err)
{
    return err > 0 ? std::strerror(err) : "read error";
}

void sayerror()
{
    if (in.name.empty())
        std::fprintf(stderr, "ERROR: Can't read standard input: %s\n", reason(in.err));
    else
        std::fprintf(stderr, "ERROR: Can't read input file %s: %s\n", in.name.c_str(), reason(in.err));
}

// The next block; false at the end of the input or after a failed read.
bool fill()
{
    if (in.done) return false;
    errno = 0;
    const size_t n = std::fread(in.block.data(), 1, in.block.size(), in.f);
    if (n < in.block.size()) {
        in.done = true;
        if (std::ferror(in.f)) in.err = errno != 0 ? errno : -1;
    }
    for (char *p = in.block.data(), *stop = p + n; (p = static_cast<char *>(std::memchr(p, '\0', stop - p)));) {
        *p = ' ';
        ++in.nuls;
    }
    in.at = 0;
    in.end = n;
    return n > 0;
}

}  // namespace

bool openin(const std::string &name)
{
    in.name = name == "-" ? "" : name;
    errno = 0;
    in.f = in.name.empty() ? stdin : std::fopen(in.name.c_str(), "rb");
    if (in.f == nullptr) {
        in.err = errno != 0 ? errno : -1;
        sayerror();
        return false;
    }
    in.block.resize(blocksize);
    fill();
    if (in.err == 0) return true;
    sayerror();
    return false;
}

char *ingets(char *buf)
{
    const size_t most = static_cast<size_t>(linelen - 1);
    size_t n = 0;
    while (n < most) {
        if (in.at == in.end && !fill()) break;
        const char *from = in.block.data() + in.at;
        const size_t avail = std::min(most - n, in.end - in.at);
        const void *lf = std::memchr(from, '\n', avail);
        const size_t k = lf != nullptr ? static_cast<size_t>(static_cast<const char *>(lf) - from) + 1 : avail;
        std::memcpy(buf + n, from, k);
        n += k;
        in.at += k;
        if (lf != nullptr) break;
    }
    if (n == 0) {
        // Said where the input ends, before the run's statistics.
        if (!in.ended && in.nuls > 0)
            std::fprintf(stderr, "WARNING halvex: %zu NUL byte(s) in the input replaced by blanks\n", in.nuls);
        in.ended = true;
        return nullptr;
    }
    buf[n] = '\0';
    return buf;
}

int closein()
{
    if (in.f != nullptr && in.f != stdin) std::fclose(in.f);
    in.f = nullptr;
    if (in.err == 0) return 0;
    sayerror();
    return 1;
}

}  // namespace hx::driver
