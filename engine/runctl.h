// Run control of one engine call: the record loop and its counters.
#pragma once

#include "core/callstate.h"
#include "core/clock.h"

namespace hx {

// Counters of one engine call.
inline unsigned long nread = 0, nconv = 0, ndisc = 0, nerr = 0, niso = 0;

}  // namespace hx

namespace hx::engine {

int halvex(int argc, char **argv);
// Called by halvex once the option echo is written (null: nothing): from
// there on the run's messages belong to it, whatever ends it. A program that
// held them back, so that an option error says only its error, hands them
// out.
inline void (*echodone)() = nullptr;
void resetopt();
// Makes the next engine call a first call again, as in a process that has
// not called the engine yet: options from their defaults, header and tables
// (built in, or the files of -# rcfg) loaded anew. The call count goes on, so
// what the readers keep per call is still told apart. For test harnesses
// that run many independent cases in one process.
void freshstart();
// Makes the engine ready for a new record: what one record leaves behind
// (the molecule and its lists, coordinates and work arrays, the property
// list, the CTX reader's kept values, the 3D build's isomers and
// conformations, the free text lines and energy) is released, each layer's
// part by its own routine, and the ring system of the conformation analysis
// is the call's again. The torsion records stay until the next molecule's
// geometry set-up replaces them. The record loop calls it before each
// record; a test may call it to start from a clean engine.
void resetrecord();
int dorecord();
void prepmol();
// Writes the current record or its conformations; false when the writer
// took none of them.
bool putrec();
void putfail();
void runstat();
void setvers(float vers, int bld, const char *date);

}  // namespace hx::engine
