/*
 * Turns each rotatable acyclic bond of curmol into a torsion record with preferred angles. goodtor
 * types the molecule once, then makerec codes every torsion over a selected bond as a pattern,
 * torlib looks the patterns up in an indexed library, and the matched rows go through torpot,
 * tormin and minsort to give a potential and its sorted minima. The library is parsed, put in
 * canonical order and indexed on first use, and stays unchanged afterwards. The records live in
 * chain, with chainorder as the sorted index that getpair searches, so the two must always change
 * together.
 */
#include "builder/torlib.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "builder/intcoord.h"
#include "builder/pathtools.h"
#include "builder/torpot.h"
#include "data/sybtab.h"
#include "core/ctquery.h"
#include "core/elements.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/ringquery.h"
#include "core/trace.h"
#include "core/workarrays.h"
#include "formats/sybtypes.h"
#include "perception/parity.h"

namespace hx::builder {

int ntlib = ntorlibrows;

// Ordered by the number of widened positions, so the search meets the most specific match first.
// Among steps with one bit, the outer atoms a and d (bits 0 and 1) come before the central ones b
// and c.
const int torsteps[16] = {0b0000, 0b0001, 0b0010, 0b0100, 0b1000, 0b0011, 0b0101, 0b1001,
                          0b0110, 0b1010, 0b1100, 0b0111, 0b1011, 0b1101, 0b1110, 0b1111};

namespace {

constexpr int elH = 1;
constexpr int geoSP2 = 3, geoSP3 = 4;
// Bases of mcode. At most four positions are widened, so the bands stay apart: 0 to 4 unreduced,
// 10 to 14 after torred1, 100 to 104 after torred2, and 1000 for a generic rule.
constexpr int passB1 = 10, passB2 = 100, generic = 1000;
// A partial match scores at most 4 * (1 + maxsubst) = 28, so only an exact match can reach
// scoreenough and end the row search early.
constexpr int scoreexact = 10000, scoreenough = 1000;
constexpr int minlimit = 25, min2limit = 15;

// Kept in bond-list order. getpair hands out pointers into this vector, which dangle once freetor
// or the next goodtor clears it.
std::vector<torrec> chain;
std::vector<int> chainorder;  // chain positions sorted by bond

bool isreal(int a)
{
    return isatom(a) && curmol->at(a).sy >= 0 && curmol->at(a).sy < nelem;
}

int labelof(int a)
{
    return isatom(a) ? curmol->at(a).la : 0;
}

bool arom(int t)
{
    return t == syb::CAR || t == syb::NAR;
}

bool tcompat(int x, int y)
{
    return x == y || (arom(x) && arom(y));
}

// Maps a type to its element-class wildcard. A type without a class comes back unchanged, which
// torwiden takes as a refusal.
int torclass(int t)
{
    switch (t) {
    case 1: case 2: case 3: case 4: case 33: case 101: return syb::CANY;
    case 5: case 6: case 7: case 11: case 19: case 28: case 31: case 103: return syb::NANY;
    case 8: case 9: case 32: case 102: return syb::OANY;
    case 10: case 18: case 29: case 30: case 104: return syb::SANY;
    case 14: case 15: case 16: case 17: return syb::HALO;
    default: return t;
    }
}

// Coarse hybridisation, used to pick a generic rule: every type not listed here counts as ANY3.
int torhyb(int t)
{
    switch (t) {
    case 2: case 3: case 6: case 9: case 11: case 18: case 19: case 28: case 32: case 33: case 107:
        return syb::ANY2;
    default: return syb::ANY3;
    }
}

bool carbontype(int t)
{
    return t == 1 || t == 2 || t == 3 || t == 4 || t == 33 || t == 101;
}

const char *typekey(int code)
{
    for (const sybtype &t : sybtab)
        if (t.code == code) return t.key;
    return "??";
}

const char *bondkey(int code)
{
    for (const sybbtype &t : sybbtab)
        if (t.code == code) return t.key;
    return "??";
}

// Type or bond code of a table key; -1 when none.
int codeofkey(std::string_view key, bool bond)
{
    // Built once. The maps hold views of the table keys, not copies, and emplace keeps the first
    // code if a key occurs twice.
    static const auto maps = [] {
        std::pair<std::unordered_map<std::string_view, int>, std::unordered_map<std::string_view, int>> m;
        for (const sybtype &t : sybtab) m.first.emplace(t.key, t.code);
        for (const sybbtype &t : sybbtab) m.second.emplace(t.key, t.code);
        return m;
    }();
    const auto &m = bond ? maps.second : maps.first;
    const auto it = m.find(key);
    return it != m.end() ? it->second : -1;
}

// "C3(CANY)(H)": a type key with substituents; a substituent may start with
// a bond key.
bool parseatom(std::string_view s, tordesc &d)
{
    d = tordesc{};
    const size_t open = s.find('(');
    const int t = codeofkey(s.substr(0, open), false);
    if (t < 0) return false;
    d.type = static_cast<short>(t);
    for (size_t pos = open; pos != std::string_view::npos && pos < s.size();) {
        const size_t close = s.find(')', pos);
        // Rejects text between the groups, a missing closing parenthesis and a seventh
        // substituent. On failure d is left partly filled, so the caller must not use it as it is.
        if (s[pos] != '(' || close == std::string_view::npos || d.nnb == maxsubst) return false;
        const std::string_view sub = s.substr(pos + 1, close - pos - 1);
        // The whole text is tried as a type key first; only if that fails is it split into a bond
        // key and a type key. The bond code stays 0 when no bond is named, which atomscore reads
        // as any bond.
        int st = codeofkey(sub, false), sb = 0;
        for (const sybbtype &b : sybbtab) {
            if (st >= 0) break;
            const std::string_view k(b.key);
            if (sub.starts_with(k) && codeofkey(sub.substr(k.size()), false) >= 0) {
                st = codeofkey(sub.substr(k.size()), false);
                sb = b.code;
            }
        }
        if (st < 0) return false;
        d.nbtype[d.nnb] = static_cast<short>(st);
        d.nbbond[d.nnb] = static_cast<short>(sb);
        d.nnb += 1;
        pos = close + 1;
    }
    return true;
}

struct library {
    std::vector<tlibrow> rows;
    std::vector<tlibidxrow> idx;
};

// The tables are built on the first call and never changed later, so pointers to rows, such as
// those in torrec::row, stay valid.
const library &lib()
{
    static const library l = [] {
        library x;
        x.rows.reserve(static_cast<size_t>(ntorlibrows));
        for (int i = 0; i < ntorlibrows; ++i) {
            const torlibsrc &s = torlibrows[i];
            tlibrow r{&s, {}};
            // An atom text that does not parse gets type -1, but its row is kept, so row numbers
            // still agree with those of torlibrows.
            for (int k = 0; k < 4; ++k)
                if (!parseatom(s.text[2 * k], r.patt.at[k])) r.patt.at[k].type = -1;
            r.patt.b12 = static_cast<short>(codeofkey(s.text[1], true));
            r.patt.b23 = static_cast<short>(codeofkey(s.text[3], true));
            r.patt.b34 = static_cast<short>(codeofkey(s.text[5], true));
            // Queries are put in the same canonical form before they are compared; without this
            // step an equal pattern written from the other end would miss the exact score.
            torcanon(r.patt);
            x.rows.push_back(r);
        }
        std::vector<std::pair<std::string, int>> keys;
        for (int i = 0; i < ntorlibrows; ++i) keys.emplace_back(torkey(x.rows[static_cast<size_t>(i)].patt), i);
        // The stable sort keeps rows of equal key in library order. torfind depends on that order,
        // because the earlier row wins a tie.
        std::stable_sort(keys.begin(), keys.end(), [](const auto &p, const auto &q) { return p.first < q.first; });
        for (const auto &[k, i] : keys) {
            if (x.idx.empty() || x.idx.back().key != k) x.idx.push_back({k, {}});
            x.idx.back().row.push_back(i);
        }
        return x;
    }();
    return l;
}

// Substituents of the central atom x other than the two excluded ones.
void centralsubst(tordesc &d, int x, int ex1, int ex2, const std::vector<int> &atyp, const std::vector<int> &btyp)
{
    const atom &ax = curmol->at(x);
    auto add = [&](int type, int bond) {
        // Substituents beyond maxsubst are dropped silently, so the arrays cannot overflow.
        if (d.nnb == maxsubst) return;
        d.nbtype[d.nnb] = static_cast<short>(type);
        d.nbbond[d.nnb] = static_cast<short>(bond);
        d.nnb += 1;
    };
    for (int n : ax.nb) {
        if (!isreal(n) || n == ex1 || n == ex2) continue;
        const int t = tortype(n, atyp, false);
        int code = 0;
        // For the listed types the bond code stays 0; for the others it is recorded so that a
        // library substituent naming a bond can be checked against it. Aromatic bonds are also
        // recorded as 0.
        switch (t) {
        case 1: case 3: case 5: case 8: case 10: case 11: case 13: case 31: case 32: break;
        default: {
            const int r = core::bondidx(x, n);
            code = r >= 0 && static_cast<size_t>(r) < btyp.size() ? btyp[static_cast<size_t>(r)] : 0;
            if (code == syb::BAR) code = 0;
        }
        }
        add(t, code);
    }
    for (int h = 0; h < ax.ha; ++h) add(syb::H, syb::B1);
}

// Tells aroadjust whether position y next to x counts as bearing hydrogen. The first neighbour of
// y that shares no ring of up to seven atoms with y and x decides; if there is none, or inring
// gives 0 or less than 5 for the bond, the answer is true.
bool orthosub(int y, int x, const std::vector<int> &atyp)
{
    if (curmol->at(y).ha > 0) return true;
    const int rs = core::inring(2, y, x);
    if (rs == 0 || rs < 5) return true;
    for (int m : curmol->at(y).nb) {
        if (!isreal(m) || m == x) continue;
        const int s = core::inring(3, m, y, x);
        if (s > 0 && s <= 7) continue;
        return atyp[static_cast<size_t>(m)] == syb::H;
    }
    return true;
}

// Aromatic adjustment of the outer bond x-t of a torsion whose other central atom is o.
void aroadjust(tordesc &X, tordesc &T, short &bond, int x, int t, int o, const std::vector<int> &atyp)
{
    // Three outcomes for an aromatic outer bond: one to an OCO2 atom stays as it is, one with a
    // non-aromatic end gets plain types and its drawn bond order, and one between two aromatic
    // atoms has its substituent lists replaced by a summary of the two ortho positions.
    if (bond != syb::BAR) return;
    if (!(arom(X.type) && arom(T.type))) {
        if (T.type == syb::OCO2) return;
        auto plain = [](short &ty) {
            if (ty == syb::CAR) ty = syb::C2;
            else if (ty == syb::NAR) ty = syb::N2;
        };
        plain(X.type);
        plain(T.type);
        bond = static_cast<short>(core::bndord(x, t));
        return;
    }
    // n is the second ortho position, the neighbour of x that is neither the outer atom t nor the
    // other central atom o. Without one the pattern is left alone.
    int n = 0;
    for (int y : curmol->at(x).nb)
        if (isreal(y) && y != t && y != o) {
            n = y;
            break;
        }
    if (n == 0) return;
    auto one = [](tordesc &d, bool h) {
        d.nnb = 1;
        // Unused slots must be zero because operator== on tordesc compares the whole arrays;
        // leftovers would prevent an exact match.
        std::fill(std::begin(d.nbtype), std::end(d.nbtype), 0);
        std::fill(std::begin(d.nbbond), std::end(d.nbbond), 0);
        d.nbtype[0] = static_cast<short>(h ? syb::H : syb::R);
    };
    one(X, orthosub(n, x, atyp));
    one(T, orthosub(t, x, atyp));
    // A nitrogen at the second ortho position is shown through the type of X, since n itself has
    // no place in the pattern. With only two connections it carries nothing, so the substituent is
    // removed and its slot zeroed again.
    if (curmol->at(n).sy == 7) {
        X.type = syb::NAR;
        if (core::nconn(n) == 2) {
            X.nnb = 0;
            X.nbtype[0] = 0;
        }
    }
}

// Orders by type, then number of substituents, then the substituents pairwise. The result depends
// on their order, so torcanon sorts them before it calls this.
int desccmp(const tordesc &x, const tordesc &y)
{
    if (x.type != y.type) return x.type < y.type ? -1 : 1;
    if (x.nnb != y.nnb) return x.nnb < y.nnb ? -1 : 1;
    for (int i = 0; i < x.nnb; ++i) {
        if (x.nbtype[i] != y.nbtype[i]) return x.nbtype[i] < y.nbtype[i] ? -1 : 1;
        if (x.nbbond[i] != y.nbbond[i]) return x.nbbond[i] < y.nbbond[i] ? -1 : 1;
    }
    return 0;
}

// Each library substituent must claim a query substituent of its own, taking the first free one
// that fits; extra query substituents do not matter. A row naming two substituents thus scores 3
// and one naming none scores 1, so the more specific row wins, while 0 means no match.
int atomscore(const tordesc &p, const tordesc &l)
{
    bool used[maxsubst] = {};
    for (int i = 0; i < l.nnb; ++i) {
        const int lt = l.nbtype[i];
        bool hit = false;
        for (int j = 0; j < p.nnb && !hit; ++j) {
            if (used[j]) continue;
            if (l.nbbond[i] != 0 && l.nbbond[i] != p.nbbond[j]) continue;
            const int pt = p.nbtype[j];
            // A library entry fits an equal or equally aromatic type, or as a wildcard: an element
            // class fits its members, X fits anything but hydrogen, carbon and R, and R fits
            // anything but hydrogen.
            const bool fits = tcompat(pt, lt) || (lt >= syb::R && lt <= syb::SANY && torclass(lt) == torclass(pt)) ||
                              (lt == syb::X && pt != syb::R && pt != syb::H && !carbontype(pt)) ||
                              (lt == syb::R && pt != syb::H);
            if (fits) used[j] = hit = true;
        }
        if (!hit) return 0;
    }
    return 1 + l.nnb;
}

// The three bonds must agree exactly and each atom must match; a single failure gives 0 for the
// whole orientation, never a partial sum.
int orientscore(const tordesc *p[4], const short pb[3], const torpat &l)
{
    if (pb[0] != l.b12 || pb[1] != l.b23 || pb[2] != l.b34) return 0;
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
        if (!tcompat(p[k]->type, l.at[k].type)) return 0;
        const int s = atomscore(*p[k], l.at[k]);
        if (s == 0) return 0;
        sum += s;
    }
    return sum;
}

// Library search for one pattern and one widening; null when no hit.
const tlibrow *torfind(const torpat &query, int flags)
{
    torpat p = query;
    if (!torwiden(p, flags)) return nullptr;
    // Widening changes types and may reverse which end comes first, so the canonical order has to
    // be restored before the key is formed and the rows are scored.
    torcanon(p);
    const std::string key = torkey(p);
    const std::vector<tlibidxrow> &idx = lib().idx;
    auto it = std::lower_bound(idx.begin(), idx.end(), key, [](const tlibidxrow &r, const std::string &k) { return r.key < k; });
    if (it == idx.end() || it->key != key) return nullptr;
    const tlibrow *best = nullptr;
    int bests = 0;
    for (int r : it->row) {
        const tlibrow &row = lib().rows[static_cast<size_t>(r)];
        const int s = torscore(p, row.patt);
        if (s > bests) {
            bests = s;
            best = &row;
        }
        // The strict comparison above lets the first of several equally good rows win.
        if (bests >= scoreenough) break;
    }
    return best;
}

// Matches every pattern of the record; the first pair gets a generic row when nothing matched.
void torlib(torrec &t, const std::vector<int> &atyp)
{
    // A nonzero sign means a double bond with defined geometry: the library is skipped and a rigid
    // Z or E rule is used.
    const int ds = perception::dbsign(labelof(t.pa[0]), labelof(t.a), labelof(t.b), labelof(t.pd[0]));
    bool any = false;
    // Gives each pair that has no row yet and no hydrogen at either end the first hit in torsteps
    // order. With two positions widened after torred1, for example, mcode becomes 10 + 2 = 12.
    auto pass = [&](void (*reduce)(torpat &), int base, const torpat *from, torpat *reduced) {
        for (int i = 0; i < t.npair; ++i) {
            if (t.row[i] != nullptr || curmol->at(t.pa[i]).sy == elH || curmol->at(t.pd[i]).sy == elH) continue;
            torpat p = from != nullptr ? from[i] : t.patt[i];
            if (reduce != nullptr) reduce(p);
            if (reduced != nullptr) reduced[i] = p;
            for (int s = 0; s < 16; ++s) {
                const tlibrow *r = torfind(p, torsteps[s]);
                if (r == nullptr) continue;
                t.row[i] = r;
                t.mcode[i] = base + std::popcount(static_cast<unsigned>(torsteps[s]));
                any = true;
                break;
            }
        }
    };
    if (ds == 0) {
        pass(nullptr, 0, nullptr, nullptr);
        // The reduced passes run only if no pair at all matched the unreduced patterns. The second
        // one starts from red, which is filled for every pair it visits, because a pair still
        // without a row was also visited by the first.
        if (!any) {
            torpat red[maxpair];
            pass(torred1, passB1, nullptr, red);
            pass(torred2, passB2, red, nullptr);
        }
    }
    // One matched pair is enough for the bond; the other pairs may keep a null row, so readers of
    // row must test each entry.
    if (any) return;
    const char *rule;
    if (ds == -1) {
        rule = "Z-sp2-sp2";
        t.rigid = 1;
    } else if (ds == 1) {
        rule = "E-sp2-sp2";
        t.rigid = 1;
    } else {
        const int ha = torhyb(tortype(t.a, atyp, false)), hb = torhyb(tortype(t.b, atyp, false));
        if (ha == syb::ANY2 && hb == syb::ANY2) {
            if (core::bndord(t.a, t.b) < 2) {
                rule = "sp2-sp2";
            } else {
                rule = "sp2=sp2";
                t.rigid = 1;
            }
        } else if (ha == syb::ANY2 || hb == syb::ANY2) {
            rule = arom(t.patt[0].at[1].type) || arom(t.patt[0].at[2].type) ? "ar-sp3" : "sp2-sp3";
        } else {
            rule = "sp3-sp3";
        }
    }
    // torrule returns null if the library has no row of that name, and the record then has no row
    // at all.
    t.row[0] = torrule(rule);
    t.mcode[0] = generic;
}

// End offset at x of the bond x-far: where atom p lies against the reference r.
double endoffset(int x, int r, int p, int far)
{
    if (p == r) return 0.0;
    // On a planar centre the two substituents lie half a turn apart. On a tetrahedral one they are
    // 120 degrees apart, and the parity of the labels sets the direction of the turn.
    const int g = geoof(x);
    if (g == geoSP2) return -180.0;
    if (g == geoSP3) return -120.0 * perception::stparity(labelof(x), labelof(r), labelof(p), labelof(far));
    return 0.0;
}

// End symmetry of x seen from y: 120 or 180 for identical terminal groups, else 360.
int endsym(int x, int y)
{
    int n = 0, h = 0;
    bool same = true;
    for (int z : curmol->at(x).nb) {
        if (!isreal(z) || z == y) continue;
        // A neighbour with a further heavy atom is not a terminal group and breaks the symmetry. A
        // tert-butyl end gives 120 if its methyl hashes agree, while a phenyl end gives 360
        // because its ortho carbons have ring neighbours.
        if (core::nheavy(z) != 1) return 360;
        const int hz = static_cast<size_t>(z) < hashcp.size() ? hashcp[static_cast<size_t>(z)] : 0;
        if (n > 0 && hz != h) same = false;
        h = hz;
        n += 1;
    }
    const bool sp3 = geoof(x) == geoSP3;
    if (n != (sp3 ? 3 : 2) || !same) return 360;
    return sp3 ? 120 : 180;
}

int torsym(int a, int b)
{
    if (core::nheavy(a) < 3 && core::nheavy(b) < 3) return 360;
    // The shorter period of the two ends is used: ends of 120 and 180 give 120.
    return std::min({360, endsym(a, b), endsym(b, a)});
}

// Accepts a bond outside rings between two sp2 or sp3 atoms of two to four connections each, at
// least one of them with a second heavy neighbour. makerec relies on the sp2/sp3 limit when it
// adds the geometry codes.
bool selected(int a, int b)
{
    if (!isreal(a) || !isreal(b)) return false;
    for (int x : {a, b}) {
        const int n = core::nconn(x);
        const int g = geoof(x);
        if (n < 2 || n > 4 || (g != geoSP2 && g != geoSP3)) return false;
    }
    if (core::nheavy(a) <= 1 && core::nheavy(b) <= 1) return false;
    return !(core::getbflg(a, b) & bring);
}

// Two atoms with three further neighbours each give 3 * 3 = 9 torsions, which is maxpair. Pairs
// with hydrogen at both ends are left out.
torrec makerec(int a, int b, const std::vector<int> &atyp, const std::vector<int> &btyp)
{
    torrec t;
    t.a = a;
    t.b = b;
    for (int p : curmol->at(a).nb) {
        if (!isreal(p) || p == b) continue;
        for (int q : curmol->at(b).nb) {
            if (!isreal(q) || q == a || t.npair == maxpair) continue;
            if (curmol->at(p).sy == elH && curmol->at(q).sy == elH) continue;
            t.pa[t.npair] = p;
            t.pd[t.npair] = q;
            t.patt[t.npair] = torpatt(p, a, b, q, atyp, btyp);
            t.npair += 1;
        }
    }
    if (t.npair == 0) return t;
    torlib(t, atyp);
    // The first pair with a row becomes the reference torsion. Its own offset is 0, and all other
    // offsets are measured from it.
    int ref = 0;
    for (int i = 0; i < t.npair; ++i)
        if (t.row[i] != nullptr) {
            ref = i;
            break;
        }
    t.refa = t.pa[ref];
    t.refd = t.pd[ref];
    for (int i = 0; i < t.npair; ++i)
        t.domega[i] = normdeg(static_cast<int>(endoffset(a, t.refa, t.pa[i], b) + endoffset(b, t.refd, t.pd[i], a)));
    t.period = torsym(a, b);
    // torpot gets nothing but the record, so rows, offsets, rigid flag and period must be set
    // before this call.
    torpot(t);
    t.nmin = 0;
    tormin(t, minlimit);
    const int gsum = geoof(a) + geoof(b);
    // With the codes 3 for sp2 and 4 for sp3, the sum 6 asks for four minima, 7 for six and 8 for
    // three. If the first search finds fewer, tormin2 is called with the lower limit before
    // everything is sorted.
    const int want = gsum == 6 ? 4 : gsum == 7 ? 6 : 3;
    if (t.nmin < want) tormin2(t, min2limit);
    minsort(t);
    t.found = t.nmin > 0;
    return t;
}

void plot(const torrec &t)
{
    // 73 columns cover -180 to 180 degrees in steps of 5, both ends included.
    constexpr int lines = 20, cols = 73, left = 6;
    double v[cols], vmax = 0.0;
    for (int i = 0; i < cols; ++i) {
        v[i] = splval((-180.0 + 5.0 * i) * degrad, &t);
        vmax = std::max(vmax, v[i]);
    }
    char buf[lines][left + cols + 1];
    for (int l = 0; l < lines; ++l) {
        std::memset(buf[l], ' ', left + cols);
        buf[l][left + cols] = '\0';
        const bool axis = l == 1 || l == 10 || l == 19;
        for (int c = 0; c < cols; ++c) buf[l][left + c] = axis ? (c % 6 == 0 ? '+' : '-') : (c % 6 == 0 ? '|' : ' ');
    }
    auto label = [&](int l, const char *s) { std::memcpy(buf[l], s, std::min<size_t>(std::strlen(s), left - 1)); };
    char s[32];
    label(1, "   0");
    std::snprintf(s, sizeof s, "%4.1f", vmax / 2.0);
    label(10, s);
    std::snprintf(s, sizeof s, "%4.1f", vmax);
    label(19, s);
    // A flat potential stays on the zero line.
    for (int c = 0; c < cols; ++c) {
        // Zero falls on row 1, half of vmax on row 10 and vmax on row 19, the three labelled axes.
        // The clamp below keeps slightly negative spline values on the canvas.
        const int l = vmax > 0.0 ? static_cast<int>(std::floor(18.0 * v[c] / vmax)) + 1 : 1;
        buf[std::clamp(l, 0, lines - 1)][left + c] = 'S';
    }
    tprintf("\nPotential:\n");
    for (int l = lines - 1; l >= 0; --l) tprintf("%s\n", buf[l]);
    tprintf("\n\n");
}

void report()
{
    tprintf("\nINFORMATION goodtor(): TA types found:\n");
    for (const torrec &t : chain) {
        if (t.npair == 0 || core::nheavy(t.a) == 1 || core::nheavy(t.b) == 1) continue;
        tprintf("\n--- Bond %2d %2d ----------------------------------------------------------------\n", t.a, t.b);
        tprintf("   Symmetry: %3d ", t.period);
        if (t.rigid) tprintf(" (Rigid)");
        tprintf("\n");
        bool any = false;
        for (int i = 0; i < t.npair; ++i) {
            if (t.row[i] == nullptr) continue;
            any = true;
            const torlibsrc &s = *t.row[i]->src;
            tprintf("   TA %d %d %d %d (domega %.0f) code: %s score: %d\n", t.pa[i], t.a, t.b, t.pd[i], t.domega[i], s.code,
                    t.mcode[i]);
            std::string texts;
            for (const char *w : s.text) texts += std::string(w) + " ";
            tprintf("      %-45s code: %6s score: %5d\n", texts.c_str(), s.code, t.mcode[i]);
            tprintf("         { %s }\n", torpstr(t.patt[i]));
        }
        if (!any)
            for (int i = 0; i < t.npair; ++i)
                if (curmol->at(t.pa[i]).sy != elH && curmol->at(t.pd[i]).sy != elH) tprintf("   -> %s\n", torpstr(t.patt[i]));
        tprintf("   Preferred TA's:\n      ");
        for (int i = 0; i < t.nmin; ++i) tprintf("%3d ", t.minang[i]);
        tprintf("\n      ");
        for (int i = 0; i < t.nmin; ++i) tprintf("%3d ", t.minval[i]);
        tprintf("\n");
        if (any) plot(t);
    }
}

}  // namespace

