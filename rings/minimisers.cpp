#include "rings/minimisers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/linbuf.h"
#include "core/trace.h"

namespace hx::ringconf {

namespace {

constexpr double runaway = 1e10;      // largest total extrapolated move
constexpr long evalfactor = 100;      // interpolation evaluations per allowed iteration
constexpr double pivotmin = 1e-12;    // smallest usable pivot of a 3 x 3 block
constexpr int checkevery = 5;         // blkdiag evaluates the value every fifth iteration

double dot(std::span<const double> u, const std::vector<double> &v)
{
    double s = 0.0;
    for (size_t i = 0; i < v.size(); ++i) s += u[i] * v[i];
    return s;
}

}  // namespace

int fletcher(int n, std::span<double> x, const fgfn &fg, int maxit, double eps)
{
    const size_t nn = static_cast<size_t>(std::max(n, 0));
    std::vector<double> g(nn), s(nn), xs(nn);
    auto move = [&](double by) {
        for (size_t i = 0; i < nn; ++i) x[i] += by * s[i];
    };

    double f = fg(g);
    double ggprev = 0.0;
    int iter = 0, restart = 0, nsmall = 0;
    long nevals = 0;
    for (;;) {
        ++iter;
        const double fold = f;
        double gg = 0.0;
        for (double v : g) gg += v * v;
        if (gg < eps / 10) return fr_gradient;

        // Fletcher-Reeves direction; steepest descent while there is no
        // previous gradient to scale by.
        const double beta = ggprev != 0.0 ? gg / ggprev : 0.0;
        for (size_t i = 0; i < nn; ++i) s[i] = beta * s[i] - g[i];
        const double slope = dot(g, s);
        double sabs = 0.0;
        for (double v : s) sabs += std::fabs(v);
        std::copy(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(nn), xs.begin());
        if (!(slope < 0.0)) {
            if (iter >= maxit) return fr_uphill;
            restart = 0;
            continue;
        }

        // First step: 1/sabs, or shorter when a linear fall to zero is
        // nearer (the functions minimised are not negative).
        double alpha = 1.0 / sabs;
        const double h = -2.0 * f / slope;
        if (h > 0.0 && h < alpha) alpha = h;

        // Extrapolation: point b trails point a (at x) by alpha; the step
        // doubles while the value falls and the slope stays negative.
        double fa = f, ga = slope, fb = 0.0, gb = 0.0, extra = 0.0;
        bool bracketed = true;
        for (;;) {
            fb = fa;
            gb = ga;
            move(alpha);
            fa = fg(g);
            ga = dot(g, s);
            if (ga == 0.0) {
                f = fa;
                bracketed = false;
                break;
            }
            if (ga < 0.0 && fa < fb) {
                alpha += extra;
                extra = alpha;
                if (sabs * alpha > runaway) return fr_runaway;
                continue;
            }
            break;
        }

        // Davidon's cubic through b and a: its minimum lies step behind a.
        // back is how far x stands behind a.
        bool recover = false;
        double back = 0.0;
        while (bracketed) {
            if (alpha == 0.0) break;
            const double z = 3.0 * (fb - fa) / alpha + gb + ga;
            // w = sqrt(z^2 - gb ga), formed with every factor divided by
            // the scale m so that the squares cannot overflow.
            const double m = std::fabs(z) >= std::fabs(gb) ? std::fabs(z) : std::max(std::fabs(gb), std::fabs(ga));
            if (!(m > 0.0)) {
                tprintf("ERROR fletcher(): dalfa = 0\n");
                return fr_runaway;
            }
            const double t = z / m;
            const double w2 = t * t - (gb / m) * (ga / m);
            if (w2 < 0.0) {
                // No real minimum: back to the start of the iteration.
                std::copy(xs.begin(), xs.end(), x.begin());
                f = fg(g);
                if (restart) return fr_nocubic;
                restart = 1;
                ggprev = gg;
                recover = true;
                break;
            }
            const double w = m * std::sqrt(w2);
            const double den = ga - gb + 2.0 * w;
            const double r = den != 0.0 ? (ga - z + w) / den : (z + ga - w) / (2.0 * z + gb + ga);
            const double step = r * alpha;
            move(back - step);
            f = fg(g);
            if (++nevals > evalfactor * maxit) return fr_maxeval;
            if (f <= fb && f <= fa) break;
            const double gc = dot(g, s);
            if (gc < 0.0 && f == fb && gc == gb) break;
            if (gc < 0.0 && f <= fb) {
                fb = f;
                gb = gc;
                back = step;
                alpha = step;
                continue;
            }
            if (f == fa && gc == ga) break;
            fa = f;
            ga = gc;
            alpha -= step;
            back = 0.0;
        }
        if (recover) continue;

        // Endings on the change of the value and of the coordinates.
        const double d = std::fabs(fold - f) - eps;
        if (d < 0.0) {
            if (nsmall >= 3) return fr_small;
            ++nsmall;
        } else {
            nsmall = 0;
        }
        if (d == 0.0) {
            if (restart) return fr_exact;
            restart = 1;
            continue;
        }
        ggprev = gg;
        double dx = 0.0;
        for (size_t i = 0; i < nn; ++i) dx += std::fabs(x[i] - xs[i]);
        if (iter >= n + 1 && dx <= eps) {
            if (gg <= eps) return fr_still;
            if (restart) return fr_stuck;
            restart = 1;
            continue;
        }
        if (iter >= maxit) return fr_maxit;
        restart = 0;
    }
}

int blkdiag(int n, std::span<double> x, const ffn &f, const gatfn &gat, const hessfn &hess, int maxit, double eps,
            double maxmove)
{
    double F = f(x);
    if (trace.p) tprintf("INFORMATION blkdiag(): Initial function value %10.4f\n", F);
    for (int it = 1; it <= maxit; ++it) {
        double total = 0.0;
        for (int i = 1; i <= n; ++i) {
            double *p = &x[3 * static_cast<size_t>(i - 1)];
            double gx = 0, gy = 0, gz = 0, hxx = 0, hxy = 0, hxz = 0, hyy = 0, hyz = 0, hzz = 0;
            gat(i, gx, gy, gz);
            hess(i, hxx, hxy, hxz, hyy, hyz, hzz);
            // The new position P solves H P = -b, b = g - H p: the Newton
            // step p - H^-1 g, by elimination.
            const double bx = gx - (hxx * p[0] + hxy * p[1] + hxz * p[2]);
            const double by = gy - (hxy * p[0] + hyy * p[1] + hyz * p[2]);
            const double bz = gz - (hxz * p[0] + hyz * p[1] + hzz * p[2]);
            if (std::fabs(hxx) < pivotmin) {
                if (trace.p) tprintf("ERROR blkdiag(): dxx = 0 (point %d)\n", i);
                return 0;
            }
            const double t = hxy / hxx;
            const double q2 = hyy - hxy * t;
            if (std::fabs(q2) < pivotmin) {
                if (trace.p) tprintf("ERROR blkdiag(): q2 = 0 (point %d)\n", i);
                return 0;
            }
            const double u = t * bx - by;
            const double p2 = t * hxz - hyz;
            const double v = bz - bx * hxz / hxx;
            const double den = p2 * p2 / q2 + hxz * hxz / hxx - hzz;
            if (std::fabs(den) < pivotmin) {
                if (trace.p) tprintf("ERROR blkdiag(): (p2*p2/q2+dxz*dxz/dxx-dzz) = 0 (point %d)\n", i);
                return 0;
            }
            const double Pz = (v - p2 * u / q2) / den;
            const double Py = (u + p2 * Pz) / q2;
            const double Px = -(hxy * Py + bx + hxz * Pz) / hxx;
            double d[3] = {Px - p[0], Py - p[1], Pz - p[2]};
            double sum = std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]);
            if (sum > maxmove) {
                const double scale = maxmove / sum;
                for (double &c : d) c *= scale;
                sum = maxmove;
            }
            total += sum;
            for (int k = 0; k < 3; ++k) p[k] += d[k];
        }
        if (trace.p) tprintf("          Iteration %5d     avg. movement =%8.5f\n", it, n > 0 ? total / n : 0.0);
        if (it % checkevery == 0) {
            const double Fprev = F;
            F = f(x);
            if (trace.p) tprintf("   Function value %10.4f\n", F);
            if (F > Fprev) {
                if (trace.p) tprintf("WARNING blkdiag(): Function value has gone up\n");
                return 0;
            }
            if (std::fabs(Fprev - F) < eps) {
                if (trace.p) tprintf("INFORMATION blkdiag(): Function is minimized within %10.4f\n", eps);
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace hx::ringconf
