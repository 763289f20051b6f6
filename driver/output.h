// Where the halvex command puts what the engine makes, as it makes it: the
// output records into the output file or standard output, the messages onto
// standard error, both through large buffers.
#pragma once

#include <cstdio>
#include <string>

namespace hx::driver {

// Output file name, empty for standard output, and the stream once opened.
// The file is appended to when the run's options ask for it (-o a).
struct outfile {
    std::string name;
    std::FILE *f = nullptr;
};

// Opens the named output file, as the run's options ask (emptied or appended
// to); false, after a message, when it cannot be opened or when it is the
// input file (then it is left as it was). Standard output is refused in the
// same way when it is the input file.
bool openout(outfile &dest);

// Makes dest the destination of outputs() and the engine call open it once
// its options are read, before the first record: an output file that cannot
// be opened ends the run (exit code 1) before any work is done.
void openatstart(outfile &dest);

// The output and message slots. What the engine says before its option echo
// is done is held back: a run that ends before it (an option error) writes
// nothing of its own but its error. From there on everything goes out.
int outputs(const char *text);
int msgputs(const char *text);

// Ends a record: the output and the messages go out at once when they go to
// a pipe or a terminal, so that a program on the other end has the answer to
// a record before it sends the next. Files are written in large blocks.
// False once a write of the output has failed: the run ends there.
bool recorddone();

// Writes what is still held, flushes and closes the output; 1, after a
// message that says what failed, when the output could not be written.
int closeout();

// Flushes the engine's trace file; 1, after a message said once for the
// run, when a write of it has failed: the records go on being converted (the
// output is whole), the run ends with exit code 1.
int tracefailure();

// Makes a fatal end after the option echo keep what was written and said
// before it: the held texts are written and the output closed as at the
// normal end. The end after the manual page is the one before the echo
// that writes standard output: one that could not be written ends it with
// exit code 1.
void keeponfatal();

}  // namespace hx::driver