const std::vector<tlibrow> &tlib()
{
    return lib().rows;
}

const std::vector<tlibidxrow> &tlibidx()
{
    return lib().idx;
}

const std::vector<torrec> &torchain()
{
    return chain;
}

// Adjusts a type to what the library patterns use: outside rings, a doubly bonded O or S type with
// a second connection or a hydrogen becomes the sp3 type, an aromatic nitrogen with three
// connections matches as aromatic carbon, and a central N4 matches as C3.
int tortype(int a, const std::vector<int> &atyp, bool central)
{
    const int t = atyp[static_cast<size_t>(a)];
    const atom &x = curmol->at(a);
    const bool ringatom = (x.alabel & aring) != 0;
    switch (t) {
    case syb::O2: return (core::nconn(a) > 1 || x.ha > 0) && !ringatom ? syb::O3 : t;
    case syb::NAR: return core::nconn(a) == 3 ? syb::CAR : t;
    case syb::S2: return (core::nconn(a) > 1 || x.ha > 0) && !ringatom ? syb::S3 : t;
    case syb::NAM: return syb::NPL3;
    case syb::N4: return central ? syb::C3 : t;
    default: return t;
    }
}

torpat torpatt(int a, int b, int c, int d, const std::vector<int> &atyp, const std::vector<int> &btyp)
{
    torpat p;
    auto bt = [&](int x, int y) -> short {
        const int r = core::bondidx(x, y);
        return static_cast<short>(r >= 0 && static_cast<size_t>(r) < btyp.size() ? btyp[static_cast<size_t>(r)] : 0);
    };
    p.b12 = bt(a, b);
    p.b23 = bt(b, c);
    p.b34 = bt(c, d);
    p.at[0].type = static_cast<short>(tortype(a, atyp, false));
    p.at[3].type = static_cast<short>(tortype(d, atyp, false));
    p.at[1].type = static_cast<short>(tortype(b, atyp, true));
    p.at[2].type = static_cast<short>(tortype(c, atyp, true));
    // The substituent lists come first because aroadjust may replace them, and torcanon comes last
    // because it may exchange the ends. Afterwards at[0] can describe d instead of a.
    centralsubst(p.at[1], b, a, c, atyp, btyp);
    centralsubst(p.at[2], c, b, d, atyp, btyp);
    aroadjust(p.at[1], p.at[0], p.b12, b, a, c, atyp);
    aroadjust(p.at[2], p.at[3], p.b34, c, d, b, atyp);
    torcanon(p);
    return p;
}

