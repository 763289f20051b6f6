// Line buffers and sinks: the replaceable reader, output and message slots,
// the formatted output and message printers, the fatal log and the buffer of
// the current input record's lines.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#define HX_PRINTF(f, a) __attribute__((format(printf, f, a)))

namespace hx {

constexpr int linelen = 32768;  // input line buffer: 32767 characters and NUL

using bgets_t = char *(*)(char *buf);
using bputs_t = int (*)(const char *text);
typedef int (*tprintf_t)(const char *fmt, ...) HX_PRINTF(1, 2);

// The slots; file-mode defaults until the engine call points them at its texts.
extern bgets_t bgets;
extern bputs_t bputs;
extern bputs_t eputs;
extern tprintf_t tprintf;

// One input line through bgets however long it is (bgets hands a longer
// line over in pieces), its line feed kept; false at the end of the input.
bool bgetline(std::string &line);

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
