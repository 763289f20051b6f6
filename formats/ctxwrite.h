// CTX writer support: the program stamp line and the date texts that several
// writers print.
#pragma once

namespace hx::formats {

constexpr int histlinelen = 160;
constexpr int datetimelen = 24;
constexpr int shortdatelen = 12;

// Program stamp line (room for histlinelen characters).
void histline(char *buf);
// "dd. mm. yyyy hh:mm" of the local time now.
void datetime(char *buf);
// "yy-mm-dd" of the local date.
void shortdate(char *buf);

}  // namespace hx::formats
