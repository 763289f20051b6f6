/*
 * Splits one text line either into words between delimiter characters or into fixed-width columns
 * laid out by a scanf-like format. The word splitter fills a token record whose strings are reused
 * from call to call, so only the entries below its count are valid. The column scan passes over
 * the format's literal text and hands each "%" item to a helper, which advances the format, line
 * and argument positions together.
 */
#include "formats/scanners.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/linbuf.h"

namespace hx::formats {

namespace {

bool isdelim(const char *delims, char c)
{
    // strchr also finds the terminating null, so without the first test the skipping loop would
    // run past the end of the line.
    return c != '\0' && std::strchr(delims, c) != nullptr;
}

bool lineend(char c)
{
    return c == '\0' || c == '\n';
}

int overflow(tokrec &rec, const char *what)
{
    tprintf("ERROR StringTokens(): %s\n", what);
    // A refused line leaves no tokens: the count is 0 whenever the result is 0.
    rec.count = 0;
    return 0;
}

}  // namespace

int StringTokens(const char *line, const char *delims, tokrec &rec, int mode)
{
    const bool quotes = std::strchr(delims, '"') != nullptr;
    bool inside = false;
    const char *p = line;
    rec.count = 0;
    for (;;) {
        while (isdelim(delims, *p) && *p != '\n') {
            // An opening quote ends the skipping at once, so blanks after it belong to the token
            // and "" gives an empty one.
            const bool opens = quotes && *p == '"' && !inside;
            if (quotes && *p == '"') inside = !inside;
            ++p;
            if (opens) break;
        }
        if (lineend(*p)) return 1;
        // Restarting the count at each token leaves the line's last one in slot 0.
        if (mode == 2) rec.count = 0;
        const char *start = p;
        if (inside)
            while (!lineend(*p) && *p != '"') ++p;
        else
            while (!lineend(*p) && !isdelim(delims, *p)) ++p;
        if (p - start > maxtoklen) return overflow(rec, "Token too long");
        if (rec.token.size() <= static_cast<size_t>(rec.count)) rec.token.resize(static_cast<size_t>(rec.count) + 1);
        rec.token[static_cast<size_t>(rec.count)].assign(start, static_cast<size_t>(p - start));
        if (mode == 1) {
            rec.count = 1;
            return 1;
        }
        if (++rec.count >= maxtokens) return overflow(rec, "Too many tokens");
    }
}

namespace {

// One item of colscanv: the format from its "%" on, the line from the field
// on. Returns 1 when an item was taken, 0 when the scan ends.
int colfield(const char *&fmt, const char *&lp, std::string &field, const colptr *&arg, const colptr *argend)
{
    ++fmt;  // past '%'
    int width = 0;
    while (std::isdigit(static_cast<unsigned char>(*fmt))) {
        width = width * 10 + (*fmt++ - '0');
        if (width >= maxtoklen) return 0;
    }
    // "%10.4f" takes ten columns; the ".4" is passed over below and has no effect.
    if (width == 0) width = 1;
    while (std::isdigit(static_cast<unsigned char>(*fmt)) || std::ispunct(static_cast<unsigned char>(*fmt))) ++fmt;
    const bool islong = *fmt == 'l';
    if (islong) ++fmt;
    const char code = *fmt;
    if (code == '\0') return 0;
    ++fmt;

    field.clear();
    for (int k = 0; k < width && *lp != '\0' && *lp != '\n' && *lp != '\r'; ++k) field += *lp++;
    if (field.empty()) return 0;

    const bool stores = code == 'c' || code == 'd' || code == 'f' || code == 's';
    // Other codes consume their columns without using a pointer, yet still count as items in the
    // result.
    if (!stores) return 1;
    if (arg == argend) return 0;
    const colptr &p = *arg++;
    const char *text = field.c_str();
    switch (code) {
    case 'c':
        if (!std::holds_alternative<char *>(p)) return 0;
        *std::get<char *>(p) = field[0];
        return 1;
    case 'd': {
        // A number that its item cannot hold ends the scan, as a field that
        // is not there: the caller refuses the line.
        errno = 0;
        // A field of blanks gives 0 and counts as taken.
        const long v = std::strtol(text, nullptr, 10);
        if (errno == ERANGE) return 0;
        if (islong && std::holds_alternative<long *>(p)) {
            *std::get<long *>(p) = v;
            return 1;
        }
        if (!islong && std::holds_alternative<int *>(p)) {
            if (v < INT_MIN || v > INT_MAX) return 0;
            *std::get<int *>(p) = static_cast<int>(v);
            return 1;
        }
        return 0;
    }
    case 'f':
        if (islong && std::holds_alternative<double *>(p)) {
            *std::get<double *>(p) = std::strtod(text, nullptr);
            return 1;
        }
        if (!islong && std::holds_alternative<float *>(p)) {
            *std::get<float *>(p) = std::strtof(text, nullptr);
            return 1;
        }
        return 0;
    default:  // 's'
        if (!std::holds_alternative<std::string *>(p)) return 0;
        *std::get<std::string *>(p) = field;
        return 1;
    }
}

}  // namespace

int colscanv(const char *line, const char *format, const colptr *ptrs, int nptrs)
{
    std::string field;
    const char *fmt = format;
    const char *lp = line;
    const colptr *arg = ptrs;
    const colptr *argend = ptrs + nptrs;
    int n = 0;
    for (;;) {
        while (*fmt != '\0' && *fmt != '%') {
            // A blank passes one column whatever it holds; other literal text moves only the
            // format. With "%4d %3s" the line "  12 abc" gives 12 and "abc", and the result is 2.
            if (*fmt == ' ' && *lp != '\0' && *lp != '\n' && *lp != '\r') ++lp;
            ++fmt;
        }
        if (*fmt == '\0' || !colfield(fmt, lp, field, arg, argend)) return n;
        ++n;
    }
}

}  // namespace hx::formats
