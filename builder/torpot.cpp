/*
 * Turns histograms of torsion counts into smooth periodic potentials and reads preferred angles
 * off them. torpot averages the histene curves of a record's rows and hands the mean to splfit,
 * which stores 36 quintic pieces in coef; splval and torene evaluate them through piece. So coef
 * must be filled before tormin scans it, tormin2 fills gaps in the list tormin left, and minsort
 * must run before reftor, which takes the first entry as the lowest.
 */
#include "builder/torpot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "builder/intcoord.h"
#include "builder/pathtools.h"

namespace hx::builder {

namespace {

constexpr int nbin = 36;
constexpr double empty = 1001.0;     // energy of a bin without observations
constexpr double isempty = 1000.0;   // energies above this are empty
constexpr double escale = 0.628 * 10.0;
constexpr double ceiling = 0.628 * 10.0;  // energy of a smoothed count of 1/e
constexpr double h = 0.17453292519943298;  // 10 degrees
constexpr double halfbin = 0.08726646259971649;
constexpr double twopi = 6.283185307179588;
constexpr double rigidfactor = 10.0;
constexpr double rigidlimit = 100.0;
constexpr double step = 0.1;  // change of value that counts as falling or rising

// One smoothing pass over bins 1..36 as a ring.
void histsmo(double *b)
{
    // Slot 0 is neither read nor written, slot 36 stands for it in the ring; histene therefore
    // copies 0 to 36 before the pass and 36 to 0 after it.
    double sum = 0.0;
    for (int i = 1; i <= nbin; ++i) sum += b[i];
    if (sum <= 0.01) return;
    const double cap = 0.01 * sum;
    double d[nbin + 1];
    for (int i = 1; i <= nbin; ++i) {
        const double left = b[i == 1 ? nbin : i - 1], right = b[i == nbin ? 1 : i + 1];
        // With a sum of 100 the cap is 1: an empty bin between two bins of 10 asks for 10, gets 1
        // and ends at 0.5, enough to pass the 1/e cutoff in histene. Corrections are collected
        // first so that bin order has no influence.
        d[i] = std::clamp((left + right) / 2.0 - b[i], -cap, cap);
    }
    for (int i = 1; i <= nbin; ++i) b[i] += 0.5 * d[i];
}

// Piece and offset of an angle.
int piece(double angle, double &t)
{
    // Knot i lies at 10 i + 5 degrees. Angle 0 becomes -5, wraps to 355 and falls in piece 35,
    // half a bin past its knot.
    double x = angle - halfbin;
    while (x < 0.0) x += twopi;
    while (x > twopi) x -= twopi;
    int k = static_cast<int>(std::floor(x / h));
    // Taken before k is wrapped: at a full turn k is 36 and t is near 0, whereas k = 0 would leave
    // a whole turn in t.
    t = x - k * h;
    if (k >= nbin) k = 0;
    if (k < 0) k = nbin - 1;
    return k;
}

void addmin(torrec &t, int angle, int value)
{
    // A full list drops further angles silently.
    if (t.nmin >= maxmin) return;
    t.minang[t.nmin] = angle;
    t.minval[t.nmin] = value;
    t.nmin += 1;
}

double deg(const torrec &t, double d)
{
    return splval(d * degrad, &t);
}

}  // namespace

void histene(const tlibrow &row, double domega, double e[37])
{
    // The row holds half of a symmetric period, which is mirrored and then repeated. A range of 60
    // gives n = 6 and a pattern of 12 bins, used three times. The limit of 18 keeps 2 n within the
    // circle.
    const int n = std::clamp(row.src->range / 10, 1, 18);
    double b[nbin + 1] = {};
    for (int i = 0; i < n; ++i) b[i] = row.src->hist[i];
    for (int i = 0; i < n; ++i) b[n + i] = b[n - 1 - i];
    for (int i = 2 * n; i < nbin; ++i) b[i] = b[i - 2 * n];
    b[nbin] = b[0];
    histsmo(b);
    b[0] = b[nbin];
    const double emin = std::exp(-1.0);
    for (int i = 0; i <= nbin; ++i) e[i] = b[i] < emin ? empty : -escale * std::log(b[i]);
    double m = e[0];
    for (int i = 1; i <= nbin; ++i)
        if (e[i] < m) m = e[i];
    // If every bin is empty, m is 1001, nothing is shifted or bridged and the curve stays flat at
    // 1001.
    for (int i = 0; i <= nbin; ++i)
        if (e[i] < isempty) e[i] -= m;
    // Bridge runs of empty bins by parabolas that peak at the ceiling.
    int i = 0;
    while (i <= nbin && e[i] > isempty) ++i;
    int j = 0;
    while (i < nbin && j < nbin) {
        while (i < nbin && e[i] < isempty) ++i;
        if (e[i] < isempty) break;
        const int a = i - 1;
        const double ea = e[a];
        while (i < nbin && e[i] > isempty) ++i;
        double eb;
        if (e[i] < isempty) {
            j = i;
            eb = e[i];
        } else {
            // The empty run crosses the end of the circle, so it stops at the first filled bin k
            // of the next turn. j = k + 36 keeps L positive and also ends the outer loop.
            int k = 0;
            while (k < nbin && e[k] > isempty) ++k;
            i = k;
            j = i + nbin;
            eb = e[k % nbin];
        }
        const double L = j - a, D = eb - ea, H = ceiling - m - ea;
        double ratio = 0.5;
        // r is the offset of the peak, H above ea. L = 3, H = 4 and D = 3 give ratio 2/3 and r =
        // 2, so offsets 1, 2 and 3 lie 3, 4 and 3 above ea and the last one meets eb.
        if (std::fabs(D) >= 1e-5) ratio = H != 0.0 ? (H / D) * (1.0 - std::sqrt(std::max(0.0, 1.0 - D / H))) : 0.5;
        const double r = L * ratio;
        for (int u = a + 1; u < j; ++u) {
            const double tt = u - a;
            e[u % nbin] = r != 0.0 ? (-H / (r * r)) * tt * tt + (2.0 * H / r) * tt + ea : ceiling - m;
        }
    }
    e[nbin] = e[0];
    // Only whole bins are shifted: 125 degrees moves the curve by 12 bins, -30 gives -3 and then
    // 33.
    int s = static_cast<int>(domega / 10.0) % nbin;
    if (s < 0) s += nbin;
    double old[nbin];
    std::copy(e, e + nbin, old);
    for (int k = 0; k < nbin; ++k) e[(k + s) % nbin] = old[k];
    e[nbin] = e[0];
}

void torpot(torrec &t)
{
    double sum[nbin + 1] = {};
    int k = 0;
    for (int i = 0; i < t.npair; ++i) {
        if (t.row[i] == nullptr) continue;
        k += 1;
        double e[nbin + 1];
        histene(*t.row[i], t.domega[i], e);
        // Running mean over the k rows used so far; null rows do not count, and without any row
        // coef is left as it was.
        for (int j = 0; j <= nbin; ++j) sum[j] = ((k - 1) * sum[j] + e[j]) / k;
    }
    if (k > 0) splfit(sum, t);
}

void splfit(const double yin[37], torrec &t)
{
    // Index i of the arrays below is knot i - 2 (knots -2..38).
    constexpr int off = 2, nk = 41;
    double y[nk], d[nk] = {}, e[nk] = {}, S[nk] = {}, sg[nk] = {};
    for (int i = 0; i <= nbin; ++i) y[i + off] = yin[i];
    // Two knots from the other side of the circle extend each end, so knots 0 and 36 get equal
    // derivatives and the last piece joins the first.
    y[0] = yin[34];
    y[1] = yin[35];
    y[nbin + 1 + off] = yin[1];
    y[nbin + 2 + off] = yin[2];
    for (int i = -1; i <= 37; ++i) d[i + off] = (y[i + 1 + off] - y[i - 1 + off]) / (2.0 * h);
    for (int i = 0; i <= 36; ++i) e[i + off] = (y[i + 1 + off] - 2.0 * y[i + off] + y[i - 1 + off]) / (h * h);
    for (int i = -2; i <= 37; ++i) S[i + off] = (y[i + 1 + off] - y[i + off]) / h;
    for (int i = -1; i <= 37; ++i) {
        const double s0 = S[i + off], s1 = S[i - 1 + off];
        // 0 marks a knot where the data turn or stay flat; slope and second derivative both become
        // 0 there.
        sg[i + off] = s0 * s1 <= 0.0 ? 0.0 : (s0 >= 0.0 ? 1.0 : -1.0);
    }
    for (int i = -1; i <= 37; ++i) {
        const double s = sg[i + off];
        d[i + off] = s * std::min(std::max(s * d[i + off], 0.0),
                                  5.0 * std::min(std::fabs(S[i + off]), std::fabs(S[i - 1 + off])));
    }
    double dl[nk];
    std::copy(d, d + nk, dl);  // slopes before the second-derivative limit
    for (int i = 0; i <= 36; ++i) {
        const int x = i + off;
        const double s = sg[x];
        // This loop may already have changed the slope of the left neighbour but not that of the
        // right one; dl lets both ratios use slopes from the same stage.
        const double alpha = S[x - 1] != 0.0 ? dl[x - 1] / S[x - 1] : 0.0;
        const double beta = S[x] != 0.0 ? d[x + 1] / S[x] : 0.0;
        const double hl = 1.0 / h, hr = 1.0 / h;
        const double A1 = (20.0 - 2.0 * alpha) * hl, B1 = (0.48 * alpha + 8.0) * hl;
        const double A2 = (20.0 - 2.0 * beta) * hr, B2 = (0.48 * beta + 8.0) * hr;
        const double lowC = -(0.26 * beta + 7.9) * hr * d[x] * s;
        const double highC = (0.26 * alpha + 7.9) * hl * d[x] * s;
        double U = (A2 * S[x] - B2 * d[x]) * s, L = (B1 * d[x] - A1 * S[x - 1]) * s;
        // The bounds leave no room for a second derivative; this slope is the one at which they
        // coincide.
        if (U < L) {
            d[x] = (A1 * S[x - 1] + A2 * S[x]) / (B1 + B2);
            U = (A2 * S[x] - B2 * d[x]) * s;
            L = (B1 * d[x] - A1 * S[x - 1]) * s;
        }
        const double lo = std::max(L, lowC), hi = std::min(U, highC);
        e[x] = s * std::max(lo, std::min(s * e[x], hi));
    }
    const double hinv = 1.0 / h;
    for (int i = 0; i < nbin; ++i) {
        const int x = i + off;
        double *c = t.coef[i];
        c[0] = y[x];
        c[1] = d[x];
        c[2] = e[x] / 2.0;
        c[3] = (10.0 * S[x] - 6.0 * d[x] - 4.0 * d[x + 1]) * hinv * hinv + (e[x + 1] - 3.0 * e[x]) * hinv / 2.0;
        c[4] = (8.0 * d[x] + 7.0 * d[x + 1] - 15.0 * S[x]) * hinv * hinv * hinv +
               (3.0 * e[x] - 2.0 * e[x + 1]) * hinv * hinv / 2.0;
        c[5] = (6.0 * S[x] - 3.0 * d[x] - 3.0 * d[x + 1]) * hinv * hinv * hinv * hinv +
               (e[x + 1] - e[x]) * hinv * hinv * hinv / 2.0;
    }
}

double splval(double angle, const torrec *t)
{
    if (t == nullptr) return 0.0;
    double x;
    const double *c = t->coef[piece(angle, x)];
    const double v = ((((c[5] * x + c[4]) * x + c[3]) * x + c[2]) * x + c[1]) * x + c[0];
    return t->rigid ? rigidfactor * v : v;
}

double torene(double angle, const torrec *t)
{
    // Unlike splval, this reads the record without a test, so t must not be null.
    double x;
    const double *c = t->coef[piece(angle, x)];
    const double v = (((5.0 * c[5] * x + 4.0 * c[4]) * x + 3.0 * c[3]) * x + 2.0 * c[2]) * x + c[1];
    return t->rigid ? rigidfactor * v : v;
}

void tormin(torrec &t, double limit)
{
    if (t.rigid) limit = rigidlimit;
    enum { none, falling, plateau, rising } state = none;
    int pc = 0, up = 0, down = 0, ca = 0;
    double cv = 1000.0;
    double prev = deg(t, -15.0);
    // Starting below 0 and ending past 360 gives minima at 0 and 355 the two falling and two
    // rising steps they need.
    for (int angle = -5; angle <= 365; angle += 5) {
        const double v = deg(t, angle);
        if (v < prev - step) {
            if (state != falling) down = 0;
            if (state == plateau) down += pc / 2;
            down += 1;
            state = falling;
        } else if (v <= prev + step) {
            if (state != plateau) pc = 0;
            pc += 1;
            state = plateau;
        } else {
            if (state != rising) {
                cv = prev;
                ca = angle - 5;
                up = 0;
                if (state == plateau) {
                    down += pc / 2;
                    up += pc / 2;
                    // A flat bottom is reported at its middle: level steps at 55 and 60 before a
                    // rise at 65 give pc = 2 and move ca from 60 to 55.
                    ca -= 5 * (pc / 2);
                }
            }
            up += 1;
            state = rising;
            if (up == 2 && down > 1) {
                down = 0;
                if (cv <= limit && ca < t.period) addmin(t, ca, static_cast<int>(std::floor(cv)));
            }
        }
        prev = v;
    }
}

void tormin2(torrec &t, double limit)
{
    if (t.rigid) limit = rigidlimit;
    for (int angle = 0; angle < 360; angle += 30) {
        bool near = false;
        for (int i = 0; i < t.nmin; ++i)
            if (std::abs(t.minang[i] - angle) < 16) near = true;
        if (near) continue;
        // The weights 1, 0.5, 0.5, 0.25 and 0.25 add up to 2.5, the divisor below.
        const double w = (((deg(t, angle) + 0.5 * deg(t, angle - 5)) + 0.25 * deg(t, angle - 10)) + 0.5 * deg(t, angle + 5)) +
                         0.25 * deg(t, angle + 10);
        if (w / 2.5 <= limit && angle < t.period) addmin(t, angle, static_cast<int>(std::floor(w / 2.5)));
    }
}

void minsort(torrec &t)
{
    for (int i = 0; i < t.nmin; ++i)
        for (int j = 0; j + 1 < t.nmin - i; ++j)
            if (t.minval[j] > t.minval[j + 1]) {
                std::swap(t.minval[j], t.minval[j + 1]);
                std::swap(t.minang[j], t.minang[j + 1]);
            }
}

int reftor(int p, int a, int b, int q, double &angle, double tol)
{
    // Records are looked up with the lower atom first; p and q swap along, which leaves the
    // torsion the same.
    if (b < a) {
        std::swap(p, q);
        std::swap(a, b);
    }
    const torrec *t = getpair(a, b);
    if (t == nullptr || t->nmin == 0) return 0;
    int pair = -1;
    for (int i = 0; i < t->npair && pair < 0; ++i)
        if (t->pa[i] == p && t->pd[i] == q) pair = i;
    if (pair < 0) return 0;
    int best = 0;
    // With sorted values 0, 1 and 5 and tol 1, the first two compete and the loop stops at the
    // third.
    for (int i = 0; i < t->nmin && t->minval[i] <= t->minval[0] + tol; ++i) {
        const int c = normdeg(static_cast<int>(t->minang[i] - t->domega[pair]));
        if (std::abs(c) > std::abs(best)) best = c;
    }
    angle = best * degrad;
    return 1;
}

}  // namespace hx::builder
