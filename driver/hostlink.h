// The host-link driver: runs the engine for a host program that starts it as
// a child process and talks to it through its standard streams.
#pragma once

#include <climits>
#include <string>

namespace hx::driver {

// The driver's three arguments: mode, record count and file name.
struct hlargs {
    char mode = 0;                    // 'l' import: file to host; 's' export: host to file
    unsigned long limit = ULONG_MAX;  // records to import
    std::string file;
};

// Fills a from the command line; false when it is not one the driver takes.
bool hlparse(int argc, const char *const *argv, hlargs &a);

// Import mode: every record of file (up to limit) through the engine, each
// result to the host in words on standard output, the engine's messages in an
// error report on standard error. Returns the exit code.
int hlimport(const std::string &file, unsigned long limit);

// Export mode: SD records from the host in words on standard input through the
// engine, the results into file, the messages in error reports on standard
// error. Returns the exit code.
int hlexport(const std::string &file);

// Tells the host that the link failed and ends the process with code -1.
[[noreturn]] void hlerror();

}  // namespace hx::driver
