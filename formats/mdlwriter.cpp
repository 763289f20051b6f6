// The record writers of MDL SD and RD files. An unchanged record read from
// the same format is written from its stored input lines, with the header,
// coordinates, parities and wedges rewritten; any other record is written
// afresh from the connection table, keeping the input's data lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/callstate.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/progword.h"
#include "core/workarrays.h"
#include "formats/ctxwrite.h"
#include "formats/fieldlimits.h"
#include "formats/formats.h"
#include "formats/mdl.h"
#include "perception/parity.h"
#include "perception/prepare.h"

namespace hx::formats {

namespace {

int endflag = 0;    // "M  END" has been written for this record
int freshmode = 0;  // the trailing lines are written in the fresh mode

// Coordinates of atom i as written: 3D, else 2D with z 0, else zeros.
void coords(int i, double &x, double &y, double &z)
{
    const size_t k = static_cast<size_t>(i - 1);
    if (k < xyz.size()) {
        x = xyz[k][0];
        y = xyz[k][1];
        z = xyz[k][2];
    } else if (k < xy.size() && xyz.empty()) {
        x = xy[k][0];
        y = xy[k][1];
        z = 0.0;
    } else {
        x = y = z = 0.0;
    }
}

// A bond read as "either" stays so while the record keeps the configurations
// it was read with: a built model, or an isomer of the stereo enumeration,
// has one configuration.
bool keepseither()
{
    return drvopt.no3d && !drvopt.stgon;
}

// Copies the text to p; returns the end of the copy (not terminated).
char *append(char *p, const char *text)
{
    while (*text != '\0') *p++ = *text++;
    return p;
}

// The value fits the "%10.4f" column.
bool fits(double v)
{
    if (!std::isfinite(v)) return false;
    if (v > -9999.9999 && v < 99999.9999) return true;
    char b[64];
    return std::snprintf(b, sizeof b, "%10.4f", v) <= 10;
}

int nbondsout()
{
    int n = 0;
    for (int i = 1; i <= curmol->nat; ++i)
        for (int k = 0; k < maxnb; ++k)
            if (curmol->at(i).nb[k] > i) ++n;
    return n;
}

// The value of "M  RAD": the multiplicity of the unpaired electrons.
int radvalue(int ra)
{
    return ra == 1 ? 2 : ra == 2 ? 3 : ra;
}

// Refuses the record for a value of an atom that the connection table
// cannot hold.
bool refused(const char *what, int value, int a)
{
    tprintf("ERROR wmdl(): %s %d of atom %d does not fit into a V2000 connection table, record not written\n", what,
            value, a);
    wrrefused = 1;
    return false;
}

// The atom and bond values: charges and isotopes of the property lines,
// radicals of one or two unpaired electrons, bond orders 1..3 (4 and more
// are aromatic and query types to every reader of the file).
bool valuesfit()
{
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &a = curmol->at(i);
        if (!chargefits(a.ch)) return refused("Charge", a.ch, i);
        if (!isotopefits(a.isotope)) return refused("Isotope", a.isotope, i);
        if (a.ra < 0 || a.ra > 2) return refused("Radical", a.ra, i);
        for (int k = 0; k < maxnb; ++k)
            if (a.nb[k] > i && !orderfits(a.bo[k])) {
                tprintf("ERROR wmdl(): Bond %d-%d of order %d does not fit into a V2000 connection table, record not "
                        "written\n", i, a.nb[k], a.bo[k]);
                wrrefused = 1;
                return false;
            }
    }
    return true;
}

// A V2000 connection table holds at most 999 atoms and bonds and
// coordinates of ten columns, and its header line an energy of twelve (a
// MOL2 input's); anything else is refused with a message.
bool mdlfits()
{
    const int na = curmol->nat;
    const int nb = nbondsout();
    if (na > 999 || nb > 999) {
        tprintf("ERROR wmdl(): %d atoms and %d bonds do not fit into a V2000 connection table, record not written\n",
                na, nb);
        wrrefused = 1;
        return false;
    }
    for (int i = 1; i <= na; ++i) {
        double c[3];
        coords(i, c[0], c[1], c[2]);
        if (!fits(c[0]) || !fits(c[1]) || !fits(c[2])) {
            tprintf("ERROR wmdl(): Coordinates of atom %d do not fit into the atom block, record not written\n", i);
            wrrefused = 1;
            return false;
        }
    }
    if (!realfits(energy, 12, 5)) {
        tprintf("ERROR wmdl(): Energy does not fit into the header line, record not written\n");
        wrrefused = 1;
        return false;
    }
    return valuesfit();
}

void putline(const std::string &s)
{
    bputtext(s.c_str(), static_cast<int>(std::strlen(s.c_str())));
    if (s.empty() || s.back() != '\n') bputtext("\n", 1);
}

bool begins(const std::string &s, const char *tag)
{
    return s.compare(0, std::strlen(tag), tag) == 0;
}

// Property lines: 8 entries a line, each " %3d %3d" of atom and value.
template <class F>
void proplines(const char *tag, F value)
{
    const int n = curmol->nat;
    int total = 0;
    int v = 0;
    for (int i = 1; i <= n; ++i)
        if (value(curmol->at(i), v)) ++total;
    char line[256];  // 8 entries of two full-width ints fit
    int left = total;
    char *p = line;
    int onl = 0;
    for (int i = 1; i <= n && left > 0; ++i) {
        if (!value(curmol->at(i), v)) continue;
        // "%s%3d" of the tag and the entry count, then " %3d %3d" per entry.
        if (onl == 0) p = fmtint(std::min(left, 8), 3, append(line, tag));
        *p++ = ' ';
        p = fmtint(i, 3, p);
        *p++ = ' ';
        p = fmtint(v, 3, p);
        ++onl;
        --left;
        if (onl == 8 || left == 0) {
            *p++ = '\n';
            *p = '\0';
            bputtext(line, static_cast<int>(p - line));
            onl = 0;
        }
    }
}

// The stored lines are those of the current record: it was read by the SD
// or RD reader in this engine call (another reader may have used recbuf).
bool ownlists()
{
    return mdlrec.call == ncalls && (rdmol == rmdl || rdmol == rrdf);
}

// The molfile: from the stored lines when the record is unchanged, else afresh.
void molfile()
{
    static const mdlstore none;
    const mdlstore &s = ownlists() ? mdlrec : none;
    const bool coordsgiven = !xyz.empty() || !xy.empty();
    const bool stored = s.header.count == 3 && s.counts.count == 1 && s.atoms.count == s.natin &&
                        s.bonds.read && s.fixedcols && static_cast<int>(s.atline.size()) == curmol->nat + 1;
    if (curmol->nat == s.natin && mdlpass && coordsgiven && !modified && stored) {
        mdlhdr2();
        wmdllines(s.header, 0);
        wmdllines(s.counts, 0);
        mdlcoor2();
        wmdllines(s.atoms, 0);
        mdlbst2();
        wmdllines(s.bonds, 0);
        freshmode = 0;
        wmdllines(s.trailing, 1);
        return;
    }
    if (mdlpass && !coordsgiven) tprintf("WARNING wmdl(): No coordinates given\n");
    if (mdlpass && s.header.count == 3) {
        mdlhdr2();
        wmdllines(s.header, 0);
    } else {
        wmdlhead();
    }
    if (mdlpass && s.counts.count == 1) {
        mdlcnt2();
        wmdllines(s.counts, 0);
    } else {
        mdlcnts();
    }
    wmdlatom();
    wmdlbond();
    wmdlchg();
    wmdliso();
    wmdlrad();
    mdlapo();
    mdlend();
    freshmode = 1;
    if (mdlpass && s.trailing.read) wmdllines(s.trailing, 1);
}

}  // namespace

