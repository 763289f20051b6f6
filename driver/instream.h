// The halvex command's input: a file or standard input read in large blocks
// and handed to the engine line by line, so that only a block of it is held
// at a time however large it is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace hx::driver {

// Opens the named input file (empty or "-": standard input); nothing is read
// before the engine asks for a line. False, after a message that says why,
// when it cannot be read.
bool openin(const std::string &name);

// False, after its message, when the input is a standard input that was
// closed: the run ends before its first record. A run that reads no record
// (-h, -v, -m, an option error) ends before it asks.
bool inputready();

// True when fd is open on the input file itself (the same file on the same
// device, by whatever name or link it was reached); never for an input that
// is not a file.
bool isinput(int fd);
// The same for the file that name reaches (links followed).
bool isinputpath(const char *name);

// The reader slot: the next line of the input with its line feed, as the
// engine call hands over a text (no line end is changed; a line longer than
// the engine's line buffer comes in pieces); null at the end of the input.
// NUL bytes of a damaged file become blanks, so the records after them are
// still read; their count is said where the input ends.
char *ingets(char *buf);

// Closes the input; 1, after a message, when a read of the input failed
// (the run has converted what came before it), else 0.
int closein();

}  // namespace hx::driver
