#include "formats/fieldtext.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace hx::formats {

namespace {

constexpr char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Decimal digits of n, right-aligned ending just before end; returns the first.
char *digits(uint32_t n, char *end)
{
    while (n >= 100) {
        const uint32_t k = (n % 100) * 2;
        n /= 100;
        *--end = pairs[k + 1];
        *--end = pairs[k];
    }
    if (n >= 10) {
        *--end = pairs[n * 2 + 1];
        *--end = pairs[n * 2];
    } else {
        *--end = static_cast<char>('0' + n);
    }
    return end;
}

}  // namespace

char *fmtintwide(int v, int width, char *out)
{
    char tmp[16];
    char *end = tmp + sizeof tmp;
    // The magnitude on unsigned: the most negative int has no positive twin.
    const uint32_t mag = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    char *p = digits(mag, end);
    if (v < 0) *--p = '-';
    for (long pad = width - (end - p); pad > 0; --pad) *out++ = ' ';
    while (p < end) *out++ = *p++;
    return out;
}

int fmtcoord(double v, char *out)
{
    // Coordinates not yet generated are all plain zeros.
    if (v == 0.0 && !std::signbit(v)) {
        std::memcpy(out, "    0.0000", 11);
        return 10;
    }
    const double s = std::fabs(v) * 10000.0;
    // Below 2^32 the product is off the exact value by at most 2^-22, well
    // inside the margin kept around a tie, so the digits are the exact ones.
    if (!(s < 4294967296.0)) {
        const int r = std::snprintf(out, 32, "%10.4f", v);
        return r < 32 ? r : 31;
    }
    const double fl = std::floor(s);
    const double frac = s - fl;
    // Near a tie of the fifth decimal the exact value decides: printf's rounding.
    if (std::fabs(frac - 0.5) < 1e-6) {
        const int r = std::snprintf(out, 32, "%10.4f", v);
        return r < 32 ? r : 31;
    }
    // Up to 2^32 after rounding up: kept on 64 bits for the integer part.
    const uint64_t n = static_cast<uint64_t>(fl) + (frac > 0.5 ? 1 : 0);
    const uint32_t ip = static_cast<uint32_t>(n / 10000);
    const uint32_t fp = static_cast<uint32_t>(n % 10000);
    char tmp[24];
    char *end = tmp + sizeof tmp;
    end[-1] = pairs[(fp % 100) * 2 + 1];
    end[-2] = pairs[(fp % 100) * 2];
    end[-3] = pairs[(fp / 100) * 2 + 1];
    end[-4] = pairs[(fp / 100) * 2];
    end[-5] = '.';
    char *p = digits(ip, end - 5);
    if (std::signbit(v)) *--p = '-';
    int len = 0;
    for (long pad = 10 - (end - p); pad > 0; --pad) out[len++] = ' ';
    while (p < end) out[len++] = *p++;
    out[len] = '\0';
    return len;
}

}  // namespace hx::formats
