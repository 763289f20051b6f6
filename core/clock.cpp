#include "core/clock.h"

#include <ctime>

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

}  // namespace hx::core