void torcanon(torpat &p)
{
    for (tordesc &d : p.at) {
        for (int i = 0; i < d.nnb; ++i)
            for (int j = 0; j + 1 < d.nnb - i; ++j) {
                const bool greater = d.nbtype[j] > d.nbtype[j + 1] ||
                                     (d.nbtype[j] == d.nbtype[j + 1] && d.nbbond[j] > d.nbbond[j + 1]);
                if (greater) {
                    std::swap(d.nbtype[j], d.nbtype[j + 1]);
                    std::swap(d.nbbond[j], d.nbbond[j + 1]);
                }
            }
    }
    // The orientation is decided by the central atoms, then the outer atoms, then the outer bond
    // codes, so a torsion read from either end gives the same pattern.
    const int bc = desccmp(p.at[1], p.at[2]);
    const int ad = desccmp(p.at[0], p.at[3]);
    if (bc > 0 || (bc == 0 && ad > 0) || (bc == 0 && ad == 0 && p.b34 < p.b12)) {
        std::swap(p.at[0], p.at[3]);
        std::swap(p.at[1], p.at[2]);
        std::swap(p.b12, p.b34);
    }
}

std::string torkey(const torpat &p)
{
    // Atom and bond codes alternate, one byte each. Substituents are left out, so all rows that
    // differ only in them share a key and are told apart by torscore.
    unsigned char k[8] = {
        static_cast<unsigned char>(p.at[0].type), static_cast<unsigned char>(p.b12),
        static_cast<unsigned char>(p.at[1].type), static_cast<unsigned char>(p.b23),
        static_cast<unsigned char>(p.at[2].type), static_cast<unsigned char>(p.b34),
        static_cast<unsigned char>(p.at[3].type), 0};
    // The key chooses its own direction from types and bonds alone, since torcanon may have
    // decided by substituents. With equal central types, b12 = 2 and b34 = 1, the key is reversed.
    // Only the first seven bytes turn, so the final zero stays in place.
    const bool rev = p.at[2].type < p.at[1].type || (p.at[2].type == p.at[1].type && p.b34 < p.b12) ||
                     (p.at[2].type == p.at[1].type && p.b34 == p.b12 && p.at[3].type < p.at[0].type);
    if (rev) std::reverse(k, k + 7);
    // Compared as a zero-terminated string: a code 0 ends the key.
    return std::string(reinterpret_cast<const char *>(k));
}

