// The standard streams a program was started with. One that is closed
// (`prog >&-`) leaves its descriptor free, and the next file opened would
// take it: the trace file would receive the output, an output file the
// messages. Such a stream is kept on /dev/null instead, and remembered, so
// that an input or output that is it can be refused.
#pragma once

namespace hx::driver {

// Puts /dev/null on each of the descriptors 0, 1 and 2 that is closed. False,
// after a message, when /dev/null cannot be opened.
bool guardstd();

// True when descriptor fd (0, 1 or 2) was closed when guardstd() ran.
bool wasclosed(int fd);

// True when the file name leads, through the system's links to the
// standard streams (/dev/stdout, /dev/fd/1, /proc/self/fd/1, or a link to
// one of them), to a stream that was closed: opened, it would be the
// /dev/null that holds its place.
bool namesclosed(const char *name);

}  // namespace hx::driver
