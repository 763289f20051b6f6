// A clock for the test suite, loaded into every test process with
// LD_PRELOAD: each reading of the local time lies 61 seconds after the one
// before, so that any two time stamps differ in their minute. A comparison
// of outputs that does not mask a time stamp then fails every time, not
// only when the clock passes a minute between two runs. Elapsed times,
// which come from time() and clock(), are not touched.
#include <dlfcn.h>

#include <atomic>
#include <ctime>

namespace {

std::atomic<long> readings{0};

}  // namespace

extern "C" struct tm *localtime_r(const time_t *t, struct tm *out) noexcept
{
    using fn = struct tm *(*)(const time_t *, struct tm *);
    static const fn real = reinterpret_cast<fn>(dlsym(RTLD_NEXT, "localtime_r"));
    const time_t later = *t + 61 * readings++;
    return real(&later, out);
}

extern "C" struct tm *localtime(const time_t *t) noexcept
{
    static thread_local struct tm result;
    return localtime_r(t, &result);
}
