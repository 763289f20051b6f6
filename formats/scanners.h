// Line scanners of the readers: tokens at delimiter characters (with
// optional double-quoted tokens), and fixed-width columns under a format.
#pragma once

#include <array>
#include <string>
#include <variant>
#include <vector>

namespace hx::formats {

constexpr int maxtokens = 1024;  // a line holds at most maxtokens - 1 tokens
constexpr int maxtoklen = 1024;  // characters of one token

// The tokens of one line. The caller keeps one record and passes it to every
// call: the token texts keep their storage from line to line.
struct tokrec {
    int count = 0;
    std::vector<std::string> token;  // token[0..count-1]
};

// Splits line at the characters of delims into rec. mode 1: only the first
// token (count 1); mode 2: only the last, in token[0] (count 1 when there
// was one); mode 3: every token in order. With the double quote among the
// delimiters, a quoted text is one token (delimiters inside it included).
// The line ends at its NUL or its first line feed. Returns 1; a token longer
// than maxtoklen characters, or maxtokens tokens, print an ERROR message and
// return 0 with count 0: the caller treats its record as unusable.
int StringTokens(const char *line, const char *delims, tokrec &rec, int mode);

// Where colscanf stores one item: %c a char, %d an int, %ld a long, %f a
// float, %lf a double, %s the field's text unchanged.
using colptr = std::variant<char *, int *, long *, float *, double *, std::string *>;

// Fixed-width columns: "%<width>[.prec][l]<conv>" takes the next width
// columns (no width or 0: one column) and stores them through the next
// pointer; each blank of the format between items skips one column, other
// characters of the format move nothing. The scan ends at the end of the
// format, at an empty field (the line is used up at its end, a line feed or
// a carriage return), at a width of maxtoklen or more, and at a pointer
// whose type does not fit its conversion, and at an integer that its item
// cannot hold. Numbers are read as strtol and strtod read them (leading
// blanks allowed, trailing characters ignored, no number is 0). An unknown conversion character consumes its columns and no
// pointer. Returns the number of items taken.
int colscanv(const char *line, const char *format, const colptr *ptrs, int nptrs);

template <class... P>
int colscanf(const char *line, const char *format, P *...ptrs)
{
    const std::array<colptr, sizeof...(P)> args{colptr(ptrs)...};
    return colscanv(line, format, args.data(), static_cast<int>(args.size()));
}

}  // namespace hx::formats
