// Run control of one engine call: counters, clocks, per-call switches and the
// record loop.
#pragma once

namespace hx {

// Counters of one engine call.
inline unsigned long nread = 0, nconv = 0, ndisc = 0, nerr = 0, niso = 0, ludirec = 0;
inline int ncalls = 0;          // engine calls since the process started
inline long t0run = 0;          // wall clock (s) at the start of the call
inline long t0rec = 0;          // processor clock (ms) at the start of the record
inline unsigned long confstat[101] = {};

// Version data.
inline float version = 0.0f;
inline int build = 0;
inline char versdate[16] = {};
inline char verstext[48] = {};

// Per-call switches.
inline int origbuf = 1;
inline int failbuf = 0;
inline int mdlname = 0;
inline int mdlpass = 1;
inline int sybtermon = 0, wenergy = 0, flexxsyb = 0;
inline int modified = 0;        // structure no longer matches the buffered input lines
inline char progline[96] = {};  // program line of the SD and RD writers

}  // namespace hx

namespace hx::engine {

int halvex(int argc, char **argv);
void resetopt();
int dorecord();
void prepmol();
void putrec();
void putfail();
void runstat();
void setvers(float vers, int bld, const char *date);
long elapsed(long *clock);
long clockms(long *clock, int reset);
long clockmsr(long *clock);

}  // namespace hx::engine
