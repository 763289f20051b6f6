// Fixed-width number fields of the record writers, formatted by hand: the
// text is the same as printf's for every value, only without the cost of
// parsing a format for each field of each line.
#pragma once

namespace hx::formats {

// "%*d" of v with the given width into out; returns the end of the text
// (not terminated). At most 11 characters plus padding.
char *fmtintwide(int v, int width, char *out);
inline char *fmtint(int v, int width, char *out)
{
    // The usual case of the connection table's columns: up to three digits.
    if (v >= 0 && v < 1000) {
        const int nd = v < 10 ? 1 : v < 100 ? 2 : 3;
        for (int pad = width - nd; pad > 0; --pad) *out++ = ' ';
        if (nd == 3) *out++ = static_cast<char>('0' + v / 100);
        if (nd >= 2) *out++ = static_cast<char>('0' + v / 10 % 10);
        *out++ = static_cast<char>('0' + v % 10);
        return out;
    }
    return fmtintwide(v, width, out);
}

// "%10.4f" of v into out (room for 32 characters), terminated; returns its
// length. Values whose digits cannot be proved from a double product, ties
// of the fifth decimal and values beyond the column are left to snprintf.
int fmtcoord(double v, char *out);

}  // namespace hx::formats
