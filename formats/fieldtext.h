// Fixed-width number fields of the record writers, formatted by hand: the
// text is the same as printf's for every value, only without the cost of
// parsing a format for each field of each line.
#pragma once

namespace hx::formats {

// "%*d" of v with the given width into out; returns the end of the text
// (not terminated). At most 11 characters plus padding.
char *fmtint(int v, int width, char *out);

// "%10.4f" of v into out (room for 32 characters), terminated; returns its
// length. Values whose digits cannot be proved from a double product, ties
// of the fifth decimal and values beyond the column are left to snprintf.
int fmtcoord(double v, char *out);

}  // namespace hx::formats
