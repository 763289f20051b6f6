// The halvex command: reads the input from the file named on the command line
// or from standard input, runs the engine over it, writes the output to the
// named output file or standard output and the messages to standard error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "driver/cmdline.h"
#include "engine/exit.h"
#include "engine/mtext.h"
#include "engine/options.h"
#include "engine/runctl.h"

namespace {

std::string outname;  // output file, empty for standard output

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

// Writes the output text to the output file or standard output and the
// message text to standard error; 1 when the output could not be written.
int emit(const char *out, size_t outlen, const char *msg)
{
    if (msg != nullptr) std::fputs(msg, stderr);
    if (out == nullptr) return 0;
    if (outname.empty()) {
        const bool ok = putall(out, outlen, stdout);
        return std::fflush(stdout) != 0 || !ok ? 1 : 0;
    }
    std::FILE *f = std::fopen(outname.c_str(), hx::genopt.append ? "ab" : "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "ERROR: Can't open output file %s\n", outname.c_str());
        return 1;
    }
    const bool ok = putall(out, outlen, f);
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "ERROR: Can't write output file %s\n", outname.c_str());
        return 1;
    }
    return 0;
}

// A fatal end during the records keeps what was written and said before it.
void fatalflush(int)
{
    using namespace hx::engine;
    if (hx::nread == 0 || apiout == nullptr) return;
    emit(apiout->data, apiout->len, apimsg != nullptr ? apimsg->data : nullptr);
}

// Reads the whole stream into text in large blocks; a stream of known size
// gets its room at once, so that the text is held only once, not copied.
bool readall(std::istream &in, std::string &text)
{
    text.clear();
    const std::istream::pos_type start = in.tellg();
    if (start != std::istream::pos_type(-1) && in.seekg(0, std::ios::end)) {
        const std::streamoff size = in.tellg() - start;
        in.seekg(start);
        if (size > 0) text.reserve(static_cast<size_t>(size));
    }
    in.clear();
    static char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<size_t>(in.gcount()));
    return !in.bad();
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
        std::ifstream in(c.files[0], std::ios::binary);
        if (!in || !readall(in, input)) {
            std::fprintf(stderr, "ERROR: Can't read input file %s\n", c.files[0].c_str());
            return 1;
        }
    } else {
        std::ios::sync_with_stdio(false);
        if (!readall(std::cin, input)) {
            std::fprintf(stderr, "ERROR: Can't read standard input\n");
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
    if (c.files.size() == 2) outname = c.files[1];
    hx::setexithook(fatalflush);
    char *out = nullptr;
    char *msg = nullptr;
    runapi(cmd, input.data(), &out, &msg);

    const int rc = emit(out, hx::engine::apiout != nullptr ? hx::engine::apiout->len : 0, msg);
    runapi(nullptr, nullptr, nullptr, nullptr);
    return rc;
}
