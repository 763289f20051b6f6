// Joining the fragments of a big ring system on its ring skeleton. The
// skeleton's mark is the placed flag while fragments are put on.
#include "rings/bigjoin.h"

#include <cmath>
#include <vector>

#include "builder/intcoord.h"
#include "core/elements.h"
#include "core/mol.h"
#include "core/vecmath.h"
#include "core/workarrays.h"
#include "perception/topdist.h"
#include "rings/fragdiv.h"
#include "rings/nflip.h"
#include "rings/pseudoff.h"

namespace hx::ringconf {

using namespace builder;  // geometry types by label

namespace {

constexpr double turnstep = 0.26179938779914946;          // 15 degrees
constexpr double straight = 179.9 * builder::degrad;      // beyond it an angle counts as straight
constexpr double pij = 3.141592653589794;
constexpr double halfpi = 1.570796326794897;

std::vector<int> td;  // topological distances of the skeleton

vec3 &pt(int a)
{
    return xyz[static_cast<size_t>(a - 1)];
}

bool placed(int a)
{
    return curmol->at(a).mark == 1;
}

int fnat(const bsfrag &f)
{
    return static_cast<int>(f.map.size()) - 1;
}

vec3 sub(const vec3 &p, const vec3 &q)
{
    return {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}

// Turns the points of the fragment's atoms (all, or only those not placed)
// by angle about axis through centre.
void turn(const bsfrag &f, double angle, const vec3 &axis, const vec3 &centre, bool unplacedonly = false)
{
    mat3 r;
    if (!rotmat(angle, axis, r)) return;
    const vec3 c = centre;  // centre may be one of the turned points
    for (int i = 1; i <= fnat(f); ++i) {
        const int a = f.map[static_cast<size_t>(i)];
        if (!unplacedonly || !placed(a)) rotpnt(pt(a), c, r);
    }
}

// The fragment's points, moved by shift, into xyz; a big fragment keeps the
// atoms already placed where they are.
void copyfrag(const bsfrag &f, const vec3 &shift)
{
    for (int i = 1; i <= fnat(f); ++i) {
        const int a = f.map[static_cast<size_t>(i)];
        if (f.big && placed(a)) continue;
        const vec3 &p = f.coords[static_cast<size_t>(i - 1)];
        pt(a) = {p[0] + shift[0], p[1] + shift[1], p[2] + shift[2]};
    }
}

void markfrag(const bsfrag &f, int value)
{
    for (int i = 1; i <= fnat(f); ++i) curmol->at(f.map[static_cast<size_t>(i)]).mark = value;
}

int fragindex(const bsfrag &f, int a)
{
    for (int i = 1; i <= fnat(f); ++i)
        if (f.map[static_cast<size_t>(i)] == a) return i;
    return 0;
}

vec3 centroid(const std::vector<int> &atoms)
{
    vec3 g{0.0, 0.0, 0.0};
    for (int a : atoms)
        for (int k = 0; k < 3; ++k) g[k] += pt(a)[k];
    if (!atoms.empty())
        for (double &v : g) v /= static_cast<double>(atoms.size());
    return g;
}

std::vector<int> placedatoms()
{
    std::vector<int> v;
    for (int a = 1; a <= curmol->nat; ++a)
        if (placed(a)) v.push_back(a);
    return v;
}

// First and last neighbour of a (slot order) whose placed flag is want.
void endnbrs(int a, bool want, int &first, int &last)
{
    first = last = 0;
    for (int b : curmol->at(a).nb) {
        if (b == 0 || placed(b) != want) continue;
        if (first == 0) first = b;
        last = b;
    }
}

// An axis for turning by an angle that is (nearly) straight: the cross
// product when it exists, else any perpendicular to v.
vec3 turnaxis(const vec3 &v, const vec3 &w, double theta)
{
    vec3 n{0.0, 0.0, 0.0};
    if (theta > straight) alignax(v, n);
    else cross(v, w, n);
    return n;
}

void addrstr(int a, int b)
{
    if (a == 0 || b == 0 || a == b) return;
    rstrtab.push_back({curmol->at(a).la, curmol->at(b).la, dist3(pt(a), pt(b)), 0.0});
}

// The anchor a of a tetrahedral centre built against its descriptor: the
// fragment is turned about o so that a comes to its mirror image through
// the plane of its three neighbours.
void fixjoin(const bsfrag &f, int a, int o)
{
    int nb[maxnb], k = 0;
    for (int b : curmol->at(a).nb)
        if (b != 0) nb[k++] = b;
    if (k != 3) return;
    vec3 nv;
    double off;
    if (!planenrm(pt(nb[0]), pt(nb[1]), pt(nb[2]), nv, off)) return;
    double h = vdot(nv, pt(a)) - off;
    if (std::fabs(h) < 0.25) h = std::fabs(h);
    const vec3 t{pt(a)[0] - 2.0 * h * nv[0], pt(a)[1] - 2.0 * h * nv[1], pt(a)[2] - 2.0 * h * nv[2]};
    const double theta = angle3(pt(a), pt(o), t);
    if (theta > straight) return;
    vec3 axis;
    cross(sub(pt(a), pt(o)), sub(t, pt(o)), axis);
    turn(f, theta, axis, pt(o));
}

void join2(int a1, int a2, bsfrag &f)
{
    if (!f.big) markfrag(f, 0);
    int n1a, n1b, n2a, n2b;
    endnbrs(a1, false, n1a, n1b);
    endnbrs(a2, false, n2a, n2b);
    const vec3 &fa1 = f.coords[static_cast<size_t>(fragindex(f, a1) - 1)];
    const vec3 &fa2 = f.coords[static_cast<size_t>(fragindex(f, a2) - 1)];
    const vec3 shift = sub(pt(a1), fa1);
    const vec3 v = sub(pt(a2), pt(a1));
    const vec3 w{fa2[0] + shift[0] - pt(a1)[0], fa2[1] + shift[1] - pt(a1)[1], fa2[2] + shift[2] - pt(a1)[2]};
    const double lv = vlen(v), lw = vlen(w);
    const double theta = lv > 0.0 && lw > 0.0 ? acosc(vdot(v, w) / (lv * lw)) : 0.0;
    copyfrag(f, shift);
    turn(f, -theta, turnaxis(v, w, theta), pt(a1), true);
    markfrag(f, 1);

    // Turned about the anchors' axis into the position farthest from the
    // placed atoms.
    const vec3 g = centroid(placedatoms());
    const vec3 axis = sub(pt(a2), pt(a1));
    double best = 1e12, bestat = 0.0, at = 0.0;
    while (at / builder::degrad < 360.0) {
        double score = 0.0;
        for (int i = 1; i <= fnat(f); ++i) {
            const double d = dist3(pt(f.map[static_cast<size_t>(i)]), g);
            score += d > 1e-12 ? 1.0 / d : 1e12;
        }
        if (score < best) {
            best = score;
            bestat = at;
        }
        turn(f, turnstep, axis, pt(a1));
        at += turnstep;
    }
    turn(f, bestat - at, axis, pt(a1));

    if (!f.big) {
        addrstr(a1, a2);
        addrstr(n1a, n1b);
        addrstr(n2a, n2b);
    }
    const int anchors[2][2] = {{a1, a2}, {a2, a1}};
    for (const auto &p : anchors)
        if (geoof(p[0]) > geosp2 && core::nconn(p[0]) < 4 && chkster(p[0])) fixjoin(f, p[0], p[1]);
}

void join1(int a, bsfrag &f)
{
    int m1, m2, u1, u2;
    endnbrs(a, true, m1, m2);
    endnbrs(a, false, u1, u2);
    const vec3 g = centroid(placedatoms());
    const vec3 &fa = f.coords[static_cast<size_t>(fragindex(f, a) - 1)];
    copyfrag(f, sub(pt(a), fa));
    markfrag(f, 1);
    std::vector<int> own(f.map.begin() + 1, f.map.end());
    const vec3 d = centroid(own);
    const vec3 ga = sub(g, pt(a)), da = sub(d, pt(a));
    const double theta = angle3(g, pt(a), d);
    turn(f, pij - theta, turnaxis(ga, da, theta), pt(a));

    if (m1 != 0 && m2 != 0 && u1 != 0 && u2 != 0) {
        vec3 e1, e2, n;
        if (vnorm(sub(pt(m1), pt(m2)), e1) && vnorm(sub(pt(u1), pt(u2)), e2)) {
            cross(e1, e2, n);
            turn(f, halfpi - acosc(vdot(e1, e2)), n, pt(a));
        }
    }
    if (chkster(a)) turn(f, pij, sub(g, pt(a)), pt(a));
}

}  // namespace

void joinfrags()
{
    const int n = curmol->nat;
    for (int a = 1; a <= n; ++a) curmol->at(a).mark = 0;
    rstrtab.clear();
    if (fraglist.size() > 1) rstrtab.reserve(3 * (fraglist.size() - 1));
    xyz.assign(static_cast<size_t>(n), vec3{0.0, 0.0, 0.0});
    td = perception::topdist();
    for (size_t k = 0; k < fraglist.size(); ++k) {
        bsfrag &f = fraglist[k];
        if (k == 0) {
            copyfrag(f, vec3{0.0, 0.0, 0.0});
            markfrag(f, 1);
            continue;
        }
        // The placed pair farthest apart, the first on ties.
        int a1 = 0, a2 = 0, far = -1, one = 0;
        for (int i = 1; i <= fnat(f); ++i) {
            const int x = f.map[static_cast<size_t>(i)];
            if (!placed(x)) continue;
            if (one == 0) one = x;
            for (int j = i + 1; j <= fnat(f); ++j) {
                const int y = f.map[static_cast<size_t>(j)];
                if (!placed(y)) continue;
                const int dxy = td[static_cast<size_t>(x - 1) * static_cast<size_t>(n) + static_cast<size_t>(y - 1)];
                if (dxy > far) {
                    far = dxy;
                    a1 = x;
                    a2 = y;
                }
            }
        }
        if (a1 != 0) join2(a1, a2, f);
        else if (one != 0) join1(one, f);
    }
    for (rstr &r : rstrtab) r.k = joinrstrk;
    nrstr = static_cast<int>(rstrtab.size());
    td.clear();
}

int unjoined()
{
    for (int a = 1; a <= curmol->nat; ++a)
        if (!placed(a)) return curmol->at(a).la != 0 ? curmol->at(a).la : -a;
    return 0;
}

}  // namespace hx::ringconf
