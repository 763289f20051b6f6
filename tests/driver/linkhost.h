// A host program for the tests: starts the host-link driver as a child
// process and talks to it through pipes on its three standard streams, as a
// modelling program does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace hxtest {

// The host's side of the word encoding, written apart from the driver's:
// the host sends every four bytes as one word with the first byte the most
// significant, the last group padded with blanks...
std::string hostwords(std::string_view text);
// ... and reads the driver's words with the first byte the least significant.
// Text that is not whole eight-digit words gives "<not words>".
std::string hostread(std::string_view words);

class linkhost {
public:
    // Starts the driver with these arguments (after the program word) in the
    // working directory.
    explicit linkhost(const std::vector<std::string> &args);
    // Starts another program (a path) the same way.
    linkhost(const std::string &program, const std::vector<std::string> &args);
    ~linkhost();
    linkhost(const linkhost &) = delete;
    linkhost &operator=(const linkhost &) = delete;

    // Writes bytes to the driver's standard input, reading its standard
    // output and error meanwhile, so that neither side blocks the other.
    void send(std::string_view bytes);
    // Reads until the driver's standard error holds text after what the
    // previous waits found; false when the driver ended without it.
    bool waitfor(std::string_view text);
    // Reads until stream (out or err) holds text at least times times;
    // false when the driver closed the stream first or seconds passed (a
    // bound only a driver that waits for ever reaches).
    bool waituntil(const std::string &stream, std::string_view text, size_t times, int seconds);
    // From now on send() writes into the named pipe at path, which the
    // driver reads as its import file, and its standard input is closed.
    void feedfifo(const std::string &path);
    // The driver's peak resident memory so far in KB, read while it runs
    // (it waits for input when the host has sent everything and has seen
    // every result); -1 when it cannot be read.
    long peakkb() const;
    // Closes the driver's input, reads both its streams to their end and
    // reaps it; returns its exit code (-1000 when a signal ended it).
    int finish();

    std::string out;  // the driver's standard output so far
    std::string err;  // its standard error so far

private:
    // Moves what the streams have; false when nothing came within
    // timeoutms (-1: no limit).
    bool pump(int timeoutms = -1);
    void closein();

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string pending_;
    size_t errseen_ = 0;
};

}  // namespace hxtest
