// The record reader of SYBYL MOL2 files (TRIPOS records): atoms with their
// SYBYL types and partial charges, bonds, atom sets (invisible and colour
// groups) and rotatable bonds; then the normalisation of the SYBYL
// description into formal charges and bond orders.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/sybtab.h"
#include "core/callstate.h"
#include "core/ctedit.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/proplist.h"
#include "formats/formats.h"
#include "formats/provline.h"
#include "formats/scanners.h"
#include "formats/sybin.h"
#include "formats/sybnorm.h"
#include "perception/kekule.h"
#include "perception/ringperception.h"
#include "perception/structcheck.h"

namespace hx::formats {

namespace {

struct bondid {
    int id, a, b;
};

int linecall = -1;         // engine call that the line state belongs to
unsigned long lineno = 0;  // input lines read
std::string held;          // a line read past the end of a molecule
bool hasheld = false;
int ndummy = 0;
std::vector<bondid> bondids;
std::unordered_map<int, size_t> bondpos;  // bond id -> row, made when ids are not the row numbers
bool bondposmade = false;
tokrec toks;
std::string line;
char username[80] = {};
char modtime[256] = {};

// Counts of the molecule head.
int natin = 0, nbondin = 0, nsetin = 0;

// Atoms whose formal charge the record states (UNITY_ATOM_ATTR), 1 at the
// atom row; and the rows of atom ids that are not their row numbers.
std::vector<char> given;
std::unordered_map<int, int> atompos;
bool atomposmade = false;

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

// A line read as words: one of more words, or longer words, than the
// tokens hold is reported and taken as empty. A line no longer than one
// token may be holds neither, and is not split a second time.
static_assert(2 * (maxtokens - 1) > maxtoklen, "a line of maxtoklen characters holds fewer than maxtokens words");
void wordlimits(std::string &l)
{
    if (l.size() <= static_cast<size_t>(maxtoklen)) return;
    if (!StringTokens(l.c_str(), " \t\r\n", toks, 3)) l.clear();
}

// The text of a comment line after its "#" and the blanks that follow.
std::string_view comment(const std::string &l)
{
    if (l.empty() || l[0] != '#') return {};
    size_t p = 1;
    while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
    return std::string_view(l).substr(p, sybbody(l) - std::min(p, sybbody(l)));
}

bool startswith(std::string_view s, std::string_view head)
{
    return s.size() >= head.size() && s.substr(0, head.size()) == head;
}

// A comment header "# @<TRIPOS>name" on a line of its own.
bool iscomhead(const std::string &l, std::string_view name)
{
    std::string_view c = comment(l);
    while (!c.empty() && (c.back() == ' ' || c.back() == '\t')) c.remove_suffix(1);
    return c.size() == 9 + name.size() && sybupeq(c.substr(0, 9), "@<TRIPOS>") && sybupeq(c.substr(9), name);
}

// A line that ends the molecule being read and starts the next one.
bool endsmol(const std::string &l)
{
    if (istripos(l, "MOLECULE")) return true;
    if (l.empty() || l[0] != '#') return false;
    return startswith(comment(l), "Name:") || iscomhead(l, "ENERGY");
}

// A line that starts the next molecule inside a block whose count runs past
// the end of the molecule: it is held back for that molecule.
bool heldmol(std::string &l)
{
    if (!endsmol(l)) return false;
    holdback(l);
    return true;
}

// Formal charges beyond this are no atom's.
constexpr int maxcharge = 15;

// The n-th blank-separated word (from 1) of a line.
std::string_view nthword(const std::string &l, int n)
{
    size_t p = 0;
    const size_t end = sybbody(l);
    std::string_view w;
    for (int k = 0; k < n; ++k) {
        while (p < end && (l[p] == ' ' || l[p] == '\t')) ++p;
        if (p >= end) return {};
        const size_t s = p;
        while (p < end && l[p] != ' ' && l[p] != '\t') ++p;
        w = std::string_view(l).substr(s, p - s);
    }
    return w;
}

void copytext(char *dst, size_t room, std::string_view s)
{
    const size_t n = std::min(room - 1, s.size());
    if (n > 0) std::memcpy(dst, s.data(), n);
    dst[n] = '\0';
}

void newbondids()
{
    bondids.clear();
    bondpos.clear();
    bondposmade = false;
}

// One atom line as scanned: the items of "%d%s%lf%lf%lf%s%*d%*s%lf".
struct atomitems {
    int n = 0;  // items scanned; 0 also for a value that is no finite number
    int id = 0;
    std::string_view name, type;
    double x = 0, y = 0, z = 0, q = 0;
};

atomitems scanatom(const std::string &l)
{
    atomitems r;
    sybscan s(l);
    if (!s.integer(r.id)) return r;
    r.n = 1;
    if (!s.word(r.name)) return r;
    r.n = 2;
    // A coordinate or charge given as "nan" or "inf", or beyond any double,
    // would be taken for a place or a charge: the line is refused.
    auto real = [&](double &v) {
        const int got = s.number(v);
        if (got == -1) r.n = 0;
        return got == 1;
    };
    for (double *v : {&r.x, &r.y, &r.z}) {
        if (!real(*v)) return r;
        r.n += 1;
    }
    if (!s.word(r.type)) return r;
    r.n = 6;
    int sub = 0;  // skipped: any number will do
    std::string_view subname;
    if (s.item(sub) == 0 || !s.word(subname) || !real(r.q)) return r;
    r.n = 7;
    return r;
}

// The row of sybtab whose MOL2 name is the type name with every character
// after the first lower-cased; nullptr when none.
const sybtype *typebyname(std::string_view type, char *norm, size_t room)
{
    size_t n = std::min(type.size(), room - 1);
    for (size_t k = 0; k < n; ++k) {
        const char c = type[k];
        norm[k] = k == 0 ? c : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    norm[n] = '\0';
    if (n == 0) return nullptr;
    for (const sybtype &r : sybtab)
        if (r.name[0] != '\0' && std::strcmp(r.name, norm) == 0) return &r;
    return nullptr;
}

// The element symbol of an atom name: its first two characters, the first
// upper-cased, the second lower-cased when it is a letter, else dropped.
void nameelem(std::string_view name, char sym[3])
{
    sym[0] = sym[1] = sym[2] = '\0';
    if (name.empty()) return;
    const char c0 = name[0];
    sym[0] = static_cast<char>(c0 >= 'a' && c0 <= 'z' ? c0 - 'a' + 'A' : c0);
    if (name.size() > 1) {
        const char c1 = name[1];
        if (c1 >= 'A' && c1 <= 'Z')
            sym[1] = static_cast<char>(c1 - 'A' + 'a');
        else if (c1 >= 'a' && c1 <= 'z')
            sym[1] = c1;
    }
}

void flexxcarbon(atom &a)
{
    a.sy = 6;
    a.ch = a.fe = a.ra = a.ha = 0;
}

// Atom ids up to this are checked for repeats in a table by place.
constexpr int idsbyplace = 65536;

// Atoms of the molecule: the atom lines are read before the record is made,
// so that a count larger than the input never takes room.
int m2atoms(int n, const char *name, const char *chgtype)
{
    core::freemol(curmol);
    curmol = nullptr;
    xyz.clear();
    xy.clear();
    perception::freexl();
    struct row {
        atomitems it;
        unsigned long line;
        std::string name, type;
    };
    static std::vector<row> rows;
    rows.clear();
    // Atom ids already given: the small ones by place, others in a set. The
    // table is not sized by the count, which may be far more than the lines.
    static std::vector<char> idseen;
    static std::unordered_set<int> idsfar;
    idseen.assign(static_cast<size_t>(std::clamp(n, 0, idsbyplace)) + 1, 0);
    idsfar.clear();
    for (int s = 1; s <= n; ++s) {
        if (!nextline(line)) {
            tprintf("ERROR rsyb2(): Can't read atom in line %lu\n", lineno);
            return 0;
        }
        // A count larger than the block must not take the next molecule.
        if (endsmol(line)) {
            tprintf("ERROR rsyb2(): Can't read atom in line %lu\n", lineno);
            holdback(line);
            return 0;
        }
        wordlimits(line);
        row r;
        r.it = scanatom(line);
        if (r.it.n < 4) {
            tprintf("ERROR rsyb2(): Error parsing atom in line %lu\n", lineno);
            return 0;
        }
        const int id = r.it.id;
        const bool near = id >= 1 && static_cast<size_t>(id) < idseen.size();
        const bool twice = near ? idseen[static_cast<size_t>(id)]++ != 0 : !idsfar.insert(id).second;
        if (twice) {
            tprintf("ERROR rsyb2(): Atom id %d given twice in line %lu\n", id, lineno);
            return 0;
        }
        r.name.assign(r.it.name);
        r.type.assign(r.it.type);
        r.line = lineno;
        rows.push_back(std::move(r));
    }
    if (n < 1) return 0;
    given.assign(static_cast<size_t>(n) + 1, 0);
    atompos.clear();
    atomposmade = false;
    curmol = core::newmol(n);
    curmol->nat = n;
    copytext(curmol->name, namelen, name);
    xyz.assign(static_cast<size_t>(n), vec3{0.0, 0.0, 0.0});
    propnode &q = proplist.emplace_front();
    std::snprintf(q.pname, sizeof q.pname, "QSYBYL");
    std::snprintf(q.pkey, sizeof q.pkey, "QSYBYL");
    std::snprintf(q.punit, sizeof q.punit, "[e]");
    copytext(q.pdesc, sizeof q.pdesc, chgtype);
    q.ptype = 2;
    q.pcount = n;
    q.preal.assign(static_cast<size_t>(n), 0.0);
    for (int s = 1; s <= n; ++s) {
        const row &r = rows[static_cast<size_t>(s - 1)];
        atom &a = curmol->at(s);
        a.la = r.it.id;
        copytext(a.aname, sizeof a.aname, r.name);
        xyz[static_cast<size_t>(s - 1)] = vec3{r.it.x, r.it.y, r.it.n >= 5 ? r.it.z : 0.0};
        if (r.it.n >= 7) q.preal[static_cast<size_t>(s - 1)] = r.it.q;
        char sym[3];
        nameelem(r.name, sym);
        const int nameel = core::elemno(sym);
        char norm[64];
        const sybtype *t = typebyname(r.type, norm, sizeof norm);
        if (t != nullptr) {
            a.sy = t->element;
            a.ch = t->charged;
            a.intyp = t->code;
            if (t->element == 0) {
                if (sybdukeep || nameel == 0) {
                    ndummy += 1;
                    if (flexxsyb) flexxcarbon(a);
                } else {
                    tprintf("WARNING rsyb2(): Dummy atom in line %lu interpreted as %s from atom name\n", r.line,
                            sym);
                    a.sy = nameel;
                    a.ch = 0;
                    a.intyp = syb::DU;
                }
            }
        } else {
            const int typel = core::elemno(norm);
            if ((sybdukeep && !sybcsd) || typel == 0) {
                ndummy += 1;
                tprintf("ERROR rsyb2(): Unknown atom type in line %lu: %s\n", r.line, r.type.c_str());
                a.sy = 0;
                a.intyp = syb::DU;
                if (flexxsyb) flexxcarbon(a);
            } else {
                tprintf("WARNING rsyb2(): Unknown atom type in line %lu (%s) interpreted as element symbol\n",
                        r.line, r.type.c_str());
                a.sy = typel;
                a.ch = 0;
                a.intyp = syb::DU;
            }
        }
        if (sybcsd && r.it.n >= 7 && r.it.q != 0.0) {
            // A partial charge whose formal charge no atom has spoils the record.
            const double f = std::floor(r.it.q);
            if (!(f >= -maxcharge && f <= maxcharge)) {
                tprintf("ERROR rsyb2(): Partial charge out of range in line %lu\n", r.line);
                return 0;
            }
            a.ch = static_cast<int>(f);
        }
    }
    if (std::strcmp(chgtype, "NO_CHARGES") == 0) perception::freexl();
    return 1;
}

int m2bonds(int n)
{
    newbondids();
    bondids.reserve(static_cast<size_t>(std::clamp(n, 0, 4096)));
    for (int s = 1; s <= n; ++s) {
        if (!nextline(line)) {
            tprintf("ERROR rsyb2(): Can't read bond in line %lu\n", lineno);
            return 0;
        }
        if (endsmol(line)) {
            tprintf("ERROR rsyb2(): Can't read bond in line %lu\n", lineno);
            holdback(line);
            return 0;
        }
        wordlimits(line);
        sybscan sc(line);
        int id = 0, a = 0, b = 0;
        std::string_view type;
        if (!sc.integer(id) || !sc.integer(a) || !sc.integer(b) || !sc.word(type)) {
            tprintf("ERROR rsyb2(): Error parsing bond in line %lu\n", lineno);
            return 0;
        }
        bondids.push_back({id, a, b});
        char low[16];
        const size_t k = std::min(type.size(), sizeof low - 1);
        for (size_t j = 0; j < k; ++j) {
            const char c = type[j];
            low[j] = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        low[k] = '\0';
        int code = syb::BUN;
        bool found = false;
        if (type.size() < sizeof low)
            for (const sybbtype &r : sybbtab)
                if (std::strcmp(r.name, low) == 0) {
                    code = r.code;
                    found = true;
                    break;
                }
        int order = 1;
        bool arom = false;
        if (!found) {
            ndummy += 1;
            tprintf("ERROR rsyb2(): Unknown bond type %.*s in line %lu\n", static_cast<int>(type.size()),
                    type.data(), lineno);
        } else if (code == 2 || code == 3) {
            order = code;
        } else if (code == syb::BAR) {
            arom = true;
        } else if (code != 1 && code != syb::BAM) {
            ndummy += 1;
        }
        // A bond given twice would be written twice.
        if (core::bndord(a, b) != 0) {
            tprintf("ERROR rsyb2(): Bond %d-%d given twice in line %lu\n", a, b, lineno);
            return 0;
        }
        if (a < 1 || a > curmol->nat || b < 1 || b > curmol->nat || !core::bondroom(a, b) ||
            !core::setbond(a, b, order)) {
            tprintf("ERROR rsyb2(): Valence problem reading bond %d-%d in line %lu\n", a, b, lineno);
            return 0;
        }
        core::setnbval(a, b, code);
        if (arom) {
            core::setbflg(a, b, barom);
            curmol->at(a).alabel |= aarom;
            curmol->at(b).alabel |= aarom;
        }
    }
    return 1;
}

int colorcode(std::string_view name)
{
    for (const colgroup &g : colgroups)
        if (name == g.name) return g.flag;
    return 0;
}

void m2invis(const std::vector<int> &members)
{
    for (int a : members)
        if (a >= 1 && a <= curmol->nat) curmol->at(a).alabel |= ainvis;
}

void m2color(const std::vector<int> &members, int code)
{
    for (int a : members)
        if (a >= 1 && a <= curmol->nat) curmol->at(a).alabel = (curmol->at(a).alabel & ~acolor) | code;
}

// The member list of a set: its count, then atom numbers, continued on the
// next line while a line's last token begins with a backslash.
int m2setlist(std::vector<int> &members)
{
    members.clear();
    int n = -1;
    for (;;) {
        if (!nextline(line) || heldmol(line)) return 0;
        StringTokens(line.c_str(), " \t\r\n", toks, 3);
        if (toks.count == 0 && n < 0) return 0;
        for (int k = 0; k < toks.count; ++k) {
            const std::string &t = toks.token[static_cast<size_t>(k)];
            if (n < 0) {
                n = sybatoi(t);
                continue;
            }
            if (t[0] == '\\') continue;
            const int v = sybatoi(t);
            if (v == 0) {
                n -= 1;
                continue;
            }
            if (static_cast<int>(members.size()) < n) members.push_back(v);
        }
        if (toks.count == 0 || toks.token[static_cast<size_t>(toks.count - 1)][0] != '\\') return 1;
    }
}

int m2set(const std::vector<std::string> &head)
{
    static std::vector<int> members;
    if (!m2setlist(members)) return 0;
    if (head.size() < 4) return 1;
    if (head[3] == "DISPGROUP" && head[0].find("INVISIBLE") != std::string::npos) m2invis(members);
    if (head[3] == "COLORGROUP") m2color(members, colorcode(head[0].size() > 5 ? head[0].substr(5) : ""));
    return 1;
}

int m2skipset()
{
    for (;;) {
        if (!nextline(line) || heldmol(line)) return 0;
        const size_t n = sybbody(line);
        if (n == 0 || line[n - 1] != '\\') return 1;
    }
}

int m2sets(int n)
{
    std::vector<std::string> head;
    for (int s = 1; s <= n; ++s) {
        if (!nextline(line) || heldmol(line)) {
            tprintf("ERROR rsyb2(): Reading set header\n");
            return 0;
        }
        StringTokens(line.c_str(), " \t\r\n", toks, 3);
        if (toks.count < 3) {
            tprintf("ERROR rsyb2(): Too few tokens in set header in line %lu\n", lineno);
            return 0;
        }
        head.assign(toks.token.begin(), toks.token.begin() + toks.count);
        const int ok = head[1] == "STATIC" || head[2] == "ATOMS" ? m2set(head) : m2skipset();
        if (!ok) return 0;
    }
    return 1;
}

const bondid *m2bondid(int id)
{
    const size_t k = static_cast<size_t>(id) - 1;
    if (id >= 1 && k < bondids.size() && bondids[k].id == id) return &bondids[k];
    if (!bondposmade) {
        for (size_t j = 0; j < bondids.size(); ++j) bondpos.emplace(bondids[j].id, j);
        bondposmade = true;
    }
    const auto f = bondpos.find(id);
    return f == bondpos.end() ? nullptr : &bondids[f->second];
}

// The next line of a list record: empty lines passed over; a record or
// comment line is held back and ends the list, as does the end of the input.
bool m2nextln(std::string &l)
{
    for (;;) {
        if (!nextline(l)) return false;
        if (sybbody(l) == 0 || sybblank(l)) continue;
        if (l[0] == '@' || l[0] == '#') {
            holdback(l);
            return false;
        }
        wordlimits(l);
        return true;
    }
}

void m2rotb()
{
    while (m2nextln(line)) {
        sybscan s(line);
        int id = 0;
        if (!s.integer(id)) continue;
        const bondid *b = m2bondid(id);
        if (b != nullptr) core::setbflg(b->a, b->b, brot);
    }
}

// The row of the atom with the given id; 0 when the molecule has none.
int m2atomrow(int id)
{
    if (id >= 1 && id <= curmol->nat && curmol->at(id).la == id) return id;
    if (!atomposmade) {
        for (int i = curmol->nat; i >= 1; --i) atompos[curmol->at(i).la] = i;
        atomposmade = true;
    }
    const auto f = atompos.find(id);
    return f == atompos.end() ? 0 : f->second;
}

// An integer that fills the word.
bool wholeint(std::string_view w, int &v)
{
    const char *p = w.data(), *end = w.data() + w.size();
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-') return false;  // "+-1" is no number
    }
    const auto r = std::from_chars(p, end, v);
    return r.ec == std::errc() && r.ptr == end && p < end;
}


// The atom attributes: blocks of a line "atom id, count" and count lines
// "name value". A "charge" gives the atom's formal charge; other names are
// passed over. A malformed block is reported and left out as a whole; after
// a malformed block head, so are the lines up to the next one.
void m2attrs()
{
    bool lost = false;  // after a malformed block head: lines up to the next head
    while (m2nextln(line)) {
        const unsigned long head = lineno;
        sybscan s(line);
        int id = 0, count = 0;
        if (!s.integer(id) || !s.integer(count) || count < 0) {
            if (!lost) tprintf("ERROR rsyb2(): Error parsing atom attributes in line %lu\n", head);
            lost = true;
            continue;
        }
        lost = false;
        bool ok = true, haschg = false;
        int chg = 0;
        for (int k = 0; k < count; ++k) {
            if (!m2nextln(line)) {
                ok = false;
                break;
            }
            sybscan a(line);
            std::string_view name, value;
            if (!a.word(name) || !sybupeq(name, "CHARGE")) continue;
            int v = 0;
            if (!a.word(value) || !wholeint(value, v) || v < -maxcharge || v > maxcharge) {
                ok = false;
                continue;
            }
            chg = v;
            haschg = true;
        }
        if (!ok) {
            tprintf("ERROR rsyb2(): Error parsing atom attributes in line %lu\n", head);
            continue;
        }
        if (!haschg) continue;
        const int row = m2atomrow(id);
        if (row == 0) {
            tprintf("ERROR rsyb2(): Atom attributes of unknown atom %d in line %lu\n", id, head);
            continue;
        }
        curmol->at(row).ch = chg;
        given[static_cast<size_t>(row)] = 1;
    }
}

void m2o2aro()
{
    if (!pfchg || proplist.empty() || proplist.front().ptype != 2) return;
    const std::vector<double> &q = proplist.front().preal;
    for (int i = 1; i <= curmol->nat && static_cast<size_t>(i) <= q.size(); ++i) {
        atom &o = curmol->at(i);
        const double c = q[static_cast<size_t>(i - 1)];
        if (o.sy != 8 || core::nconn(i) != 1 || !(c > -1.0 && c < 0.0)) continue;
        for (int k = 0; k < maxnb; ++k) {
            if (o.nb[k] == 0) continue;
            core::setbond(i, o.nb[k], 1);
            core::setbflg(i, o.nb[k], barom);
        }
    }
}

// The molecule head; 0 when it is broken. A line that starts the next
// molecule is read again for it.
int m2head(char *name, char *chgtype, size_t room)
{
    auto headline = [](const char *missing) {
        const bool got = nextline(line);
        if (got && !istripos(line, "MOLECULE")) return true;
        tprintf(missing, lineno);
        if (got) holdback(line);
        return false;
    };
    if (!headline("ERROR rsyb2(): Missing name in line %lu\n")) return 0;
    copytext(name, namelen, std::string_view(line).substr(0, sybbody(line)));
    if (!headline("ERROR rsyb2(): Missing counts in line %lu\n")) return 0;
    StringTokens(line.c_str(), " \t\r\n", toks, 3);
    if (toks.count < 2) {
        tprintf("ERROR rsyb2(): Error reading counts in line %lu\n", lineno);
        return 0;
    }
    // A count is a number of lines: one that no int holds, or a negative
    // one, would read other lines than the record's.
    bool wide[3] = {};
    natin = sybatoi(toks.token[0], &wide[0]);
    nbondin = sybatoi(toks.token[1], &wide[1]);
    nsetin = toks.count >= 5 ? sybatoi(toks.token[4], &wide[2]) : 0;
    if (wide[0] || wide[1] || wide[2] || natin < 0 || nbondin < 0 || nsetin < 0) {
        tprintf("ERROR rsyb2(): Error reading counts in line %lu\n", lineno);
        return 0;
    }
    if (!headline("ERROR rsyb2(): Missing charge type in line %lu\n") ||
        !headline("ERROR rsyb2(): Missing charge type in line %lu\n"))
        return 0;
    copytext(chgtype, room, std::string_view(line).substr(0, sybbody(line)));
    return 1;
}

// The lines before a molecule; false at the end of the input.
bool m2before()
{
    for (;;) {
        if (!nextline(line)) return false;
        if (istripos(line, "MOLECULE")) return true;
        if (line.empty() || line[0] != '#') continue;
        const std::string_view c = comment(line);
        if (startswith(c, "Modifying user name:")) {
            copytext(username, sizeof username, nthword(line, 5));
        } else if (startswith(c, "Modification time:")) {
            const size_t p = line.find(':');
            copytext(modtime, sizeof modtime, std::string_view(line).substr(p, sybbody(line) - p));
        } else if (iscomhead(line, "ENERGY")) {
            if (!nextline(line)) return false;
            double e = 0.0;
            const std::string_view w = nthword(line, 2);
            if (sybreal(w, e)) energy = e;
        } else if (iscomhead(line, "HEADER") || iscomhead(line, "FOOTER")) {
            const int k = iscomhead(line, "HEADER") ? 0 : 1;
            if (!nextline(line)) return false;
            std::string_view t = line.size() > 2 ? std::string_view(line).substr(2) : std::string_view();
            if (!t.empty()) t.remove_suffix(1);
            copytext(grtext[k], sizeof grtext[k], t);
        }
    }
}

// Normalisation, Kekule orders and the checks of a molecule read whole.
int m2finish()
{
    mol *m = curmol;
    m->intypset = 1;
    m->nfrag = 1;
    m->ffirst.assign(1, 1);
    m->flast.assign(1, m->nat);
    if (core::reordcoo()) sybreorderq();
    // The stated charges move with their atoms; the normalisation reads
    // them for the time of this record.
    sybgiven.clear();
    if (std::find(given.begin(), given.end(), 1) != given.end()) {
        sybgiven.assign(given.size(), 0);
        for (int i = 1; i <= m->nat; ++i) {
            const int la = m->at(i).la;
            if (la >= 1 && la <= m->nat) sybgiven[static_cast<size_t>(i)] = given[static_cast<size_t>(la)];
        }
    }
    struct clearafter {
        ~clearafter() { sybgiven.clear(); }
    } clear;
    const std::vector<char> *stated = sybgiven.empty() ? nullptr : &sybgiven;
    m->implicih = 1;
    for (int i = 1; i <= m->nat; ++i) m->at(i).alabel |= aradfe;
    core::bondlist();
    perception::ringset(1);
    m2o2aro();
    const std::vector<char> marks = sybbondmarks();
    sybgroups(true, stated);
    if (!perception::covabo(stated)) {
        tprintf("ERROR rsyb2(): Can't convert aromatic system\n");
        if (sybaroerr) {
            tprintf("WARNING rsyb2(): Discarding record due to aroerr\n");
            return 1;
        }
    }
    sybcharges(true);
    // The user name and time of the head may together overrun the line: cut at its room.
    copytext(provline, provlinelen, std::string("SYBYL      MOL2                    ") + username + "   " + modtime);
    if (sybdudisc && ndummy != 0) {
        tprintf("WARNING rsyb2(): Discarding record due to dummy atoms/bonds\n");
        return 1;
    }
    sybnohwarn("rsyb2", marks);
    if (!sybplaus()) tprintf("WARNING rsyb2(): Improper atom and bond types\n");
    return 3;
}

}  // namespace

int rsyb2(int process, int)
{
    if (bgets == nullptr) {
        errfile = "rsyb2";
        errline = __LINE__;
        fatal("bgets() not defined");
    }
    if (linecall != ncalls) {
        linecall = ncalls;
        lineno = 0;
        hasheld = false;
    }
    newbondids();
    ndummy = 0;
    if (!process) {
        while (nextline(line))
            if (istripos(line, "MOLECULE")) return 1;
        return 0;
    }
    username[0] = modtime[0] = '\0';
    grtext[0][0] = grtext[1][0] = '\0';
    energy = 0.0;
    if (!m2before()) return 0;

    static char name[namelen];
    char chgtype[82];
    // A broken head spoils its molecule only: the lines up to the next
    // molecule are passed over by the next call.
    if (!m2head(name, chgtype, sizeof chgtype)) return 1;
    bool atoms = false, bondsread = false, sawatoms = false, sawbonds = false;
    // The block just read by its count, up to the next record or comment
    // line: 1 atoms, 2 bonds. A line of it past the count is one more than
    // counted; the lines after a comment (a record put out of use, as
    // "# @<TRIPOS>...") are no block's.
    int counted = 0;
    while (nextline(line)) {
        if (endsmol(line)) {
            holdback(line);
            break;
        }
        if (line.empty() || line[0] != '@') {
            if (!line.empty() && line[0] == '#') counted = 0;
            if (counted != 0 && !sybblank(line)) {
                tprintf("ERROR rsyb2(): More %s lines than counted in line %lu\n", counted == 1 ? "atom" : "bond",
                        lineno);
                tprintf(counted == 1 ? "ERROR rsyb2(): Can't read atoms\n" : "ERROR rsyb2(): Can't read bonds\n");
                (counted == 1 ? atoms : bondsread) = false;
                counted = 0;
            }
            continue;
        }
        counted = 0;
        if (istripos(line, "ATOM")) {
            sawatoms = true;
            bondsread = false;
            atoms = m2atoms(natin, name, chgtype) != 0;
            if (!atoms) tprintf("ERROR rsyb2(): Can't read atoms\n");
            counted = atoms ? 1 : 0;
        } else if (istripos(line, "BOND")) {
            sawbonds = true;
            if (!atoms) {
                tprintf("ERROR rsyb2(): Can't read bonds before atoms\n");
            } else {
                bondsread = m2bonds(nbondin) != 0;
                if (!bondsread) tprintf("ERROR rsyb2(): Can't read bonds\n");
                counted = bondsread ? 2 : 0;
            }
        } else if (istripos(line, "SET")) {
            if (!atoms || !bondsread)
                tprintf("ERROR rsyb2(): Can't read sets before atoms and bonds\n");
            else if (!m2sets(nsetin))
                tprintf("ERROR rsyb2(): Can't read all sets\n");
        } else if (istripos(line, "ROTATABLE_BOND")) {
            if (!atoms || !bondsread)
                tprintf("ERROR rsyb2(): Can't read rotatable bonds before atoms and bonds\n");
            else
                m2rotb();
        } else if (istripos(line, "UNITY_ATOM_ATTR")) {
            if (!atoms)
                tprintf("ERROR rsyb2(): Can't read atom attributes before atoms\n");
            else
                m2attrs();
        }
    }
    // A block that the counts require and the molecule does not have; a
    // molecule counted without bonds needs no bond block.
    if (!sawatoms) {
        tprintf("ERROR rsyb2(): Missing atom block in line %lu\n", lineno);
        return 1;
    }
    if (atoms && !sawbonds) {
        if (nbondin > 0) {
            tprintf("ERROR rsyb2(): Missing bond block in line %lu\n", lineno);
            return 1;
        }
        bondsread = true;
    }
    if (!atoms || !bondsread) return 1;
    return m2finish();
}

}  // namespace hx::formats
