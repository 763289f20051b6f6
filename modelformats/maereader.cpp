// The Maestro reader: one connection-table block "f_m_ct" per record, with a
// title, an atom block "m_atom[n]" and a bond block "m_bond[n]". Each block
// lists its column keys, then ":::", then one row per item, then ":::"; the
// columns the reader needs are found by their keys, every other is passed
// over.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "formats/fieldlimits.h"
#include "formats/scanners.h"
#include "modelformats/maestro.h"
#include "modelformats/modelformats.h"
#include "perception/structcheck.h"

namespace hx::modelformats {

namespace {

// Error codes of maeerr, the positions in maeerrtab.
enum : int {
    eno_title_line,
    eempty_title,
    eno_title,
    eatom_count,
    ecoord_cols,
    eatnum_col,
    echarge_col,
    eatom_cols,
    ebond_count,
    ebond_atom_cols,
    eorder_col,
    ebond_cols,
    eatom_block,
    ebond_block,
    epremature_bonds,
    enext_molecule,
    emore_atoms,
    eless_atoms,
    eatom_range,
    ebond_order,
    eatomic_number,
    efull_atom,
    eself_bond,
    ecoordinate,
    echarge,
    eend_of_input,
    eunexpected,
    estructure_cols,
    eno_atoms,
    esecond_atoms,
    esecond_bonds,
    emore_bonds,
    eless_bonds,
    ebond_twice,
    ebond_orders,
    eone_end,
    eno_bonds,
};

constexpr const char *maeerrtab[] = {
    "Can't read title line",
    "Title line is empty",
    "No title",
    "Can't read number of atoms",
    "Missing coordinate column(s)",
    "Missing atomic number column",
    "Missing formal charge column",
    "Atom column discrepancy",
    "Can't read number of bonds",
    "Missing bonded atom column(s)",
    "Missing bond order column",
    "Bond column discrepancy",
    "Can't read atom block",
    "Can't read bond block",
    "Premature bond block",
    "Unexpected next molecule",
    "More atoms than specified",
    "Less atoms than specified",
    "Atom(s) out of range",
    "Strange bond order",
    "Strange atomic number",
    // Beyond these, what would otherwise break the record or the engine,
    // or let a damaged record pass for another structure.
    "Too many bonds at an atom",
    "Atom bonded to itself",
    "Strange coordinate",
    "Strange formal charge",
    "Unexpected end of input",
    "Unexpected line",
    "Structure column discrepancy",
    "Missing atom block",
    "Second atom block",
    "Second bond block",
    "More bonds than specified",
    "Less bonds than specified",
    "Bond given twice",
    "Bond orders differ at its two atoms",
    "Bond given from one of its atoms only",
    "Missing bond block",
};
static_assert(std::size(maeerrtab) == eno_bonds + 1);

// Key codes of the columns used (positions in maeatomkeys, maebondkeys).
constexpr int kx = 2, ky = 3, kz = 4, katnum = 15, kcharge = 16;
constexpr int kfrom = 1, kto = 2, korder = 3;
constexpr int natomkeys = static_cast<int>(std::size(maeatomkeys));
constexpr int nbondkeys = static_cast<int>(std::size(maebondkeys));

constexpr size_t maxtitle = namelen - 4;  // characters of a title kept
constexpr int maxelement = 104;
constexpr int reserveatoms = 4096;  // rows made ahead of the atom count at most
constexpr int hydrogen = 1;

unsigned long maeline = 0;  // lines read since the start of the process
std::string line;           // the line being read
bool held = false;          // line holds the "f_m_ct" that opens the next record
int heldcall = -1;          // the engine call whose input that line is from
std::vector<std::string> vals;  // values of a row, vals[0..nvals-1]
size_t nvals = 0;
formats::tokrec tok;
// Per atom and bond slot of the bond block being read: 1 when a row gave the
// bond from this atom.
std::vector<unsigned char> given;

void maeerr(int code)
{
    tprintf("ERROR rmae() in line %lu: %s.\n", maeline, maeerrtab[code]);
}

bool nextline()
{
    if (!bgetline(line)) return false;
    ++maeline;
    return true;
}

bool isspacetab(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The line's first blank- or tab-delimited word.
std::string_view firstword(const std::string &s)
{
    size_t a = 0;
    while (a < s.size() && isspacetab(s[a])) ++a;
    size_t b = a;
    while (b < s.size() && !isspacetab(s[b]) && s[b] != '\n') ++b;
    return std::string_view(s).substr(a, b - a);
}

// The line's last blank- or tab-delimited word.
std::string_view lastword(const std::string &s)
{
    size_t b = s.size();
    while (b > 0 && (isspacetab(s[b - 1]) || s[b - 1] == '\n')) --b;
    size_t a = b;
    while (a > 0 && !isspacetab(s[a - 1])) --a;
    return std::string_view(s).substr(a, b - a);
}

// The next line that is neither a comment nor blank; false at the end of
// the input.
bool nextdata()
{
    while (nextline()) {
        const std::string_view w = firstword(line);
        if (!w.empty() && w[0] != '#') return true;
    }
    return false;
}

bool has(const char *text)
{
    return line.find(text) != std::string::npos;
}

bool endsblock()
{
    return firstword(line) == ":::";
}

bool opensblock()
{
    return lastword(line) == "{";
}

bool closesblock()
{
    return firstword(line) == "}";
}

bool opensrecord()
{
    return firstword(line).starts_with("f_m_ct");
}

// True after its error when the line read inside a record opens the next
// one, which it is then held for.
bool nextrecord()
{
    if (!opensrecord()) return false;
    maeerr(enext_molecule);
    held = true;
    return true;
}

// The next line of the record being read that is neither a comment nor
// blank; false after its error at the end of the input and at the line that
// opens the next record.
bool nextin()
{
    if (!nextdata()) {
        maeerr(eend_of_input);
        return false;
    }
    return !nextrecord();
}

// The values of the line into vals: blank- or tab-delimited words, and texts
// in double quotes, in which \" and \\ stand for a quote and a backslash (as
// the writer escapes them). An unclosed quote ends with the line.
void maevalues(const std::string &s)
{
    nvals = 0;
    size_t i = 0;
    const size_t n = s.size();
    for (;;) {
        while (i < n && isspacetab(s[i])) ++i;
        if (i == n || s[i] == '\n') return;
        if (vals.size() <= nvals) vals.resize(nvals + 1);
        std::string &v = vals[nvals++];
        v.clear();
        if (s[i] == '"') {
            for (++i; i < n && s[i] != '"' && s[i] != '\n'; ++i) {
                if (s[i] == '\\' && i + 1 < n && (s[i + 1] == '"' || s[i + 1] == '\\')) ++i;
                v += s[i];
            }
            if (i < n && s[i] == '"') ++i;
        } else {
            const size_t a = i;
            while (i < n && !isspacetab(s[i]) && s[i] != '\n') ++i;
            v.assign(s, a, i - a);
        }
    }
}

// An integer value as atoi reads it (no number is 0), when it lies in lo..hi.
bool intvalue(const std::string &s, long lo, long hi, int &v)
{
    errno = 0;
    const long x = std::strtol(s.c_str(), nullptr, 10);
    if (errno == ERANGE || x < lo || x > hi) return false;
    v = static_cast<int>(x);
    return true;
}

// A coordinate: a finite real number.
bool realvalue(const std::string &s, double &v)
{
    char *end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end != s.c_str() && std::isfinite(v);
}

// The count between "[" and "]" of a block's opening line; false when the
// line holds none.
bool blockcount(int &n)
{
    if (!formats::StringTokens(line.c_str(), "[]", tok, 3) || tok.count < 2) return false;
    const std::string &t = tok.token[1];
    return !t.empty() && intvalue(t, 0, 0x7fffffffL, n) && t.find_first_of("0123456789") != std::string::npos;
}

// Reads a block's key lines up to ":::" (comment lines passed over): pos[code]
// becomes the position (1, 2, ...) of each key of keys that the block lists,
// 0 for one it does not list. Returns the number of keys; -1 after its error
// (discrepancy for a line that opens or closes a block).
int maekeys(const char *const *keys, int nkeys, int *pos, int discrepancy)
{
    for (int k = 0; k < nkeys; ++k) pos[k] = 0;
    int count = 0;
    for (;;) {
        if (!nextin()) return -1;
        if (endsblock()) return count;
        if (opensblock() || closesblock()) {
            maeerr(discrepancy);
            return -1;
        }
        ++count;
        const std::string_view w = firstword(line);
        for (int k = 0; k < nkeys; ++k)
            if (w == keys[k]) pos[k] = count;
    }
}

// The "}" that closes a block after the ":::" of its rows.
bool blockclosed()
{
    if (!nextin()) return false;
    if (closesblock()) return true;
    maeerr(eunexpected);
    return false;
}

// The keys of the structure block up to ":::" (line holds the first), then
// as many values as keys; the title is the value of "s_m_title".
bool maetitle(std::string &title)
{
    title.clear();
    int nkeys = 0, at = 0;
    while (!endsblock()) {
        if (nextrecord()) return false;
        // A key is no value in quotes and no part of a block.
        if (opensblock() || closesblock() || firstword(line)[0] == '"') {
            maeerr(eno_title);
            return false;
        }
        ++nkeys;
        if (firstword(line) == "s_m_title") at = nkeys;
        if (!nextdata()) {
            maeerr(eno_title);
            return false;
        }
    }
    for (int got = 0; got < nkeys;) {
        if (!nextline()) {
            maeerr(eno_title_line);
            return false;
        }
        if (nextrecord()) return false;
        if (endsblock() || opensblock() || closesblock()) {
            maeerr(eno_title_line);
            return false;
        }
        maevalues(line);
        if (nvals == 0) {
            maeerr(eempty_title);
            return false;
        }
        if (nvals > static_cast<size_t>(nkeys - got)) {
            maeerr(estructure_cols);
            return false;
        }
        for (size_t v = 0; v < nvals; ++v)
            if (++got == at) title.assign(vals[v], 0, maxtitle);
    }
    // The writer puts a single blank for a record without a name.
    if (title.find_first_not_of(' ') == std::string::npos) title.clear();
    return true;
}

void newrecord(int reserve)
{
    core::freecur();
    curmol = core::newmol(reserve);
    xyz.clear();
    xyz.reserve(static_cast<size_t>(reserve));
    xy.clear();
    perception::freexl();
}

bool maeatoms()
{
    int n = 0;
    if (!blockcount(n)) {
        maeerr(eatom_count);
        return false;
    }
    // The count only bounds the rows: the record grows with the rows there are.
    newrecord(std::min(n, reserveatoms));
    int pos[natomkeys];
    const int nkeys = maekeys(maeatomkeys, natomkeys, pos, eatom_cols);
    if (nkeys < 0) return false;
    const bool nocoord = pos[kx] == 0 || pos[ky] == 0 || pos[kz] == 0;
    if (nocoord) maeerr(ecoord_cols);
    if (pos[katnum] == 0) maeerr(eatnum_col);
    if (nocoord || pos[katnum] == 0 || pos[kcharge] == 0) {
        if (pos[kcharge] == 0) maeerr(echarge_col);
        return false;
    }
    mol &m = *curmol;
    m.nat = 0;
    for (;;) {
        if (!nextin()) return false;
        if (endsblock()) break;
        maevalues(line);
        if (nvals != static_cast<size_t>(nkeys) + 1) {
            maeerr(eatom_cols);
            return false;
        }
        if (m.nat >= n) {
            maeerr(emore_atoms);
            return false;
        }
        vec3 c;
        if (!realvalue(vals[static_cast<size_t>(pos[kx])], c[0]) || !realvalue(vals[static_cast<size_t>(pos[ky])], c[1]) ||
            !realvalue(vals[static_cast<size_t>(pos[kz])], c[2])) {
            maeerr(ecoordinate);
            return false;
        }
        int sy = 0, ch = 0;
        if (!intvalue(vals[static_cast<size_t>(pos[katnum])], 0, maxelement, sy)) {
            maeerr(eatomic_number);
            return false;
        }
        if (!intvalue(vals[static_cast<size_t>(pos[kcharge])], formats::minformalcharge, formats::maxformalcharge, ch)) {
            maeerr(echarge);
            return false;
        }
        if (m.room() <= m.nat) m.atoms.resize(static_cast<size_t>(m.nat) * 2 + 2);
        m.nat += 1;
        atom &a = m.at(m.nat);
        a.sy = sy;
        a.ch = ch;
        xyz.push_back(c);
    }
    if (m.nat < n) {
        maeerr(eless_atoms);
        return false;
    }
    return blockclosed();
}

// Row a-b of the bond block with its order, counting the bonds it adds in
// added; false after its error.
bool maebond(int a, int b, int order, int &added)
{
    if (a == b) {
        maeerr(eself_bond);
        return false;
    }
    int k = slotof(curmol->at(a), b);
    if (k >= 0) {
        // Given from b before, or from a once more.
        if (given[static_cast<size_t>(a * maxnb + k)]) {
            maeerr(ebond_twice);
            return false;
        }
        if (curmol->at(a).bo[k] != order) {
            maeerr(ebond_orders);
            return false;
        }
    } else {
        if (!core::bondroom(a, b)) {
            maeerr(efull_atom);
            return false;
        }
        core::setbond(a, b, order);
        k = slotof(curmol->at(a), b);
        ++added;
    }
    given[static_cast<size_t>(a * maxnb + k)] = 1;
    return true;
}

bool maebonds()
{
    int n = 0;
    if (!blockcount(n)) {
        maeerr(ebond_count);
        return false;
    }
    int pos[nbondkeys];
    const int nkeys = maekeys(maebondkeys, nbondkeys, pos, ebond_cols);
    if (nkeys < 0) return false;
    if (pos[kfrom] == 0 || pos[kto] == 0) maeerr(ebond_atom_cols);
    if (pos[korder] == 0) maeerr(eorder_col);
    if (pos[kfrom] == 0 || pos[kto] == 0 || pos[korder] == 0) return false;
    const int nat = curmol->nat;
    given.assign(static_cast<size_t>(nat + 1) * maxnb, 0);
    int rows = 0, added = 0;
    for (;;) {
        if (!nextin()) return false;
        if (endsblock()) break;
        maevalues(line);
        if (nvals != static_cast<size_t>(nkeys) + 1) {
            maeerr(ebond_cols);
            return false;
        }
        if (++rows > n) {
            maeerr(emore_bonds);
            return false;
        }
        int a = 0, b = 0, order = 0;
        if (!intvalue(vals[static_cast<size_t>(pos[kfrom])], 1, nat, a) ||
            !intvalue(vals[static_cast<size_t>(pos[kto])], 1, nat, b)) {
            maeerr(eatom_range);
            return false;
        }
        if (!intvalue(vals[static_cast<size_t>(pos[korder])], formats::minbondorder, formats::maxbondorder, order)) {
            maeerr(ebond_order);
            return false;
        }
        if (!maebond(a, b, order, added)) return false;
    }
    if (rows < n) {
        maeerr(eless_bonds);
        return false;
    }
    // A block gives every bond either once or from both of its atoms (no
    // bond twice from one atom): a bond given from one atom where others are
    // given from both has lost a row.
    if (rows > added && rows < 2 * added) {
        maeerr(eone_end);
        return false;
    }
    return blockclosed();
}

// Passes over a block the reader does not use, up to the "}" that closes it.
bool skipblock()
{
    for (int depth = 1; depth > 0;) {
        if (!nextin()) return false;
        if (closesblock())
            --depth;
        else if (opensblock())
            ++depth;
    }
    return true;
}

// A structure without a bond block is taken for one without bonds, unless
// it holds a neutral hydrogen atom, which no structure holds unbonded (the
// writers give every hydrogen its bond): its bond block has been lost. A
// lone atom needs none.
bool bondsnotneeded()
{
    const mol &m = *curmol;
    if (m.nat > 1)
        for (int a = 1; a <= m.nat; ++a)
            if (m.at(a).sy == hydrogen && m.at(a).ch == 0) {
                maeerr(eno_bonds);
                return false;
            }
    return true;
}

int maefinish(const std::string &title)
{
    std::snprintf(curmol->name, namelen, "%s", title.c_str());
    curmol->implicih = 1;
    core::setlabel();
    curmol->nfrag = 1;
    curmol->ffirst.assign(1, 1);
    curmol->flast.assign(1, curmol->nat);
    core::reordcoo();
    core::bondlist();
    core::implhall();
    core::fefromchg();
    return 3;
}

// The rest of a record whose "f_m_ct" line has just been read: the keys and
// values of the structure, then its blocks up to the "}" that closes it.
int maect()
{
    std::string title;
    if (!nextin()) return 1;
    // A structure may list no keys of its own.
    if (!opensblock() && !closesblock()) {
        if (!maetitle(title) || !nextin()) return 1;
    }
    bool atoms = false, bonds = false;
    for (;;) {
        if (closesblock()) {
            if (!atoms) {
                maeerr(eno_atoms);
                return 1;
            }
            if (!bonds && !bondsnotneeded()) return 1;
            return maefinish(title);
        }
        if (has("m_atom[")) {
            if (atoms) {
                maeerr(esecond_atoms);
                return 1;
            }
            if (!maeatoms()) {
                maeerr(eatom_block);
                return 1;
            }
            atoms = true;
        } else if (has("m_bond[")) {
            if (!atoms) {
                maeerr(epremature_bonds);
                return 1;
            }
            if (bonds) {
                maeerr(esecond_bonds);
                return 1;
            }
            if (!maebonds()) {
                maeerr(ebond_block);
                return 1;
            }
            bonds = true;
        } else if (opensblock()) {
            if (!skipblock()) return 1;
        } else {
            maeerr(eunexpected);
            return 1;
        }
        if (!nextin()) return 1;
    }
}

}  // namespace

int rmae(int process, int)
{
    // A line held at the end of an earlier engine call is not of this input.
    if (heldcall != ncalls) held = false;
    heldcall = ncalls;
    if (!held)
        do {
            if (!nextline()) return 0;
        } while (!opensrecord());
    held = false;
    if (!process) return 1;
    return maect();
}

}  // namespace hx::modelformats
