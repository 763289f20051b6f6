// Run control of one engine call: the record loop and its counters.
#pragma once

#include "engine/core/callstate.h"
#include "engine/core/clock.h"

namespace hx {

// Counters of one engine call.
inline unsigned long nread = 0, nconv = 0, ndisc = 0, nerr = 0, niso = 0;

}  // namespace hx

namespace hx::engine {

int halvex(int argc, char **argv);
void resetopt();
int dorecord();
void prepmol();
// Writes the current record or its conformations; false when the writer
// took none of them.
bool putrec();
void putfail();
void runstat();
void setvers(float vers, int bld, const char *date);

}  // namespace hx::engine
