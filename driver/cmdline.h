// The halvex command's own view of its command line: which words are options
// for the engine and which are its input and output file names.
#pragma once

#include <string>
#include <vector>

namespace hx::driver {

struct cmdline {
    std::string engineline;          // program word and options, for the engine call
    std::vector<std::string> files;  // [infile [outfile]]
    std::string misplaced;           // the first option word after a file name, empty if none
};

// Option words follow the engine's syntax: a row letter (d # i o t n) takes a
// value in the same word or the next; -h may be followed by one help word.
// The first word that is not an option starts the file names; "--" ends the
// options. "--help" and "--version" stand for -h and -v. A word that begins
// with '-' after a file name (other than "-", standard input or output) is
// an option in the wrong place, not a file name, unless "--" came first.
cmdline splitcmdline(int argc, const char *const *argv);

}  // namespace hx::driver
