// The halvex command: reads the input from the file named on the command line
// or from standard input, runs the engine over it, writes the output to the
// named output file or standard output and the messages to standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "driver/cmdline.h"
#include "driver/output.h"
#include "engine/run/mtext.h"
#include "engine/run/runctl.h"

namespace {

// Reads the whole stream into text in large blocks; a stream of known size
// gets its room at once, so that the text is held only once, not copied. A
// size no text can have (a directory reports one) is not taken: the read
// then says what the stream is.
bool readall(std::istream &in, std::string &text)
{
    text.clear();
    const std::istream::pos_type start = in.tellg();
    if (start != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::streamoff size = in.tellg() - start;
        in.seekg(start);
        if (size > 0) {
            try {
                text.reserve(static_cast<size_t>(size));
            } catch (const std::exception &) {
            }
        }
    }
    in.clear();
    static char block[1 << 16];
    errno = 0;
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<size_t>(in.gcount()));
    return !in.bad();
}

// Why the last read failed, as the system says it.
const char *readerror()
{
    return errno != 0 ? std::strerror(errno) : "read error";
}

}  // namespace

int main(int argc, char **argv)
{
    hx::driver::cmdline c = hx::driver::splitcmdline(argc, argv);
    if (c.files.size() > 2) {
        std::fprintf(stderr, "ERROR: At most an input and an output file name may be given\n");
        std::fprintf(stderr, "Type \"halvex -h\" for online help\n");
        return 1;
    }
    std::string input;
    if (!c.files.empty() && c.files[0] != "-") {
        errno = 0;
        std::ifstream in(c.files[0], std::ios::binary);
        if (!in || !readall(in, input)) {
            std::fprintf(stderr, "ERROR: Can't read input file %s: %s\n", c.files[0].c_str(), readerror());
            return 1;
        }
    } else {
        std::ios::sync_with_stdio(false);
        if (!readall(std::cin, input)) {
            std::fprintf(stderr, "ERROR: Can't read standard input: %s\n", readerror());
            return 1;
        }
    }
    // The engine takes a C text: NUL bytes of a damaged file become blanks so
    // that the records after them are still read.
    size_t nuls = 0;
    for (char &ch : input)
        if (ch == '\0') {
            ch = ' ';
            ++nuls;
        }
    if (nuls > 0) std::fprintf(stderr, "WARNING halvex: %zu NUL byte(s) in the input replaced by blanks\n", nuls);

    char *cmd = static_cast<char *>(std::malloc(c.engineline.size() + 1));
    std::memcpy(cmd, c.engineline.c_str(), c.engineline.size() + 1);
    hx::driver::outfile dest;
    if (c.files.size() == 2) dest.name = c.files[1];
    hx::driver::openatstart(dest);
    hx::driver::keeponfatal(dest);
    char *out = nullptr;
    char *msg = nullptr;
    runapi(cmd, input.data(), &out, &msg);

    const int rc = hx::driver::emit(dest, out, hx::engine::apiout != nullptr ? hx::engine::apiout->len : 0, msg);
    runapi(nullptr, nullptr, nullptr, nullptr);
    return rc;
}
