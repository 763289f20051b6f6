// The SYBYL writers: MOL2 records ("@<TRIPOS>" blocks) and the older
// fixed-column MOL records. Atom and bond types come from the input when it
// carried SYBYL types, otherwise from the SYBYL typing after the writer's
// typing set-up; partial charges from the record's property list.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/elements.h"
#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/keytext.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/progword.h"
#include "core/proplist.h"
#include "formats/atomlabel.h"
#include "formats/ctxwrite.h"
#include "formats/fieldlimits.h"
#include "formats/formats.h"
#include "formats/sybheld.h"
#include "formats/sybtypes.h"
#include "perception/prepare.h"

namespace hx::formats {

namespace {

constexpr int elpseudo = 112;  // written as "R" in isotope names

// The first property node that holds partial charges, null when none.
const propnode *chargenode()
{
    for (const propnode &p : proplist)
        if (std::strstr(p.pkey, "QSYBYL") != nullptr || std::strstr(p.pkey, "QTOT") != nullptr ||
            std::strstr(p.pkey, "QMCOUL") != nullptr)
            return &p;
    return nullptr;
}

// Partial charge of atom i from the node; 0 where the node has no value.
double pcharge(const propnode *p, int i)
{
    const size_t k = static_cast<size_t>(i - 1);
    if (p->ptype == 2 && k < p->preal.size()) return p->preal[k];
    if (p->ptype == 1 && k < p->pint.size()) return p->pint[k];
    return 0.0;
}

// The types of one record, made by the writer for each call.
struct sybrec {
    std::vector<int> atyp;  // by atom position 1..n
    std::vector<int> btyp;  // by row of bonds
    int setup = 0;          // the typing set-up ran here: freework is owed
    int ndum = 0;           // atoms typed Du
};

// Atom and bond types of curmol, from the input or from the typing.
void sybassign(sybrec &t, bool mol2)
{
    const int n = curmol->nat;
    if (curmol->intypset == 1) {
        t.atyp.assign(static_cast<size_t>(n) + 1, 0);
        t.btyp.assign(bonds.size(), 0);
        for (int i = 1; i <= n; ++i) t.atyp[static_cast<size_t>(i)] = curmol->at(i).intyp;
        for (size_t r = 0; r < bonds.size(); ++r) {
            const atom &a = curmol->at(bonds[r].a);
            for (int k = 0; k < maxnb; ++k)
                if (a.nb[k] == bonds[r].b) {
                    t.btyp[r] = a.inbtyp[k];
                    break;
                }
        }
        if (mol2 && !xyz.empty() && checkn) sybchkn(t.atyp);
    } else {
        t.setup = mol2 ? perception::sybtyp() : perception::sybtyp2();
        const int s1 = sybar6, s2 = sybnoco2, s3 = sybcatar, s4 = sybchg, s5 = formats::wnoccat;
        sybar6 = 1;
        sybnoco2 = 0;
        sybcatar = 1;
        sybchg = wgold;
        formats::wnoccat = ::hx::wnoccat;
        sybtypes(t.atyp, t.btyp);
        sybar6 = s1;
        sybnoco2 = s2;
        sybcatar = s3;
        sybchg = s4;
        formats::wnoccat = s5;
        for (int i = 1; i <= n; ++i)
            if (t.atyp[static_cast<size_t>(i)] >= 100) t.atyp[static_cast<size_t>(i)] = syb::DU;
    }
    for (int i = 1; i <= n; ++i)
        if (t.atyp[static_cast<size_t>(i)] == syb::DU) ++t.ndum;
}

bool blankname(const char *s)
{
    for (; *s != '\0'; ++s)
        if (*s != ' ') return false;
    return true;
}

bool isws(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A MOL2 atom line is read as words apart: a name is one word, blanks
// around it aside. Fixed columns (MOL, MacroModel) hold names such as "C 1".
bool mol2word(const char *s, size_t room)
{
    const size_t n = strnlen(s, room);
    size_t a = 0, b = n;
    while (a < b && isws(s[a])) ++a;
    while (b > a && isws(s[b - 1])) --b;
    if (a == b) return false;
    for (size_t k = a; k < b; ++k)
        if (isws(s[k])) return false;
    return true;
}

// Name of atom i: the isotope mass with "m2l", else the input's name, else
// the element symbol and the label, as the other writers name it. A MOL2
// atom line needs a name of one word to be read at all: in MOL2, an atom
// whose input gave it none (MOL lines end after the coordinates) or gave it
// one with a blank inside is named like one without input types.
std::string sybaname(int i, bool mol2)
{
    const atom &a = curmol->at(i);
    std::string text;
    if (wm2l && a.isotope != 0 && a.sy >= 0 && a.sy < nelem && a.isotope != nmass[a.sy]) {
        if (a.sy == elpseudo)
            text = "R";
        else
            core::catelem(text, i);
        return text + std::to_string(a.isotope);
    }
    const bool given = a.aname[0] != '\0' && (!mol2 || mol2word(a.aname, sizeof a.aname));
    if (given || (curmol->intypset == 1 && !mol2)) return std::string(a.aname, strnlen(a.aname, sizeof a.aname));
    // The names of the PDB-style formats, with the symbol's second letter in
    // lower case, where they name this atom alone; in full past their codes.
    text = uniquelabelname(i);
    if (!text.empty()) {
        if (a.sy >= 0 && a.sy < nelem && elsym[a.sy][1] != ' ')
            text[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
        return text;
    }
    core::catelem(text, i);
    core::catlabel(text, i);
    return text;
}

// MOL2 type name of atom i; a Du atom with "xelement" gets its element symbol.
const char *sybtname2(int i, int code)
{
    const int sy = curmol->at(i).sy;
    if (code == syb::DU && wxelem && sy >= 0 && sy < nelem) return elsym[sy];
    return sybtname(i, code);
}

// The text of the atom and bond blocks, built field by field and written in
// one piece: formatting them line by line through bprintf was most of the
// writer's time. The fields are those of the printf conversions named.
class blocktext {
public:
    // "%<width>d"
    void num(long v, int width)
    {
        char b[24];
        const auto r = std::to_chars(b, b + sizeof b, v);
        pad(b, static_cast<size_t>(r.ptr - b), width);
    }
    // "%<width>.4f" of a finite value: MOL2 fields are read as words, so a
    // value wider than its field is written whole, every digit of it.
    void fix(double v, int width)
    {
        // Sign, the integer digits of the largest double, point, decimals.
        char b[1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + 4 + 8];
        int len = 0;
        if (!fastfix(v, b, len)) {
            const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 4);
            len = r.ec == std::errc() ? static_cast<int>(r.ptr - b) : 0;
        }
        pad(b, static_cast<size_t>(len), width);
    }
    // "%-<width>.<width>s"
    void left(const char *t, size_t width)
    {
        const size_t len = strnlen(t, width);
        text_.append(t, len);
        text_.append(width - len, ' ');
    }
    void put(const char *t) { text_ += t; }
    void put(char c) { text_ += c; }
    void write()
    {
        if (!text_.empty()) bputtext(text_.c_str(), static_cast<int>(text_.size()));
        text_.clear();
    }

private:
    // The digits of "%.4f" from the value times 10000 rounded, for values
    // whose product lies clear of a rounding tie (its error is below 1e-5
    // for these magnitudes); false for the others.
    static bool fastfix(double v, char *b, int &len)
    {
        if (!(std::fabs(v) < 1e7)) return false;
        const double x = v * 10000.0;
        const double r = std::round(x);
        if (std::fabs(x - r) > 0.4999) return false;
        const auto n = static_cast<unsigned long long>(std::fabs(r));
        const auto f = static_cast<unsigned>(n % 10000);
        char *p = b;
        if (std::signbit(v)) *p++ = '-';
        p = std::to_chars(p, p + 24, n / 10000).ptr;
        *p++ = '.';
        *p++ = static_cast<char>('0' + f / 1000);
        *p++ = static_cast<char>('0' + f / 100 % 10);
        *p++ = static_cast<char>('0' + f / 10 % 10);
        *p++ = static_cast<char>('0' + f % 10);
        len = static_cast<int>(p - b);
        return true;
    }
    void pad(const char *b, size_t len, int width)
    {
        if (len < static_cast<size_t>(width)) text_.append(static_cast<size_t>(width) - len, ' ');
        text_.append(b, len);
    }
    std::string text_;
};

void mol2record(const sybrec &t, const propnode *q, const char *name)
{
    char dt[datetimelen];
    datetime(dt);
    bprintf("#\tName: %s\n", name);
    bprintf("#\tCreating user name:\t%s\n", core::osword);
    bprintf("#\tCreation time:\t%s\n", dt);
    bprintf("\n#\tModifying user name:\t%s\n", core::osword);
    bprintf("#\tModification time:\t%s\n", dt);
    bprintf("\n#\tProgram:\t%s %4.2f %04d  %-10.10s\n\n", core::progname, static_cast<double>(version), build,
            versdate);
    if (wenergy) bprintf("# @<TRIPOS>ENERGY\n# %10.2f\n\n", energy);
    if (grtext[0][0] != '\0') bprintf("# @<TRIPOS>HEADER\n# %s\n", grtext[0]);
    if (grtext[1][0] != '\0') bprintf("# @<TRIPOS>FOOTER\n# %s\n", grtext[1]);
    bprintf("@<TRIPOS>MOLECULE\n%s\n", name);
    bprintf("%4d %4d %4d %4d %4d\n", curmol->nat, static_cast<int>(bonds.size()), q != nullptr ? 1 : 0, 0, 0);
    bprintf("SMALL\n%s\n\n\n", q != nullptr || wfchg ? "USER_CHARGES" : "NO_CHARGES");
    blocktext b;
    b.put("@<TRIPOS>ATOM\n");
    for (int i = 1; i <= curmol->nat; ++i) {
        const vec3 &p = xyz[static_cast<size_t>(i - 1)];
        b.num(i, 4);
        b.put(' ');
        b.left(sybaname(i, true).c_str(), 10);
        for (double c : p) {
            b.put(' ');
            b.fix(c, 10);
        }
        b.put(' ');
        b.left(sybtname2(i, t.atyp[static_cast<size_t>(i)]), 8);
        if (wfchg || q != nullptr) {
            b.put("  1 <1>       ");
            b.fix(wfchg ? static_cast<double>(curmol->at(i).ch) : pcharge(q, i), 8);
        }
        b.put('\n');
    }
    b.put("@<TRIPOS>BOND\n");
    for (size_t r = 0; r < bonds.size(); ++r) {
        b.num(static_cast<long>(r) + 1, 4);
        b.put(' ');
        b.num(bonds[r].a, 4);
        b.put(' ');
        b.num(bonds[r].b, 4);
        b.put(' ');
        b.put(sybbtyp(t.btyp[r]));
        b.put('\n');
    }
    b.write();
    if (q != nullptr)
        bprintf("@<TRIPOS>SUBSTRUCTURE\n     1 ****        1 TEMP              0 ****  ****    0 ROOT\n");
    bprintf("\n#\tEnd of record\n\n");
}

// Partial charge in the MOL charge block, rounded to the nearest 1e-4 so
// that the reader's division by 10000 gives the charge back.
int molcharge(double q)
{
    return static_cast<int>(std::lround(q * 10000.0));
}

void molrecord(const sybrec &t, const propnode *q)
{
    const int n = curmol->nat;
    if (wenergy)
        bprintf("%4d MOL          %-40.40s           %4d %4.0f\n", n, curmol->name, 0, energy);
    else
        bprintf("%4d MOL          %-40.40s           %4d\n", n, curmol->name, 0);
    blocktext b;
    for (int i = 1; i <= n; ++i) {
        const vec3 &p = xyz[static_cast<size_t>(i - 1)];
        b.num(i, 4);
        b.num(t.atyp[static_cast<size_t>(i)], 4);
        for (double c : p) b.fix(c, 9);
        b.put(sybaname(i, false).c_str());
        b.put('\n');
    }
    b.num(static_cast<long>(bonds.size()), 4);
    b.put(" MOL\n");
    for (size_t r = 0; r < bonds.size(); ++r) {
        b.num(static_cast<long>(r) + 1, 4);
        b.num(bonds[r].a, 4);
        b.num(bonds[r].b, 4);
        b.put("         ");
        b.num(t.btyp[r], 4);
        b.put('\n');
    }
    b.write();
    if (q == nullptr) {
        bprintf("%4d MOL\n", 0);
        return;
    }
    const int lines = (n + 4) / 5;
    bprintf("%4d MOL\n", lines);
    for (int l = 0; l < lines; ++l) {
        bprintf("%4d", 4);
        int k = 0;
        for (; k < 5 && l * 5 + k < n; ++k) bprintf("%6d", molcharge(pcharge(q, l * 5 + k + 1)));
        if (k == 5) {
            bprintf("%8.4f%8.4f\n", l == 0 ? static_cast<double>(n) : l == 1 ? 8.0 : 0.0, 0.0);
        } else {
            for (; k < 5; ++k) bprintf("     0");
            bprintf("  0.0000  0.0000\n");
        }
    }
}

// The record energy, when written, ends its line: any finite value is read.
bool energyfits(const char *who)
{
    if (!wenergy || std::isfinite(energy)) return true;
    tprintf("ERROR %s(): Energy is not a finite number, record not written\n", who);
    wrrefused = 1;
    return false;
}

// The MOL record is read by its columns: atom and bond numbers of four,
// coordinates "%9.4f" and charges "%6d" (ten thousandths), each without a
// blank before it. False after a message that refuses the record when a
// value does not fit.
bool molfits(const propnode *q)
{
    const int n = curmol->nat;
    int nb = 0;
    for (int i = 1; i <= n; ++i)
        for (int k = 0; k < maxnb; ++k)
            if (curmol->at(i).nb[k] > i) ++nb;
    if (n > maxmolnumber || nb > maxmolnumber) {
        tprintf("ERROR wsyb(): %d atoms and %d bonds do not fit into a MOL record, record not written\n", n, nb);
        wrrefused = 1;
        return false;
    }
    for (int i = 1; i <= n; ++i) {
        const vec3 &p = xyz[static_cast<size_t>(i - 1)];
        if (!realfits(p[0], 9, 4) || !realfits(p[1], 9, 4) || !realfits(p[2], 9, 4)) {
            tprintf("ERROR wsyb(): Coordinates of atom %d do not fit into the MOL record, record not written\n", i);
            wrrefused = 1;
            return false;
        }
        const double c = q != nullptr ? std::round(pcharge(q, i) * 10000.0) : 0.0;
        if (!(std::fabs(c) < 1e9) || !intfits(static_cast<long>(c), 6)) {
            tprintf("ERROR wsyb(): Charge of atom %d does not fit into the MOL record, record not written\n", i);
            wrrefused = 1;
            return false;
        }
    }
    return energyfits("wsyb");
}

// MOL2 fields are words of any width, but a value that is not a number
// would be read as none: false after a message that refuses the record.
bool mol2fits(const propnode *q)
{
    if (!energyfits("wsyb2")) return false;
    for (int i = 1; i <= curmol->nat; ++i) {
        const vec3 &p = xyz[static_cast<size_t>(i - 1)];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            tprintf("ERROR wsyb2(): Coordinates of atom %d are not finite numbers, record not written\n", i);
            wrrefused = 1;
            return false;
        }
        if (q != nullptr && !wfchg && !std::isfinite(pcharge(q, i))) {
            tprintf("ERROR wsyb2(): Charge of atom %d is not a finite number, record not written\n", i);
            wrrefused = 1;
            return false;
        }
    }
    return true;
}

// Both writers: types, the dummy test, the record and its warning.
void sybwrite(bool mol2)
{
    const char *who = mol2 ? "wsyb2" : "wsyb";
    if (curmol == nullptr || xyz.size() < static_cast<size_t>(curmol->nat) || (xyz.empty() && curmol->nat == 0)) {
        tprintf("ERROR %s(): No 3D coordinates given. Can't write MOLFILE\n", who);
        wrrefused = 1;
        return;
    }
    const propnode *q = chargenode();
    const char *name = mol2 && blankname(curmol->name) ? "NoName" : curmol->name;
    if (!(mol2 ? mol2fits(q) : molfits(q))) return;
    perception::perceive(curmol);
    sybrec t;
    sybassign(t, mol2);
    if (t.ndum != 0 && wnodum && !(mol2 && wxelem)) {
        tprintf("WARNING %s(): Skipping record due to lacking SYBYL atom types\n", who);
        wrrefused = 1;
    } else {
        if (mol2)
            mol2record(t, q, name);
        else
            molrecord(t, q);
        if (t.ndum != 0) tprintf("WARNING %s(): %d unknown SYBYL atom type(s)\n", who, t.ndum);
        sybheld(t.atyp, t.btyp, mol2, who);
    }
    if (t.setup) freework();
}

}  // namespace

void wsyb2(int)
{
    sybwrite(true);
}

void wsyb(int)
{
    sybwrite(false);
}

}  // namespace hx::formats