bool torwiden(torpat &p, int flags)
{
    const bool fa = flags & 1, fd = flags & 2, fb = flags & 4, fc = flags & 8;
    // An aromatic bond between two aromatic atoms is never widened at either end.
    if ((fa || fb) && arom(p.at[0].type) && arom(p.at[1].type) && p.b12 == syb::BAR) return false;
    if ((fd || fc) && arom(p.at[2].type) && arom(p.at[3].type) && p.b34 == syb::BAR) return false;
    auto bond = [](short &b, bool x, bool y) {
        // A bond becomes single when both its atoms are widened; an amide bond does so when one of
        // them is.
        if ((x && y) || (b == syb::BAM && (x || y))) b = syb::B1;
    };
    bond(p.b12, fa, fb);
    bond(p.b23, fb, fc);
    bond(p.b34, fc, fd);
    const bool flag[4] = {fa, fb, fc, fd};
    for (int k = 0; k < 4; ++k) {
        if (!flag[k]) continue;
        const int c = torclass(p.at[k].type);
        // A refusal here can leave p with some bonds and types already changed, which is why
        // torfind works on a copy.
        if (c == p.at[k].type) return false;
        p.at[k].type = static_cast<short>(c);
    }
    return true;
}

namespace {

void redbonds(torpat &p)
{
    if (p.b12 == syb::BAR && !arom(p.at[0].type)) p.b12 = syb::B1;
    if (p.b34 == syb::BAR && !arom(p.at[3].type)) p.b34 = syb::B1;
}

}  // namespace

