// Variable-metric minimisation: BFGS updates of the inverse Hessian, line
// searches by golden-ratio bracketing and Brent's method.
#include "gen3d/varmet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "core/clock.h"
#include "core/vecmath.h"

namespace hx::gen3d {

namespace {

constexpr double gold = 1.618034;     // golden ratio
constexpr double glimit = 30.0;       // largest parabolic extrapolation, in bracket widths
constexpr double tiny = 1e-20;        // smallest denominator of a parabolic step
constexpr int maxshift = 100;         // bracket extensions at most
constexpr double cgold = 0.381966;    // golden section
constexpr double zeps = 1e-10;        // absolute tolerance near t = 0
constexpr int brentits = 30;
constexpr double brenttol = 2e-4;
constexpr double convtiny = 1e-10;
// Curvature below this share of |dg| |xi| leaves the inverse Hessian as it is.
const double curvmin = std::sqrt(std::numeric_limits<double>::epsilon());

bool limiton = false;
long limit = 100000;
long elapsed = 0;
long clockv = 0;

// The test is strict, and exact comparison with notarget switches it off, so a very negative
// function value cannot end a run that set no target.
bool below(double f, double target)
{
    return target != notarget && f < target;
}

double withsign(double a, double b)
{
    return b >= 0.0 ? std::fabs(a) : -std::fabs(a);
}

}  // namespace

void settimelimit(long ms)
{
    limiton = true;
    limit = ms;
}

void starttime()
{
    elapsed = 0;
    core::clockmsr(&clockv);
}

// While limiton is false, elapsed stays at the 0 of starttime and the answer is 0 however long the
// run takes. The counters are shared by the whole file, so a second starttime during a
// minimisation would give that run its full time again.
int timeup()
{
    if (limiton) elapsed += core::clockmsr(&clockv);
    return elapsed > limit ? 1 : 0;
}

// Walks downhill from the two start points until the middle value is no higher than either end.
// The swap makes fb <= fa and every shift keeps that order, so only fb > fc has to be tested. The
// result may run downwards, with ax above cx.
bracket3 bracket(double ax, double bx, const linefn &f, double target, double span)
{
    double fa = f(ax), fb = f(bx);
    if (fb > fa) {
        std::swap(ax, bx);
        std::swap(fa, fb);
    }
    double cx = bx + gold * (bx - ax), fc = f(cx);
    // A flat stretch (fb == fc) is a bracket already; the span and the count
    // stop a search along a direction that keeps falling by rounding noise.
    for (int shift = 0; fb > fc && shift < maxshift; ++shift) {
        const double r = (bx - ax) * (fb - fc), q = (bx - cx) * (fb - fa);
        // u is the minimum of the parabola through the three points, the denominator being kept
        // off zero. For f = (t - 3)^2 from 0 and 1, cx is 2.618, q - r is 4.236 and u is 3; that
        // beats fc, so a golden step to 3.618 follows and the bracket is 2.618, 3, 3.618.
        double u = bx - ((bx - cx) * q - (bx - ax) * r) / (2.0 * withsign(std::max(std::fabs(q - r), tiny), q - r));
        const double ulim = bx + glimit * (cx - bx);
        double fu;
        if ((bx - u) * (u - cx) > 0.0) {
            fu = f(u);
            if (fu < fc) return {bx, u, cx, fb, fu, fc};
            if (fu > fb) return {ax, bx, u, fa, fb, fu};
            // A value from fc to fb brackets nothing, so the parabola is dropped for a golden step
            // beyond cx.
            u = cx + gold * (cx - bx);
            fu = f(u);
        } else if ((cx - u) * (u - ulim) > 0.0) {
            fu = f(u);
            if (fu < fc) {
                bx = cx;
                cx = u;
                u = cx + gold * (cx - bx);
                fb = fc;
                fc = fu;
                fu = f(u);
            }
        } else if ((u - ulim) * (ulim - cx) >= 0.0) {
            u = ulim;
            fu = f(u);
        } else {
            // The parabola led back to bx or behind it, or exactly to cx, which gains nothing
            // downhill.
            u = cx + gold * (cx - bx);
            fu = f(u);
        }
        ax = bx;
        bx = cx;
        cx = u;
        fa = fb;
        fb = fc;
        fc = fu;
        if (timeup() || below(fc, target) || std::fabs(cx - ax) > span) break;
    }
    return {ax, bx, cx, fa, fb, fc};
}

double brentmin(const bracket3 &br, const linefn &f, double tol, double target, double &ft)
{
    double a = std::min(br.ax, br.cx), b = std::max(br.ax, br.cx);
    // x is the best point so far, w the second best and v the third or the former w; all start at
    // the bracket's middle, whose value is already known. e limits the next parabolic step, and
    // its start at 0 makes the first step golden.
    double x = br.bx, w = x, v = x;
    double fx = br.fb, fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    for (int it = 0; it < brentits; ++it) {
        const double xm = 0.5 * (a + b), tol1 = tol * std::fabs(x) + zeps, tol2 = 2.0 * tol1;
        // Stops once neither end of the interval is more than tol2 from x. At x = 1 with brenttol,
        // tol2 is 4e-4, so an interval from 0.9998 to 1.0002 is narrow enough.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a) || timeup() || below(fx, target)) break;
        bool golden = true;
        if (std::fabs(e) > tol1) {
            const double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0) p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            // A parabolic step must be shorter than half of etemp and land strictly between a and
            // b. With q = 0 the first test holds, so p / q has no zero divisor.
            if (!(std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x))) {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2) d = withsign(tol1, xm - x);
                golden = false;
            }
        }
        if (golden) {
            e = x >= xm ? a - x : b - x;
            d = cgold * e;
        }
        // Closer than tol1 to x, function values differ mostly by rounding, so shorter steps are
        // stretched to tol1.
        const double u = std::fabs(d) >= tol1 ? x + d : x + withsign(tol1, d);
        const double fu = f(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    ft = fx;
    return x;
}

