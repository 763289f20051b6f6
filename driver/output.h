// Where the halvex command puts what the engine call returns: the output text
// into the output file or standard output, the messages onto standard error.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace hx::driver {

// Output file name, empty for standard output, and the file once opened. The
// file is appended to when the run's options ask for it (-o a).
struct outfile {
    std::string name;
    std::FILE *f = nullptr;
};

// Opens the named output file, as the run's options ask (emptied or appended
// to); false, after a message, when it cannot be opened.
bool openout(outfile &dest);

// Opens the output file when the engine call has read its options, before
// the first record; one that cannot be opened ends the run (exit code 1)
// before any work is done.
void openatstart(outfile &dest);

// Writes out (outlen bytes) and msg, opening the output file first if that is
// not done yet, and closes it; 1, after a message that says what failed, when
// the output could not be written.
int emit(outfile &dest, const char *out, size_t outlen, const char *msg);

// Makes a fatal end during the records keep what was written and said before
// it, by writing the engine call's texts collected so far to dest.
void keeponfatal(outfile &dest);

}  // namespace hx::driver