// First reduction: an aromatic outer bond turns both its atoms into R, and any other outer atom
// keeps only the distinction between hydrogen, carbon (R) and other elements (X). The result is
// not in canonical order; torfind restores that.
void torred1(torpat &p)
{
    redbonds(p);
    if (arom(p.at[0].type) && arom(p.at[1].type) && p.b12 == syb::BAR) p.at[0].type = p.at[1].type = syb::R;
    if (arom(p.at[2].type) && arom(p.at[3].type) && p.b34 == syb::BAR) p.at[2].type = p.at[3].type = syb::R;
    for (int k : {0, 3}) {
        short &t = p.at[k].type;
        if (t == syb::H || t == syb::R) continue;
        t = carbontype(t) ? syb::R : syb::X;
    }
}

// Second reduction, applied to the output of torred1: X also becomes R, so the outer ends differ
// only in being hydrogen or not.
void torred2(torpat &p)
{
    redbonds(p);
    for (int k : {0, 3})
        if (p.at[k].type != syb::H) p.at[k].type = syb::R;
}

int torscore(const torpat &q, const torpat &l)
{
    if (q == l) return scoreexact;
    // Both directions are scored because query and row may share a key although their substituents
    // put them in opposite canonical order.
    const tordesc *fw[4] = {&q.at[0], &q.at[1], &q.at[2], &q.at[3]};
    const tordesc *rv[4] = {&q.at[3], &q.at[2], &q.at[1], &q.at[0]};
    const short bf[3] = {q.b12, q.b23, q.b34}, br[3] = {q.b34, q.b23, q.b12};
    return std::max(orientscore(fw, bf, l), orientscore(rv, br, l));
}

