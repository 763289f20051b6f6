/*
 * Writes the current local time, in a long and a short form, and a one-line program banner into
 * buffers the caller supplies. Each buffer must hold its own length constant, because snprintf is
 * given that size.
 */
#include <cstdio>
#include <ctime>

#include "core/callstate.h"
#include "core/progword.h"
#include "formats/ctxwrite.h"

namespace hx::formats {

void datetime(char *buf)
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    // The remainder bounds the digits a field can print, so no value widens the text.
    auto u = [](int v, unsigned m) { return static_cast<unsigned>(v) % m; };
    std::snprintf(buf, datetimelen, "%02u. %02u. %4u %02u:%02u", u(t.tm_mday, 100), u(t.tm_mon + 1, 100),
                  u(t.tm_year + 1900, 10000), u(t.tm_hour, 100), u(t.tm_min, 100));
}

void shortdate(char *buf)
{
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    auto u = [](int v, unsigned m) { return static_cast<unsigned>(v) % m; };
    // tm_year counts from 1900: 2024 is stored as 124 and prints as 24.
    std::snprintf(buf, shortdatelen, "%02u-%02u-%02u", u(t.tm_year - 100, 100), u(t.tm_mon + 1, 100),
                  u(t.tm_mday, 100));
}

void histline(char *buf)
{
    char dt[datetimelen];
    datetime(dt);
    std::snprintf(buf, histlinelen, "%-11.11s%4.2f %04d  %-10.10s  %-10.10s%s  %s", core::progname,
                  static_cast<double>(version), build, versdate, core::osword, dt, core::machword);
}

}  // namespace hx::formats
