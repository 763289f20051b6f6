// The MacroModel reader: a header line with the atom count and the title,
// then one fixed-column line per atom with its MacroModel type, six bond
// slots, its coordinates and its name. Types become elements, charges and
// hydrogen counts through the MacroModel type table.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/mmodtab.h"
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

// Reads and drops k lines: 0 at the end of the input, else 1.
int skiplines(int k)
{
    for (int i = 0; i < k; ++i)
        if (!bgetline(line)) return 0;
    return 1;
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
    if (items < coorditems || items == resnameitem || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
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
    }
    return true;
}

}  // namespace

int rmmod(int process, int)
{
    if (!bgetline(line)) return 0;
    int n = 0;
    std::string title;
    if (formats::colscanf(line.c_str(), headformat, &n, &title) < 1) {
        tprintf("\nERROR rmmod(): Header line format error. Can't recover\n");
        return 0;
    }
    if (!process) return skiplines(n);
    core::freecur();
    curmol = core::newmol(0);
    xyz.clear();
    xy.clear();
    if (n < 0) {
        tprintf("ERROR rmmod(): Atom count %d out of range\n", n);
        return 1;
    }
    // The lines are read before the record is made, so that nothing is sized
    // by a count that the lines do not fill.
    rows.clear();
    for (int p = 1; p <= n; ++p) {
        if (!bgetline(line)) return 0;
        if (!atomread(p, n, rows.emplace_back())) return skiplines(n - p);
    }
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
