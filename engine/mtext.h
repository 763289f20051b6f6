// Memory text streams and the engine call.
#pragma once

#include <cstddef>

#include "core/linbuf.h"

namespace hx::engine {

struct mtext {
    char *data = nullptr;
    int mode = 0;     // 1 read, 2 write
    char *cur = nullptr;
    size_t len = 0;   // length of the text
    size_t cap = 0;   // size of the block as the stream counts it (32768-byte steps)
    size_t room = 0;  // bytes actually allocated, at least cap
};

constexpr int mtextstep = 32768;
constexpr int maxwords = 1024;

mtext *mopen(char *text, const char *mode);
void mclose(mtext *m);
char *mgets(char *buf, int n, mtext *m);
int mputs(const char *text, mtext *m);

inline mtext *apiin = nullptr, *apiout = nullptr, *apimsg = nullptr;
void freetxt();
void opentxt(char *input);
void gettxt(char **out, char **msg);
char *mbgets(char *buf);
int mbputs(const char *text);
int meputs(const char *text);

// Called by the engine call once its options are read, before the first
// record (null: nothing): a program around the engine opens its output there,
// so that an output it cannot write is found before any work is done.
inline void (*apistart)() = nullptr;
// Called by the engine call after each record (null: nothing): a program
// around the engine passes that record's output on; false ends the run
// there (its output cannot be written), with the statistics of the records
// read so far.
inline bool (*apirecord)() = nullptr;

// The engine call on the caller's own slots: the reader hands the input over
// line by line (as mbgets does: a line feed kept, at most linelen - 1 bytes a
// piece), the sinks take the output and the messages as they are made, so a
// caller can read, convert and write its records one after another. The
// command line is a heap block the call releases, as for runapi.
void runslots(char *cmdline, bgets_t reader, bputs_t out, bputs_t msg);

}  // namespace hx::engine

// The engine entry: options in cmdline (a heap block the engine releases),
// the whole input text; the output and message texts stay owned by the engine
// until the next call. A null cmdline only releases the previous call's texts.
extern "C" void runapi(char *cmdline, char *input, char **out, char **msg);
