// Where the halvex command puts what the engine call returns: the output text
// into the output file or standard output, the messages onto standard error.
#pragma once

#include <cstddef>
#include <string>

namespace hx::driver {

// Output file name, empty for standard output. The file is appended to when
// the run's options ask for it (-o a).
struct outfile {
    std::string name;
};

// Writes out (outlen bytes) and msg; 1 when the output could not be written.
int emit(const outfile &dest, const char *out, size_t outlen, const char *msg);

// Makes a fatal end during the records keep what was written and said before
// it, by writing the engine call's texts collected so far to dest.
void keeponfatal(const outfile &dest);

}  // namespace hx::driver