void mdlprog(char *buf, size_t size)
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    long reg = 0;
    if (curmol->ident[0] != '\0') {
        reg = std::strtol(curmol->ident, nullptr, 10);
        reg = std::clamp(reg, -2147483647L, 2147483647L);
    }
    auto d2 = [](int v) { return static_cast<int>(static_cast<unsigned>(v) % 100u); };
    const char *dim = xyz.empty() ? "2D" : "3D";
    if (energy != 0.0 || std::signbit(energy) || size < 2) {
        std::snprintf(buf, size, "%c%c%-8.8s%02d%02d%02d%02d%02d%2s%2d%10.5f%12.5f%6d\n", ' ',
                      core::osword[0] != '\0' ? core::osword[0] : ' ', core::progname, d2(t.tm_mon + 1),
                      d2(t.tm_mday), d2(t.tm_year), d2(t.tm_hour), d2(t.tm_min), dim, 1, 1.0, energy,
                      static_cast<int>(reg));
        return;
    }
    // The same line by hand for the usual zero energy.
    char line[96];
    char *p = line;
    *p++ = ' ';
    *p++ = core::osword[0] != '\0' ? core::osword[0] : ' ';
    int c = 0;
    for (; c < 8 && core::progname[c] != '\0'; ++c) *p++ = core::progname[c];
    for (; c < 8; ++c) *p++ = ' ';
    for (int v : {d2(t.tm_mon + 1), d2(t.tm_mday), d2(t.tm_year), d2(t.tm_hour), d2(t.tm_min)}) {
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
    }
    p = append(p, dim);
    p = append(p, " 1   1.00000     0.00000");
    p = fmtint(static_cast<int>(reg), 6, p);
    *p++ = '\n';
    const size_t n = std::min(static_cast<size_t>(p - line), size - 1);
    std::memcpy(buf, line, n);
    buf[n] = '\0';
}

