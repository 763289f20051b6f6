// Line buffers and sinks: the replaceable reader, output and message slots,
// the formatted output and message printers, the fatal log and the buffer of
// the current input record's lines.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#define HX_PRINTF(f, a) __attribute__((format(printf, f, a)))

namespace hx {

constexpr int linelen = 32768;  // input line buffer: 32767 characters and NUL

// The longest input line a reader is given (16 MiB). No real record needs a
// line near it: a SMILES of the largest structures the writers can hold is
// some ten kilobytes, one of a whole protein a few hundred, and the longest
// data lines of SD files (sequences, fingerprints) stay below a megabyte;
// below it the line costs no more than its own text. A longer line (a damaged
// or binary file: /dev/zero is one endless line) is not held: it is read
// past and refused.
constexpr size_t maxline = size_t{16} << 20;

using bgets_t = char *(*)(char *buf);
using bputs_t = int (*)(const char *text);
typedef int (*tprintf_t)(const char *fmt, ...) HX_PRINTF(1, 2);

// The slots; file-mode defaults until the engine call points them at its texts.
extern bgets_t bgets;
extern bputs_t bputs;
extern bputs_t eputs;
extern tprintf_t tprintf;

// One input line through bgets (bgets hands a longer line over in pieces),
// its line feed kept; false at the end of the input. A line longer than
// maxline is read to its end without being kept: after an ERROR line it
// arrives as an empty line ("\n" where it had a line feed), so that a reader
// counting lines stays in step, and linesrefused grows by one. The record
// loop refuses the record that such a line belongs to. A UTF-8 byte-order
// mark before the first line of an engine call's input is dropped.
bool bgetline(std::string &line);
inline unsigned long linesrefused = 0;

// The message sink writes onto the standard error stream (the halvex
// command): a fatal message meant for both is written once.
inline bool msgonstderr = false;

int bprintf(const char *fmt, ...) HX_PRINTF(1, 2);
// An output text the caller formatted itself, to the output sink with
// bprintf's check of the slot; returns len, the text's length.
int bputtext(const char *text, int len);
int eprintf(const char *fmt, ...) HX_PRINTF(1, 2);

// File-mode streams and sinks.
inline FILE *infp = nullptr;
inline FILE *outfp = nullptr;
char *fbgets(char *buf);
int fbputs(const char *text);
int feputs(const char *text);
int ftputs(const char *text);
int ftprintf(const char *fmt, ...) HX_PRINTF(1, 2);

// Fatal log: the caller sets errfile and errline just before fatal().
inline const char *errfile = "";
inline int errline = 0;
[[noreturn]] void fatal(const char *fmt, ...) HX_PRINTF(1, 2);

// Lines of the current input record, kept while origbuf is on.
inline std::vector<std::string> recbuf;
void wctxbuff();

}  // namespace hx

namespace hx::core {
void freerecl();
int nolog(const char *fmt, ...);  // message hook that prints nothing
}
