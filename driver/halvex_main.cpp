// The halvex command: reads the input from the file named on the command line
// or from standard input, runs the engine over it and writes the output to the
// named output file or standard output and the messages to standard error,
// record after record: only a block of the input and of the output is held
// at a time, whatever the size of the file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/cmdline.h"
#include "driver/instream.h"
#include "driver/output.h"
#include "driver/stdstreams.h"
#include "engine/mtext.h"

int main(int argc, char **argv)
{
    if (!hx::driver::guardstd()) return 1;
    hx::driver::cmdline c = hx::driver::splitcmdline(argc, argv);
    if (!c.misplaced.empty()) {
        std::fprintf(stderr, "ERROR: Option %s after the file names; options come first\n", c.misplaced.c_str());
        std::fprintf(stderr, "Type \"halvex -h\" for online help\n");
        return 1;
    }
    if (c.files.size() > 2) {
        std::fprintf(stderr, "ERROR: At most an input and an output file name may be given\n");
        std::fprintf(stderr, "Type \"halvex -h\" for online help\n");
        return 1;
    }
    if (!hx::driver::openin(c.files.empty() ? "" : c.files[0])) return 1;

    char *cmd = static_cast<char *>(std::malloc(c.engineline.size() + 1));
    std::memcpy(cmd, c.engineline.c_str(), c.engineline.size() + 1);
    hx::driver::outfile dest;
    // "-" is standard output here as it is standard input before it.
    if (c.files.size() == 2 && c.files[1] != "-") dest.name = c.files[1];
    hx::driver::openatstart(dest);
    hx::driver::keeponfatal();
    hx::engine::runslots(cmd, hx::driver::ingets, hx::driver::outputs, hx::driver::msgputs);
    const int outrc = hx::driver::closeout();
    const int inrc = hx::driver::closein();
    const int tracerc = hx::driver::tracefailure();
    return inrc != 0 || outrc != 0 || tracerc != 0 ? 1 : 0;
}