void wmdlhead()
{
    char prog[128];
    mdlprog(prog, sizeof prog);
    // "%-.80s\n" of the name
    char name[88];
    int n = 0;
    while (n < 80 && curmol->name[n] != '\0') {
        name[n] = curmol->name[n];
        ++n;
    }
    name[n++] = '\n';
    name[n] = '\0';
    bputtext(name, n);
    bputtext(prog, static_cast<int>(std::strlen(prog)));
    const char *l3 = progline[0] != '\0' ? progline : "\n";
    bputtext(l3, static_cast<int>(std::strlen(l3)));
}

void mdlcnts()
{
    // "%3d%3d%3d%3d%3d%3d            %3d V2000\n"
    char line[96];
    char *p = fmtint(curmol->nat, 3, line);
    p = fmtint(nbondsout(), 3, p);
    p = append(p, "  0  0  0  0            ");
    p = fmtint(mdlnprop, 3, p);
    p = append(p, " V2000\n");
    *p = '\0';
    bputtext(line, static_cast<int>(p - line));
}

void wmdlatom()
{
    // "%s %-.2s %2d%3d%3d" of the coordinates, symbol, mass difference,
    // charge code and parity, then the zero columns unless compact.
    static constexpr char zeros[] = "  0  0  0  0  0  0  0  0  0\n";
    const char *tail = wcompact ? "\n" : zeros;
    const size_t ntail = wcompact ? 1 : sizeof zeros - 1;
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &a = curmol->at(i);
        double x, y, z;
        coords(i, x, y, z);
        const int sy = a.sy >= 0 && a.sy < nelem ? a.sy : 0;
        int md = 0;
        if (a.isotope != 0) {
            md = a.isotope - nmass[sy];
            if (md < -3 || md > 4) md = 0;
        }
        // Charges beyond the charge codes are carried by "M  CHG" alone.
        int cc = 0;
        if (a.ch != 0)
            cc = a.ch >= -3 && a.ch <= 3 ? 4 - a.ch : 0;
        else if (a.ra != 0)
            cc = 4;
        char line[192];
        char *p = line + fmtcoord(x, line);
        p += fmtcoord(y, p);
        p += fmtcoord(z, p);
        *p++ = ' ';
        const char *e = elsym[sy];
        for (int c = 0; c < 2 && e[c] != '\0'; ++c) *p++ = e[c];
        *p++ = ' ';
        p = fmtint(md, 2, p);
        p = fmtint(cc, 3, p);
        p = fmtint(mdlpar(i, a.st), 3, p);
        std::memcpy(p, tail, ntail + 1);
        p += ntail;
        bputtext(line, static_cast<int>(p - line));
    }
}

