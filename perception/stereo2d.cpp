// Stereo descriptors from 2D drawings with wedge marks, with the repairs of
// common drawing faults, and cis/trans flags from the drawing.
#include "perception/stereo2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/ctquery.h"
#include "core/elements.h"
#include "core/fmtslots.h"
#include "core/linbuf.h"
#include "core/mol.h"
#include "core/optblocks.h"
#include "core/trace.h"
#include "core/vecmath.h"
#include "perception/parity.h"
#include "perception/stereo3d.h"
#include "perception/stereosetup.h"

namespace hx::perception {

using core::nconn;

namespace {

constexpr double lift = 0.6;             // height of a wedged ligand per drawn bond length
constexpr double flatvol = 0.05;         // |triple product| of unit vectors without volume
constexpr double axisangle2d = 90.0;     // smallest angle of a drawn axis, degrees
constexpr double tiny = 1e-18;
constexpr double closeedge = 0.1;        // an edge this close to the centre is not tested
constexpr double mincos = 0.5;
constexpr double straightbend = 1e-4;  // closer to a drawn line than this share of its length: on it
constexpr int hashbits = 0x6;            // bits of bdir that mark a hashed wedge
constexpr int hydrogen = 1;

// The drawing looked suspicious at the current centre: a given descriptor
// wins a collision.
int suspect = 0;

bool has2d(int a)
{
    if (!isatom(a) || static_cast<size_t>(a) > xy.size()) return false;
    const vec2 &p = xy[static_cast<size_t>(a - 1)];
    return p[0] != novalue && p[1] != novalue;
}

vec3 flat(int a)
{
    const vec2 &p = xy[static_cast<size_t>(a - 1)];
    return {p[0], p[1], 0.0};
}

int wedgebits(int c, int l)
{
    return core::getbflg(c, l) & (bwedgehi | bwedgelo);
}

// Sense of the wedge on the bond c-l seen from c: +1 when l points towards
// the viewer.
int wedgesense(int c, int l)
{
    const int f = core::getbflg(c, l);
    return (l < c ? 1 : -1) * ((f & bwedgehi) ? 1 : -1) * ((f & hashbits) ? -1 : 1);
}

// The narrow end of the wedge lies at the ligand.
bool reversed(int c, int l)
{
    const int f = core::getbflg(c, l);
    return (c < l && (f & bwedgehi)) || (l < c && (f & bwedgelo));
}

// Ligand l of centre c lifted by its sense.
vec3 lifted(int c, int l, int sense)
{
    vec3 p = flat(l);
    const vec3 o = flat(c);
    p[2] = lift * sense * std::hypot(p[0] - o[0], p[1] - o[1]);
    return p;
}

void unit(vec3 &v)
{
    vnorm(v, v);
}

// Lifts the first ligands of the three axes in out (positions 0, 2, 4) and
// gives the hand of the centre from them. partner: a plain ligand whose
// axis partner is wedged takes the opposite sense, at these positions.
void axishand(int a, const int o[maxnb], const bool partner[3])
{
    vec3 v[3];
    for (int k = 0; k < 3; ++k) {
        const int l = o[2 * k], m = o[2 * k + 1];
        int s = 0;
        if (wedgebits(a, l))
            s = wedgesense(a, l);
        else if (partner[k] && isatom(m) && wedgebits(a, m))
            s = -wedgesense(a, m);
        vecdiff(lifted(a, l, s), flat(a), v[k]);
    }
    const double x = tripprod(v[0], v[1], v[2]);
    const int p = stparity(labelof(a), labelof(o[2]), labelof(o[4]), labelof(o[0]));
    if (p * x > 0) setdesc(a, -curdesc(a));
}

// Neighbours that the drawing does not place: added hydrogens and atoms
// without 2D coordinates.
bool undrawn(int a)
{
    return !has2d(a) || (curmol->at(a).alabel & ahadd) != 0;
}

// The drawing as points in the plane z = 0, and which atoms it places.
void flatpoints(std::vector<vec3> &pts, std::vector<char> &has)
{
    pts.resize(xy.size());
    has.assign(xy.size(), 0);
    for (size_t i = 0; i < xy.size(); ++i) {
        has[i] = has2d(static_cast<int>(i) + 1);
        pts[i] = {xy[i][0], xy[i][1], 0.0};
    }
}

// Of three points around c, the one outside the pair with the widest angle
// at c (pairs in the order 1-2, 1-3, 2-3; the first widest wins).
int thirdofwidest(const vec3 &c, const vec3 pts[3], double &widest)
{
    static constexpr int pairs[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};  // pair, then the rest
    widest = -1.0;
    int third = 0;
    for (const auto &pr : pairs) {
        const double ang = angle3(pts[pr[0]], c, pts[pr[1]]);
        if (ang > widest) {
            widest = ang;
            third = pr[2];
        }
    }
    return third;
}

}  // namespace

int c2wedge(int a, int n, const int *lig, int *sense)
{
    const bool centre = isstcen(a) && geotypeof(a) > 3;
    int proper = 0, back = 0;
    bool isback[maxnb] = {};
    for (int k = 0; k < n; ++k) {
        sense[k] = 0;
        const int l = lig[k];
        if (!wedgebits(a, l)) continue;
        if (reversed(a, l)) {
            if (isstcen(l) || !centre) continue;
            isback[k] = true;
            ++back;
        } else {
            ++proper;
        }
        sense[k] = wedgesense(a, l);
    }
    if (proper > 0 && back > 0) {
        for (int k = 0; k < n; ++k)
            if (isback[k]) sense[k] = 0;
        return proper;
    }
    if (back > 0) {
        tprintf("WARNING clcster2(): Wedge symbol(s) pointing with basis to the stereo center %d\n", a);
        suspect = 1;
    }
    return proper + back;
}

vec2 c2perp(const vec2 &p, const vec2 &q, const vec2 &r)
{
    vec2 foot;
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    if (std::fabs(dx) >= tiny && std::fabs(dy) >= tiny) {
        // The line p-q (slope m) meets the line through r of slope -1/m.
        const double m = dy / dx;
        const double x = (r[1] - p[1] + m * p[0] + r[0] / m) / (m + 1.0 / m);
        foot = {x, p[1] + m * (x - p[0])};
    } else if (std::fabs(dy) < tiny) {
        foot = {r[0], p[1]};
    } else {
        foot = {p[0], r[1]};
    }
    return {foot[0] - r[0], foot[1] - r[1]};
}

int c2chk4(int a, int n, const int *lig, const int *sense)
{
    int plain[3], np = 0;
    for (int k = 0; k < n; ++k)
        if (sense[k] == 0) {
            if (np == 3) return 1;
            plain[np++] = lig[k];
        }
    if (np != 3) return 1;
    const vec2 &c = xy[static_cast<size_t>(a - 1)];
    for (int e = 0; e < 3; ++e) {
        const vec2 &p = xy[static_cast<size_t>(plain[e] - 1)];
        const vec2 &q = xy[static_cast<size_t>(plain[(e + 1) % 3] - 1)];
        const vec2 &r = xy[static_cast<size_t>(plain[(e + 2) % 3] - 1)];
        const vec2 u = c2perp(p, q, c), v = c2perp(p, q, r);
        const double lu = std::hypot(u[0], u[1]), lv = std::hypot(v[0], v[1]);
        if (lu < tiny || lv < tiny || lu / lv < closeedge) continue;
        if ((u[0] * v[0] + u[1] * v[1]) / (lu * lv) < mincos) return 0;
    }
    return 1;
}

int c2fix(int a, int n, int *lig, int *sense)
{
    if (n != 4) return n;
    for (int k = 0; k < n; ++k)
        if (curmol->at(lig[k]).sy == hydrogen && sense[k] == 0) {
            tprintf("WARNING clcster2(): Trying to ignore H-atom %d at stereo center %d\n", lig[k], a);
            lig[k] = lig[3];
            sense[k] = sense[3];
            return 3;
        }
    int w = -1;
    for (int k = 0; k < n; ++k)
        if (sense[k] != 0) {
            if (w >= 0) return 4;
            w = k;
        }
    if (w < 0) return 4;
    int other[3], no = 0;
    for (int k = 0; k < n; ++k)
        if (k != w) other[no++] = k;
    const vec3 pts[3] = {flat(lig[other[0]]), flat(lig[other[1]]), flat(lig[other[2]])};
    double widest;
    const int rest = other[thirdofwidest(flat(a), pts, widest)];
    sense[rest] = sense[w];
    tprintf("WARNING clcster2(): Trying to give a direction to bond %d-%d\n", a, lig[rest]);
    return 4;
}

// Two ligands on a straight line through the centre and the third off it:
// the centre moves half-way away from the third ligand, unless the drawing
// bends the line towards the third ligand; then it moves half-way towards
// it. Crossing the line would read the drawing as its mirror image.
void c2move(vec3 &c, const vec3 pts[3])
{
    static constexpr int pairs[3][2] = {{1, 2}, {0, 2}, {0, 1}};  // the pair outside the third
    double widest;
    const int third = thirdofwidest(c, pts, widest);
    if (widest < straightangle) return;
    const vec3 &p = pts[pairs[third][0]], &q = pts[pairs[third][1]], &t = pts[third];
    const double dx = q[0] - p[0], dy = q[1] - p[1];
    const double sidec = dx * (c[1] - p[1]) - dy * (c[0] - p[0]);
    const double sidet = dx * (t[1] - p[1]) - dy * (t[0] - p[0]);
    // Bends below this share of the line length are rounding of the written coordinates.
    const bool bent = std::fabs(sidec) >= straightbend * (dx * dx + dy * dy);
    const double towards = bent && (sidec > 0) == (sidet > 0) ? 0.5 : -0.5;
    for (size_t k = 0; k < 2; ++k) c[k] += towards * (t[k] - c[k]);
}

int c2tetra(int a, int n, const int *lig, const int *sense)
{
    n = std::min(n, maxnb);
    vec3 pts[maxnb];
    for (int k = 0; k < n; ++k) pts[k] = lifted(a, lig[k], sense[k]);
    vec3 v[3];
    if (n == 3) {
        vec3 c = flat(a);
        for (int k = 0; k < 3; ++k) {
            vecdiff(pts[k], c, v[k]);
            unit(v[k]);
        }
        if (std::fabs(tripprod(v[0], v[1], v[2])) < flatvol && geotypeof(a) >= 4) {
            tprintf("ERROR clcster2(): The %d ligands at atom %d don't span up a volume\n", 3, a);
            tprintf("WARNING clcster2(): Trying to correct by moving the central atom\n");
            c2move(c, pts);
            suspect = 1;
        }
        for (int k = 0; k < 3; ++k) vecdiff(pts[k], c, v[k]);
    } else {
        for (int k = 0; k < 3; ++k) vecdiff(pts[k], pts[3], v[k]);
    }
    const int p = stparity(labelof(a), labelof(lig[1]), labelof(lig[2]), labelof(lig[0]));
    for (vec3 &x : v) unit(x);
    const double x = tripprod(v[0], v[1], v[2]);
    if (std::fabs(x) < flatvol) {
        if (geotypeof(a) > 3) tprintf("ERROR clcster2(): The %d ligands at atom %d don't span up a volume\n", n, a);
        suspect = 1;
        return 0;
    }
    const int s = curdesc(a) < 0 ? -1 : 1;
    const int d = p * x > 0 ? -s : s;
    if (curdesc(a) != 0 && curdesc(a) != d) {
        if (geotypeof(a) <= 3) return 0;
        tprintf("WARNING clcster2(): Collision of wedge symbol and stereo descriptor at atom %d\n", a);
        if (suspect || ow) {
            tprintf("                    Stereo descriptor overrides the wedge symbol\n");
            tprintf("                    (wedge symbol(s) looking suspicious)\n");
        } else {
            tprintf("                    Wedge symbol overrides the stereo descriptor\n");
            setdesc(a, d);
        }
        return 0;
    }
    setdesc(a, d);
    return 1;
}

int c2axes(int a, int n, const int *lig, int out[maxnb])
{
    vec3 pts[maxnb];
    n = std::clamp(n, 0, maxnb);
    for (int k = 0; k < n; ++k) pts[k] = flat(lig[k]);
    return ligaxes(a, n, lig, pts, flat(a), axisangle2d, false,
                   "WARNING clcster2(): Number of axes at atom %d not sufficient\n",
                   "ERROR clcster2(): Insufficient number of axes at atom %d\n", out);
}

int c2oct(int a, int n, const int *lig)
{
    int out[maxnb];
    c2axes(a, n, lig, out);
    setligs(a, out);
    if (n <= 4) return 1;
    bool marked = false;
    for (int k = 0; k < n; ++k) marked = marked || wedgebits(a, lig[k]) != 0;
    if (!marked) return 1;
    static constexpr bool partner[3] = {true, true, true};
    axishand(a, out, partner);
    return 1;
}

int c2tb(int a, int n, const int *lig)
{
    int out[maxnb];
    c2axes(a, n, lig, out);
    setligs(a, out);
    if (n <= 3) return 1;
    int o[maxnb];
    std::copy(out, out + maxnb, o);
    if (o[4] == 0) o[4] = o[3];
    bool marked = false;
    for (int k = 0; k < 5; ++k) marked = marked || (isatom(o[k]) && wedgebits(a, o[k]) != 0);
    if (!marked) return 1;
    if (isatom(o[3]) && wedgebits(a, o[3]) && !(isatom(o[4]) && wedgebits(a, o[4]))) std::swap(o[3], o[4]);
    static constexpr bool partner[3] = {true, false, false};
    axishand(a, o, partner);
    return 1;
}

int c2geom(int a, int n, const int *lig, const int *sense)
{
    switch (geotypeof(a)) {
    case 5: return c2tb(a, n, lig);
    case 6: return c2oct(a, n, lig);
    default: return c2tetra(a, n, lig, sense);
    }
}

void c2ez(int a, int b)
{
    std::vector<vec3> pts;
    std::vector<char> has;
    flatpoints(pts, has);
    ezflags(a, b, pts, has);
}

void clcster2()
{
    if (curmol == nullptr || xy.empty()) return;
    for (int i = 1; i <= curmol->nat; ++i) {
        suspect = 0;
        const int nc = nconn(i);
        if (!has2d(i) || nc <= 2 || (nc <= 4 && core::nhexpl(i) >= 2)) continue;
        int lig[maxnb], sense[maxnb] = {}, n = 0;
        for (int b : curmol->at(i).nb)
            if (!undrawn(b)) lig[n++] = b;
        const int w = c2wedge(i, n, lig, sense);
        const int g = geotypeof(i);
        if (n == 4 && w == 1 && g < 5 && !c2chk4(i, n, lig, sense)) {
            if (g > 3) tprintf("ERROR clcster2(): Ambiguous configuration of ligands at stereo center %d\n", i);
            n = c2fix(i, n, lig, sense);
            suspect = 1;
        }
        if (!(g > 4 || (n > 2 && w > 0))) continue;
        if (c2geom(i, n, lig, sense)) {
            if (g > 4) {
                addligs(i, undrawn);
                if (trace.g) prhigher("clcster2", i);
            }
        } else if (g > 3) {
            tprintf("WARNING clcster2(): Possibly stereo problem at atom %d\n", i);
        }
    }
    if (st2dignorect) return;
    std::vector<vec3> pts;
    std::vector<char> has;
    flatpoints(pts, has);
    for (size_t r = 0; r < bonds.size() && r < static_cast<size_t>(nbond); ++r)
        if (ezbond(r)) ezflags(bonds[r].a, bonds[r].b, pts, has);
}

}  // namespace hx::perception
