// Clocks: the wall clock of the engine call and the processor clock of the
// record, which the time limits of the build and the ring search count from.
#pragma once

namespace hx {

inline long t0run = 0;  // wall clock (s) at the start of the call
inline long t0rec = 0;  // processor clock (ms) at the start of the record

}  // namespace hx

namespace hx::core {

// Seconds of wall clock since *clock; *clock becomes now.
long elapsed(long *clock);
// Milliseconds of processor clock since *clock; with reset *clock becomes now.
long clockms(long *clock, int reset);
long clockmsr(long *clock);  // clockms with reset
// 1 when the user time limit of a record (-d timeout) is on and has passed
// since the record started.
int timeup();
// Milliseconds left of the user time limit of the record; limit when the
// user time limit is off or leaves more.
long timeleft(long limit);

}  // namespace hx::core
