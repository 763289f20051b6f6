// Runs the engine call on a command line and an input text, as a caller would.
#pragma once

#include <string>

namespace hxtest {

struct result {
    std::string out;
    std::string msg;
};

// One engine call; the texts are copied before the engine releases them,
// with their time stamps masked (maskstamps), so that no comparison of what
// it returns depends on the clock.
result run(const std::string &cmdline, const std::string &input);
// The same with the texts as the engine wrote them, for tests of the time
// stamps themselves.
result runraw(const std::string &cmdline, const std::string &input);

// Every time stamp the writers put in, replaced by a fixed text: the date
// and time of the program stamp line (CTX history, option echo) by
// "DD. MM. YYYY hh:mm", the date and time of the second line of every MDL
// molfile the engine wrote by "MMDDYYHHmm", the date of a PDB HEADER line
// by "YY-MM-DD".
std::string maskstamps(std::string text);
constexpr const char *maskedmdl = "MMDDYYHHmm";
constexpr const char *maskedpdb = "YY-MM-DD";

// Contents of a file below the source tree's tests/ folder.
std::string fixture(const std::string &relpath);

// Runs the halvex command with a shell command line (arguments after the
// program, in a directory of its own, with input as standard input); returns
// its exit code and fills stdout and stderr, time stamps masked. A
// redirection in args takes the place of that of the same stream.
int runcommand(const std::string &args, const std::string &input, std::string &out, std::string &err);

}  // namespace hxtest
