// Hydrogens, charges, free electrons and radicals of the current molecule
// kept consistent with one another, and the valence-state test. The element
// tables themselves are in data/.
#include "core/elements.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/mol.h"

namespace hx::core {

namespace {

// Sum of the bond orders to neighbours that are real atoms (codes 0..130).
int bondsum(const atom &x)
{
    int s = 0;
    for (int j = 0; j < maxnb; ++j)
        if (isatom(x.nb[j]) && iselem(curmol->at(x.nb[j]).sy)) s += x.bo[j];
    return s;
}

// Elements whose valence states are tabulated.
bool checked(int sy)
{
    return (sy >= 1 && sy <= 20) || (sy >= 31 && sy <= 38) || (sy >= 49 && sy <= 56) || (sy >= 81 && sy <= 88);
}

}  // namespace

int nconn(int a)
{
    if (!isatom(a)) return 0;
    int n = 0;
    for (int b : curmol->at(a).nb)
        if (isatom(b) && iselem(curmol->at(b).sy)) n += 1;
    return n;
}

namespace {

// The implicit hydrogens of atom x (an atom of curmol or a copy of one).
int implcount(const atom &x)
{
    if (!iselem(x.sy)) return 0;
    const int s = bondsum(x);
    const int v = valel[x.sy];
    const int c = x.ch;
    // Hydrogen's shell holds one electron domain, the others' four: a
    // hydride's pair fills it, as does a hydrogen atom's single electron.
    const int full = x.sy == 1 ? 1 : 4;
    int ha = 0;
    for (;;) {
        int n = v - c - s - ha;
        if (n < 0) break;
        if (n % 2 != 0 && x.ra == 0) {
            ha += 1;
            n -= 1;
        }
        // Electron domains: bonds, lone pairs, a single electron, hydrogens.
        const int e = s + n / 2 + n % 2 + ha;
        if (e > full || n <= 0 || (e == full && (n % 2 == 0 || x.ra != 0))) break;
        ha += 1;
    }
    return ha;
}

// Elements whose implicit hydrogens implhall derives.
bool hderived(int sy)
{
    static constexpr int hset[] = {1, 5, 6, 7, 8, 9, 14, 15, 16, 17, 35, 53};
    return std::find(std::begin(hset), std::end(hset), sy) != std::end(hset);
}

// The free electrons and radical flag fefromchg gives x.
void fefrom(atom &x)
{
    if (x.sy < 1 || x.sy > 104) return;
    x.fe = std::max(0, valel[x.sy] - bondsum(x) - x.ha - x.ch);
    if (x.alabel & aradfe) x.ra = x.fe % 2 != 0 ? 1 : 0;
}

}  // namespace

void implh(int a)
{
    if (!isatom(a)) return;
    atom &x = curmol->at(a);
    x.ha = implcount(x);
}

void implhall()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i)
        if (hderived(curmol->at(i).sy)) implh(i);
}

void fefromchg()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i) fefrom(curmol->at(i));
}

long addhcount()
{
    if (curmol == nullptr) return 0;
    long n = 0;
    for (int i = 1; i <= curmol->nat; ++i) {
        // Each atom's hydrogens depend on the atom alone: a copy of it goes
        // through the three steps.
        atom x = curmol->at(i);
        if (hderived(x.sy)) x.ha = implcount(x);
        fefrom(x);
        if (hderived(x.sy)) x.ha = implcount(x);
        const long room = std::count(std::begin(x.nb), std::end(x.nb), 0);
        n += std::min(static_cast<long>(std::max(x.ha, 0)), room);
    }
    return n;
}

bool fecharge(int a, int &ch)
{
    if (!isatom(a)) return false;
    const atom &x = curmol->at(a);
    if (x.sy < 1 || x.sy > 104) return false;
    ch = valel[x.sy] - x.ha - bondsum(x) - x.fe;
    return true;
}

void chgfromfe()
{
    if (curmol == nullptr) return;
    for (int i = 1; i <= curmol->nat; ++i) {
        atom &x = curmol->at(i);
        if (!(x.alabel & achgfe) || !fecharge(i, x.ch)) continue;
        x.ra = x.fe % 2;
    }
}

int addexplh()
{
    if (curmol == nullptr) return 0;
    implhall();
    mol *m = curmol;
    const int old = m->nat;
    int n = 0;
    for (int i = 1; i <= old; ++i) n += std::max(0, m->at(i).ha);
    // The record grows in place, so that holders of curmol keep a valid pointer.
    if (m->room() < old + n + 1) m->atoms.resize(static_cast<size_t>(old + n) + 1);
    int added = 0;
    for (int i = 1; i <= old; ++i) {
        for (int h = 0; h < m->at(i).ha; ++h) {
            atom &x = m->at(i);
            const int j = static_cast<int>(std::find(x.nb, x.nb + maxnb, 0) - x.nb);
            if (j == maxnb) break;  // no slot left: the hydrogen cannot be bonded
            m->nat += 1;
            added += 1;
            x.nb[j] = m->nat;
            x.bo[j] = 1;
            x.blabel[j] = 0;
            atom &hy = m->at(m->nat);
            std::memset(&hy, 0, sizeof hy);
            hy.sy = 1;
            hy.nb[0] = i;
            hy.bo[0] = 1;
            hy.alabel = ahadd;
        }
        m->at(i).ha = 0;
    }
    m->implicih = 0;
    return added;
}

void setnbval(int a, int b, int value)
{
    setnbval1(a, b, value);
    setnbval1(b, a, value);
}

void setnbval1(int a, int b, int value)
{
    if (!isatom(a) || b == 0) return;
    atom &x = curmol->at(a);
    for (int j = 0; j < maxnb; ++j) {
        if (x.nb[j] == b) {
            x.inbtyp[j] = value;
            return;
        }
    }
}

int chkvalen(int a, int mode)
{
    if (!isatom(a)) return 1;
    const atom &x = curmol->at(a);
    if (!checked(x.sy)) return 1;
    mode = std::clamp(mode, 0, 2);
    const signed char *row = valtab[x.sy];
    int s = x.ha;
    for (int j = 0; j < maxnb; ++j) {
        if (x.nb[j] == 0) continue;
        if (x.bo[j] > row[3 + mode]) return 0;
        s += x.bo[j];
    }
    if (s > maxcon[x.sy][mode]) return 0;
    for (int k = 0; k < row[mode]; ++k)
        if (row[6 + k] == s && row[21 + k] == x.fe && row[36 + k] == x.ch) return 1;
    return 0;
}

int elemno(const char *text)
{
    if (text == nullptr || text[0] == '\0') return 0;
    const char c0 = text[0];
    const char c1 = text[1] == '\0' ? ' ' : text[1];
    for (int e = 1; e < nelem; ++e)
        if (elsym[e][0] == c0 && elsym[e][1] == c1) return e;
    return 0;
}

}  // namespace hx::core
