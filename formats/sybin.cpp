/*
 * Scans lines of SYBYL input for numbers, words and record markers, and adjusts the current
 * molecule. A sybscan moves p along its line, so its calls must follow the order of the items. The
 * functions for the molecule work on the global curmol and do nothing when it is null.
 */
#include "formats/sybin.h"

#include <charconv>
#include <cmath>
#include <climits>
#include <vector>

#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/proplist.h"
#include "core/trace.h"
#include "perception/prepare.h"
#include "perception/ringperception.h"

namespace hx::formats {

namespace {

bool isws(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isdig(char c)
{
    return c >= '0' && c <= '9';
}

// A real number at p as strtod reads a decimal one: an optional sign, then
// what from_chars takes. 1 for a finite number; -1, the item passed over,
// for one that is none ("nan", "inf") or that no double holds; 0 for none.
int readreal(const char *&p, const char *end, double &v)
{
    const char *q = p;
    bool neg = false;
    if (q < end && (*q == '+' || *q == '-')) neg = *q++ == '-';
    // from_chars takes a minus itself, so a second sign is refused here; otherwise "+-5" would
    // pass as a number.
    if (q >= end || *q == '+' || *q == '-') return 0;
    double x = 0.0;
    const auto r = std::from_chars(q, end, x, std::chars_format::general);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return 0;
    // p moves before the range test, so a caller that gets -1 can go on with the next item; v is
    // left unset.
    p = r.ptr;
    if (r.ec != std::errc() || !std::isfinite(x)) return -1;
    v = neg ? -x : x;
    return 1;
}

}  // namespace

std::vector<char> sybgiven;

// An atom number beyond the list counts as not stated, so an empty sybgiven fixes no atom.
bool sybfixed(int a)
{
    return a >= 1 && static_cast<size_t>(a) < sybgiven.size() && sybgiven[static_cast<size_t>(a)] != 0;
}

size_t sybbody(const std::string &l)
{
    size_t n = l.size();
    if (n > 0 && l[n - 1] == '\n') {
        --n;
        if (n > 0 && l[n - 1] == '\r') --n;
    }
    return n;
}

bool sybblank(const std::string &l)
{
    for (char c : l)
        if (!isws(c)) return false;
    return true;
}

bool sybupeq(std::string_view s, std::string_view upper)
{
    if (s.size() != upper.size()) return false;
    for (size_t k = 0; k < s.size(); ++k) {
        const char c = s[k];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[k]) return false;
    }
    return true;
}

int sybatoi(std::string_view s, bool *wide)
{
    size_t p = 0;
    while (p < s.size() && isws(s[p])) ++p;
    bool neg = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) neg = s[p++] == '-';
    long v = 0;
    // Once v exceeds INT_MAX the remaining digits are skipped: 99999999999 stops at 9999999999 and
    // comes back as INT_MAX.
    for (; p < s.size() && isdig(s[p]); ++p)
        if (v <= INT_MAX) v = v * 10 + (s[p] - '0');
    if (neg) v = -v;
    // Tested after the sign is applied, so -2147483648 is still in range.
    const bool out = v < INT_MIN || v > INT_MAX;
    if (wide != nullptr) *wide = out;
    if (out) return neg ? INT_MIN : INT_MAX;
    return static_cast<int>(v);
}

bool sybreal(std::string_view s, double &v)
{
    const char *p = s.data();
    return !s.empty() && readreal(p, s.data() + s.size(), v) == 1;
}

bool istripos(const std::string &l, std::string_view name)
{
    size_t n = sybbody(l);
    while (n > 0 && (l[n - 1] == ' ' || l[n - 1] == '\t')) --n;
    // The marker is 9 characters long. The length test comes first, so both substr calls stay
    // within the line; name must be upper case, as only the line is folded.
    return n == 9 + name.size() && sybupeq(std::string_view(l).substr(0, 9), "@<TRIPOS>") &&
           sybupeq(std::string_view(l).substr(9, name.size()), name);
}

int sybscan::item(int &v)
{
    while (p < end && isws(*p)) ++p;
    // from_chars accepts no leading plus, so it is stepped over here.
    const char *q = p < end && *p == '+' ? p + 1 : p;
    const auto r = std::from_chars(q, end, v);
    if (r.ec == std::errc::result_out_of_range) {
        p = r.ptr;
        return -1;
    }
    if (r.ec != std::errc()) return 0;
    p = r.ptr;
    return 1;
}

bool sybscan::integer(int &v)
{
    const char *from = p;
    if (item(v) == 1) return true;
    // item may have passed white space or a number too large for int; going back lets the caller
    // read the same text as a word.
    p = from;
    return false;
}

int sybscan::number(double &v)
{
    while (p < end && isws(*p)) ++p;
    return readreal(p, end, v);
}

bool sybscan::word(std::string_view &w)
{
    while (p < end && isws(*p)) ++p;
    const char *s = p;
    while (p < end && !isws(*p)) ++p;
    // The view points into the scanned line and is valid only as long as that string is unchanged.
    w = std::string_view(s, static_cast<size_t>(p - s));
    return p > s;
}

void sybperceive()
{
    mol *m = curmol;
    if (m == nullptr) return;
    core::bondlist();
    perception::hcharges(m);
    if (trace.c && trace.fp != nullptr) {
        perception::pratoms(trace.fp);
        if (trace.r || trace.l) perception::prrings(trace.fp);
    }
}

void sybpchg()
{
    if (curmol == nullptr) return;
    // Four connections with a bond sum of 4 means four single bonds; a phosphate's P=O makes the
    // sum 5 and leaves the phosphorus alone.
    for (int i = 1; i <= curmol->nat; ++i)
        if (curmol->at(i).sy == 15 && core::nconn(i) == 4 && core::valsum(i) == 4 && !sybfixed(i))
            curmol->at(i).ch = 1;
}

void sybreorderq()
{
    if (curmol == nullptr) return;
    const int n = curmol->nat;
    for (propnode &q : proplist) {
        if (q.ptype != 2 || q.preal.size() != static_cast<size_t>(n)) continue;
        // The copy is needed because entries are overwritten in turn: if atom 1 has label 3, it
        // takes old[2], whatever was already written to q.preal.
        const std::vector<double> old = q.preal;
        for (int i = 1; i <= n; ++i) {
            const int la = curmol->at(i).la;
            if (la >= 1 && la <= n) q.preal[static_cast<size_t>(i - 1)] = old[static_cast<size_t>(la - 1)];
        }
    }
}

}  // namespace hx::formats
