// Python scripts of the source tree run as a test step: the comparisons with
// RDKit run /usr/bin/python3 and skip when it has no RDKit.
#pragma once

#include <string>

namespace hxtest {

// 1 when /usr/bin/python3 can import RDKit.
bool haverdkit();

// Runs the script (a path below the source tree's top) with the arguments
// given; out receives what it printed to both streams. Returns its exit
// code, -1 when it could not run.
int runscript(const std::string &script, const std::string &args, std::string &out);

}  // namespace hxtest
