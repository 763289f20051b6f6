// The record readers of MDL SD and RD files. Each call reads one record
// through bgets, builds a new curmol with its coordinates, and keeps every
// input line of the record in the stored lists (lines of recbuf), which the
// writer re-emits and the failure record writes back unchanged.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringlist.h"
#include "core/vecmath.h"
#include "formats/fieldlimits.h"
#include "formats/formats.h"
#include "formats/mdl.h"
#include "formats/provline.h"
#include "perception/kekule.h"
#include "perception/parity.h"
#include "perception/ringperception.h"
#include "perception/stereo3d.h"

namespace hx::formats {

mdlerrrow mdlerrtab[mdlnerr] = {
    {"Can't read counts line", 0, 0},
    {"Can't read atom block", 0, 0},
    {"Can't read bond block", 0, 0},
    {"Can't read 2nd header line", 0, 0},
    {"Dimensional code (3D/2D) not specified", 0, 1},
    {"Can't read 3rd header line", 0, 0},
    {"Unknown element symbol", 0, 0},
    {"Bond atoms out of range", 0, 0},
    {"Unknown bond type (set 1)", 0, 0},
    {"Valence error reading a new bond", 0, 0},
    {"Can't distribute double bonds over an aromatic system", 0, 0},
    {"No atomic charge column specified", 0, 1},
    {"No atom stereo column specified", 0, 1},
    {"Too many additional lines", 0, 0},
    {"Line too long", 0, 0},
    {"No mass difference column specified", 0, 1},
    {"CHG atom out of range", 0, 0},
    {"RAD atom out of range", 0, 0},
    {"APO atom out of range", 0, 0},
    {"ISO atom out of range", 0, 0},
    {"Non-standard element", 0, 0},
    {"Extra character after element symbol", 0, 0},
    {"Charge out of range", 0, 0},
    {"Isotope out of range", 0, 0},
    {"Bond given twice", 0, 0},
    {"More atom or bond lines than counted", 0, 0},
};

namespace {

int linecall = -1;     // engine call that the line state below belongs to

// Per record.
int rdmode = 0;        // an RD record is being read
int dimcode = 0;       // 0 none, 2, 3
int xnz = 0, ynz = 0, znz = 0;
int anyarom = 0;       // aromatic bonds present
int nbin = 0;          // bond lines announced by the counts line
int headterm = 0;      // the header ended early at a record marker
int badvalue = 0;      // a value that no record may carry: the record is not usable
char recname[81] = {};
char regno[7] = {};

// Line source.
// Lines handed back to be read again, the next one last: a marker line by
// the counted list it ended, or the lines read ahead to find where a record
// begins.
std::vector<std::string> pushed;
int mendseen = 0;      // the record's "M  END" line was read
int cutshort = 0;      // the last list read by count ended at a record marker
std::string held;      // RD: the line that opens the next record
int hasheld = 0;
std::string scratch;   // the line being read
std::vector<std::string> spare;  // line buffers of earlier records, reused

bool isws(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isdig(char c)
{
    return c >= '0' && c <= '9';
}

bool isalph(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool blankfrom(const std::string &s, size_t from)
{
    for (size_t i = from; i < s.size(); ++i)
        if (!isws(s[i])) return false;
    return true;
}

bool sdmark(std::string_view s)
{
    return s.substr(0, 4) == "$$$$";
}

bool blankview(std::string_view s)
{
    for (char c : s)
        if (!isws(c)) return false;
    return true;
}

// The next blank-delimited word from pos.
std::string_view word(const std::string &s, size_t &pos)
{
    while (pos < s.size() && isws(s[pos])) ++pos;
    const size_t start = pos;
    while (pos < s.size() && !isws(s[pos])) ++pos;
    return std::string_view(s).substr(start, pos - start);
}

// The line starts the molfile of an RD record ("$MFMT", "$DATUM $MFMT").
bool ismfmt(const std::string &s)
{
    if (s.empty() || s[0] != '$') return false;
    size_t p = 0;
    std::string_view w = word(s, p);
    return w == "$MFMT" || (w == "$DATUM" && word(s, p) == "$MFMT");
}

// Length of a line without its line end.
size_t bodylen(const std::string &s)
{
    size_t n = s.size();
    if (n > 0 && s[n - 1] == '\n') {
        --n;
        if (n > 0 && s[n - 1] == '\r') --n;
    }
    return n;
}

// Character of 1-based column c, NUL beyond the line.
char col(const std::string &s, size_t c)
{
    return c >= 1 && c <= s.size() ? s[c - 1] : '\0';
}

// Columns from..to as a number: at least one digit and no letter, else 0;
// then read like atoi. Columns beyond the line's text do not count.
int numcols(const std::string &s, size_t from, size_t to)
{
    const size_t end = std::min(to, bodylen(s));
    if (from < 1 || from > end) return 0;
    const char *p = s.data() + from - 1;
    const char *q = s.data() + end;
    bool dig = false;
    for (const char *r = p; r < q; ++r) {
        if (isalph(*r)) return 0;
        if (isdig(*r)) dig = true;
    }
    if (!dig) return 0;
    while (p < q && isws(*p)) ++p;
    bool neg = false;
    if (p < q && (*p == '+' || *p == '-')) neg = *p++ == '-';
    long v = 0;
    while (p < q && isdig(*p) && v < 100000000) v = v * 10 + (*p++ - '0');
    return static_cast<int>(neg ? -v : v);
}

// Columns from..to as a right-justified integer field: blanks, an optional
// sign and digits, nothing else. An all-blank field is 0. false: not a number.
bool fieldint(const std::string &s, size_t from, size_t to, int &v)
{
    v = 0;
    const size_t end = std::min(to, bodylen(s));
    if (from < 1 || from > end) return true;
    const char *p = s.data() + from - 1;
    const char *q = s.data() + end;
    while (p < q && isws(*p)) ++p;
    if (p == q) return true;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    if (p == q || !isdig(*p)) return false;
    long x = 0;
    while (p < q && isdig(*p)) x = x * 10 + (*p++ - '0');
    while (p < q && isws(*p)) ++p;
    if (p != q) return false;
    v = static_cast<int>(neg ? -x : x);
    return true;
}

// A formatted-scan field of a double: leading white space skipped, then at
// most width characters.
bool scandbl(const char *&p, const char *end, int width, double &v)
{
    while (p < end && isws(*p)) ++p;
    const char *lim = p + std::min<std::ptrdiff_t>(width, end - p);
    const char *q = p;
    bool neg = false;
    if (q < lim && (*q == '+' || *q == '-')) neg = *q++ == '-';
    if (q >= lim || *q == '+' || *q == '-') return false;
    auto r = std::from_chars(q, lim, v, std::chars_format::general);
    if (r.ec != std::errc()) return false;
    if (neg) v = -v;
    p = r.ptr;
    return true;
}

// A formatted-scan field of a word of at most width characters.
bool scanword(const char *&p, const char *end, int width, char *out)
{
    while (p < end && isws(*p)) ++p;
    int n = 0;
    while (p < end && n < width && !isws(*p)) out[n++] = *p++;
    out[n] = '\0';
    return n > 0;
}

// "%d": white space, a sign and digits. A number that no int holds is read
// whole and held beyond the int range, so that no range check takes it;
// text, when given, is the number as written.
bool scanint(const char *&p, const char *end, long &v, std::string *text = nullptr)
{
    while (p < end && isws(*p)) ++p;
    bool neg = false;
    if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
    if (p >= end || !isdig(*p)) return false;
    const char *digits = p;
    long x = 0;
    while (p < end && isdig(*p)) {
        if (x < 10000000000L) x = x * 10 + (*p - '0');
        ++p;
    }
    v = neg ? -x : x;
    if (text != nullptr) {
        if (x < 10000000000L)
            *text = std::to_string(v);
        else
            text->assign(neg ? "-" : "").append(digits, static_cast<size_t>(p - digits));
    }
    return true;
}

// One input line, however long (bgets hands longer lines over in pieces).
bool getline(std::string &dst)
{
    if (!pushed.empty()) {
        dst.swap(pushed.back());
        pushed.pop_back();
        ++mdllineno;
        return true;
    }
    if (!bgetline(dst)) return false;
    ++mdllineno;
    return true;
}

// Hands a line back to be read again.
void pushback(std::string &line)
{
    pushed.emplace_back().swap(line);
    --mdllineno;
}

// A new last line of recbuf, in a buffer kept from an earlier record.
std::string &newslot()
{
    if (!spare.empty()) {
        recbuf.push_back(std::move(spare.back()));
        spare.pop_back();
    } else {
        recbuf.emplace_back();
    }
    return recbuf.back();
}

// Forgets the stored lists of the previous record; their buffers are kept.
void freelines()
{
    for (std::string &s : recbuf) spare.push_back(std::move(s));
    recbuf.clear();
    const int n = static_cast<int>(mdlrec.atline.capacity());
    mdlrec = mdlstore{};
    mdlrec.atline.reserve(static_cast<size_t>(n));
}

void newrecord(int rd)
{
    if (bgets == nullptr) {
        errfile = "rmdl";
        errline = __LINE__;
        fatal("bgets() not defined");
    }
    if (linecall != ncalls) {
        linecall = ncalls;
        mdllineno = 0;
        pushed.clear();
        hasheld = 0;
    }
    mdlrecno += 1;
    modified = 0;
    freelines();
    mdlrec.call = ncalls;
    rdmode = rd;
    dimcode = 0;
    xnz = ynz = znz = anyarom = 0;
    nbin = 0;
    mendseen = 0;
    badvalue = 0;
    headterm = 0;
    recname[0] = '\0';
    regno[0] = '\0';
}

// The year of a two-digit year in the recent past: 20yy, unless that lies
// after the current year.
int fullyear(int yy)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return 2000 + yy > t.tm_year + 1900 ? 1900 + yy : 2000 + yy;
}

// The provenance line from header line 2.
void mkprov(const std::string &l2)
{
    if (l2.size() < 10) {
        std::snprintf(provline, provlinelen, "%s", "???         SDFile V????");
        return;
    }
    char p[64];
    std::memset(p, ' ', 63);
    p[63] = '\0';
    auto shown = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c; };
    for (size_t c = 3; c <= 10; ++c) p[c - 3] = shown(col(l2, c));
    std::memcpy(p + 12, "SDFile V????", 12);
    const char c1 = col(l2, 1), c2 = col(l2, 2);
    if ((isalph(c1) || isdig(c1)) && (isalph(c2) || isdig(c2))) {
        p[35] = c1;
        p[36] = '.';
        p[37] = '.';
        p[38] = c2;
    }
    bool date = true;
    for (size_t c = 11; c <= 20; ++c) date = date && isdig(col(l2, c));
    if (date) {
        p[45] = col(l2, 13);
        p[46] = col(l2, 14);
        p[47] = '.';
        p[49] = col(l2, 11);
        p[50] = col(l2, 12);
        p[51] = '.';
        char year[8];
        std::snprintf(year, sizeof year, "%04d", fullyear((col(l2, 15) - '0') * 10 + col(l2, 16) - '0'));
        std::memcpy(p + 53, year, 4);
        p[58] = col(l2, 17);
        p[59] = col(l2, 18);
        p[60] = ':';
        p[61] = col(l2, 19);
        p[62] = col(l2, 20);
    }
    std::memcpy(provline, p, 64);
}

// The (atom, value) pairs of a property line: the entry count from column 7,
// the pairs from column 11 on, 8 columns apart, as far as the line holds them.
template <class F>
void proppairs(const std::string &l, int err, F set)
{
    const char *s = l.data();
    const char *end = s + l.size();
    if (l.size() <= 6) return;
    const char *p = s + 6;
    long n = 0;
    if (!scanint(p, end, n)) return;
    std::string text;
    for (long k = 0; k < n; ++k) {
        const size_t off = 10 + 8 * static_cast<size_t>(k);
        if (off >= l.size()) break;
        const char *q = s + off;
        long a = 0, v = 0;
        if (!scanint(q, end, a) || !scanint(q, end, v, &text)) break;
        if (a < 1 || a > mdlrec.natin) {
            rmdlerr(err);
            continue;
        }
        set(static_cast<int>(a), v, text);
    }
}

bool isprop(const std::string &l, const char *tag)
{
    return l.compare(0, 6, tag) == 0;
}

// Size of the first ring of the ring list that holds both atoms, 0 when none.
int firstring(int a, int b)
{
    for (const ringref r : ringwalk()) {
        bool ha = false, hb = false;
        for (const int x : r) {
            ha = ha || x == a;
            hb = hb || x == b;
        }
        if (ha && hb) return r.size;
    }
    return 0;
}

// Lowest-numbered neighbour of a other than b, 0 when none.
int lownb(int a, int b)
{
    int best = 0;
    for (int k = 0; k < maxnb; ++k) {
        const int x = curmol->at(a).nb[k];
        if (x != 0 && x != b && (best == 0 || x < best)) best = x;
    }
    return best;
}

// A line outside a data item after "M  END" that can be no part of the
// record: neither blank, nor a data item's head, nor an end line.
bool opensrecord(const sdterm &term, const std::string &l)
{
    return !term.invalue && !blankfrom(l, 0) && l[0] != '>' && !term.wouldend(l);
}

// A counts line: atom and bond counts, then the version, or fields of
// three columns only (a file of before the version field).
bool iscounts(const std::string &l)
{
    int na = 0, nb = 0;
    if (bodylen(l) < 6 || !fieldint(l, 1, 3, na) || !fieldint(l, 4, 6, nb) || nb < 0) return false;
    const std::string_view v = std::string_view(l).substr(std::min<size_t>(34, l.size()), 5);
    if (v == "V3000") return true;
    if (na < 1) return false;
    if (v == "V2000") return true;
    const size_t end = std::min<size_t>(bodylen(l), 33);
    int x = 0;
    for (size_t c = 7; c + 2 <= end; c += 3)
        if (!fieldint(l, c, c + 2, x)) return false;
    return true;
}

// After "M  END", outside a data item, a line that is neither blank nor the
// head of a data item nor an end line: 1 when it opens a molfile (a counts
// line three lines on), 2 when the blank line before it does, 0 when
// neither does. The end line of the record before it was lost; the lines
// read ahead are handed back.
int opensnext(bool blankbefore)
{
    std::string ahead[3];
    int n = 0;
    bool mark = false;  // an end line among them: no molfile begins before it
    while (n < 3 && !mark && getline(ahead[n])) mark = sdmark(ahead[n++]);
    int r = 0;
    if (!mark && n == 3 && iscounts(ahead[2]))
        r = 1;
    else if (blankbefore && n >= 2 && !sdmark(ahead[0]) && !sdmark(ahead[1]) && iscounts(ahead[1]))
        r = 2;
    for (int k = n; k-- > 0;) pushback(ahead[k]);
    return r;
}

// After "M  END", whether the line read opens the next record, whose end
// line was lost: 1, or 2 when the line before it (if given), a blank one,
// does; 0 when neither does. The lines of the next record are handed back.
int nextopens(const sdterm &term, std::string *before)
{
    if (!mendseen || !opensrecord(term, scratch)) return 0;
    const int r = opensnext(before != nullptr && blankfrom(*before, 0));
    if (r != 0) pushback(scratch);
    if (r == 2) pushback(*before);
    return r;
}

// Header lines were missing: a record marker or the end of the input came
// first. 1 when the lines read are more than blank lines at the end.
bool headbroken()
{
    if (headterm) return true;
    const mdllist &h = mdlrec.header;
    for (int i = 0; i < h.count; ++i)
        if (!blankfrom(h.line(i), 0)) return true;
    return false;
}

}  // namespace

bool issdend(const std::string &s)
{
    return s.compare(0, 4, "$$$$") == 0 && blankfrom(s, 4);
}

bool sdterm::wouldend(std::string_view s) const
{
    if (sdmark(s) && blankview(s.substr(4))) return true;
    return !invalue && sdmark(s);
}

bool sdterm::ends(std::string_view s)
{
    const bool end = wouldend(s);
    if (invalue && blankview(s))
        invalue = false;
    else if (!invalue && !s.empty() && s[0] == '>')
        invalue = true;
    return end;
}

bool ismend(const std::string &s)
{
    return s.compare(0, 6, "M  END") == 0 && blankfrom(s, 6);
}

bool isrdstart(const std::string &s)
{
    if (s.empty() || s[0] != '$') return false;
    size_t p = 0;
    std::string_view w = word(s, p);
    if (w == "$MFMT" || w == "$MIREG" || w == "$RIREG") return true;
    std::string_view w2 = word(s, p);
    return (w == "$RFMT" && w2 == "$RIREG") || (w == "$DATUM" && w2 == "$MFMT");
}

bool isrdkey(const std::string &s)
{
    if (s.empty() || s[0] != '$') return false;
    size_t p = 0;
    std::string_view w = word(s, p);
    return w == "$RDFILE" || w == "$DATM" || w == "$MFMT" || w == "$RFMT" || w == "$MIREG" || w == "$RIREG" ||
           w == "$DTYPE" || w == "$DATUM";
}

std::string numfield(const std::string &text)
{
    bool dig = false;
    for (char c : text) {
        if (isalph(c)) return std::string();
        if (isdig(c)) dig = true;
    }
    return dig ? text : std::string();
}

void rmdlerr(int k)
{
    if (k < 0 || k >= mdlnerr) return;
    mdlerrany = 1;
    mdlerrrow &r = mdlerrtab[k];
    if (!r.firstonly || r.count == 0) {
        tprintf("\nERROR rmdl(): %s (Record no. %lu in line %lu).\n", r.text, mdlrecno, mdllineno);
        if (r.firstonly) tprintf("              (This message is only written for the first occurrence.)\n");
    }
    r.count += 1;
}

void rmdlsum()
{
    if (!mdlerrany) return;
    tprintf("\nINFORMATION rmdl(): The following error(s) occurred reading the input file:\n");
    for (const mdlerrrow &r : mdlerrtab)
        if (r.count != 0) tprintf("      %6lu times: %s\n", r.count, r.text);
}

mdllist rmdllines(int n)
{
    mdllist l;
    l.read = true;
    l.first = static_cast<int>(recbuf.size());
    int over = 0;
    // Stores the scratch line; a list read to a pattern keeps its last line
    // replaced once it is full.
    auto keep = [&](bool capped) {
        if (capped && l.count >= mdlmaxpat) {
            recbuf.back().swap(scratch);
            over = 1;
            return;
        }
        newslot().swap(scratch);
        l.count += 1;
    };
    if (n >= 0) {
        // A list read by count ends early at a record marker, which is read
        // again by the list that it ends.
        cutshort = 0;
        while (l.count < n && getline(scratch)) {
            if (rdmode ? isrdkey(scratch) : sdmark(scratch)) {
                pushback(scratch);
                cutshort = 1;
                break;
            }
            if (scratch.size() >= 80) rmdlerr(14);
            if (ismend(scratch)) mendseen = 1;
            keep(false);
        }
        return l;
    }
    if (n == -2 && hasheld) {
        scratch.swap(held);
        hasheld = 0;
        const bool done = ismfmt(scratch);
        keep(true);
        if (done) return l;
    }
    sdterm term;
    while (getline(scratch)) {
        if (n == -1) {
            if (rdmode && isrdkey(scratch)) {
                pushback(scratch);
                break;
            }
            // The record ends before the line, or before the blank line kept
            // before it, with the end line it lost.
            if (const int r = rdmode || over ? 0 : nextopens(term, l.count > 0 ? &recbuf.back() : nullptr); r != 0) {
                if (r == 2) {
                    spare.push_back(std::move(recbuf.back()));
                    recbuf.pop_back();
                    l.count -= 1;
                }
                tprintf("\nWARNING rmdl(): No end line \"$$$$\" before the next record (Record no. %lu in "
                        "line %lu).\n",
                        mdlrecno, mdllineno + 1);
                scratch.assign("$$$$\n");
                keep(true);
                break;
            }
            if (ismend(scratch)) mendseen = 1;
            const bool done = rdmode ? ismend(scratch) : term.ends(scratch);
            // The record's end is kept as the marker alone, which is what
            // the writer and the scan of the list take for it.
            if (done && !rdmode && !issdend(scratch)) scratch.assign("$$$$\n");
            keep(true);
            if (done) break;
        } else if (n == -2) {
            const bool done = ismfmt(scratch);
            keep(true);
            if (done) break;
        } else {
            if (isrdstart(scratch)) {
                held.swap(scratch);
                hasheld = 1;
                break;
            }
            keep(true);
        }
    }
    if (over) rmdlerr(13);
    return l;
}

int sdfskip(int keep)
{
    if (keep) {
        mdlrec.trailing = rmdllines(-1);
        return 1;
    }
    // A record passed over ends where the next one begins, as when read.
    sdterm term;
    bool blank = false;
    std::string before;  // the line before, when blank
    while (getline(scratch)) {
        if (nextopens(term, blank ? &before : nullptr) != 0) return 1;
        if (ismend(scratch)) mendseen = 1;
        if (term.ends(scratch)) return 1;
        blank = blankfrom(scratch, 0);
        if (blank) before = scratch;
    }
    rmdlsum();
    return 0;
}

int rdfhead()
{
    mdlrec.rdhead = rmdllines(-2);
    return mdlrec.rdhead.count > 0;
}

int rdfnext(int keep)
{
    // The molfile of the record being passed over has begun when the held
    // line opened it; else its head lines come first.
    bool inmol = hasheld && ismfmt(held);
    hasheld = 0;
    if (keep) {
        mdlrec.rddata = rmdllines(-3);
        return 1;
    }
    while (getline(scratch)) {
        if (!inmol) {
            inmol = ismfmt(scratch);
            continue;
        }
        if (isrdstart(scratch)) {
            held.swap(scratch);
            hasheld = 1;
            return 1;
        }
    }
    rmdlsum();
    return 0;
}

int rmdlhead()
{
    mdlrec.header = rmdllines(3);
    const mdllist &h = mdlrec.header;
    headterm = cutshort;
    if (h.count < 3) return 0;
    const std::string &l1 = h.line(0);
    const size_t n1 = std::min<size_t>(bodylen(l1), 80);
    std::memcpy(recname, l1.data(), n1);
    recname[n1] = '\0';
    const std::string &l2 = h.line(1);
    if (l2.size() > 21 && l2[21] == 'D') dimcode = l2[20] == '2' ? 2 : l2[20] == '3' ? 3 : 0;
    if (dimcode == 0) rmdlerr(4);
    regno[0] = '\0';
    if (l2.size() > 46) {
        const char *p = l2.data() + 46;
        scanword(p, l2.data() + l2.size(), 6, regno);
    }
    mkprov(l2);
    return 1;
}

int mdlcounts()
{
    mdlrec.counts = rmdllines(1);
    if (mdlrec.counts.count < 1) return 0;
    const std::string &l = mdlrec.counts.line(0);
    if (l.size() <= 5) return 0;
    const int na = numcols(l, 1, 3);
    const int nb = numcols(l, 4, 6);
    if (na <= 0 || nb < 0) return 0;
    core::freemol(curmol);
    curmol = core::newmol(na);
    curmol->nat = na;
    xy.clear();
    xyz.assign(static_cast<size_t>(na), vec3{0.0, 0.0, 0.0});
    bonds.clear();
    nbond = 0;
    rings.clear();
    nring = 0;
    std::snprintf(curmol->name, namelen, "%s", recname);
    std::snprintf(curmol->ident, identlen, "%s", regno);
    nbin = nb;
    mdlrec.natin = na;
    if (std::strlen(provline) > 23 && l.size() > 38 && isdig(l[35]) && isdig(l[36]) && isdig(l[37]) &&
        isdig(l[38]))
        std::memcpy(provline + 20, l.data() + 35, 4);
    return 1;
}

namespace {

constexpr int mdlechg = 22;  // rows of the error table
constexpr int mdleiso = 23;
constexpr int mdletwice = 24;
constexpr int mdlelong = 25;

// A line that begins with a number.
bool numstart(const std::string &l)
{
    size_t p = 0;
    while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
    if (p < l.size() && (l[p] == '+' || l[p] == '-' || l[p] == '.')) ++p;
    return p < l.size() && isdig(l[p]);
}

// The line after the last block of the connection table. One that begins
// with a number belongs to nothing that may follow (property lines,
// "M  END", data items and the end line begin otherwise): the block holds
// more lines than its count. Atom lists and stext entries, which begin with
// numbers, leave it unchecked.
bool blockends()
{
    const std::string &c = mdlrec.counts.line(0);
    if (numcols(c, 7, 9) != 0 || numcols(c, 16, 18) != 0 || !getline(scratch)) return true;
    const bool more = numstart(scratch);
    if (more) rmdlerr(mdlelong);
    pushback(scratch);
    return !more;
}

// A charge or an isotope that no writer can hold (and that the CTX written
// of it would have refused when read back) makes the record unusable; the
// record is still read to its end.
// text: the value as read.
bool valuefits(int row, int atom, const char *what, const std::string &text, bool fits, int lo, int hi)
{
    if (fits) return true;
    mdlerrany = 1;
    mdlerrtab[row].count += 1;
    tprintf("\nERROR rmdl(): Atom %d has %s %s (allowed %d..%d) (Record no. %lu in line %lu).\n", atom, what,
            text.c_str(), lo, hi, mdlrecno, mdllineno);
    badvalue = 1;
    return false;
}

bool valuefits(int row, int atom, const char *what, long v, bool fits, int lo, int hi)
{
    return fits || valuefits(row, atom, what, std::to_string(v), fits, lo, hi);
}

}  // namespace

int rmdlatom()
{
    xnz = ynz = znz = 0;
    const int n = curmol->nat;
    mdlrec.atoms = rmdllines(n);
    const mdllist &al = mdlrec.atoms;
    if (al.count < n) return 0;
    mdlrec.fixedcols = 1;
    for (int i = 1; i <= n; ++i) {
        const std::string &l = al.line(i - 1);
        const char *p = l.data();
        const char *end = p + l.size();
        double v[3];
        char sym[5];
        for (double &c : v)
            if (!scandbl(p, end, 10, c) || !std::isfinite(c)) return 0;
        const char *symstart = p;
        while (symstart < end && isws(*symstart)) ++symstart;
        if (!scanword(p, end, 4, sym)) return 0;
        // The writer rewrites columns 1-30 of a stored line in place.
        if (symstart - l.data() < 30) mdlrec.fixedcols = 0;
        xyz[static_cast<size_t>(i - 1)] = vec3{v[0], v[1], v[2]};
        if (v[0] != 0.0) xnz = 1;
        if (v[1] != 0.0) ynz = 1;
        if (v[2] != 0.0) znz = 1;
        if (sym[0] >= 'a' && sym[0] <= 'z') sym[0] = static_cast<char>(sym[0] - 'a' + 'A');
        if (sym[1] >= 'A' && sym[1] <= 'Z') sym[1] = static_cast<char>(sym[1] - 'A' + 'a');
        atom &a = curmol->at(i);
        a.sy = core::elemno(sym);
        const char c34 = col(l, 34);
        if (c34 != '\0' && !isws(c34)) {
            rmdlerr(21);
            return 0;
        }
        if (a.sy <= 0 || a.sy > 104) rmdlerr(20);
        if (a.sy == 110) {
            a.sy = 1;
            a.isotope = 2;
        } else if (a.sy == 111) {
            a.sy = 1;
            a.isotope = 3;
        }
        if (a.sy < 0 || a.sy >= nelem) a.sy = 0;
        int md = 0, cc = 0, par = 0;
        if (l.size() > 33)
            md = numcols(l, 35, 36);
        else
            rmdlerr(15);
        if (l.size() > 35)
            cc = numcols(l, 37, 39);
        else
            rmdlerr(11);
        if (l.size() > 38)
            par = numcols(l, 40, 42);
        else
            rmdlerr(12);
        if (cc == 4)
            a.ra = 1;
        else if (cc != 0 && valuefits(mdlechg, i, "charge", 4L - cc, chargefits(4L - cc), minformalcharge,
                                      maxformalcharge))
            a.ch = 4 - cc;
        a.st = par;
        const long iso = static_cast<long>(nmass[a.sy]) + md;
        if (md != 0 && valuefits(mdleiso, i, "isotope", iso, isotopefits(iso), minisotope, maxisotope))
            a.isotope = static_cast<int>(iso);
    }
    return nbin > 0 || blockends();
}

int rmdlbond()
{
    mdlrec.bonds = rmdllines(nbin);
    const mdllist &bl = mdlrec.bonds;
    if (bl.count < nbin) return 0;
    const int n = mdlrec.natin;
    for (int i = 0; i < nbin; ++i) {
        const std::string &l = bl.line(i);
        if (l.size() < 10) return 0;
        int a = 0, b = 0, t = 0, s = 0;
        const bool oka = fieldint(l, 1, 3, a);
        const bool okb = fieldint(l, 4, 6, b);
        const bool okt = fieldint(l, 7, 9, t);
        if (!fieldint(l, 10, 12, s)) s = 0;
        if (!oka || !okb || a < 1 || a > n || b < 1 || b > n) {
            rmdlerr(7);
            return 0;
        }
        if (!okt) {
            rmdlerr(8);
            return 0;
        }
        if (t == 8) t = 0;
        if (t == 0) continue;
        if (t < 0 || t > 4) {
            rmdlerr(8);
            return 0;
        }
        // A bond given twice would be written twice and lose a bond line.
        if (core::bndord(a, b) != 0) {
            rmdlerr(mdletwice);
            return 0;
        }
        int ok = 0;
        if (t == 4) {
            ok = core::setbond(a, b, 1);
            if (ok) {
                core::setbflg(a, b, barom | baromin);
                curmol->at(a).alabel |= aarom | aaromin;
                curmol->at(b).alabel |= aarom | aaromin;
                anyarom = 1;
            }
        } else {
            ok = core::setbond(a, b, t);
        }
        if (!ok) {
            rmdlerr(9);
            return 0;
        }
        if (s == 1 || s == 6)
            core::setbflg(a, b, (b < a ? bwedgehi : bwedgelo) | (s == 6 ? bhashed : 0));
        else if (t == 2 && s == 0)
            core::setbflg(a, b, bctxyz);
        else if (t == 2 && s == 3)
            core::setbflg(a, b, beither);
    }
    return nbin == 0 || blockends();
}

void rmdlchg(const std::string &line)
{
    proppairs(line, 16, [](int i, long v, const std::string &text) {
        if (valuefits(mdlechg, i, "charge", text, chargefits(v), minformalcharge, maxformalcharge))
            curmol->at(i).ch = static_cast<int>(v);
    });
}

void rmdliso(const std::string &line)
{
    proppairs(line, 19, [](int i, long v, const std::string &text) {
        if (v != 0 && valuefits(mdleiso, i, "isotope", text, isotopefits(v), minisotope, maxisotope))
            curmol->at(i).isotope = static_cast<int>(v);
    });
}

void rmdlrad(const std::string &line)
{
    proppairs(line, 17, [](int i, long, const std::string &) { curmol->at(i).ra = 1; });
}

void mdlapol(const std::string &line)
{
    proppairs(line, 18, [](int i, long lv, const std::string &) {
        atom &a = curmol->at(i);
        const int v = lv >= 1 && lv <= 4 ? static_cast<int>(lv) : 0;
        a.alabel &= ~aapo;
        if (v >= 1 && v <= 4) {
            a.alabel |= v << 20;
            std::snprintf(a.aname, sizeof a.aname, "APO%d", v);
        }
    });
}

void mdlprops()
{
    const unsigned long base = mdllineno;
    mdlrec.trailing = rmdllines(-1);
    const mdllist &t = mdlrec.trailing;
    const unsigned long save = mdllineno;
    // Property lines belong to the properties block, before "M  END".
    bool inprops = true;
    for (int i = 0; i < t.count; ++i) {
        const std::string &l = t.line(i);
        mdllineno = base + static_cast<unsigned long>(i) + 1;
        if (rdmode ? ismend(l) : issdend(l)) break;
        if (ismend(l)) {
            inprops = false;
            continue;
        }
        if (inprops && isprop(l, "M  CHG")) {
            rmdlchg(l);
        } else if (inprops && isprop(l, "M  ISO")) {
            rmdliso(l);
        } else if (inprops && isprop(l, "M  RAD")) {
            rmdlrad(l);
        } else if (inprops && isprop(l, "M  APO")) {
            mdlapol(l);
        } else if (sdnameitem[0] != '\0' && !l.empty() && l[0] == '>' &&
                   l.find(sdnameitem) != std::string::npos) {
            if (i + 1 < t.count) {
                const std::string &v = t.line(i + 1);
                if (!(rdmode ? ismend(v) : issdend(v))) {
                    const size_t n = std::min<size_t>(bodylen(v), namelen - 4);
                    std::memcpy(curmol->name, v.data(), n);
                    curmol->name[n] = '\0';
                }
            }
        }
    }
    mdllineno = save;
}

void addrgrp(int atom, int n)
{
    int r = 0;
    bool room = false;
    for (int k = 0; k < maxnb; ++k) {
        const int x = curmol->at(atom).nb[k];
        if (x == 0) room = true;
        if (r == 0 && x != 0 && curmol->at(x).sy == 1) r = x;
    }
    if (r == 0) {
        if (!room) return;
        core::addatomc(0);
        r = curmol->nat;
        core::setbond(atom, r, 1);
    }
    curmol->at(r).sy = n == 1 ? 112 : 114;
    std::snprintf(curmol->at(r).aname, sizeof curmol->at(r).aname, "R%d", n);
    curmol->at(atom).aname[0] = '\0';
}

void apotorgrp()
{
    for (int i = 1; i <= curmol->nat; ++i) {
        const int v = (curmol->at(i).alabel & aapo) >> 20;
        if (v == 0) continue;
        if (v == 1 || v == 3) addrgrp(i, 1);
        if (v == 2 || v == 3) addrgrp(i, 2);
        curmol->at(i).alabel &= ~aapo;
        modified = 1;
    }
}

bool mdlparrefs(int atom, int &h, int &q, int &r)
{
    const hx::atom &x = curmol->at(atom);
    if (x.ha > 1) return false;
    if (core::nconn(atom) + x.ha <= 2) return false;
    h = 0;
    int others[maxnb];
    int no = 0;
    for (int k = 0; k < maxnb; ++k) {
        const int y = x.nb[k];
        if (y == 0) continue;
        if (curmol->at(y).sy == 1) {
            if (h != 0) return false;
            h = y;
        } else {
            others[no++] = y;
        }
    }
    sortsmall(others, no);
    q = no > 0 ? others[0] : 0;
    r = no > 1 ? others[1] : 0;
    return true;
}

int mdlparity(int atom, int p)
{
    if (p != 1 && p != 2) return 0;
    int h, q, r;
    if (!mdlparrefs(atom, h, q, r)) return 0;
    if (h == 0) return p == 1 ? 1 : -1;
    return perception::nbparity(atom, q, r, h, 1) == (p == 1 ? 1 : -1) ? -1 : 1;
}

int cistrans(int a, int b)
{
    if (sdignorect) return 0;
    if (core::nhexpl(a) + curmol->at(a).ha >= 2 || core::nhexpl(b) + curmol->at(b).ha >= 2) return 0;
    const int rs = firstring(a, b);
    if (rs > 0 && rs < 8) return 0;
    const int f = lownb(a, b);
    const int g = lownb(b, a);
    if (f == 0 || g == 0) return 0;
    const size_t n = xyz.size();
    if (static_cast<size_t>(std::max({a, b, f, g})) > n) return 0;
    const vec3 &pf = xyz[static_cast<size_t>(f - 1)], &pa = xyz[static_cast<size_t>(a - 1)];
    const vec3 &pb = xyz[static_cast<size_t>(b - 1)], &pg = xyz[static_cast<size_t>(g - 1)];
    vec3 u, v, w;
    for (int k = 0; k < 3; ++k) {
        u[k] = pa[k] - pf[k];
        v[k] = pb[k] - pa[k];
        w[k] = pg[k] - pb[k];
    }
    vec3 n1, n2;
    cross(u, v, n1);
    cross(v, w, n2);
    const double l1 = n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2];
    const double l2 = n2[0] * n2[0] + n2[1] * n2[1] + n2[2] * n2[2];
    const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    // An atom on a line with its neighbours leaves the torsion undefined (or
    // to the noise of the coordinates), and the bond without a configuration.
    if (l1 <= 1e-12 * uu * vv || l2 <= 1e-12 * vv * ww) return 0;
    if (perception::onaline(pf, pa, pb) || perception::onaline(pa, pb, pg)) return 0;
    const double dot = n1[0] * n2[0] + n1[1] * n2[1] + n1[2] * n2[2];
    return dot <= 0.0 ? 1 : -1;
}

