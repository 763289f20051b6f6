// CTX record reader: one record per call into a new current molecule with
// its coordinates, its property list and the INTCOORD values of its build.
// Under pass-through (input and output both CTX) every block it reads goes
// to the output as soon as it is read, so the writer only adds the blocks
// that the build changes.
//
// A block header counts only as a whole line of the form the writer puts:
// " /", the block name, then nothing but numbers. A text that merely holds
// " /END" (a name, a history line) neither opens nor ends anything. Blocks
// of numbers end early at a header line, blocks of text at the header of a
// block the reader knows; that line is then read again.
//
// A record is taken whole or not at all. A record starts at its HISTORY
// block (or at IDENT or MOLECULS when it has none) and ends at its END line.
// A block shorter than its count, a line that belongs to no block, a line
// that cannot be read, an atom or bond given twice or that the record does
// not have, a block that the counts or the atom lines require and do not
// find, and a record without its END line refuse the record with a message;
// the rest of the record is read past (under pass-through it is kept for the
// failure record), and reading goes on after its END line or at the next
// record's start.
#include "formats/ctxread.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/proplist.h"
#include "formats/ctxwrite.h"
#include "formats/fieldlimits.h"
#include "formats/formats.h"
#include "perception/structcheck.h"

namespace hx::formats {

namespace {

constexpr double degrad = 0.0174532925199433;
// The largest record the reader sets up: a MOLECULS block asking for more
// is refused rather than allocated.
constexpr int maxctxatoms = 100000;
constexpr int namemax = 1024;
constexpr int histkeep = 19;  // old HISTORY lines passed on after the new stamp

struct header {
    std::string name;
    int n1 = 0;
    int n2 = 0;
};

// Line source with one line handed back (the header that ended a block).
std::string line;     // the header line being handled
std::string data;     // the data line being read
std::string pushed;
int haspushed = 0;
int linecall = -1;    // engine call that the line source belongs to
unsigned long lineno = 0;  // input lines read in this engine call

// Per record.
char identtxt[identlen];
char nametxt[namemax + 1];
int seenatoms = 0, seenbonds = 0, seencoo = 0;
int molset = 0;       // MOLECULS has set up the record's molecule
int molatoms = 0;     // atoms the MOLECULS block counts
int echoster = 0, echohgeo = 0, echohist = 0;
int chgblock = 0;     // a lone ACHARGE block gave the charges
std::vector<std::string> seenblocks;  // blocks read that a record holds once
int started = 0;      // the record has started (its HISTORY, IDENT or MOLECULS)
std::string heldhist; // renewed HISTORY of a record written afresh, until it is written
// The record's lines that pass-through has not passed on (the 3DCOORD block,
// the rest of a refused record), for the failure record.
std::vector<std::string> heldlines;
int bondrows = 0;     // some ATOMS line points at lines of the BONDS block

bool isws(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

int clampint(long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

bool next(std::string &dst)
{
    if (haspushed) {
        dst.swap(pushed);
        haspushed = 0;
        ++lineno;
        return true;
    }
    if (!bgetline(dst)) return false;
    ++lineno;
    return true;
}

void pushback(std::string &l)
{
    pushed.swap(l);
    haspushed = 1;
    --lineno;
}

// A header line: " /", the name, then integers only (the first two kept).
bool parsehdr(const std::string &l, header &h)
{
    if (l.size() < 3 || l[0] != ' ' || l[1] != '/') return false;
    size_t p = 2;
    while (p < l.size() && l[p] != '\0' && !isws(l[p])) ++p;
    if (p == 2) return false;
    h.name.assign(l, 2, p - 2);
    h.n1 = h.n2 = 0;
    const char *s = l.c_str() + p;
    for (int k = 0;; ++k) {
        while (*s != '\0' && isws(*s)) ++s;
        if (*s == '\0') break;
        char *e = nullptr;
        const long v = std::strtol(s, &e, 10);
        if (e == s || (*e != '\0' && !isws(*e))) return false;
        if (k == 0) h.n1 = clampint(v);
        if (k == 1) h.n2 = clampint(v);
        s = e;
    }
    return true;
}

// The blocks that the reader reads or the writer writes.
bool known(const std::string &name)
{
    static const char *const names[] = {"HISTORY", "IDENT",   "NAME",    "MOLECULS", "ATOMS",    "BONDS",  "STEREO",
                                        "HIGEOM",  "3DCOORD", "INTCOORD", "ATOPROP", "ACHARGE", "2DCOORD", "ALABEL",
                                        "BLABEL",  "IMPLICIH", "ANAME",  "ISOTOPE",  "GRTEXT",   "END"};
    for (const char *n : names)
        if (name == n) return true;
    return false;
}

// The next data line of a block of numbers; false at a header line (handed
// back) and at the end of the input.
bool numline(std::string &l)
{
    if (!next(l)) return false;
    header h;
    if (parsehdr(l, h)) {
        pushback(l);
        return false;
    }
    return true;
}

// The next data line of a block of text; false at the header of a block
// the reader knows (handed back) and at the end of the input.
bool textline(std::string &l)
{
    if (!next(l)) return false;
    header h;
    if (parsehdr(l, h) && known(h.name)) {
        pushback(l);
        return false;
    }
    return true;
}

// A block that ends before its count: the record is refused. Outside a
// record (an unrecognised block before the first one) there is nothing to
// refuse.
int shortblock(const char *reader, const std::string &block, int got, int want)
{
    if (started) tprintf("ERROR %s(): %s block ends after %d of its %d lines\n", reader, block.c_str(), got, want);
    return 0;
}

// A data line that does not give what its block holds.
int badline(const char *reader, const char *block, int k, const char *what)
{
    tprintf("ERROR %s(): Line %d of the %s block holds no %s\n", reader, k, block, what);
    return 0;
}

// A line to the output as it was read; the last line of an input without a
// line end gets one, so that the next block starts on a line of its own.
void echoline(const std::string &l)
{
    if (!l.empty() && l.back() == '\n') {
        bputtext(l.c_str(), static_cast<int>(l.size()));
        return;
    }
    const std::string t = l + '\n';
    bputtext(t.c_str(), static_cast<int>(t.size()));
}

// An integer item of a data line: its value, held to the long range, and
// its text for messages.
struct num {
    long v = 0;
    std::string_view wide;  // the number as written when no long holds it
    bool in(long lo, long hi) const { return v >= lo && v <= hi; }
    std::string str() const { return wide.empty() ? std::to_string(v) : std::string(wide); }
};

bool fitsint(long v)
{
    return v >= INT_MIN && v <= INT_MAX;
}

// Free-format items of a data line, as the C scanf conversions take them.
// A number that no int holds is read whole; where a value is taken, the
// block refuses it rather than take another value for it.
struct scanner {
    const char *p;
    explicit scanner(const std::string &l) : p(l.c_str()) {}
    bool n(num &x, int base = 10)
    {
        while (*p != '\0' && isws(*p)) ++p;
        char *e = nullptr;
        errno = 0;
        const long v = std::strtol(p, &e, base);
        if (e == p) return false;
        x.v = v;
        x.wide = errno == ERANGE ? std::string_view(p, static_cast<size_t>(e - p)) : std::string_view();
        p = e;
        return true;
    }
    // Items that are dropped or compared only: held to the int range.
    bool i(int &v, int base = 10)
    {
        num x;
        if (!n(x, base)) return false;
        v = clampint(x.v);
        return true;
    }
    bool f(float &v)
    {
        char *e = nullptr;
        const float x = std::strtof(p, &e);
        if (e == p) return false;
        p = e;
        v = x;
        return true;
    }
    bool d(double &v)
    {
        char *e = nullptr;
        const double x = std::strtod(p, &e);
        if (e == p) return false;
        p = e;
        v = x;
        return true;
    }
    bool word(std::string &w)
    {
        while (*p != '\0' && isws(*p)) ++p;
        const char *s = p;
        while (*p != '\0' && !isws(*p)) ++p;
        w.assign(s, static_cast<size_t>(p - s));
        return p != s;
    }
};

// The line without its line end, cut to n characters, into dst (room n + 1).
void cuttext(char *dst, const std::string &l, size_t n)
{
    size_t len = l.size();
    while (len > 0 && (l[len - 1] == '\n' || l[len - 1] == '\r')) --len;
    if (len > n) len = n;
    std::memcpy(dst, l.data(), len);
    dst[len] = '\0';
}

// A description line as read, line end included, cut to the field.
void cutfield(char *dst, size_t room, const std::string &l)
{
    const size_t len = l.size() < room - 1 ? l.size() : room - 1;
    std::memcpy(dst, l.data(), len);
    dst[len] = '\0';
}

int natoms()
{
    return curmol != nullptr ? curmol->nat : 0;
}

bool inrange(long a)
{
    return a >= 1 && a <= natoms();
}

int outofrange(const char *reader, const num &a)
{
    tprintf("ERROR %s(): Atom %s out of range\n", reader, a.str().c_str());
    return 0;
}

bool bonded(int a, long b)
{
    for (int k = 0; k < maxnb; ++k)
        if (curmol->at(a).nb[k] == b) return b != 0;
    return false;
}

// A value of atom a that no record may carry: the record is not usable.
bool atomvalue(const char *reader, int a, const char *what, const num &x, long lo, long hi)
{
    if (x.in(lo, hi)) return true;
    tprintf("ERROR %s(): Atom %d has %s %s (allowed %ld..%ld)\n", reader, a, what, x.str().c_str(), lo, hi);
    return false;
}

// Under pass-through the renewed block goes out as it is read, with the rest
// of the record. A record written afresh is written only if it can be: its
// block is held until the writer writes the record, and dropped with a
// record that fails.
int rctxhist(const header &h, int on)
{
    const int n = h.n2 > 0 ? h.n2 : 0;
    std::string block;
    if (on) {
        echohist = 1;
        const int m = n < 20 ? n + 1 : 20;
        char stamp[histlinelen];
        histline(stamp);
        char head[64];
        std::snprintf(head, sizeof head, " /%-8s %5d%5d\n", "HISTORY", m, m);
        block = head;
        block += stamp;
        block += '\n';
    }
    int whole = 1;
    for (int k = 0; k < n; ++k) {
        if (!textline(data)) {
            whole = shortblock("rctxhist", h.name, k, n);
            break;
        }
        if (!on || k >= histkeep) continue;
        block += data;
        if (data.empty() || data.back() != '\n') block += '\n';
    }
    if (!on) return whole;
    if (origbuf)
        bputtext(block.c_str(), static_cast<int>(block.size()));
    else
        heldhist += block;
    return whole;
}

int rctxtext(const char *reader, const header &h, int e, char *dst, size_t n)
{
    if (e) echoline(line);
    if (!textline(data)) return shortblock(reader, h.name, 0, 1);
    if (e) echoline(data);
    cuttext(dst, data, n);
    return 1;
}

int rctxid(const header &h, int e)
{
    return rctxtext("rctxid", h, e, identtxt, identlen - 1);
}

int rctxname(const header &h, int e)
{
    return rctxtext("rctxname", h, e, nametxt, namemax);
}

int rctxmol(const header &h, int e)
{
    if (e) echoline(line);
    std::vector<int> first, last;
    num b;  // the last atom of the last fragment: the atom count
    std::string count = "0";
    int whole = 1;
    for (int k = 0; k < h.n2 && whole; ++k) {
        if (!numline(data)) {
            whole = shortblock("rctxmol", h.name, k, h.n2);
            break;
        }
        if (e) echoline(data);
        scanner s(data);
        int f = 0, a = 0;
        b = num{};
        if (!s.i(f) || !s.i(a) || !s.n(b)) whole = badline("rctxmol", "MOLECULS", k + 1, "fragment");
        count = b.str();
        first.push_back(a);
        last.push_back(clampint(b.v));
    }
    int n = b.v < 0 ? 0 : clampint(b.v);
    if (whole && b.v > maxctxatoms) {
        tprintf("ERROR rctxmol(): %s atoms, more than a record can hold (%d)\n", count.c_str(), maxctxatoms);
        n = 0;
        whole = 0;
    }
    if (!whole) n = 0;
    core::freemol(curmol);
    // The atoms are made as the ATOMS lines give them: a count that no lines
    // follow costs no memory.
    curmol = core::newmol(0);
    molatoms = n;
    curmol->nfrag = static_cast<int>(first.size());
    curmol->ffirst = first;
    curmol->flast = last;
    bonds.clear();
    nbond = 0;
    rings.clear();
    nring = 0;
    molset = 1;
    return whole;
}

// An integer that fills columns from..to (1-based) of the line as "%*d"
// writes it: blanks, an optional minus and digits without a leading zero.
bool colint(const std::string &l, size_t from, size_t to, num &v)
{
    if (l.size() < to) return false;
    size_t p = from - 1;
    while (p < to && l[p] == ' ') ++p;
    const size_t start = p;
    if (p < to && l[p] == '-') ++p;
    const size_t digits = p;
    while (p < to && l[p] >= '0' && l[p] <= '9') ++p;
    if (p != to || p == digits || (l[digits] == '0' && to - digits > 1)) return false;
    long x = 0;
    for (size_t k = digits; k < to; ++k) x = x * 10 + (l[k] - '0');
    v.v = l[start] == '-' ? -x : x;
    v.wide = {};
    return true;
}

// The values of an ATOMS line. The writer puts them in fixed columns
// ("%5d%5d%3d%5d%5d"), and row numbers of five digits run into the free
// electrons before them; a line that is not such an image (a number of more
// digits spans the columns) is read as free-format numbers. Returns how
// many values the line gives.
int atomvals(const std::string &l, num v[5])
{
    static constexpr size_t ends[5] = {5, 10, 13, 18, 23};
    bool fixed = true;
    for (size_t k = 0; k < 5 && fixed; ++k) fixed = colint(l, k == 0 ? 1 : ends[k - 1] + 1, ends[k], v[k]);
    for (size_t p = ends[4]; p < l.size() && fixed; ++p) fixed = isws(l[p]);
    if (fixed) return 5;
    scanner s(l);
    int got = 0;
    for (int k = 0; k < 5; ++k) {
        v[k] = num{};
        if (!s.n(v[k])) break;
        ++got;
    }
    return got;
}

// Free electrons: a count, within the two columns the writer gives it.
constexpr long maxfreeel = 99;
// ALABEL and BLABEL values: a flag word of 32 bits, written signed or not.
constexpr long minflags = INT_MIN;
constexpr long maxflags = 0xffffffffL;

int rctxatom(const header &h, int e)
{
    const int n = molatoms;
    if (e) echoline(line);
    if (h.n2 != n) {
        tprintf("ERROR rctxatom(): MOLECULS and ATOMS differ\n");
        return 0;
    }
    for (int i = 1; i <= n; ++i) {
        if (!numline(data)) return shortblock("rctxatom", h.name, i - 1, n);
        if (e) echoline(data);
        num v[5];
        const int got = atomvals(data, v);
        if (got < 3) return badline("rctxatom", "ATOMS", i, "atom");
        if (!atomvalue("rctxatom", i, "label", v[0], INT_MIN, INT_MAX) ||
            !atomvalue("rctxatom", i, "element code", v[1], INT_MIN, INT_MAX) ||
            !atomvalue("rctxatom", i, "free electrons", v[2], 0, maxfreeel))
            return 0;
        if (i >= curmol->room()) curmol->atoms.resize(std::max(2 * curmol->atoms.size(), static_cast<size_t>(i) + 1));
        curmol->nat = std::max(curmol->nat, i);
        atom &a = curmol->at(i);
        a.la = static_cast<int>(v[0].v);
        a.sy = static_cast<int>(v[1].v);
        a.fe = static_cast<int>(v[2].v);
        // The atom's lines in the BONDS block (0 0: none).
        if (got == 5 && (v[3].v != 0 || v[4].v != 0)) bondrows = 1;
    }
    return 1;
}

// Each bond is listed once from each of its atoms.
int rctxbond(const header &h, int e)
{
    if (e) echoline(line);
    std::vector<unsigned char> own(static_cast<size_t>(natoms()) + 1, 0);
    for (int k = 0; k < h.n2; ++k) {
        if (!numline(data)) return shortblock("rctxbond", h.name, k, h.n2);
        if (e) echoline(data);
        scanner s(data);
        int row = 0;
        num na, nb, no;
        if (!s.i(row) || !s.n(na) || !s.n(nb)) return badline("rctxbond", "BONDS", k + 1, "bond");
        s.n(no);
        if (!inrange(na.v) || !inrange(nb.v)) {
            tprintf("ERROR rctxbond(): Bond %s-%s out of range\n", na.str().c_str(), nb.str().c_str());
            return 0;
        }
        const int a = static_cast<int>(na.v), b = static_cast<int>(nb.v);
        if (a == b) {
            tprintf("ERROR rctxbond(): Bond %d-%d bonds an atom to itself\n", a, b);
            return 0;
        }
        // A bond that an atom has no slot left for would be stored on one
        // side only.
        if (!core::bondroom(a, b)) {
            tprintf("ERROR rctxbond(): No room for bond %d-%d (at most %d neighbours)\n", a, b, maxnb);
            return 0;
        }
        if (!orderfits(no.v)) {
            tprintf("ERROR rctxbond(): Bond %d-%d has order %s (allowed %d..%d)\n", a, b, no.str().c_str(), minbondorder,
                    maxbondorder);
            return 0;
        }
        const int order = static_cast<int>(no.v);
        const atom &x = curmol->at(a);
        if (const int j = slotof(x, b); j >= 0 && x.bo[j] != order) {
            tprintf("ERROR rctxbond(): Bond %d-%d given with orders %d and %d\n", a, b, x.bo[j], order);
            return 0;
        }
        core::setbond(a, b, order);
        const unsigned bit = 1u << slotof(x, b);
        unsigned char &o = own[static_cast<size_t>(a)];
        if (o & bit) {
            tprintf("ERROR rctxbond(): Bond %d-%d given twice (line %d of the BONDS block)\n", a, b, k + 1);
            return 0;
        }
        o = static_cast<unsigned char>(o | bit);
    }
    return 1;
}

// The first of up to five values whose absolute value is 1, else 0.
int unitval(scanner &s)
{
    for (int k = 0; k < 5; ++k) {
        int v = 0;
        if (!s.i(v)) break;
        if (v == 1 || v == -1) return v;
    }
    return 0;
}

// The header counts the lines of both lists and their two count lines.
int rctxster(const header &h, int e)
{
    if (e) echoline(line);
    int want = 1, got = 0;
    for (int part = 0; part < 2; ++part) {
        if (!numline(data)) return shortblock("rctxster", h.name, got, std::max(h.n2, want));
        ++got;
        if (e) echoline(data);
        int n = 0;
        scanner c(data);
        if (!c.i(n) || n < 0) return badline("rctxster", "STEREO", got, "count");
        // A count no block can hold is reported as the block's length, not added up past an int.
        want = clampint(static_cast<long>(got) + n + (part == 0 ? 1 : 0));
        for (int k = 0; k < n; ++k) {
            if (!numline(data)) return shortblock("rctxster", h.name, got, std::max(h.n2, want));
            ++got;
            if (e) echoline(data);
            scanner s(data);
            num a, b;
            s.n(a);
            if (part == 0) {
                if (!inrange(a.v)) return outofrange("rctxster", a);
                if (const int v = unitval(s)) curmol->at(static_cast<int>(a.v)).st = v;
            } else {
                s.n(b);
                if (!inrange(a.v) || !inrange(b.v)) {
                    tprintf("ERROR rctxster(): Bond %s-%s out of range\n", a.str().c_str(), b.str().c_str());
                    return 0;
                }
                if (const int v = unitval(s))
                    core::setbflg(static_cast<int>(a.v), static_cast<int>(b.v), v == -1 ? bcis : btrans);
            }
        }
    }
    if (got != h.n2) {
        tprintf("ERROR rctxster(): STEREO block holds %d lines, its header counts %d\n", got, h.n2);
        return 0;
    }
    return 1;
}

int rctxhgeo(const header &h, int e)
{
    if (e) echoline(line);
    for (int k = 0; k < h.n1; ++k) {
        if (!numline(data)) return shortblock("rctxhgeo", h.name, k, h.n1);
        if (e) echoline(data);
        scanner s(data);
        num na;
        s.n(na);
        if (!inrange(na.v)) return outofrange("rctxhgeo", na);
        const int a = static_cast<int>(na.v);
        num v[7];
        for (num &x : v)
            if (!s.n(x)) break;
        if (!atomvalue("rctxhgeo", a, "stereo descriptor", v[0], INT_MIN, INT_MAX)) return 0;
        atom &x = curmol->at(a);
        x.st = static_cast<int>(v[0].v);
        for (int j = 0; j < maxnb; ++j) {
            const num &g = v[j + 1];
            if (g.v != 0 && !bonded(a, g.v)) {
                tprintf("ERROR rctxhgeo(): Atom %s not bonded to center %d\n", g.str().c_str(), a);
                return 0;
            }
            x.lig[j] = static_cast<int>(g.v);
        }
    }
    return 1;
}

// The atom of line k of a coordinate block, which gives every atom once.
bool coordatom(const char *reader, const char *block, int k, const num &a, std::vector<char> &given)
{
    if (!inrange(a.v)) {
        tprintf("ERROR %s(): Index %s refers to a nonexisting atom\n", reader, a.str().c_str());
        return false;
    }
    char &g = given[static_cast<size_t>(a.v - 1)];
    if (g) {
        tprintf("ERROR %s(): Atom %ld given twice (line %d of the %s block)\n", reader, a.v, k, block);
        return false;
    }
    g = 1;
    return true;
}

// Never echoed: the writer writes the coordinates anew. The lines are kept
// for the failure record.
int rctxcoo(const header &h)
{
    heldlines.push_back(line);
    const int n = natoms();
    if (h.n2 != n) {
        tprintf("ERROR rctxcoo(): MOLECULS and 3DCOORD differ\n");
        return 0;
    }
    xyz.assign(static_cast<size_t>(n), vec3{novalue, novalue, novalue});
    std::vector<char> given(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
        if (!numline(data)) return shortblock("rctxcoo", h.name, i, n);
        heldlines.push_back(data);
        scanner s(data);
        num a;
        vec3 p = {novalue, novalue, novalue};
        if (!s.n(a) || !s.d(p[0]) || !s.d(p[1]) || !s.d(p[2])) return badline("rctxcoo", "3DCOORD", i + 1, "coordinates");
        if (!coordatom("rctxcoo", "3DCOORD", i + 1, a, given)) return 0;
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            tprintf("ERROR rctxcoo(): Coordinates of atom %ld are not finite numbers\n", a.v);
            return 0;
        }
        xyz[static_cast<size_t>(a.v - 1)] = p;
    }
    return 1;
}

// Two leading lines, then one line per atom.
int rctxcoo2(const header &h, int e)
{
    if (e) echoline(line);
    const int n = natoms();
    if (static_cast<long long>(h.n2) - 2 != n) {
        tprintf("ERROR rctxcoo2(): MOLECULS and 2DCOORD differ\n");
        return 0;
    }
    xy.assign(static_cast<size_t>(n), vec2{novalue, novalue});
    for (int k = 0; k < 2; ++k) {
        if (!textline(data)) return shortblock("rctxcoo2", h.name, k, h.n2);
        if (e) echoline(data);
    }
    std::vector<char> given(static_cast<size_t>(n), 0);
    for (int k = 2; k < h.n2; ++k) {
        if (!numline(data)) return shortblock("rctxcoo2", h.name, k, h.n2);
        if (e) echoline(data);
        scanner s(data);
        num a;
        float x = 0.0f, y = 0.0f;
        if (!s.n(a, 0) || !s.f(x) || !s.f(y)) return badline("rctxcoo2", "2DCOORD", k + 1, "coordinates");
        if (!coordatom("rctxcoo2", "2DCOORD", k + 1, a, given)) return 0;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            tprintf("ERROR rctxcoo2(): Coordinates of atom %ld are not finite numbers\n", a.v);
            return 0;
        }
        xy[static_cast<size_t>(a.v - 1)] = vec2{x, y};
    }
    return 1;
}

// Never echoed: the constraints are applied by the build, not written again.
// A constraint whose value is "nan", "inf" or beyond a float is passed over
// like a line that holds none.
int rctxint()
{
    const std::string block = "INTCOORD";
    if (!numline(data)) return shortblock("rctxint", block, 0, 1);
    int nd = 0, na = 0, nt = 0;
    {
        scanner s(data);
        if (!s.i(nd) || !s.i(na) || !s.i(nt)) return badline("rctxint", "INTCOORD", 1, "counts");
    }
    // The length the counts give, for the message of a block that ends early.
    const int want = clampint(1L + std::max(nd, 0) + std::max(na, 0) + std::max(nt, 0));
    int got = 1;
    if (nd > 0) {
        predbl.clear();
        for (int k = 0; k < nd; ++k) {
            if (!numline(data)) return shortblock("rctxint", block, got, want);
            ++got;
            scanner s(data);
            int r = 0, a = 0, b = 0;
            float d = 0.0f;
            if (s.i(r) && s.i(a) && s.i(b) && s.f(d) && std::isfinite(d)) predbl.push_back({a, b, d});
        }
    }
    if (na > 0) {
        predba.clear();
        for (int k = 0; k < na; ++k) {
            if (!numline(data)) return shortblock("rctxint", block, got, want);
            ++got;
            scanner s(data);
            int r = 0, a = 0, b = 0, c = 0;
            float v = 0.0f;
            if (s.i(r) && s.i(a) && s.i(b) && s.i(c) && s.f(v) && std::isfinite(v))
                predba.push_back({a, b, c, static_cast<float>(v * degrad)});
        }
    }
    if (nt > 0) {
        predta.clear();
        for (int k = 0; k < nt; ++k) {
            if (!numline(data)) return shortblock("rctxint", block, got, want);
            ++got;
            scanner s(data);
            int r = 0, a = 0, b = 0, c = 0, d = 0;
            float v = 0.0f;
            if (s.i(r) && s.i(a) && s.i(b) && s.i(c) && s.i(d) && s.f(v) && std::isfinite(v))
                predta.push_back({a, b, c, d, static_cast<float>(v * degrad)});
        }
    }
    return 1;
}

// The type line names "I" or "R" (the empty text counts as "I").
int proptype(const std::string &l)
{
    size_t len = l.size();
    while (len > 0 && (l[len - 1] == '\n' || l[len - 1] == '\r')) --len;
    if (len == 0 || (len == 1 && l[0] == 'I')) return 1;
    if (len == 1 && l[0] == 'R') return 2;
    return 0;
}

int rctxprop(const header &h, int e)
{
    if (e) echoline(line);
    proplist.emplace_front();
    propnode &p = proplist.front();
    for (int k = 0; k < h.n2; ++k) {
        if (!textline(data)) return shortblock("rctxprop", h.name, k, h.n2);
        if (e) echoline(data);
        if (k == 0) cutfield(p.pname, sizeof p.pname, data);
        if (k == 1) cutfield(p.punit, sizeof p.punit, data);
        if (k == 2) cutfield(p.pdesc, sizeof p.pdesc, data);
        if (k == 3) p.ptype = proptype(data);
    }
    // The value block's header.
    header v;
    const bool got = next(data);
    if (!got || !parsehdr(data, v) || v.name == "END") {
        if (got) pushback(data);
        const std::string name(p.pname, std::strcspn(p.pname, "\r\n"));
        tprintf("ERROR rctxprop(): No value block after the %d description lines of ATOPROP %s\n", std::max(h.n2, 0),
                name.c_str());
        return 0;
    }
    if (e) echoline(data);
    cutfield(p.pkey, sizeof p.pkey, v.name);
    int read = 0;
    for (; read < v.n2; ++read) {
        if (!(p.ptype == 0 ? textline(data) : numline(data))) return shortblock("rctxprop", v.name, read, v.n2);
        if (e) echoline(data);
        scanner s(data);
        if (p.ptype == 1) {
            num x;
            if (!s.n(x)) return badline("rctxprop", p.pkey, read + 1, "integer");
            if (!fitsint(x.v)) {
                tprintf("ERROR rctxprop(): Value %d of %s is %s (allowed %d..%d)\n", read + 1, p.pkey, x.str().c_str(),
                        INT_MIN, INT_MAX);
                return 0;
            }
            p.pint.push_back(static_cast<int>(x.v));
        } else if (p.ptype == 2) {
            double x = 0.0;
            if (!s.d(x)) return badline("rctxprop", p.pkey, read + 1, "number");
            p.preal.push_back(x);
        }
    }
    // The count says how many values the node holds.
    p.pcount = read;
    return 1;
}

int rctxchg(const header &h, int e)
{
    if (e) echoline(line);
    for (int i = 1; i <= natoms(); ++i) {
        if (!numline(data)) return shortblock("rctxchg", h.name, i - 1, natoms());
        if (e) echoline(data);
        scanner s(data);
        num c;
        if (!s.n(c)) return badline("rctxchg", "ACHARGE", i, "charge");
        if (!atomvalue("rctxchg", i, "charge", c, minformalcharge, maxformalcharge)) return 0;
        curmol->at(i).ch = static_cast<int>(c.v);
        chgblock = 1;
    }
    return 1;
}

int rctxalab(const header &h, int e)
{
    if (e) echoline(line);
    for (int k = 0; k < h.n2; ++k) {
        if (!numline(data)) return shortblock("rctxalab", h.name, k, h.n2);
        if (e) echoline(data);
        scanner s(data);
        num a, v;
        if (!s.n(a) || !s.n(v)) return badline("rctxalab", "ALABEL", k + 1, "atom and flags");
        if (!inrange(a.v)) return outofrange("rctxalab", a);
        if (!atomvalue("rctxalab", static_cast<int>(a.v), "flags", v, minflags, maxflags)) return 0;
        curmol->at(static_cast<int>(a.v)).alabel |= static_cast<int>(static_cast<unsigned long>(v.v) & 0xffff987fUL);
    }
    return 1;
}

int rctxblab(const header &h, int e)
{
    if (e) echoline(line);
    for (int k = 0; k < h.n2; ++k) {
        if (!numline(data)) return shortblock("rctxblab", h.name, k, h.n2);
        if (e) echoline(data);
        scanner s(data);
        num a, b, v;
        if (!s.n(a) || !s.n(b) || !s.n(v)) return badline("rctxblab", "BLABEL", k + 1, "bond and flags");
        if (!inrange(a.v) || !inrange(b.v)) {
            tprintf("ERROR rctxblab(): Bond %s-%s out of range\n", a.str().c_str(), b.str().c_str());
            return 0;
        }
        if (!v.in(minflags, maxflags)) {
            tprintf("ERROR rctxblab(): Bond %s-%s has flags %s (allowed %ld..%ld)\n", a.str().c_str(), b.str().c_str(), v.str().c_str(),
                    minflags, maxflags);
            return 0;
        }
        core::setbflg(static_cast<int>(a.v), static_cast<int>(b.v),
                      static_cast<int>(static_cast<unsigned long>(v.v) & 0xfdf27c7fUL));
    }
    return 1;
}

int rctximph(int e)
{
    if (e) echoline(line);
    curmol->implicih = 1;
    return 1;
}

int rctxanam(const header &h, int e)
{
    if (e) echoline(line);
    for (int k = 0; k < h.n2; ++k) {
        if (!numline(data)) return shortblock("rctxanam", h.name, k, h.n2);
        if (e) echoline(data);
        scanner s(data);
        num a;
        std::string w;
        if (!s.n(a) || !s.word(w)) return badline("rctxanam", "ANAME", k + 1, "atom and name");
        if (!inrange(a.v)) return outofrange("rctxanam", a);
        char *dst = curmol->at(static_cast<int>(a.v)).aname;
        cutfield(dst, sizeof curmol->at(static_cast<int>(a.v)).aname, w);
    }
    return 1;
}

int rctxiso(const header &h, int e)
{
    if (e) echoline(line);
    for (int k = 0; k < h.n2; ++k) {
        if (!numline(data)) return shortblock("rctxiso", h.name, k, h.n2);
        if (e) echoline(data);
        scanner s(data);
        num a, iso;
        if (!s.n(a) || !s.n(iso)) return badline("rctxiso", "ISOTOPE", k + 1, "atom and isotope");
        if (!inrange(a.v)) return outofrange("rctxiso", a);
        if (!isotopefits(iso.v)) {
            tprintf("ERROR rctxiso(): Atom %ld has isotope %s (allowed %d..%d)\n", a.v, iso.str().c_str(), minisotope,
                    maxisotope);
            return 0;
        }
        curmol->at(static_cast<int>(a.v)).isotope = static_cast<int>(iso.v);
    }
    return 1;
}

// An unrecognised block: passed on whole under pass-through, else read past.
int rctxecho(const header &h)
{
    if (origbuf) echoline(line);
    for (int k = 0; k < h.n2; ++k) {
        if (!textline(data)) return shortblock("rctxecho", h.name, k, h.n2);
        if (origbuf) echoline(data);
    }
    return 1;
}

// The rest of a refused record, up to its END line or the start of the next
// record (a HISTORY block, handed back): kept for the failure record under
// pass-through, else read past. Nothing of it is taken.
void skiprest(int keep)
{
    header h;
    while (next(line)) {
        if (parsehdr(line, h)) {
            if (h.name == "END") return;
            if (h.name == "HISTORY") {
                pushback(line);
                return;
            }
        }
        if (keep) heldlines.push_back(line);
    }
}

// Unpaired electrons of the property list, which the free electrons of an
// implicit-hydrogen record do not give (its hydrogens are counted anew from
// them). False after a message when a value lies outside what a record may
// carry.
bool propradicals(const propnode &p)
{
    const size_t have = p.ptype == 1 ? p.pint.size() : p.preal.size();
    const int n = std::min(natoms(), static_cast<int>(have));
    for (int i = 1; i <= n; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        const double v = p.ptype == 1 ? p.pint[k] : std::trunc(p.preal[k]);
        if (!(v >= minradical && v <= maxradical)) {
            tprintf("ERROR rctx3d(): Atom %d has %.0f unpaired electrons (allowed %d..%d)\n", i, v, minradical,
                    maxradical);
            return false;
        }
        curmol->at(i).ra = static_cast<int>(v);
    }
    return true;
}

// Charges and radicals of the property list, and the atoms whose charges
// come from their free electrons: those of an explicit-hydrogen record that
// gives no charge values (the writer gives them only where the free
// electrons cannot) or that has other property nodes. False after a message
// when a charge lies outside the range a record may carry.
bool propcharges()
{
    bool other = false, given = chgblock != 0;
    for (const propnode &p : proplist) {
        if (p.ptype != 0 && std::strcmp(p.pkey, "ARADICAL") == 0) {
            if (!propradicals(p)) return false;
            continue;
        }
        if (p.ptype != 2 || std::strcmp(p.pkey, "ACHARGE") != 0) {
            other = true;
            continue;
        }
        given = true;
        const int n = std::min(natoms(), static_cast<int>(p.preal.size()));
        for (int i = 1; i <= n; ++i) {
            const double v = std::trunc(p.preal[static_cast<size_t>(i - 1)]);
            if (!std::isfinite(v) || !chargefits(static_cast<long>(std::fmax(std::fmin(v, 1e9), -1e9)))) {
                tprintf("ERROR rctx3d(): Atom %d has charge %.0f (allowed %d..%d)\n", i, v, minformalcharge,
                        maxformalcharge);
                return false;
            }
            curmol->at(i).ch = static_cast<int>(v);
        }
    }
    if (curmol->implicih != 0 || (given && !other)) return true;
    for (int i = 1; i <= natoms(); ++i) {
        curmol->at(i).alabel |= achgfe;
        int c = 0;
        if (core::fecharge(i, c) && !chargefits(c)) {
            tprintf("ERROR rctx3d(): Atom %d has charge %d from its free electrons (allowed %d..%d)\n", i, c,
                    minformalcharge, maxformalcharge);
            return false;
        }
    }
    return true;
}

void newrecord()
{
    if (bgets == nullptr) {
        errfile = "rctx3d";
        errline = __LINE__;
        fatal("bgets() not defined");
    }
    if (linecall != ncalls) {
        linecall = ncalls;
        haspushed = 0;
        lineno = 0;
    }
    modified = 0;
    identtxt[0] = '\0';
    nametxt[0] = '\0';
    xy.clear();
    xyz.clear();
    perception::freexl();
    freepredef();
    heldlines.clear();
    seenatoms = seenbonds = seencoo = bondrows = 0;
    molset = started = 0;
    echoster = echohgeo = echohist = 0;
    chgblock = 0;
    seenblocks.clear();
    heldhist.clear();
}

// The first block of its name in the record: a second one would give its
// atoms, bonds or texts again.
int firstof(const std::string &b)
{
    if (std::find(seenblocks.begin(), seenblocks.end(), b) == seenblocks.end()) {
        seenblocks.push_back(b);
        return 1;
    }
    tprintf("ERROR rctx3d(): Second %s block in the record in line %lu\n", b.c_str(), lineno);
    if (origbuf) heldlines.push_back(line);
    return 0;
}

// One header of the main phase; 0 when its block refuses the record. Every
// property has an ATOPROP block of its own.
int mainblock(const header &h)
{
    const int e = origbuf;
    const std::string &b = h.name;
    if (b == "NAME") return firstof(b) && rctxname(h, e);
    if (b == "MOLECULS") return rctxmol(h, e);
    if (b == "INTCOORD") return firstof(b) && rctxint();
    if (!molset) return rctxecho(h);
    if (b == "ATOMS") {
        seenatoms = 1;
        return firstof(b) && rctxatom(h, e);
    }
    if (b == "BONDS" && seenatoms) {
        seenbonds = 1;
        return firstof(b) && rctxbond(h, e);
    }
    if (b == "STEREO" && seenatoms) {
        echoster = e;
        return firstof(b) && rctxster(h, e);
    }
    if (b == "HIGEOM" && seenatoms) {
        echohgeo = e;
        return firstof(b) && rctxhgeo(h, e);
    }
    if (b == "3DCOORD" && seenatoms) {
        seencoo = 1;
        return firstof(b) && rctxcoo(h);
    }
    if (b == "ATOPROP") return rctxprop(h, e);
    if (b == "ACHARGE") return firstof(b) && rctxchg(h, e);
    if (b == "2DCOORD") return firstof(b) && rctxcoo2(h, e);
    if (b == "ALABEL") return firstof(b) && rctxalab(h, e);
    if (b == "BLABEL") return firstof(b) && rctxblab(h, e);
    if (b == "IMPLICIH") return firstof(b) && rctximph(e);
    if (b == "ANAME") return firstof(b) && rctxanam(h, e);
    if (b == "ISOTOPE") return firstof(b) && rctxiso(h, e);
    return rctxecho(h);
}

// A line that is no block header where one must start.
void stray(const std::string &after)
{
    tprintf("ERROR rctx3d(): Line %lu after the %s block belongs to no block\n", lineno, after.c_str());
    if (origbuf) heldlines.push_back(line);
}

// What the record's counts and atom lines require and the record does not
// give.
int required()
{
    if (!molset) {
        tprintf("ERROR rctx3d(): Record has no MOLECULS block\n");
        return 0;
    }
    if (molatoms == 0) {
        tprintf("ERROR rctx3d(): Record has no atoms\n");
        return 0;
    }
    if (!seenatoms) {
        tprintf("ERROR rctx3d(): Record has no ATOMS block for its %d atoms\n", molatoms);
        return 0;
    }
    if (bondrows && !seenbonds) {
        tprintf("ERROR rctx3d(): ATOMS point at lines of a BONDS block the record does not have\n");
        return 0;
    }
    return 1;
}

// The record ends without its END line: the input ends inside it.
void cutrecord()
{
    tprintf("ERROR rctx3d(): Input ends inside the record, before its END line\n");
}

// The record ends without its END line: the line read opens the next one.
void lostend()
{
    pushback(line);
    tprintf("ERROR rctx3d(): No END line before the next record in line %lu\n", lineno + 1);
}

// The blocks of a record from its opening header (IDENT or MOLECULS) on: 1
// at its END line, 0 when the record is refused; the rest of a refused
// record is read past, up to the start of the next one.
int readblocks(header &h)
{
    std::string last = h.name;
    for (;;) {
        if (!next(line)) {
            cutrecord();
            return 0;
        }
        if (!parsehdr(line, h)) break;
        if (h.name == "END") return 1;
        if (h.name == "HISTORY" || h.name == "IDENT" || (h.name == "MOLECULS" && molset)) {
            // The next record: this one has lost its END line.
            lostend();
            return 0;
        }
        if (!mainblock(h)) {
            skiprest(origbuf);
            return 0;
        }
        last = h.name;
    }
    stray(last);
    skiprest(origbuf);
    return 0;
}

}  // namespace

void freepredef()
{
    predbl.clear();
    predba.clear();
    predta.clear();
}

void ctxrecend()
{
    freepredef();
    echoster = echohgeo = echohist = 0;
    heldhist.clear();
}

void ctxhistout()
{
    if (heldhist.empty()) return;
    bputtext(heldhist.c_str(), static_cast<int>(heldhist.size()));
    heldhist.clear();
}

int ctxechoed(const char *block)
{
    if (std::strcmp(block, "STEREO") == 0) return echoster;
    if (std::strcmp(block, "HIGEOM") == 0) return echohgeo;
    if (std::strcmp(block, "HISTORY") == 0) return echohist;
    return 0;
}

void wctxfail()
{
    for (const std::string &l : heldlines) echoline(l);
    wctxhdr("END", 0, 0);
}

int rctx3d(int process, int ctxpass)
{
    newrecord();
    header h;
    // Opening phase: up to the header that opens the connection table. A
    // HISTORY block starts the record; lines outside a record are ignored.
    std::string last;
    for (;;) {
        if (!next(line)) {
            if (!started) return 0;
            cutrecord();
            return 1;
        }
        if (!parsehdr(line, h)) {
            if (!started) continue;
            stray(last);
            skiprest(process && origbuf);
            return 1;
        }
        if (h.name == "IDENT" || h.name == "MOLECULS") break;
        if (h.name == "END") {
            if (!started) continue;  // a second END line closes nothing
            required();
            return 1;
        }
        if (h.name == "HISTORY") {
            if (started) {
                lostend();
                return 1;
            }
            started = 1;
            last = h.name;
            if (!process) break;
            if (!rctxhist(h, ctxpass)) {
                skiprest(origbuf);
                return 1;
            }
            continue;
        }
        if (!process) continue;
        if (!rctxecho(h) && started) {
            skiprest(origbuf);
            return 1;
        }
        last = h.name;
    }
    started = 1;
    if (!process) {
        skiprest(0);
        return 1;
    }
    int whole = h.name == "IDENT" ? rctxid(h, origbuf) : rctxmol(h, origbuf);
    if (!whole)
        skiprest(origbuf);
    else
        whole = readblocks(h) && required();
    if (!molset) {
        // The record set up no molecule of its own.
        core::freemol(inmol);
        inmol = nullptr;
        return 1;
    }
    if (seenatoms && !seenbonds && curmol->nat != 0) seenbonds = 1;
    std::memcpy(curmol->ident, identtxt, sizeof identtxt);
    std::memcpy(curmol->name, nametxt, sizeof nametxt);
    if (whole && !propcharges()) whole = 0;
    core::freemol(inmol);
    inmol = core::dupmol(curmol);
    if (!whole) return 1;
    if (core::blockfrag()) {
        tprintf("ERROR rctx3d(): Unblocked fragments\n");
        return 1;
    }
    // The writers read cis and trans from the bond list, also when no
    // perception runs before them (no 3D build).
    core::bondlist();
    if (seenatoms && seenbonds && seencoo) return 3;
    if (seenatoms && seenbonds) return 2;
    return 1;
}

}  // namespace hx::formats
