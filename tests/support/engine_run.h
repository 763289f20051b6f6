// Runs the engine call on a command line and an input text, as a caller would.
#pragma once

#include <string>

namespace hxtest {

struct result {
    std::string out;
    std::string msg;
};

// One engine call; the texts are copied before the engine releases them.
result run(const std::string &cmdline, const std::string &input);

// The program stamp line carries the date and time: replace them by a fixed text.
std::string maskdates(std::string text);

// The program lines of SD records carry the time of writing: replace it by a fixed text.
std::string maskprog(const std::string &text);

// Contents of a file below the source tree's tests/ folder.
std::string fixture(const std::string &relpath);

// Runs the halvex command with a shell command line (arguments after the
// program); returns its exit code and fills stdout and stderr.
int runcommand(const std::string &args, const std::string &input, std::string &out, std::string &err);

}  // namespace hxtest