void mdlcistr()
{
    if (!xnz && !ynz && !znz) return;
    perception::ringset(1);
    for (int i = 1; i <= curmol->nat; ++i)
        for (int k = 0; k < maxnb; ++k) {
            const int j = curmol->at(i).nb[k];
            if (j == 0 || (curmol->at(i).blabel[k] & bctxyz) == 0) continue;
            const int s = cistrans(i, j);
            if (s == -1)
                curmol->at(i).blabel[k] |= bcis;
            else if (s == 1)
                curmol->at(i).blabel[k] |= btrans;
        }
}

void clrcistr()
{
    for (int i = 1; i <= curmol->nat; ++i)
        for (int k = 0; k < maxnb; ++k) curmol->at(i).blabel[k] &= ~bctxyz;
}

int mdlfinish()
{
    curmol->implicih = 1;
    core::setlabel();
    curmol->nfrag = 1;
    curmol->ffirst.assign(1, 1);
    curmol->flast.assign(1, curmol->nat);
    if (sdexpandapo) apotorgrp();
    if (core::reordcoo())
        tprintf("\nWARNING rmdl(): Crossed fragments, atoms new ordered (Record no. %lu in line %lu).\n", mdlrecno,
                mdllineno);
    const int n = curmol->nat;
    mdlrec.atline.assign(static_cast<size_t>(n) + 1, 0);
    for (int i = 1; i <= n; ++i) mdlrec.atline[static_cast<size_t>(i)] = curmol->at(i).la;
    core::bondlist();
    core::implhall();
    core::fefromchg();
    for (int i = 1; i <= n; ++i) curmol->at(i).st = mdlparity(i, curmol->at(i).st);
    mdlcistr();
    perception::nitrofix();
    if (anyarom) {
        if (!perception::covabo()) {
            rmdlerr(10);
            return 0;
        }
        core::implhall();
        core::fefromchg();
    }
    clrcistr();
    if (dimcode == 2 || (dimcode == 0 && (xnz || ynz) && !znz)) {
        xy.resize(xyz.size());
        for (size_t i = 0; i < xyz.size(); ++i) xy[i] = vec2{xyz[i][0], xyz[i][1]};
        xyz.clear();
        dimcode = 2;
    }
    return 1;
}

