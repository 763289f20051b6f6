/*
 * Superposes point sets by least squares. rotfit centres both sets, builds their correlation
 * matrix once and turns it about x, y and z in repeated sweeps until the angles die out,
 * collecting the rotation in r. rmsfit wraps this for whole sets or chosen atom pairs and puts the
 * results back in the frame of a. Point counts are clamped to the spans, so a count too large is
 * cut silently.
 */
#include "core/superpose.h"

#include <cmath>

namespace hx {

static int count(int n, size_t size)
{
    if (n < 0) return 0;
    return static_cast<size_t>(n) > size ? static_cast<int>(size) : n;
}

void centroid(int n, std::span<vec3> set, vec3 &c)
{
    n = count(n, set.size());
    c = {0.0, 0.0, 0.0};
    if (n == 0) return;  // an empty set has no mean; nothing moves
    for (int k = 0; k < n; k++)
        for (int i = 0; i < 3; i++) c[i] += set[k][i];
    for (int i = 0; i < 3; i++) c[i] /= n;
    for (int k = 0; k < n; k++)
        for (int i = 0; i < 3; i++) set[k][i] -= c[i];
}

void corrmat(mat3 &c, int n, std::span<const vec3> a, std::span<const vec3> b)
{
    n = count(count(n, a.size()), b.size());
    c = {};
    for (int k = 0; k < n; k++)
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) c[i][j] += a[k][i] * b[k][j];
}

double rmsdev(int n, std::span<const vec3> a, std::span<const vec3> b)
{
    n = count(count(n, a.size()), b.size());
    if (n == 0) return 0.0;
    double s = 0.0;
    for (int k = 0; k < n; k++) {
        double d = dist3(a[k], b[k]);
        s += d * d;
    }
    return std::sqrt(s / n);
}

static double rotangle(double num, double den)
{
    // atan2 keeps the signs of both arguments, so a negative den gives a turn beyond 90 degrees:
    // num 0 and den -2 yield pi.
    return std::fabs(den) <= 1e-16 ? 0.0 : std::atan2(num, den);
}

double rotx(const mat3 &c, mat3 &m)
{
    // Turning b by t about x makes the sum of products a*b vary as den * cos t + num * sin t, plus
    // a constant; this t maximises it and so minimises the squared distances. roty and rotz do the
    // same for their axes.
    double t = rotangle(c[2][1] - c[1][2], c[1][1] + c[2][2]);
    double co = std::cos(t), si = std::sin(t);
    m = {vec3{1.0, 0.0, 0.0}, vec3{0.0, co, -si}, vec3{0.0, si, co}};
    return t;
}

double roty(const mat3 &c, mat3 &m)
{
    double t = rotangle(c[0][2] - c[2][0], c[0][0] + c[2][2]);
    double co = std::cos(t), si = std::sin(t);
    m = {vec3{co, 0.0, si}, vec3{0.0, 1.0, 0.0}, vec3{-si, 0.0, co}};
    return t;
}

double rotz(const mat3 &c, mat3 &m)
{
    // For the single points a = (1, 1, 0) and b = (1, 0, 0), num and den are both 1 and t is pi/4.
    double t = rotangle(c[1][0] - c[0][1], c[0][0] + c[1][1]);
    double co = std::cos(t), si = std::sin(t);
    m = {vec3{co, -si, 0.0}, vec3{si, co, 0.0}, vec3{0.0, 0.0, 1.0}};
    return t;
}

// Each sweep improves the fit, but a tiny limit may never be met in floating
// point: the sweeps are bounded.
constexpr int maxsweeps = 1000;

double rotfit(int n, std::span<vec3> a, std::span<vec3> b, double limit, mat3 &r, vec3 &ca, vec3 &cb)
{
    unitmat(r);
    ca = cb = {0.0, 0.0, 0.0};
    // A limit of 0 or less moves nothing: r stays the unit matrix, the centroids 0, and the
    // deviation is measured as the sets stand.
    if (limit > 0.0) {
        centroid(n, a, ca);
        centroid(n, b, cb);
        mat3 c, m, mt;
        corrmat(c, n, a, b);
        double (*axis[3])(const mat3 &, mat3 &) = {rotx, roty, rotz};
        for (int sweep = 0; sweep < maxsweeps; sweep++) {
            double sum = 0.0;
            for (auto *rot : axis) {
                sum += std::fabs(rot(c, m));
                transp3(m, mt);
                // c times the transposed m is the correlation matrix of a with the turned b, so
                // the points need not be visited again until applymat.
                matmul3(c, mt, c);
                // The new turn goes on the left because it acts after those already in r.
                matmul3(m, r, r);
            }
            if (sum <= limit) break;
        }
        applymat(n, b, r);
    }
    return rmsdev(n, a, b);
}

double rotfit(int n, std::span<vec3> a, std::span<vec3> b, double limit, mat3 &r)
{
    vec3 ca, cb;
    return rotfit(n, a, b, limit, r, ca, cb);
}

static void shift(std::span<vec3> set, int n, const vec3 &d, double sign)
{
    n = count(n, set.size());
    for (int k = 0; k < n; k++)
        for (int i = 0; i < 3; i++) set[k][i] += sign * d[i];
}

double rmsfit(int n, std::span<vec3> a, int m, std::span<vec3> b, double limit,
              const std::vector<std::pair<int, int>> *pairs)
{
    n = count(n, a.size());
    m = count(m, b.size());
    mat3 r;
    vec3 ca, cb;
    if (pairs == nullptr) {
        if (n != m) return nofit;
        if (limit < 0.0) return rmsdev(n, a, b);
        double rms = rotfit(n, a, b, limit, r, ca, cb);
        shift(a, n, ca, 1.0);
        // b was centred on its own centroid, so adding that of a lays it over a.
        shift(b, n, ca, 1.0);
        return rms;
    }
    std::vector<vec3> pa, pb;
    pa.reserve(pairs->size());
    pb.reserve(pairs->size());
    for (auto [i, j] : *pairs) {
        // A pair naming an atom outside either set cannot be fitted.
        if (i < 1 || i > n || j < 1 || j > m) return nofit;
        pa.push_back(a[i - 1]);
        pb.push_back(b[j - 1]);
    }
    // An empty pair list passes through as zero points: nothing moves and the result is 0.
    int np = static_cast<int>(pa.size());
    if (limit < 0.0) return rmsdev(np, pa, pb);
    double rms = rotfit(np, pa, pb, limit, r, ca, cb);
    // The fit moved only the copies pa and pb. The full sets now repeat its steps, and b must be
    // centred on cb before r is applied, since r turns about the origin.
    shift(a, n, ca, -1.0);
    shift(b, m, cb, -1.0);
    applymat(m, b, r);
    shift(a, n, ca, 1.0);
    shift(b, m, ca, 1.0);
    return rms;
}

}  // namespace hx
