#include "driver/output.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/exit.h"
#include "core/linbuf.h"
#include "core/tracefile.h"
#include "driver/instream.h"
#include "driver/stdstreams.h"
#include "engine/mtext.h"
#include "engine/options.h"
#include "engine/runctl.h"

namespace hx::driver {

namespace {

// Writes go out in pieces of this size: a single write of a text of hundreds
// of megabytes is many times slower on some kernels than the same bytes in
// pieces, and a line at a time is slower still.
constexpr size_t bufsize = size_t{1} << 20;
// Messages come in many short lines: one write each would be slow.
constexpr size_t msgbufsize = size_t{1} << 16;

outfile *dest = nullptr;
std::FILE *to = nullptr;   // the output stream once known
std::string heldout, heldmsg;
bool holding = true;       // the option echo is not done yet
bool failed = false;       // a write failed: the rest of the output is dropped
int writeerr = 0;
bool liveout = false;      // the output is a pipe or a terminal
bool livemsg = false;      // the messages are
bool tried = false;        // the output of a record has been written out once
bool tracelost = false;    // a write of the trace file failed, and that was said

// The reason of the last failed call, or a general one when the library did
// not leave one.
const char *reason(int err)
{
    return err != 0 ? std::strerror(err) : "write error";
}

// Gives stream f a buffer of n bytes, allocated once for the stream and kept
// for the process (a stream still open at the exit is flushed from it then).
// A null buffer would not do: the library then takes a block of its own
// size (a page), whatever size it is asked for.
void givebuffer(std::FILE *f, char *&block, size_t n)
{
    if (block == nullptr) block = new char[n];
    std::setvbuf(f, block, _IOFBF, n);
}

// A pipe, a socket or a terminal: someone may be waiting on the other end.
bool live(int fd)
{
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(fd);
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

void release()
{
    holding = false;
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

// The manual page is written to standard output before the option echo: it
// is an output like any other, and one that could not be written ends the
// run with its message and exit code 1.
void manpagewritten()
{
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (flushed && !wasclosed(STDOUT_FILENO)) return;
    std::fprintf(stderr, "ERROR: Can't write standard output: %s\n", reason(flushed ? EBADF : errno));
    hx::hxexit(1);
}

void fatalflush(int code)
{
    // Before the option echo is done there is nothing of the run's own to
    // keep: an option error says its error alone. The one end there that is
    // not an error is that of the manual page.
    if (holding) {
        if (code == 0) manpagewritten();
        return;
    }
    closeout();
    tracefailure();
}

// True when name and the output are the same file. Before the output is
// opened only its name tells: an output file that is not there yet is the
// trace file when both names lead to the same place.
bool isoutput(const char *name)
{
    if (dest == nullptr) return false;
    struct stat tr, out;
    const bool there = ::stat(name, &tr) == 0;
    if (dest->name.empty()) return there && fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode) &&
                                   out.st_dev == tr.st_dev && out.st_ino == tr.st_ino;
    if (::stat(dest->name.c_str(), &out) == 0) return there && out.st_dev == tr.st_dev && out.st_ino == tr.st_ino;
    if (there) return false;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(fs::absolute(name, ec), ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(fs::absolute(dest->name, ec), ec);
    return !ec && a == b;
}

// The engine opens its trace file (emptied) once the options are read,
// before the output: a trace file that is the input or the output would
// destroy it or write into it. The run ends as for an output that is the
// input, before anything is written.
const char *tracecheck(const char *name)
{
    const char *what = isinputpath(name) ? "the input file" : isoutput(name) ? "the output file" : nullptr;
    if (what != nullptr) {
        std::fprintf(stderr, "ERROR: Can't write trace file %s: it is %s\n", name, what);
        hx::hxexit(1);
    }
    return nullptr;
}

}  // namespace

bool openout(outfile &d)
{
    if (d.f != nullptr) return true;
    if (d.name.empty()) {
        // A closed standard output is kept on /dev/null: written there, the
        // records would be lost without a word.
        if (wasclosed(STDOUT_FILENO)) {
            std::fprintf(stderr, "ERROR: Can't write standard output: %s\n", reason(EBADF));
            return false;
        }
        // Output into the input file would eat it as it is read.
        if (isinput(STDOUT_FILENO)) {
            std::fprintf(stderr, "ERROR: Can't write standard output: it is the input file\n");
            return false;
        }
        liveout = live(STDOUT_FILENO);
        return true;
    }
    if (namesclosed(d.name.c_str())) {
        std::fprintf(stderr, "ERROR: Can't write output file %s: %s\n", d.name.c_str(), reason(EBADF));
        return false;
    }
    // The file is opened without emptying it, so that it can be compared
    // with the input (by device and inode: links and other spellings of the
    // name are the same file) before it is touched.
    const bool append = hx::genopt.append != 0;
    errno = 0;
    const int fd = ::open(d.name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0), 0666);
    if (fd < 0) {
        std::fprintf(stderr, "ERROR: Can't open output file %s: %s\n", d.name.c_str(), reason(errno));
        return false;
    }
    if (isinput(fd)) {
        ::close(fd);
        std::fprintf(stderr, "ERROR: Can't write output file %s: it is the input file\n", d.name.c_str());
        return false;
    }
    struct stat st;
    errno = 0;
    if (!append && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        std::fprintf(stderr, "ERROR: Can't open output file %s: %s\n", d.name.c_str(), reason(err));
        return false;
    }
    d.f = ::fdopen(fd, append ? "ab" : "wb");
    if (d.f == nullptr) {
        const int err = errno;
        ::close(fd);
        std::fprintf(stderr, "ERROR: Can't open output file %s: %s\n", d.name.c_str(), reason(err));
        return false;
    }
    // One output file at a time: its block is the next one's.
    static char *block = nullptr;
    givebuffer(d.f, block, bufsize);
    liveout = live(fd);
    return true;
}

namespace {

void openstart()
{
    if (!inputready() || (dest != nullptr && !openout(*dest))) hx::hxexit(1);
}

}  // namespace

void openatstart(outfile &d)
{
    dest = &d;
    holding = true;
    tried = false;
    tracelost = false;
    static char *msgblock = nullptr;
    if (msgblock == nullptr) givebuffer(stderr, msgblock, msgbufsize);
    // Given before the engine writes anything: the manual page goes there
    // too.
    static char *outblock = nullptr;
    if (d.name.empty() && outblock == nullptr) givebuffer(stdout, outblock, bufsize);
    livemsg = live(STDERR_FILENO);
    hx::msgonstderr = true;
    hx::engine::echodone = release;
    hx::engine::apistart = openstart;
    hx::engine::apirecord = recorddone;
    hx::core::tracerefused = tracecheck;
}

int outputs(const char *text)
{
    if (holding) {
        heldout += text;
        return 1;
    }
    put(text, std::strlen(text));
    return 1;
}

int msgputs(const char *text)
{
    if (holding) {
        heldmsg += text;
        return 1;
    }
    std::fputs(text, stderr);
    return 1;
}

bool recorddone()
{
    // The first output is written out at once, so that an output that takes
    // nothing (a full device) ends the run after one record, not after a
    // block of them.
    if ((liveout || !tried) && to != nullptr && !failed) {
        tried = true;
        errno = 0;
        if (std::fflush(to) != 0) {
            failed = true;
            writeerr = errno;
        }
    }
    tracefailure();
    if (livemsg) std::fflush(stderr);
    return !failed;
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

int tracefailure()
{
    if (tracelost) return 1;
    int err = 0;
    const char *name = hx::core::tracefailed(err);
    if (name == nullptr) return 0;
    tracelost = true;
    std::fprintf(stderr, "ERROR: Can't write trace file %s: %s\n", name, reason(err));
    return 1;
}

void keeponfatal()
{
    hx::setexithook(fatalflush);
}

}  // namespace hx::driver