int mdlresult()
{
    if (dimcode == 3) return 3;
    if (dimcode == 2) return 2;
    if (xnz || ynz || znz) return 3;
    xyz.clear();
    return 2;
}

int rmdl(int process, int)
{
    newrecord(0);
    if (!process) return sdfskip(0);
    if (!rmdlhead()) {
        // A record whose header a marker or the end of the input cuts short
        // is reported and kept whole for the failure record.
        if (!headbroken()) return sdfskip(0);
        rmdlerr(mdlrec.header.count <= 1 ? 3 : 5);
        return sdfskip(1);
    }
    if (!mdlcounts()) {
        rmdlerr(0);
        return sdfskip(1);
    }
    if (!rmdlatom()) {
        rmdlerr(1);
        return sdfskip(1);
    }
    if (!rmdlbond()) {
        rmdlerr(2);
        return sdfskip(1);
    }
    mdlprops();
    if (badvalue || !mdlfinish()) return 1;
    return mdlresult();
}

int rrdf(int process, int)
{
    newrecord(1);
    if (process && rdfhead()) {
        if (!rmdlhead()) {
            rmdlerr(mdlrec.header.count <= 1 ? 3 : 5);
            return rdfnext(1);
        }
        int ok = 0;
        if (!mdlcounts())
            rmdlerr(0);
        else if (!rmdlatom())
            rmdlerr(1);
        else if (!rmdlbond())
            rmdlerr(2);
        else
            ok = 1;
        if (!ok) return rdfnext(1);
        mdlprops();
        rdfnext(1);
        if (badvalue || !mdlfinish()) return 1;
        return mdlresult();
    }
    return rdfnext(0);
}

}  // namespace hx::formats