double linesrch(std::vector<double> &x, std::vector<double> &xi, double step, const objective &f, double target)
{
    double xmax = 0.0;
    for (double v : xi) xmax = std::max(xmax, std::fabs(v));
    const double scale = xmax > 0.0 ? std::fabs(step / xmax) : 0.0;
    // No torsion turns by more than a full turn in one search.
    const double span = xmax > 0.0 ? 2.0 * pi / xmax : 0.0;
    std::vector<double> xt(x.size());
    const linefn f1dim = [&](double t) {
        for (size_t j = 0; j < x.size(); ++j) xt[j] = x[j] + t * xi[j];
        return f(xt);
    };
    // With step 0.1 and a largest component of 4, the first trial is t = 0.025 and moves that
    // variable by 0.1; with 0.5 it is t = 0.1, a move of 0.05. An all-zero xi gives t = 0 and
    // leaves x in place.
    const bracket3 br = bracket(0.0, std::min(step, scale), f1dim, target, span);
    double fmin;
    const double t = brentmin(br, f1dim, brenttol, target, fmin);
    for (size_t j = 0; j < x.size(); ++j) {
        xi[j] *= t;
        x[j] += xi[j];
    }
    return fmin;
}

double varmet(std::vector<double> &x, double ftol, double target, int maxit, const objective &f, const gradient &grad,
              double step)
{
    const size_t n = x.size();
    starttime();
    double fp = f(x);
    std::vector<double> g(n), dg(n), hdg(n), xi(n), u(n);
    grad(x, g);
    std::vector<double> h(n * n, 0.0);  // inverse Hessian, row-major
    for (size_t i = 0; i < n; ++i) {
        h[i * n + i] = 1.0;
        xi[i] = -g[i];
    }
    for (int its = 0; its < maxit && !timeup() && !below(fp, target); ++its) {
        const double fret = linesrch(x, xi, step, f, target);
        // With ftol = 0.001, a fall from 100 to 99.99 gives 0.02 <= 0.2 and stops; one from 100 to
        // 90 gives 20 and goes on.
        if (2.0 * std::fabs(fret - fp) <= ftol * (std::fabs(fret) + std::fabs(fp) + convtiny)) return fret;
        fp = fret;
        // The last trial of the line search need not be the x it settled on. This call brings an
        // objective that keeps state, such as moved coordinates, back to x before grad.
        f(x);
        dg = g;
        grad(x, g);
        for (size_t i = 0; i < n; ++i) dg[i] = g[i] - dg[i];
        double fac = 0.0, fae = 0.0, sdg = 0.0, sxi = 0.0;
        for (size_t i = 0; i < n; ++i) {
            hdg[i] = 0.0;
            for (size_t j = 0; j < n; ++j) hdg[i] += h[i * n + j] * dg[j];
            fac += dg[i] * xi[i];
            fae += dg[i] * hdg[i];
            sdg += dg[i] * dg[i];
            sxi += xi[i] * xi[i];
        }
        // Without positive curvature along the step the update would lose
        // the positive definiteness of H or divide by (almost) zero.
        if (fac > curvmin * std::sqrt(sdg * sxi) && fae > 0.0) {
            fac = 1.0 / fac;
            const double fad = 1.0 / fae;
            for (size_t i = 0; i < n; ++i) u[i] = fac * xi[i] - fad * hdg[i];
            // Here fac and fad are reciprocals while fae still holds its sum. Computing the upper
            // triangle and mirroring it keeps H exactly symmetric.
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i; j < n; ++j) {
                    h[i * n + j] += fac * xi[i] * xi[j] - fad * hdg[i] * hdg[j] + fae * u[i] * u[j];
                    h[j * n + i] = h[i * n + j];
                }
        }
        // This runs after a skipped update too: H is then still positive definite, so -H g points
        // downhill.
        for (size_t i = 0; i < n; ++i) {
            xi[i] = 0.0;
            for (size_t j = 0; j < n; ++j) xi[i] -= h[i * n + j] * g[j];
        }
    }
    return fp;
}

}  // namespace hx::gen3d