namespace {

// The pattern as text, bonds named by bondname.
std::string pattext(const torpat &p, const char *(*bondname)(int))
{
    std::string s;
    const short bd[3] = {p.b12, p.b23, p.b34};
    for (int k = 0; k < 4; ++k) {
        const tordesc &d = p.at[k];
        s += typekey(d.type);
        for (int i = 0; i < d.nnb; ++i) {
            s += "(";
            // A bond code of 0 is left out of the text, and parseatom reads such a substituent
            // back as code 0.
            if (d.nbbond[i] != 0) s += bondname(d.nbbond[i]);
            s += typekey(d.nbtype[i]);
            s += ")";
        }
        if (k < 3) {
            s += " ";
            s += bondname(bd[k]);
            s += " ";
        }
    }
    return s;
}

}  // namespace

const char *torpstr(const torpat &p)
{
    // The returned pointer refers to this one buffer, so the next call overwrites the text; copy
    // it to keep it.
    static std::string s;
    s = pattext(p, formats::sybbtyp);
    return s.c_str();
}

std::string tortext(const torpat &p)
{
    return pattext(p, bondkey);
}

void tortypes(std::vector<int> &atyp, std::vector<int> &btyp)
{
    using namespace formats;
    // The typing switches are shared by other callers of sybtypes, so they are saved here and put
    // back right after the call.
    const int s1 = sybar6, s2 = sybnoco2, s3 = sybcatar, s4 = sybchg;
    sybar6 = 0;
    sybnoco2 = 1;
    sybcatar = 0;
    sybchg = 0;
    sybtypes(atyp, btyp);
    sybar6 = s1;
    sybnoco2 = s2;
    sybcatar = s3;
    sybchg = s4;
    // Nitro groups as one delocalised unit.
    for (int a = 1; a <= curmol->nat; ++a) {
        const atom &x = curmol->at(a);
        if (x.sy != 7 || x.ch != 1 || core::nconn(a) != 3) continue;
        int os = 0, od = 0;
        for (int j = 0; j < maxnb; ++j) {
            const int o = x.nb[j];
            if (!isreal(o) || curmol->at(o).sy != 8 || core::nconn(o) != 1) continue;
            if (curmol->at(o).ch == -1 && x.bo[j] == 1) os = o;
            if (curmol->at(o).ch == 0 && x.bo[j] == 2) od = o;
        }
        // Both oxygens must be present. They then get the same type and bond code, so it no longer
        // matters which one was drawn with the charge.
        if (os == 0 || od == 0) continue;
        atyp[static_cast<size_t>(a)] = syb::N2;
        for (int o : {os, od}) {
            atyp[static_cast<size_t>(o)] = syb::OCO2;
            const int r = core::bondidx(a, o);
            if (r >= 0 && static_cast<size_t>(r) < btyp.size()) btyp[static_cast<size_t>(r)] = syb::BAR;
        }
    }
    for (int &t : btyp)
        if (t == syb::BAM) t = syb::B1;
}

