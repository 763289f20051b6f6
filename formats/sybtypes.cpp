/*
 * Derives SYBYL atom and bond type codes from the elements, geometry, charges, bond orders and
 * aromatic rings of curmol. sybtypes drives the work: it marks the aromatic ring atoms, types each
 * atom, types each bond from the types of its two ends, and then lets correction passes overwrite
 * some of the results. The atom array is indexed by atom number from 1, the bond array by position
 * in bonds. The marks live in the atoms themselves, so sybatyp and sybylbt called on their own
 * rely on marks left by an earlier sybtypes run.
 */
#include "formats/sybtypes.h"

#include <cmath>

#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/ringlist.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/geometry.h"

namespace hx::formats {

namespace {

constexpr int elC = 6, elN = 7, elO = 8, elP = 15, elS = 16;
constexpr int geoSP = 2, geoSP2 = 3, geoSP3 = 4;
constexpr double pyramidal = 0.25;  // distance of N from its neighbours' plane above which it is N.3

int nconn(int a)
{
    return core::nconn(a);
}

int geo(int a)
{
    return geoof(a);
}

// The -1 for a number that is no atom matches no element, so callers can compare the result
// without checking first.
int elem(int a)
{
    return isatom(a) ? curmol->at(a).sy : -1;
}

// The walk cannot be stopped early, so callers collect their answer in captured variables and add
// their own test when only the first match counts.
template <class F>
void eachnb(int a, F f)
{
    if (!isatom(a)) return;
    const atom &x = curmol->at(a);
    for (int j = 0; j < maxnb; ++j)
        if (isatom(x.nb[j]) && iselem(curmol->at(x.nb[j]).sy)) f(x.nb[j], x.bo[j]);
}

bool barom(int a, int b)
{
    return (core::getbflg(a, b) & hx::barom) != 0;
}

// Six-ring test of the bond a-b (of atom a when b is 0).
bool inarring6(int a, int b)
{
    // With sybar6 off every atom and bond passes, and the aromatic flags alone decide; five-rings
    // can then be marked too.
    if (!sybar6) return true;
    return core::eachring([&](const int *ra, int size) {
        if (size != 6) return false;
        bool ha = false, hb = b == 0;
        int ndouble = 0;
        for (int i = 0; i < size; ++i) {
            const int x = ra[i], y = ra[(i + 1) % size];
            if (x == a) ha = true;
            if (x == b) hb = true;
            if (!barom(x, y)) return false;
            if (core::bndord(x, y) == 2) ndouble += 1;
        }
        // The orders must show three double bonds inside the ring: benzene (2,1,2,1,2,1) passes,
        // while 2-pyridone, with two in the ring and one to its oxygen, fails.
        if (!ha || !hb || ndouble != 3) return false;
        if (b == 0) return true;
        // Two atoms of one ring need not be neighbours in it, so the pair must also be an edge of
        // the ring. The modulo closes the ring from its last atom to its first.
        for (int i = 0; i < size; ++i) {
            const int x = ra[i], y = ra[(i + 1) % size];
            if ((x == a && y == b) || (x == b && y == a)) return true;
        }
        return false;
    });
}

// Sets mark to 1 on the atoms of rings in which each atom is flagged aromatic and passes
// inarring6. That test walks the rings again from inside this walk, so eachring has to allow
// nesting.
void markar6()
{
    for (int i = 1; i <= curmol->nat; ++i) curmol->at(i).mark = 0;
    core::eachring([&](const int *ra, int size) {
        for (int i = 0; i < size; ++i)
            if (!isatom(ra[i]) || !(curmol->at(ra[i]).alabel & aarom) || !inarring6(ra[i], 0)) return false;
        // Marks are set only once the whole ring has passed, so a ring that fails halfway leaves
        // none behind.
        for (int i = 0; i < size; ++i) curmol->at(ra[i]).mark = 1;
        return false;
    });
}

bool marked(int a)
{
    return isatom(a) && curmol->at(a).mark != 0;
}

// Adding ha makes the count independent of how hydrogens are held: two connections and an ha of 1
// give 3, just as three connections do.
int hcount(int a)
{
    return nconn(a) + curmol->at(a).ha;
}

// A neighbour of a of element e doubly bonded to a heteroatom of element o1 or o2.
bool dblto(int a, int o1, int o2)
{
    bool found = false;
    eachnb(a, [&](int n, int bo) {
        if (bo == 2 && (elem(n) == o1 || elem(n) == o2)) found = true;
    });
    return found;
}

// Number of double bonds from a to O or S.
int ndblos(int a)
{
    int k = 0;
    eachnb(a, [&](int n, int bo) {
        if (bo == 2 && (elem(n) == elO || elem(n) == elS)) k += 1;
    });
    return k;
}

// Accepts a neutral nitrogen with a lone pair and three connections, hydrogens included, beside an
// sp2 carbon that is doubly bonded to O or S.
bool isamide(int a)
{
    if (elem(a) != elN || curmol->at(a).ch != 0 || curmol->at(a).fe <= 1 || hcount(a) != 3) return false;
    bool found = false;
    eachnb(a, [&](int n, int) {
        if (elem(n) == elC && geo(n) == geoSP2 && dblto(n, elO, elS)) found = true;
    });
    return found;
}

// Unlike isamide this sets no number of connections; the neighbour must be an sp3 sulphur with a
// double bond to oxygen.
bool issulfam(int a)
{
    if (elem(a) != elN || curmol->at(a).ch != 0 || curmol->at(a).fe <= 1) return false;
    bool found = false;
    eachnb(a, [&](int n, int) {
        if (elem(n) == elS && geo(n) == geoSP3 && dblto(n, elO, elO)) found = true;
    });
    return found;
}

bool isamidcs(int a)
{
    if (elem(a) != elC || geo(a) != geoSP2 || ndblos(a) != 1) return false;
    bool found = false;
    eachnb(a, [&](int n, int) {
        if (isamide(n)) found = true;
    });
    return found;
}

bool issulfs(int a)
{
    if (elem(a) != elS || geo(a) != geoSP3 || ndblos(a) < 1) return false;
    bool found = false;
    eachnb(a, [&](int n, int) {
        if (issulfam(n)) found = true;
    });
    return found;
}

// Both ends are tested, in either order. In N-methylacetamide the bond from N to the carbonyl
// carbon passes, but the one to the methyl carbon does not, though the nitrogen is the same.
bool isamidbd(int a, int b)
{
    auto one = [](int n, int c) { return (isamide(n) && isamidcs(c)) || (issulfam(n) && issulfs(c)); };
    return one(a, b) || one(b, a);
}

// Terminal oxygen at a centre of element centre whose oxygens with one heavy
// neighbour number n3 with charge sum -2 or n3 - 1 with sum -1.
bool isoxyanion(int a, int centre, int n3)
{
    if (elem(a) != elO || nconn(a) != 1) return false;
    int c = 0;
    eachnb(a, [&](int n, int) {
        if (c == 0 && elem(n) == centre) c = n;
    });
    // A centre with a charge of its own holds a charge-separated group
    // (O[P+](C)(C)[O-]): ar bonds there would give a reader a double bond.
    if (c == 0 || curmol->at(c).ch != 0) return false;
    // The count takes in OH oxygens, since only heavy neighbours matter. With n3 = 3, a phosphate
    // monoester dianion has k = 3, q = -2 and a diester k = 2, q = -1, and both pass; a monoester
    // with one OH has k = 3, q = -1 and fails. The sum belongs to the centre, so its doubly bonded
    // oxygen passes along with the charged ones.
    int k = 0, q = 0;
    eachnb(c, [&](int n, int) {
        if (elem(n) == elO && core::nheavy(n) == 1) {
            k += 1;
            q += curmol->at(n).ch;
        }
    });
    return (k == n3 && q == -2) || (k == n3 - 1 && q == -1);
}

// Both oxygens of a carboxylate pass, whichever holds the charge: two terminal oxygens with charge
// sum -1. An acid fails because its sum is 0, and carbonate because it has three such oxygens.
bool iscoo(int a)
{
    if (elem(a) != elO || nconn(a) != 1) return false;
    int c = 0;
    eachnb(a, [&](int n, int) {
        if (c == 0 && elem(n) == elC && geo(n) == geoSP2) c = n;
    });
    if (c == 0) return false;
    int k = 0, q = 0;
    eachnb(c, [&](int n, int) {
        if (elem(n) == elO && nconn(n) == 1) {
            k += 1;
            q += curmol->at(n).ch;
        }
    });
    return k == 2 && q == -1;
}

const char *namebycode(int code)
{
    for (const sybtype &t : sybtab)
        if (t.code == code) return t.name;
    return nullptr;
}

// Gives a charge-separated nitro group, [N+](=O)[O-], its symmetric form: N.pl3, two O.2 and two
// double bonds. The molecule's own orders and charges stay as they are; only the two type arrays
// change.
void sybnitro(std::vector<int> &atyp, std::vector<int> &btyp)
{
    for (int a = 1; a <= curmol->nat; ++a) {
        if (elem(a) != elN || nconn(a) != 3 || curmol->at(a).ch != 1) continue;
        int os = 0, od = 0;
        eachnb(a, [&](int n, int bo) {
            if (elem(n) != elO || nconn(n) != 1) return;
            if (bo == 1 && curmol->at(n).ch == -1) os = n;
            if (bo == 2 && curmol->at(n).ch == 0) od = n;
        });
        if (os == 0 || od == 0) continue;
        atyp[static_cast<size_t>(a)] = syb::NPL3;
        atyp[static_cast<size_t>(os)] = syb::O2;
        atyp[static_cast<size_t>(od)] = syb::O2;
        for (int o : {os, od}) {
            const int r = core::bondidx(a, o);
            if (r >= 0 && static_cast<size_t>(r) < btyp.size()) btyp[static_cast<size_t>(r)] = syb::B2;
        }
    }
}

}  // namespace

// Lets the coordinates decide between N.3 and N.pl3 for nitrogens with exactly three neighbours,
// by the height of the nitrogen above the plane through them. Other nitrogen types, amide ones
// included, are left alone.
void sybchkn(std::vector<int> &atyp)
{
    for (int a = 1; a <= curmol->nat; ++a) {
        const int t = atyp[static_cast<size_t>(a)];
        if (t != syb::N3 && t != syb::NPL3) continue;
        const atom &x = curmol->at(a);
        int nb[3], k = 0;
        for (int y : x.nb)
            if (y != 0) {
                // k counts on past three while nb takes only the first three, so a fourth
                // neighbour is noticed below without a write beyond the array.
                if (k < 3) nb[k] = y;
                k += 1;
            }
        // xyz starts at 0 while atom numbers start at 1, so it needs at least nat entries.
        if (k != 3 || static_cast<size_t>(curmol->nat) > xyz.size()) continue;
        auto p = [](int i) { return xyz[static_cast<size_t>(i - 1)]; };
        const vec3 p0 = p(nb[0]), p1 = p(nb[1]), p2 = p(nb[2]), pa = p(a);
        const vec3 u{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const vec3 v{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        vec3 n;
        cross(u, v, n);
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Neighbours on one line give a zero normal, which would be divided by next.
        if (len == 0.0) continue;  // no plane
        // Projects the vector from p0 to the nitrogen on the unit normal. With neighbours at
        // (0,0,0), (1,0,0) and (0,1,0) and the nitrogen at (0.3,0.3,0.4), the normal is (0,0,1)
        // and d is 0.4, above 0.25, so the type becomes N.3.
        const double d =
            std::fabs((n[0] * (pa[0] - p0[0]) + n[1] * (pa[1] - p0[1]) + n[2] * (pa[2] - p0[2])) / len);
        const int nt = d > pyramidal ? syb::N3 : syb::NPL3;
        if (nt == t) continue;
        tprintf("WARNING sybchkn(): setting atom %d from %s to %s based on 3D\n", a, namebycode(t),
                namebycode(nt));
        atyp[static_cast<size_t>(a)] = nt;
    }
}

namespace {

// Rewrites the types of charged groups and sulfonamides. It reads the types of neighbours as well
// as its own atom's, so the whole atom array must be filled before it runs.
void sybcorr(std::vector<int> &atyp, std::vector<int> &btyp)
{
    // Yields null when the pair has no entry in btyp, so each use tests the pointer before
    // writing.
    auto bt = [&](int a, int b) -> int * {
        const int r = core::bondidx(a, b);
        return r >= 0 && static_cast<size_t>(r) < btyp.size() ? &btyp[static_cast<size_t>(r)] : nullptr;
    };
    for (int a = 1; a <= curmol->nat; ++a) {
        int &t = atyp[static_cast<size_t>(a)];
        const int ch = curmol->at(a).ch;
        if (t == syb::N2 || t == syb::NAR || t == syb::NPL3 || t == syb::NAM) {
            if (ch == -1) {
                t = syb::NPL3;
            } else if (ch == 1 && t == syb::NAR) {
                t = syb::NPL3;
            } else if (ch == 0 && t == syb::NAM) {
                // Only a sulfonamide nitrogen, one beside an S.O2, loses the amide type, and its
                // bond to that sulphur becomes single. Carboxamide nitrogens keep N.am.
                int s = 0;
                eachnb(a, [&](int n, int) {
                    if (s == 0 && atyp[static_cast<size_t>(n)] == syb::SO2) s = n;
                });
                if (s != 0) {
                    t = syb::NPL3;
                    if (int *b = bt(a, s)) *b = syb::B1;
                }
            }
        } else if (t == syb::O3 && ch == -1 && nconn(a) == 1) {
            // A terminal O- next to a +1 atom, as in an N-oxide, becomes O.2; one without such a
            // neighbour, as in an alkoxide, becomes O.co2. The bond type is not changed here.
            bool pos = false;
            eachnb(a, [&](int n, int) {
                if (curmol->at(n).ch == 1) pos = true;
            });
            t = pos ? syb::O2 : syb::OCO2;
        } else if (t == syb::CCAT) {
            // Only a carbon whose neighbours are all nitrogens, as in guanidinium, goes on; a
            // hydrogen or carbon neighbour keeps it C.cat.
            bool other = false;
            eachnb(a, [&](int n, int) {
                if (elem(n) != elN) other = true;
            });
            if (!other) continue;
            t = syb::C2;
            bool first = true;
            eachnb(a, [&](int n, int) {
                if (elem(n) != elN) return;
                atyp[static_cast<size_t>(n)] = syb::NPL3;
                // The first nitrogen in neighbour order gets the double bond, wherever the
                // molecule has it, so guanidinium comes out as one double and two single bonds.
                if (int *b = bt(a, n)) *b = first ? syb::B2 : syb::B1;
                first = false;
            });
        }
    }
}

}  // namespace

// Needs one doubly bonded N+ and at least one neutral, singly bonded planar nitrogen, each with
// three connections. Acetamidinium, CC(=[NH2+])N, gives single = 1 and dblpos = 1 and passes.
// Setting wnoccat turns this off, and isamidnp with it.
int isamidc(int a)
{
    if (wnoccat || elem(a) != elC || curmol->at(a).ch != 0 || geo(a) != geoSP2 || core::nheavy(a) < 2) return 0;
    int single = 0, dblpos = 0;
    eachnb(a, [&](int n, int bo) {
        if (elem(n) != elN || geo(n) != geoSP2 || hcount(n) != 3) return;
        if (bo == 1 && curmol->at(n).ch == 0) single += 1;
        if (bo == 2 && curmol->at(n).ch == 1) dblpos += 1;
    });
    return single >= 1 && dblpos == 1;
}

int isamidnp(int a)
{
    if (elem(a) != elN || geo(a) != geoSP2 || curmol->at(a).ch != 1) return 0;
    bool found = false;
    eachnb(a, [&](int n, int) {
        if (isamidc(n)) found = true;
    });
    return found;
}

// The order of the tests matters, because an atom may meet several of them and the first match
// wins.
int sybatyp(int a)
{
    if (!isatom(a)) return syb::ANY;
    const atom &x = curmol->at(a);
    const int g = geo(a);
    switch (x.sy) {
    case 0: return syb::DU;
    case 1: return syb::H;
    // The metals the table has types for: written as Du, their records
    // would be lost to the readers.
    case 3: return syb::LI;
    case 11: return syb::NA;
    case 13: return syb::AL;
    case 19: return syb::K;
    case 20: return syb::CA;
    case 9: return syb::F;
    case 14: return syb::SI;
    case 15: return syb::P3;
    case 17: return syb::CL;
    case 35: return syb::BR;
    case 53: return syb::I;
    case 105: return syb::LP;
    case elC:
        if (g == geoSP) return syb::C1;
        if (g == geoSP3) return syb::C3;
        if (g == geoSP2) {
            // Ring aromaticity comes before the cation test, so a marked carbon stays C.ar even
            // with a charge.
            if (marked(a)) return syb::CAR;
            if (x.ch == 1 || isamidc(a)) return syb::CCAT;
            return syb::C2;
        }
        return syb::CANY;
    case elN:
        if (g == geoSP) return syb::N1;
        if (g == geoSP3) return x.ch == 1 ? syb::N4 : syb::N3;
        if (g != geoSP2) return syb::NANY;
        if (marked(a)) return syb::NAR;
        // An amide nitrogen also meets the N.pl3 condition on the next line, so it has to be
        // caught first.
        if (isamide(a) || issulfam(a)) return syb::NAM;
        if (x.ch == 0 && hcount(a) == 3) return syb::NPL3;
        if (x.ch != 0 && isamidnp(a)) return syb::NPL3;
        if (x.ch != -1) return syb::N2;
        // Only a charge of -1 gets here. A sum of 2 leaves no room for a double bond, hence N.pl3;
        // other sums give N.2.
        return core::valsum(a) + x.ha == 2 ? syb::NPL3 : syb::N2;
    case elO:
        // Tested before geometry so that the double and the charged oxygen of a group get the same
        // type. sybnoco2 switches off only the phosphate and sulphur groups, not carboxylates.
        if (iscoo(a) || (!sybnoco2 && (isoxyanion(a, elP, 3) || isoxyanion(a, elS, 4)))) return syb::OCO2;
        if (g == geoSP3) return syb::O3;
        // An sp2 oxygen with a second connection, like that of furan, is O.3.
        if (g == geoSP2) return hcount(a) == 1 && x.ch == 0 ? syb::O2 : syb::O3;
        return syb::OANY;
    case elS:
        if (g == geoSP2) return hcount(a) == 1 && x.ch == 0 ? syb::S2 : syb::S3;
        if (g == geoSP3) {
            switch (nconn(a)) {
            case 1:
            case 2: return syb::S3;
            case 3: return syb::SO;
            case 4: return syb::SO2;
            default: return syb::SANY;
            }
        }
        return syb::SANY;
    default:
        if (g == geoSP2) return syb::ANY2;
        if (g == geoSP3) return syb::ANY3;
        return syb::ANY;
    }
}

namespace {

// Bond type of the bond a-b whose atoms have the types ta and tb of sybatyp.
int bondtype(int a, int b, int ta, int tb)
{
    // Two marked atoms are not enough: the bond linking the rings of biphenyl joins marked atoms
    // but is not aromatic itself, and so falls through to its order.
    if (marked(a) && marked(b) && barom(a, b) && inarring6(a, b)) return syb::BAR;
    if (ta == syb::OCO2 || tb == syb::OCO2) return syb::BAR;
    if (sybcatar && ((ta == syb::NPL3 && tb == syb::CCAT) || (ta == syb::CCAT && tb == syb::NPL3))) return syb::BAR;
    switch (core::bndord(a, b)) {
    case 1: return isamidbd(a, b) ? syb::BAM : syb::B1;
    // The C=N+ bond of an amidinium is given as single, like its other C-N bonds, because the
    // C.cat type already carries the charge.
    case 2: return (isamidc(a) && isamidnp(b)) || (isamidc(b) && isamidnp(a)) ? syb::B1 : syb::B2;
    case 3: return syb::B3;
    default: return 0;
    }
}

}  // namespace

int sybylbt(int a, int b)
{
    if (!isatom(a) || !isatom(b) || core::bondidx(a, b) < 0) {
        tprintf("ERROR sybylbt(): Atoms %d and %d are not bonded\n", a, b);
        return 0;
    }
    return bondtype(a, b, sybatyp(a), sybatyp(b));
}

// Fills both arrays afresh; entry 0 of atyp is unused. Without a molecule they are left untouched.
void sybtypes(std::vector<int> &atyp, std::vector<int> &btyp)
{
    if (curmol == nullptr) return;
    atyp.assign(static_cast<size_t>(curmol->nat) + 1, 0);
    btyp.assign(bonds.size(), 0);
    // Must come before the typing loop, since sybatyp and bondtype read the marks.
    markar6();
    for (int a = 1; a <= curmol->nat; ++a) atyp[static_cast<size_t>(a)] = sybatyp(a);
    // The atom types just made are those sybylbt would make again for each bond.
    for (size_t r = 0; r < bonds.size(); ++r) {
        const int a = bonds[r].a, b = bonds[r].b;
        btyp[r] = isatom(a) && isatom(b) && core::bondidx(a, b) >= 0
                      ? bondtype(a, b, atyp[static_cast<size_t>(a)], atyp[static_cast<size_t>(b)])
                      : sybylbt(a, b);
    }
    sybnitro(atyp, btyp);
    if (!xyz.empty() && checkn) sybchkn(atyp);
    // Runs last because it works on finished types. A nitrogen that sybchkn has turned into N.3 is
    // not among those it corrects.
    if (sybchg) sybcorr(atyp, btyp);
}

const char *sybtname(int, int code)
{
    const char *n = namebycode(code);
    return n != nullptr ? n : "??";
}

const char *sybbtyp(int code)
{
    for (const sybbtype &t : sybbtab)
        if (t.code == code) return t.name;
    return "??";
}

}  // namespace hx::formats
