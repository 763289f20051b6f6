// The MacroModel reader: a header line with the atom count and the title,
// then one fixed-column line per atom with its MacroModel type, six bond
// slots, its coordinates and its name. Types become elements, charges and
// hydrogen counts through the MacroModel type table.
#include <cmath>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "data/mmodtab.h"
#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "formats/scanners.h"
#include "modelformats/modelformats.h"

namespace hx::modelformats {

namespace {

constexpr char headformat[] = " %5d  %70s";
constexpr char atomformat[] =
    " %3d %5d %1d %5d %1d %5d %1d %5d %1d %5d %1d %5d %1d %11.6lf %11.6lf %11.6lf %5d%c%c%4d%9.5f%9.5f %4s %4s";
constexpr int atomitems = 24;      // items of a whole atom line
constexpr int coorditems = 16;     // items up to the z coordinate
constexpr int resnameitem = 23;    // the residue name, which the atom name follows
constexpr int maxorder = 3;

// One atom line as read.
struct atomline {
    const hx::mmodtype *row;  // the type's row, nullptr for an unknown type
    int type;
    int nb[maxnb], bo[maxnb];
    vec3 c;
    std::string name;
};

std::string line;
std::vector<atomline> rows;
bool held = false;   // line holds a header line read where an atom line was due
int heldcall = -1;   // the engine call whose input that line is from

// Columns from..from+width-1 of s hold an integer set to the right: blanks,
// an optional minus, then digits up to the last column.
bool rightint(const std::string &s, size_t from, size_t width)
{
    if (s.size() < from + width) return false;
    size_t i = from;
    const size_t end = from + width;
    while (i < end && s[i] == ' ') ++i;
    if (i < end && s[i] == '-') ++i;
    if (i == end) return false;
    for (; i < end; ++i)
        if (s[i] < '0' || s[i] > '9') return false;
    return true;
}

// The shapes that tell the lines apart: a header line has a blank, the atom
// count in columns 2-6 and a blank or its end in column 7; an atom line a
// blank, the type in columns 2-4 and a blank. Neither is ever the other: a
// count of up to two digits leaves columns 2-4 blank, a longer one fills
// column 5, and in an atom line a blank follows the digits of columns 2-4.
bool headershape(const std::string &s)
{
    return !s.empty() && s[0] == ' ' && rightint(s, 1, 5) &&
           (s.size() == 6 || s[6] == ' ' || s[6] == '\n' || s[6] == '\r');
}

bool atomshape(const std::string &s)
{
    return !s.empty() && s[0] == ' ' && rightint(s, 1, 3) && s.size() > 4 && s[4] == ' ';
}

// Reads and drops up to k lines of a record; a header line among them ends
// the skip: it opens the next record and is held for it. The record counts
// as read, also when the input ends inside it.
int skiplines(long k)
{
    for (long i = 0; i < k && bgetline(line); ++i)
        if (headershape(line)) {
            held = true;
            break;
        }
    return 1;
}

// Drops the rest of a record that cannot be used, up to the next header line
// or the end of the input; the record is unusable.
int skiprecord()
{
    return skiplines(LONG_MAX);
}

// The table row of a type: element, charge and hydrogen count of the atom.
const hx::mmodtype *typerow(int type, int atom)
{
    for (const hx::mmodtype *r = mmodtab; r->type != 0; ++r)
        if (r->type == type) return r;
    tprintf("ERROR rmmod(): Unknown MMOD atom type %d at atom %d\n", type, atom);
    return nullptr;
}

void mmodtype(int p, const atomline &l)
{
    atom &a = curmol->at(p);
    a.sy = l.row != nullptr ? l.row->element : 0;
    if (l.row != nullptr) {
        a.ch = l.row->charge;
        a.ha = l.row->hydrogens;
        a.ra = 0;
    }
}

// Atom line p of a record of n atoms into l; false after its message.
bool atomread(int p, int n, atomline &l)
{
    int resno = 0, colour = 0;
    char chain = 0, res = 0;
    // Coordinates in double precision: a float holds fewer digits than the
    // columns give.
    double x = 0, y = 0, z = 0;
    float q1 = 0, q2 = 0;
    std::string resname;
    int *nb = l.nb, *bo = l.bo;
    l.name.clear();
    const int items = formats::colscanf(line.c_str(), atomformat, &l.type, &nb[0], &bo[0], &nb[1], &bo[1], &nb[2], &bo[2],
                                        &nb[3], &bo[3], &nb[4], &bo[4], &nb[5], &bo[5], &x, &y, &z, &resno, &chain, &res,
                                        &colour, &q1, &q2, &resname, &l.name);
    // A line may end before its residue and atom names (as other programs
    // write them); one that gives the residue name must give the atom name.
    if (!atomshape(line) || items < coorditems || items == resnameitem || !std::isfinite(x) || !std::isfinite(y) ||
        !std::isfinite(z)) {
        tprintf("ERROR rmmod(): Format error at atom %d\n", p);
        return false;
    }
    if (items < atomitems) l.name.clear();
    if (l.name.find_first_not_of(' ') == std::string::npos) l.name.clear();
    l.c = vec3{x, y, z};
    l.row = typerow(l.type, p);
    for (int k = 0; k < maxnb; ++k) {
        const int b = nb[k];
        if (b == 0) continue;
        if (b < 1 || b > n || bo[k] < 1 || bo[k] > maxorder) {
            tprintf("ERROR rmmod(): Putting bond %d-%d with type %d\n", p, b, bo[k]);
            return false;
        }
        for (int j = 0; j < k; ++j)
            if (nb[j] == b) {
                tprintf("ERROR rmmod(): Bond %d-%d given twice at atom %d\n", p, b, p);
                return false;
            }
    }
    return true;
}

// Every atom line lists all the atoms bonded to it: bond p-b of atom line p
// must be listed at b, with the same order. False after the message.
bool bothends(int p, int k)
{
    const atomline &l = rows[static_cast<size_t>(p - 1)];
    const int b = l.nb[k];
    const atomline &o = rows[static_cast<size_t>(b - 1)];
    for (int j = 0; j < maxnb; ++j)
        if (o.nb[j] == p) {
            if (o.bo[j] == l.bo[k]) return true;
            tprintf("ERROR rmmod(): Bond %d-%d with type %d at atom %d and %d at atom %d\n", p, b, l.bo[k], p, o.bo[j], b);
            return false;
        }
    tprintf("ERROR rmmod(): Bond %d-%d not given at atom %d\n", p, b, b);
    return false;
}

// In a record with coordinates no two atoms stand at one place: two
// neighbouring atom lines that do are one line given twice. (A record
// without coordinates has every atom at the origin.) False after the
// message.
bool apart(int n)
{
    const vec3 origin{0, 0, 0};
    bool placed = false;
    for (const atomline &l : rows) placed = placed || l.c != origin;
    if (placed)
        for (int p = 2; p <= n; ++p)
            if (rows[static_cast<size_t>(p - 1)].c == rows[static_cast<size_t>(p - 2)].c) {
                tprintf("ERROR rmmod(): Atoms %d and %d at the same place\n", p - 1, p);
                return false;
            }
    return true;
}

}  // namespace

int rmmod(int process, int)
{
    // A line held at the end of an earlier engine call is not of this input.
    if (heldcall != ncalls) held = false;
    heldcall = ncalls;
    if (!held && !bgetline(line)) return 0;
    held = false;
    // Blank lines where a header line is due hold no record.
    while (line.find_first_not_of(" \t\r\n") == std::string::npos)
        if (!bgetline(line)) return 0;
    if (atomshape(line)) {
        // Atom lines where a header line belongs: their record lost its
        // header, or the record before held more atom lines than its count.
        if (process) tprintf("ERROR rmmod(): Atom line without a header line\n");
        return skiprecord();
    }
    int n = 0;
    std::string title;
    if (formats::colscanf(line.c_str(), headformat, &n, &title) < 1) {
        // Header and atom lines are told apart by their shape, so the next
        // record is found by its header line.
        if (process) tprintf("ERROR rmmod(): Header line format error\n");
        return skiprecord();
    }
    // A record passed over ends where a record read would end.
    if (!process) return n < 1 ? skiprecord() : skiplines(n);
    core::freecur();
    curmol = core::newmol(0);
    xyz.clear();
    xy.clear();
    if (n < 1) {
        tprintf("ERROR rmmod(): Atom count %d out of range\n", n);
        return skiprecord();
    }
    // The lines are read before the record is made, so that nothing is sized
    // by a count that the lines do not fill.
    rows.clear();
    for (int p = 1; p <= n; ++p) {
        if (!bgetline(line)) {
            tprintf("ERROR rmmod(): End of input at atom %d of %d\n", p, n);
            return 1;
        }
        if (headershape(line)) {
            // The record has fewer atom lines than its count; this line
            // opens the next one.
            held = true;
            tprintf("ERROR rmmod(): Header line at atom %d of %d\n", p, n);
            return 1;
        }
        if (!atomread(p, n, rows.emplace_back())) return skiprecord();
    }
    if (!apart(n)) return 1;
    mol &m = *curmol;
    m.atoms.resize(static_cast<size_t>(n) + 1);
    m.nat = n;
    xyz.resize(static_cast<size_t>(n));
    for (int p = 1; p <= n; ++p) {
        const atomline &l = rows[static_cast<size_t>(p - 1)];
        mmodtype(p, l);
        atom &a = m.at(p);
        a.intyp = l.type;
        std::snprintf(a.aname, sizeof a.aname, "%s", l.name.c_str());
        xyz[static_cast<size_t>(p - 1)] = l.c;
    }
    for (int p = 1; p <= n; ++p) {
        const atomline &l = rows[static_cast<size_t>(p - 1)];
        for (int k = 0; k < maxnb; ++k) {
            const int b = l.nb[k];
            if (b == 0) continue;
            // A bond that one of its atoms has no slot left for, or that
            // joins an atom to itself, cannot be stored.
            if (!core::bondroom(p, b)) {
                tprintf("ERROR rmmod(): Putting bond %d-%d with type %d\n", p, b, l.bo[k]);
                return 1;
            }
            if (!bothends(p, k)) return 1;
            core::setbond(p, b, l.bo[k]);
            core::setnbval(p, b, l.bo[k]);
        }
    }
    // The title fills its columns with blanks.
    const size_t end = title.find_last_not_of(' ');
    title.resize(end == std::string::npos ? 0 : end + 1);
    std::snprintf(m.name, namelen, "%s", title.c_str());
    m.implicih = 1;
    m.intypset = 3;  // MacroModel codes
    core::setlabel();
    m.nfrag = 1;
    m.ffirst.assign(1, 1);
    m.flast.assign(1, n);
    core::reordcoo();
    core::bondlist();
    core::implhall();
    core::fefromchg();
    return 3;
}

}  // namespace hx::modelformats