int goodtor()
{
    freetor();
    if (curmol == nullptr) return 0;
    std::vector<int> atyp, btyp;
    tortypes(atyp, btyp);
    // makerec gets the lower atom number first; the sort below and getpair both rely on a < b.
    for (const bondrow &r : bonds)
        if (selected(r.a, r.b)) chain.push_back(makerec(std::min(r.a, r.b), std::max(r.a, r.b), atyp, btyp));
    // Only this index is sorted, so chain itself keeps the bond-list order that torchain promises.
    chainorder.resize(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) chainorder[i] = static_cast<int>(i);
    std::sort(chainorder.begin(), chainorder.end(), [](int x, int y) {
        const torrec &p = chain[static_cast<size_t>(x)], &q = chain[static_cast<size_t>(y)];
        return p.a != q.a ? p.a < q.a : p.b < q.b;
    });
    if (trace.y) report();
    return static_cast<int>(chain.size());
}

void freetor()
{
    chain.clear();
    chainorder.clear();
}

void swaptor(torheld &held)
{
    // chainorder holds positions in chain, so both are exchanged together. Swapping vectors moves
    // no elements, so pointers to records remain valid and follow them into held.
    chain.swap(held.chain);
    chainorder.swap(held.order);
}

const torrec *getpair(int a, int b)
{
    if (a > b) std::swap(a, b);
    auto it = std::lower_bound(chainorder.begin(), chainorder.end(), std::pair{a, b}, [](int x, std::pair<int, int> k) {
        const torrec &t = chain[static_cast<size_t>(x)];
        return std::pair{t.a, t.b} < k;
    });
    // The search gives the first record not below the pair, which may belong to another bond, so
    // both atoms are compared before it is returned.
    if (it == chainorder.end()) return nullptr;
    const torrec &t = chain[static_cast<size_t>(*it)];
    return t.a == a && t.b == b && t.found ? &t : nullptr;
}

const tlibrow *torrule(const char *name)
{
    const std::vector<tlibrow> &rows = lib().rows;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (std::strcmp(it->src->code, name) == 0) return &*it;
    return nullptr;
}

}  // namespace hx::builder
