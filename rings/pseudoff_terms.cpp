// Energies and derivatives of the pseudo force field terms.
//
// The triple product V = ((x1 - x0) x (x2 - x0)) . (x3 - x0) is affine in
// every single atom, the base atom x0 included: expanded, every product of
// two or three x0 terms is a determinant with two equal columns. So the
// second derivatives of V by one atom vanish, and the 3 x 3 block of k V^2
// or k (V0 - V)^2 for an atom is 2k dV dV'.
#include <cmath>
#include <span>

#include "rings/pseudoff_state.h"

namespace hx::ringconf {

namespace pff {

namespace {

constexpr double vdwcut2 = 16.0;  // repulsion only below 4 angstrom

const double *P(std::span<const double> x, int a)
{
    return &x[3 * static_cast<size_t>(a - 1)];
}

void diff(const double *p, const double *q, double *out)
{
    out[0] = p[0] - q[0], out[1] = p[1] - q[1], out[2] = p[2] - q[2];
}

void crossp(const double *u, const double *v, double *out)
{
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

double dot3(const double *u, const double *v)
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

double pow6(double d2)
{
    const double d6 = d2 * d2 * d2;
    return d6 * d6;
}

// Refreshes e, cross and vol of a four-atom term at x.
void volume(planterm &t, std::span<const double> x)
{
    const double *b = P(x, t.atoms[0]);
    for (int k = 0; k < 3; ++k) diff(P(x, t.atoms[k + 1]), b, &t.e[3 * k]);
    crossp(&t.e[0], &t.e[3], t.cross);
    t.vol = dot3(t.cross, &t.e[6]);
}

// dV by the atom of each slot, from the cached vectors.
void slotderivs(const planterm &t, double d[4][3])
{
    crossp(&t.e[3], &t.e[6], d[1]);  // e2 x e3
    crossp(&t.e[6], &t.e[0], d[2]);  // e3 x e1
    for (int c = 0; c < 3; ++c) {
        d[3][c] = t.cross[c];        // e1 x e2
        d[0][c] = -(d[1][c] + d[2][c] + d[3][c]);
    }
}

// dV by atom a, summed over the slots that hold it.
void atomderiv(const planterm &t, int a, const double d[4][3], double *out)
{
    out[0] = out[1] = out[2] = 0.0;
    for (int s = 0; s < 4; ++s)
        if (t.atoms[s] == a)
            for (int c = 0; c < 3; ++c) out[c] += d[s][c];
}

// The factor of dV in the gradient of a four-atom term.
double fourfactor(const planterm &t, bool torsion)
{
    return torsion ? -2.0 * t.k * (t.target - t.vol) : 2.0 * t.k * t.vol;
}

double enerdist(std::span<const double> x)
{
    double e = 0.0;
    for (distterm &t : st.dist) {
        double d[3];
        diff(P(x, t.a), P(x, t.b), d);
        t.cur = dot3(d, d);
        const double r = t.target - t.cur;
        e += t.k * r * r;
    }
    return e;
}

double enerfour(std::vector<planterm> &list, std::span<const double> x, bool torsion)
{
    double e = 0.0;
    for (planterm &t : list) {
        volume(t, x);
        const double r = torsion ? t.target - t.vol : t.vol;
        e += t.k * r * r;
    }
    return e;
}

double enervdw(std::span<const double> x)
{
    double e = 0.0;
    for (vdwpair &p : st.vdw) {
        double d[3];
        diff(P(x, p.i), P(x, p.j), d);
        p.d2 = dot3(d, d);
        if (p.d2 < vdwcut2) e += p.coef / pow6(p.d2);
    }
    return e;
}

void addfour(std::vector<planterm> &list, bool torsion, std::span<double> g)
{
    for (const planterm &t : list) {
        double d[4][3];
        slotderivs(t, d);
        const double f = fourfactor(t, torsion);
        for (int s = 0; s < 4; ++s)
            for (int c = 0; c < 3; ++c) g[3 * static_cast<size_t>(t.atoms[s] - 1) + static_cast<size_t>(c)] += f * d[s][c];
    }
}

// One-atom gradient of the four-atom terms of atom i; keeps dV for it.
void gatfour(std::vector<planterm> &list, const incidence &of, bool torsion, int i, double *g)
{
    for (int id : of.of(i)) {
        planterm &t = list[static_cast<size_t>(id)];
        volume(t, st.x);
        double d[4][3], dv[3];
        slotderivs(t, d);
        atomderiv(t, i, d, dv);
        for (int s = 0; s < 4; ++s)
            if (t.atoms[s] == i)
                for (int c = 0; c < 3; ++c) t.deriv[s][c] = dv[c];
        const double f = fourfactor(t, torsion);
        for (int c = 0; c < 3; ++c) g[c] += f * dv[c];
    }
}

void hessfour(const std::vector<planterm> &list, const incidence &of, int i, double h[3][3])
{
    for (int id : of.of(i)) {
        const planterm &t = list[static_cast<size_t>(id)];
        int s = 0;
        while (s < 3 && t.atoms[s] != i) ++s;
        const double *dv = t.deriv[s];
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) h[p][q] += 2.0 * t.k * dv[p] * dv[q];
    }
}

}  // namespace

void rgeograd(std::span<double> g, int groups)
{
    if (groups & gdist)
        for (const distterm &t : st.dist) {
            double d[3];
            diff(P(st.x, t.a), P(st.x, t.b), d);
            const double f = -4.0 * t.k * (t.target - t.cur);
            for (int c = 0; c < 3; ++c) {
                g[3 * static_cast<size_t>(t.a - 1) + static_cast<size_t>(c)] += f * d[c];
                g[3 * static_cast<size_t>(t.b - 1) + static_cast<size_t>(c)] -= f * d[c];
            }
        }
    if (groups & gplan) addfour(st.plan, false, g);
    if (groups & gtors) addfour(st.tors, true, g);
    if (groups & gvdw)
        for (const vdwpair &p : st.vdw) {
            if (p.d2 >= vdwcut2) continue;
            double d[3];
            diff(P(st.x, p.i), P(st.x, p.j), d);
            const double f = -12.0 * p.coef / (pow6(p.d2) * p.d2);
            for (int c = 0; c < 3; ++c) {
                g[3 * static_cast<size_t>(p.i - 1) + static_cast<size_t>(c)] += f * d[c];
                g[3 * static_cast<size_t>(p.j - 1) + static_cast<size_t>(c)] -= f * d[c];
            }
        }
}

}  // namespace pff

using namespace pff;

double rgeoener(std::span<const double> x)
{
    if (x.size() < st.x.size()) return 0.0;
    st.en.dist = enerdist(x);
    st.en.plan = enerfour(st.plan, x, false);
    st.en.tors = enerfour(st.tors, x, true);
    st.en.vdw = enervdw(x);
    st.en.total = st.en.dist + st.en.plan + st.en.tors + st.en.vdw;
    return st.en.total;
}

double rgeofg(std::span<double> g)
{
    const double e = rgeoener(st.x);
    for (double &v : g) v = 0.0;
    if (g.size() >= st.x.size()) rgeograd(g, gall);
    return e;
}

void rgeogat(int i, double &gx, double &gy, double &gz)
{
    double g[3] = {0.0, 0.0, 0.0};
    if (i >= 1 && i <= st.n) {
        for (int id : st.distof.of(i)) {
            distterm &t = st.dist[static_cast<size_t>(id)];
            double d[3];
            diff(P(st.x, t.a), P(st.x, t.b), d);
            t.cur = dot3(d, d);
            const double f = -4.0 * t.k * (t.target - t.cur) * (t.a == i ? 1.0 : -1.0);
            for (int c = 0; c < 3; ++c) g[c] += f * d[c];
        }
        gatfour(st.plan, st.planof, false, i, g);
        gatfour(st.tors, st.torsof, true, i, g);
        for (int id : st.vdwof.of(i)) {
            vdwpair &p = st.vdw[static_cast<size_t>(id)];
            double d[3];
            diff(P(st.x, p.i), P(st.x, p.j), d);
            p.d2 = dot3(d, d);
            p.d14 = pow6(p.d2) * p.d2;
            if (p.d2 >= vdwcut2) continue;
            const double f = -12.0 * p.coef / p.d14 * (p.i == i ? 1.0 : -1.0);
            for (int c = 0; c < 3; ++c) g[c] += f * d[c];
        }
    }
    gx = g[0], gy = g[1], gz = g[2];
}

void rgeohess(int i, double &hxx, double &hxy, double &hxz, double &hyy, double &hyz, double &hzz)
{
    double h[3][3] = {};
    if (i >= 1 && i <= st.n) {
        for (int id : st.distof.of(i)) {
            const distterm &t = st.dist[static_cast<size_t>(id)];
            double d[3];
            diff(P(st.x, t.a), P(st.x, t.b), d);
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q) h[p][q] += 8.0 * t.k * d[p] * d[q];
                h[p][p] += 4.0 * t.k * (t.cur - t.target);
            }
        }
        hessfour(st.plan, st.planof, i, h);
        hessfour(st.tors, st.torsof, i, h);
        for (int id : st.vdwof.of(i)) {
            const vdwpair &v = st.vdw[static_cast<size_t>(id)];
            if (v.d2 >= vdwcut2) continue;
            double d[3];
            diff(P(st.x, v.i), P(st.x, v.j), d);
            const double d16 = v.d14 * v.d2;
            for (int p = 0; p < 3; ++p) {
                for (int q = 0; q < 3; ++q) h[p][q] += 168.0 * v.coef * d[p] * d[q] / d16;
                h[p][p] -= 12.0 * v.coef / v.d14;
            }
        }
    }
    hxx = h[0][0], hxy = h[0][1], hxz = h[0][2], hyy = h[1][1], hyz = h[1][2], hzz = h[2][2];
}

}  // namespace hx::ringconf