void wmdlbond()
{
    const bool stereo = xyz.empty() && !xy.empty();
    const bool either = keepseither();
    // "%3d%3d%3d%3d" of the atoms, order and stereo, then the zero columns
    // unless compact.
    static constexpr char zeros[] = "  0  0  0\n";
    const char *tail = wcompact ? "\n" : zeros;
    const size_t ntail = wcompact ? 1 : sizeof zeros - 1;
    for (int i = 1; i <= curmol->nat; ++i) {
        const atom &a = curmol->at(i);
        for (int k = 0; k < maxnb; ++k) {
            const int j = a.nb[k];
            if (j <= i) continue;
            int first = i, second = j, s = 0;
            const int f = a.blabel[k];
            if (stereo && (f & (bwedgehi | bwedgelo)) != 0) {
                s = (f & 0x6) != 0 ? 6 : 1;
                if (f & bwedgehi) std::swap(first, second);
            } else if (either && (f & beither) != 0 && a.bo[k] == 2) {
                s = 3;
            }
            char line[64];
            char *p = fmtint(first, 3, line);
            p = fmtint(second, 3, p);
            p = fmtint(a.bo[k], 3, p);
            p = fmtint(s, 3, p);
            std::memcpy(p, tail, ntail + 1);
            p += ntail;
            bputtext(line, static_cast<int>(p - line));
        }
    }
}

void wmdlchg()
{
    proplines("M  CHG", [](const atom &a, int &v) {
        v = a.ch;
        return a.ch != 0;
    });
}

void wmdliso()
{
    proplines("M  ISO", [](const atom &a, int &v) {
        const int m = a.sy >= 0 && a.sy < nelem ? nmass[a.sy] : 0;
        v = a.isotope < m - 18 || a.isotope > m + 12 ? 0 : a.isotope;
        return a.isotope != 0;
    });
}

void wmdlrad()
{
    // "M  RAD" gives the multiplicity: one unpaired electron is a doublet
    // (2), two are a triplet (3); 1 would say singlet and contradict the
    // charge code 4 of the atom line.
    proplines("M  RAD", [](const atom &a, int &v) {
        v = radvalue(a.ra);
        return a.ra != 0;
    });
}

void mdlapo()
{
    proplines("M  APO", [](const atom &a, int &v) {
        const int f = a.alabel & aapo;
        v = f == 0x100000 ? 1 : f == 0x200000 ? 2 : f == 0x300000 ? 3 : f == 0x400000 ? 4 : 0;
        return f != 0;
    });
}

void mdlend()
{
    if (endflag) return;
    bputtext("M  END\n", 7);
    endflag = 1;
}

void wmdllines(const mdllist &list, int trailing)
{
    if (!list.read) return;
    int skip = 0;
    // The property block ends at its "M  END" line or at the first data
    // item; the data items' own lines are never property lines.
    bool props = true;
    for (int i = 0; i < list.count; ++i) {
        const std::string &s = list.line(i);
        if (trailing) {
            if (skip > 0) {
                --skip;
                continue;
            }
            if (ismend(s)) {
                props = false;
                if (endflag) continue;
                putline(s);
                endflag = 1;
                continue;
            }
            if (begins(s, ">")) props = false;
            if (begins(s, ">  <")) mdlend();
            if (issdend(s)) continue;
            if (freshmode && props) {
                if (begins(s, "M  ") || begins(s, "V  ")) continue;
                if (begins(s, "A  ") || begins(s, "G  ")) {
                    skip = 1;
                    continue;
                }
                if (begins(s, "S  SKP")) {
                    const long n = s.size() > 6 ? std::strtol(s.c_str() + 6, nullptr, 10) : 0;
                    skip = static_cast<int>(std::clamp(n, 0L, 1000000L));
                    continue;
                }
            }
        }
        putline(s);
    }
}

void mdlhdr2()
{
    const mdllist &h = mdlrec.header;
    if (h.count < 3) return;
    char buf[namelen + 8];
    if (mdlname) {
        std::snprintf(buf, sizeof buf, "%-.80s\n", curmol->name);
        h.line(0).assign(buf);
    }
    std::string &l2 = h.line(1);
    if (l2.size() < 48) l2.assign("                                              \n");
    mdlprog(buf, sizeof buf);
    l2.replace(0, std::min<size_t>(47, l2.size()), buf, 47);
    h.line(2).assign(progline[0] != '\0' ? progline : "\n");
}

