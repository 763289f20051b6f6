#include "driver/instream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/linbuf.h"
#include "driver/stdstreams.h"

namespace hx::driver {

namespace {

constexpr size_t blocksize = size_t{1} << 20;

struct instream {
    std::string name;  // empty for standard input
    std::FILE *f = nullptr;
    int fd = -1;
    bool regular = false;  // a file (not a pipe or a terminal)
    dev_t dev = 0;
    ino_t ino = 0;
    std::vector<char> block;
    size_t at = 0, end = 0;
    bool done = false;
    int err = 0;  // errno of a failed read, -1 when the library gave none
    size_t nuls = 0;
    bool ended = false;  // the end was handed to the engine
    bool closed = false;  // a standard input that was closed at the start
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

// The next block; false at the end of the input or after a failed read. A
// read takes what is there: from a file a whole block, from a pipe or a
// terminal what has been written so far, so that a record is read as soon
// as it has come, not when a block of them has.
bool fill()
{
    if (in.done) return false;
    ssize_t n;
    do {
        errno = 0;
        n = ::read(in.fd, in.block.data(), in.block.size());
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        in.done = true;
        if (n < 0) in.err = errno != 0 ? errno : -1;
        in.at = in.end = 0;
        return false;
    }
    for (char *p = in.block.data(), *stop = p + n; (p = static_cast<char *>(std::memchr(p, '\0', stop - p)));) {
        *p = ' ';
        ++in.nuls;
    }
    in.at = 0;
    in.end = static_cast<size_t>(n);
    return true;
}

}  // namespace

bool openin(const std::string &name)
{
    in.name = name == "-" ? "" : name;
    // A closed standard input reads as /dev/null: it must not pass for an
    // empty one. It is refused when the run starts (inputready), as a run
    // that reads nothing does not need it; a name (/dev/stdin) that leads to
    // it is refused here, as a missing file is.
    if (in.name.empty() && wasclosed(STDIN_FILENO)) {
        in.closed = true;
        return true;
    }
    if (!in.name.empty() && namesclosed(in.name.c_str())) {
        in.err = EBADF;
        sayerror();
        return false;
    }
    errno = 0;
    in.f = in.name.empty() ? stdin : std::fopen(in.name.c_str(), "rb");
    if (in.f == nullptr) {
        in.err = errno != 0 ? errno : -1;
        sayerror();
        return false;
    }
    in.fd = fileno(in.f);
    struct stat st;
    if (fstat(in.fd, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            in.err = EISDIR;
            sayerror();
            return false;
        }
        in.regular = S_ISREG(st.st_mode);
        in.dev = st.st_dev;
        in.ino = st.st_ino;
    }
    in.block.resize(blocksize);
    // Nothing is read before the engine asks for a line: a run that reads no
    // record (-h, -v, -m, an option error) leaves all of its input to the
    // next reader, as in `while read x; do halvex -v; done < list`, and a
    // program that feeds a pipe may wait for an answer before it writes. A
    // file that cannot be read is still found before the run starts, by a
    // read that does not move its offset.
    if (!in.regular) return true;
    const off_t at = ::lseek(in.fd, 0, SEEK_CUR);
    char probe;
    if (at < 0 || ::pread(in.fd, &probe, 1, at) >= 0) return true;
    in.err = errno != 0 ? errno : -1;
    sayerror();
    return false;
}

namespace {

bool isinputfile(const struct stat &st)
{
    return in.regular && S_ISREG(st.st_mode) && st.st_dev == in.dev && st.st_ino == in.ino;
}

}  // namespace

bool isinput(int fd)
{
    struct stat st;
    return fd >= 0 && fstat(fd, &st) == 0 && isinputfile(st);
}

bool isinputpath(const char *name)
{
    struct stat st;
    return ::stat(name, &st) == 0 && isinputfile(st);
}

bool inputready()
{
    if (!in.closed) return true;
    in.err = EBADF;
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
    in.fd = -1;
    if (in.err == 0) return 0;
    sayerror();
    return 1;
}

}  // namespace hx::driver
