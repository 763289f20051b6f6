// The record reader of the older fixed-column SYBYL MOL format: a molecule
// record of atoms, a record of bonds and a feature record with the partial
// charges, each opened by a line "<count> MOL"; then the normalisation of
// the SYBYL description into formal charges and bond orders.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/sybtab.h"
#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/proplist.h"
#include "formats/formats.h"
#include "formats/provline.h"
#include "formats/sybin.h"
#include "formats/sybnorm.h"
#include "perception/kekule.h"
#include "perception/ringperception.h"
#include "perception/structcheck.h"

namespace hx::formats {

namespace {

int linecall = -1;         // engine call that the line state belongs to
unsigned long lineno = 0;  // input lines read
std::string held;          // the record line that opens the next molecule
bool hasheld = false;
int ndummy = 0;
int anyarom = 0;           // the record has aromatic bonds
int chgidx = 1;            // next atom to receive a partial charge
std::string line;

bool nextline(std::string &l)
{
    if (hasheld) {
        l.swap(held);
        hasheld = false;
        ++lineno;
        return true;
    }
    if (!bgetline(l)) return false;
    ++lineno;
    return true;
}

void holdback(std::string &l)
{
    held.swap(l);
    hasheld = true;
    --lineno;
}

// Copies at most room - 1 characters and ends the text.
void copytext(char *dst, size_t room, std::string_view s)
{
    const size_t n = std::min(room - 1, s.size());
    if (n > 0) std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
}

// Columns from..to (from 1) of a line without its line end.
std::string_view cols(const std::string &l, size_t from, size_t to)
{
    const size_t n = sybbody(l);
    if (from > n) return {};
    return std::string_view(l).substr(from - 1, std::min(to, n) - (from - 1));
}

// A field as a formatted scan reads it: leading blanks, then a number.
bool fieldint(std::string_view f, int &v)
{
    size_t p = 0;
    while (p < f.size() && (f[p] == ' ' || f[p] == '\t')) ++p;
    if (p < f.size() && f[p] == '+') ++p;
    const auto r = std::from_chars(f.data() + p, f.data() + f.size(), v);
    return r.ec == std::errc();
}

// Coordinates are read in double precision: a single one does not hold the
// eight digits of a field such as 1234.5678.
bool fieldflt(std::string_view f, double &v)
{
    size_t p = 0;
    while (p < f.size() && (f[p] == ' ' || f[p] == '\t')) ++p;
    bool neg = false;
    if (p < f.size() && (f[p] == '+' || f[p] == '-')) neg = f[p++] == '-';
    if (p >= f.size() || f[p] == '+' || f[p] == '-') return false;
    const auto r = std::from_chars(f.data() + p, f.data() + f.size(), v, std::chars_format::general);
    // "nan" and "inf" are no coordinates.
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    if (neg) v = -v;
    return true;
}

int atoi4(const std::string &l)
{
    return sybatoi(cols(l, 1, 4));
}

// 1 for a record line "<count> MOL", 0 when the line's first item is no
// number, -1 when its second word is not MOL.
int sybrec(const std::string &l)
{
    sybscan s(l);
    int n = 0;
    if (s.item(n) == 0) return 0;
    std::string_view w;
    if (!s.word(w)) return -1;
    return sybupeq(w, "MOL") ? 1 : -1;
}

// The count that opens a record line; -1, a bad count, for a number that no
// int holds.
int firstnum(const std::string &l)
{
    sybscan s(l);
    int n = 0;
    return s.item(n) == -1 ? -1 : n;
}

// The molecule name of a record line: the first word of columns 19-38.
std::string_view molname(const std::string &l)
{
    const std::string_view c = cols(l, 19, 38);
    size_t p = 0;
    while (p < c.size() && (c[p] == ' ' || c[p] == '\t')) ++p;
    size_t e = p;
    while (e < c.size() && c[e] != ' ' && c[e] != '\t') ++e;
    return c.substr(p, e - p);
}

// A record line that opens a molecule: one with a name. The record lines of
// bonds and features hold nothing after the word MOL.
bool opensmol(const std::string &l)
{
    return sybrec(l) == 1 && !molname(l).empty();
}

// The rest of a record whose structure is broken is passed over: parts is
// the number of its record lines still to come (bonds, features), and with
// current the line last read is the first to look at. The next record line
// that opens a molecule, or any after those parts, is read again by the next
// call, so that one bad record costs only itself.
int skiprecord(int parts, bool current)
{
    while (current || nextline(line)) {
        current = false;
        if (sybrec(line) != 1) continue;
        if (parts > 0 && !opensmol(line)) {
            parts -= 1;
            continue;
        }
        holdback(line);
        break;
    }
    return 1;
}

struct atomrow {
    int type = 0;
    double x = 0, y = 0, z = 0;
    char name[8] = {};
    unsigned long line = 0;
};

bool sybatom(const std::string &l, atomrow &r)
{
    int num = 0;
    if (!fieldint(cols(l, 1, 4), num) || !fieldint(cols(l, 5, 8), r.type) || !fieldflt(cols(l, 9, 17), r.x) ||
        !fieldflt(cols(l, 18, 26), r.y) || !fieldflt(cols(l, 27, 35), r.z))
        return false;
    copytext(r.name, sizeof r.name, cols(l, 36, 42));
    r.line = lineno;
    return true;
}

void setatom(int i, const atomrow &r)
{
    atom &a = curmol->at(i);
    a.intyp = r.type;
    std::memcpy(a.aname, r.name, sizeof a.aname);
    const sybtype *t = nullptr;
    for (const sybtype &row : sybtab)
        if (row.code == r.type) {
            t = &row;
            break;
        }
    if (t == nullptr || r.type == syb::DU) {
        tprintf("ERROR rsyb(): Unknown atom type in line %lu: %d\n", r.line, r.type);
        a.sy = 0;
        ndummy += 1;
    } else {
        a.sy = t->element;
        a.ch = t->charged;
    }
    if (r.type == syb::CAR || r.type == syb::NAR) a.alabel |= aarom;
    a.la = i;
    xyz[static_cast<size_t>(i - 1)] = vec3{r.x, r.y, r.z};
}

// One bond line; false after its message when the bond cannot be stored
// on its atoms.
bool sybbond(const std::string &l)
{
    int a = 0, b = 0, type = 0;
    fieldint(cols(l, 5, 8), a);
    fieldint(cols(l, 9, 12), b);
    fieldint(cols(l, 22, 25), type);
    // A bond line of an atom the record does not have (one cut short among
    // them), or one given twice, would lose a bond of the record.
    if (a < 1 || a > curmol->nat || b < 1 || b > curmol->nat) {
        tprintf("ERROR rsyb(): Bond %d-%d out of range in line %lu\n", a, b, lineno);
        return false;
    }
    if (core::bndord(a, b) != 0) {
        tprintf("ERROR rsyb(): Bond %d-%d given twice in line %lu\n", a, b, lineno);
        return false;
    }
    int order = 1;
    if (type >= 1 && type <= 3) {
        order = type;
    } else if (type != syb::BAM && type != syb::BAR) {
        tprintf("ERROR rsyb(): Unknown bond type in line %lu: %d\n", lineno, type);
        ndummy += 1;
    }
    if (!core::bondroom(a, b) || !core::setbond(a, b, order)) {
        tprintf("ERROR rsyb(): Valence problem reading bond %d-%d in line %lu\n", a, b, lineno);
        return false;
    }
    core::setnbval(a, b, type);
    if (type == syb::BAR) {
        core::setbflg(a, b, barom);
        curmol->at(a).alabel |= aarom;
        curmol->at(b).alabel |= aarom;
        anyarom = 1;
    }
    return true;
}

void sybchrg(const std::string &l)
{
    const int n = curmol->nat;
    if (chgidx == 1 && (proplist.empty() || std::strcmp(proplist.front().pkey, "QSYBYL") != 0)) {
        propnode &q = proplist.emplace_front();
        std::snprintf(q.pname, sizeof q.pname, "QSYBYL");
        std::snprintf(q.pkey, sizeof q.pkey, "QSYBYL");
        std::snprintf(q.punit, sizeof q.punit, "[e]");
        std::snprintf(q.pdesc, sizeof q.pdesc, "USER_CHARGES");
        q.ptype = 2;
        q.pcount = n;
        q.preal.assign(static_cast<size_t>(n), 0.0);
    }
    std::vector<double> &v = proplist.front().preal;
    const size_t len = sybbody(l);
    for (size_t k = 0; k < 5; ++k) {
        if (len < 10 + 6 * k || chgidx > n) break;
        v[static_cast<size_t>(chgidx - 1)] = sybatoi(cols(l, 5 + 6 * k, 10 + 6 * k)) / 10000.0;
        chgidx += 1;
    }
}

int molfinish()
{
    mol *m = curmol;
    m->nfrag = 1;
    m->ffirst.assign(1, 1);
    m->flast.assign(1, m->nat);
    if (core::reordcoo()) sybreorderq();
    m->implicih = 1;
    for (int i = 1; i <= m->nat; ++i) m->at(i).alabel |= aradfe;
    core::bondlist();
    perception::ringset(1);
    const std::vector<char> marks = sybbondmarks();
    sybgroups(false, nullptr);
    if (anyarom) {
        if (!perception::covabo()) {
            tprintf("ERROR rsyb(): Can't convert aromatic system\n");
            if (sybaroerr) {
                tprintf("WARNING rsyb2(): Discarding record due to aroerr\n");
                return 1;
            }
        }
        sybperceive();
    }
    sybcharges(false);
    std::snprintf(provline, provlinelen, "SYBYL      MOL");
    sybnohwarn("rsyb", marks);
    if (!sybplaus()) tprintf("WARNING rsyb(): Improper atom and bond types\n");
    return 3;
}

}  // namespace

int rsyb(int, int)
{
    if (bgets == nullptr) {
        errfile = "rsyb";
        errline = __LINE__;
        fatal("bgets() not defined");
    }
    if (linecall != ncalls) {
        linecall = ncalls;
        lineno = 0;
        hasheld = false;
    }
    anyarom = 0;
    for (;;) {
        if (!nextline(line)) return 0;
        const int r = sybrec(line);
        if (r == 1) break;
        if (r == 0)
            tprintf("ERROR rsyb(): No record in line %lu\n", lineno);
        else
            tprintf("ERROR rsyb(): No MOL record in line %lu\n", lineno);
    }
    unsigned long head = lineno;
    const int n = firstnum(line);
    const std::string_view text = cols(line, 9, 9 + 78);
    copytext(grtext[0], sizeof grtext[0], text);
    char name[40];
    copytext(name, sizeof name, molname(line));

    // A block of count lines after the record line of line head. A record
    // line among them, or the end of the input, ends it early: the record is
    // reported and passed over; parts is the number of its record lines
    // that follow the block.
    auto block = [&](int count, const char *what, int parts, auto take) {
        if (count < 0) {
            tprintf("ERROR rsyb(): Bad count in line %lu\n", head);
            skiprecord(parts, false);
            return false;
        }
        for (int j = 1; j <= count; ++j) {
            const bool got = nextline(line);
            if (!got || sybrec(line) == 1) {
                tprintf("ERROR rsyb(): Too few %s lines in the record of line %lu\n", what, head);
                if (got) skiprecord(parts, true);
                return false;
            }
            take();
        }
        return true;
    };
    // The record line that must follow a block; false when there is none.
    // A line that opens a molecule is the next record's: this one lacks the
    // rest.
    auto part = [&](const char *what, int parts) {
        const bool got = nextline(line);
        if (got && sybrec(line) == 1 && !opensmol(line)) {
            head = lineno;
            return true;
        }
        if (!got) {
            tprintf("ERROR rsyb(): Missing %s record at the end of the input\n", what);
        } else {
            tprintf("ERROR rsyb(): Missing %s record in line %lu\n", what, lineno);
            skiprecord(parts, true);
        }
        return false;
    };

    // The atom lines are read before the record is made, so that a count
    // larger than the input never takes room. A line that cannot be read
    // spoils this record only: the rest of it is read and passed over.
    static std::vector<atomrow> rows;
    rows.clear();
    bool bad = false;
    const bool atomsread = block(n, "atom", 2, [&] {
        atomrow r;
        if (!bad && !sybatom(line, r)) {
            tprintf("ERROR rsyb(): Error parsing atom in line %lu\n", lineno);
            bad = true;
        }
        if (!bad) rows.push_back(r);
    });
    if (!atomsread) return 1;
    core::freemol(curmol);
    curmol = core::newmol(bad ? 0 : n);
    curmol->nat = bad ? 0 : n;
    curmol->intypset = 1;
    std::snprintf(curmol->name, namelen, "%s", name);
    std::snprintf(curmol->ident, identlen, " ");
    xyz.assign(static_cast<size_t>(curmol->nat), vec3{0.0, 0.0, 0.0});
    xy.clear();
    perception::freexl();
    ndummy = 0;
    chgidx = 1;
    for (int i = 1; i <= curmol->nat; ++i) setatom(i, rows[static_cast<size_t>(i - 1)]);

    if (!part("bond", 2)) return 1;
    if (!block(firstnum(line), "bond", 1, [&] {
            if (!bad && !sybbond(line)) bad = true;
        }))
        return 1;
    if (!part("feature", 1)) return 1;
    if (!block(firstnum(line), "feature", 0, [&] {
            if (!bad && atoi4(line) == 4) sybchrg(line);
        }))
        return 1;
    if (bad) return 1;
    if (sybdudisc && ndummy != 0) {
        tprintf("WARNING rsyb2(): Discarding record due to dummy atoms/bonds\n");
        return 1;
    }
    return molfinish();
}

}  // namespace hx::formats
