/*
 * Measures elapsed time and checks it against the time limit of a record. elapsed counts
 * wall-clock seconds, the other functions milliseconds of processor time, so one clock variable
 * must not serve both.
 */
#include "core/clock.h"

#include <algorithm>
#include <ctime>

#include "core/optblocks.h"

namespace hx::core {

namespace {

long nowms()
{
    return static_cast<long>(std::clock() / (CLOCKS_PER_SEC / 1000));
}

}  // namespace

long elapsed(long *clock)
{
    long now = static_cast<long>(std::time(nullptr));
    long d = now - *clock;
    *clock = now;
    return d;
}

long clockms(long *clock, int reset)
{
    long now = nowms();
    long d = now - *clock;
    if (reset) *clock = now;
    return d;
}

long clockmsr(long *clock)
{
    return clockms(clock, 1);
}

int timeup()
{
    return drvopt.toon && clockms(&t0rec, 0) > drvopt.timeout ? 1 : 0;
}

long timeleft(long limit)
{
    if (!drvopt.toon) return limit;
    // An overrun gives 0; limit must not be negative.
    return std::clamp(drvopt.timeout - clockms(&t0rec, 0), 0L, limit);
}

}  // namespace hx::core