void mdlcnt2()
{
    const mdllist &c = mdlrec.counts;
    if (c.count < 1) return;
    std::string &l = c.line(0);
    char b[16];
    std::snprintf(b, sizeof b, "%3d%3d", curmol->nat, nbondsout());
    l.replace(0, std::min<size_t>(6, l.size()), b, 6);
    if (l.size() >= 34) {
        std::snprintf(b, sizeof b, "%3d", mdlnprop);
        l.replace(30, 3, b, 3);
    }
}

void mdlcoor2()
{
    const mdllist &al = mdlrec.atoms;
    for (int i = 1; i <= curmol->nat; ++i) {
        const int k = mdlrec.atline[static_cast<size_t>(i)];
        if (k < 1 || k > al.count) continue;
        std::string &l = al.line(k - 1);
        double x, y, z;
        coords(i, x, y, z);
        char b[96];
        int n = fmtcoord(x, b);
        n += fmtcoord(y, b + n);
        n += fmtcoord(z, b + n);
        l.replace(0, std::min<size_t>(30, l.size()), b, static_cast<size_t>(n));
        if (wcompact && l.size() > 42) {
            l.resize(42);
            l.push_back('\n');
        }
        if (wparity && l.size() > 42) l[41] = static_cast<char>('0' + mdlpar(i, curmol->at(i).st));
    }
}

void mdlbst2()
{
    if (xyz.empty()) return;
    const mdllist &bl = mdlrec.bonds;
    // Wedges do not hold in 3D; the "either" marks (3 of a double bond, 4 of
    // a single one) not in a built model.
    const bool either = keepseither();
    for (int i = 0; i < bl.count; ++i) {
        std::string &l = bl.line(i);
        if (l.size() <= 12) continue;
        const char s = l[11];
        if (s == '1' || s == '6' || (!either && (s == '3' || s == '4'))) l[11] = '0';
    }
}

void mdlprep()
{
    if (xyz.empty() || !wparity) return;
    const int savester = ster3d;
    const int savetron = genopt.tron;
    std::vector<vec2> savexy;
    savexy.swap(xy);
    ster3d = 1;
    genopt.tron = 0;
    // The perception half of the geometry set-up recomputes the descriptors.
    perception::perceive(curmol);
    perception::prepperc(wctxhmo);
    freework();
    ster3d = savester;
    genopt.tron = savetron;
    xy.swap(savexy);
}

void mdlmodel()
{
    // Data items follow the connection table's end line.
    mdlend();
    bprintf(">  <MODEL.SOURCE>\n%s\n", progline);
    bprintf(">  <MODEL.CCRATIO>\n%.2f\n\n", ccratio);
}

void mdlterm()
{
    mdlend();
    bputtext("$$$$\n", 5);
}

int mdlpar(int a, int s)
{
    if (s == 0 || (s != 1 && s != -1)) return 0;
    int h, p, q;
    if (!mdlparrefs(a, h, p, q)) return 0;
    if (h == 0) return s == 1 ? 1 : 2;
    return perception::nbparity(a, p, q, h, s) == 1 ? 2 : 1;
}

void wmdl(int)
{
    if (curmol == nullptr || !mdlfits()) return;
    endflag = 0;
    mdlprep();
    molfile();
    if (wmdldb) mdlmodel();
    mdlterm();
}

void wrdf(int)
{
    if (curmol == nullptr || !mdlfits()) return;
    endflag = 0;
    const bool own = ownlists();
    if (own && mdlrec.rdhead.count > 0) {
        wmdllines(mdlrec.rdhead, 0);
    } else {
        if (mdlrdhead) {
            bprintf("$RDFILE 1\n$DATM (vide infra)\n");
            mdlrdhead = 0;
        }
        bprintf("$DTYPE ROOT:MOLSTRUC\n$DATUM $MFMT\n");
    }
    molfile();
    if (own && mdlrec.rddata.read) wmdllines(mdlrec.rddata, 0);
}

}  // namespace hx::formats
