/*
 * Works on small fixed-size vectors and matrices passed in by the caller, and builds the larger
 * operations from the smaller ones. Torsions go through plane normals, cross products and the
 * clamped arccosine; rmsfit hands its sets to rotfit, which centres them, forms their correlation
 * matrix and turns one set about x, y and z until it settles. The iterators keep their whole state
 * in the caller's array, so that array must be passed back unchanged between calls. The functions
 * at the end read the current molecule through curmol, whose atoms count from 1 while matrix rows
 * count from 0.
 */
#include "builder/numtools.h"

#include <cmath>
#include <cstring>
#include <deque>

#include "builder/pathtools.h"
#include "builder/workarrays.h"
#include "engine/ctedit.h"
#include "engine/elements.h"

namespace hx::builder {

// ---------------------------------------------------------------- vectors

double dist3(const vec3 &p, const vec3 &q)
{
    double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double vlen(const vec3 &v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// The length is taken before out is written and the quotients form a complete temporary, which is
// why out may be v itself. For example (3, 0, 4) has length 5 and gives (0.6, 0, 0.8).
int vnorm(const vec3 &v, vec3 &out)
{
    double l = vlen(v);
    if (l == 0.0) return 0;
    out = {v[0] / l, v[1] / l, v[2] / l};
    return 1;
}

void vecdiff(const vec3 &p, const vec3 &q, vec3 &out)
{
    out = {p[0] - q[0], p[1] - q[1], p[2] - q[2]};
}

void cross(const vec3 &u, const vec3 &v, vec3 &out)
{
    out = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

void vcross(const vec3 &u, const vec3 &v, vec3 &out)
{
    cross(u, v, out);
}

double vdot(const vec3 &u, const vec3 &v)
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

// The result is the signed volume spanned by the three vectors: zero when they are coplanar, and
// its sign flips when two of them are exchanged.
double tripprod(const vec3 &u, const vec3 &v, const vec3 &w)
{
    vec3 x;
    cross(u, v, x);
    return vdot(x, w);
}

// Rounding can push the cosine of parallel vectors slightly past 1, where std::acos returns NaN.
// The price of the clamp is that angles below roughly 4.5e-6 radians come out as exactly 0, and
// likewise near pi.
double acosc(double x)
{
    if (x > 0.99999999999) return 0.0;
    if (x < -0.99999999999) return pi;
    return std::acos(x);
}

double angle3(const vec3 &p, const vec3 &q, const vec3 &r)
{
    vec3 u, v;
    vecdiff(p, q, u);
    vecdiff(r, q, v);
    double l = vlen(u) * vlen(v);
    // A point on top of the centre gives no angle; 0 rather than NaN.
    if (l == 0.0) return 0.0;
    return acosc(vdot(u, v) / l);
}

// The normal is (q - p) x (r - p) scaled to unit length, so exchanging q and r flips it. distance
// is the signed distance of the plane from the origin along that normal: (0,0,2), (1,0,2), (0,1,2)
// give normal (0,0,1) and distance 2. Collinear points return 0 with both outputs untouched.
int planenrm(const vec3 &p, const vec3 &q, const vec3 &r, vec3 &normal, double &distance)
{
    vec3 u, v, n;
    vecdiff(q, p, u);
    vecdiff(r, p, v);
    cross(u, v, n);
    if (!vnorm(n, normal)) return 0;
    distance = vdot(normal, p);
    return 1;
}

// The size of the angle comes from the normals of planes a-b-c and b-c-d, the sign from their
// cross product. With a = (1,0,0), b = (0,0,0), c = (0,0,1), d = (0,1,1) the normals are (0,1,0)
// and (-1,0,0); their cross product (0,0,1) points along c - b, so the result is +pi/2.
double torang(const vec3 &a, const vec3 &b, const vec3 &c, const vec3 &d)
{
    vec3 n, m, nm, bc;
    double dn, dm;
    if (!planenrm(a, b, c, n, dn) || !planenrm(b, c, d, m, dm)) return notorsion;
    double phi = acosc(vdot(n, m));
    cross(n, m, nm);
    vecdiff(c, b, bc);
    // n x m is parallel or antiparallel to c - b; the sign of their scalar
    // product tells which, without the rounding noise of single components.
    return vdot(nm, bc) >= 0.0 ? phi : -phi;
}

void swapd(double &p, double &q)
{
    double t = p;
    p = q;
    q = t;
}

// -------------------------------------------------------------- rotations

int alignax(const vec3 &n, vec3 &u)
{
    // The construction divides by the length of the x-z part, so a nonzero component is first
    // moved into z. The same exchange is undone on u at the end, which keeps it perpendicular to
    // the original n. For n = (1,0,0) the exchange gives (0,0,1), u becomes (1,0,0) and is swapped
    // back to (0,0,1).
    vec3 w = n;
    int swapped = 0;  // 0 none, 1 x with z, 2 y with z
    if (w[2] == 0.0) {
        if (w[0] != 0.0) {
            swapd(w[0], w[2]);
            swapped = 1;
        } else if (w[1] != 0.0) {
            swapd(w[1], w[2]);
            swapped = 2;
        } else {
            return 0;
        }
    }
    double l = std::sqrt(w[0] * w[0] + w[2] * w[2]);
    double s = w[2] > 0.0 ? 1.0 : -1.0;
    u = {s * w[2] / l, 0.0, -s * w[0] / l};
    if (swapped == 1) swapd(u[0], u[2]);
    if (swapped == 2) swapd(u[1], u[2]);
    return 1;
}

int rotmat(double angle, const vec3 &n, mat3 &r)
{
    vec3 nn, u, w;
    if (!vnorm(n, nn)) return 0;
    alignax(nn, u);
    // The rows u, u x n, n form a left-handed frame, so the sine signs in z are the reverse of the
    // usual ones; together they give a right-handed turn. About (0,0,1) by 90 degrees, x goes to
    // y. Changing the order of this cross product alone would reverse every rotation.
    cross(u, nn, w);
    mat3 t = {u, w, nn}, tt, z, zt;
    double c = std::cos(angle), s = std::sin(angle);
    z = {vec3{c, s, 0.0}, vec3{-s, c, 0.0}, vec3{0.0, 0.0, 1.0}};
    transp3(t, tt);
    matmul3(z, t, zt);
    matmul3(tt, zt, r);
    return 1;
}

int rotaxis(double angle, const vec3 &p1, const vec3 &p2, mat3 &r)
{
    vec3 n;
    vecdiff(p2, p1, n);
    return rotmat(angle, n, r);
}

static void mulvec(const mat3 &r, const vec3 &p, vec3 &out)
{
    out = {vdot(r[0], p), vdot(r[1], p), vdot(r[2], p)};
}

void rotpnt(vec3 &p, const vec3 &centre, const mat3 &r)
{
    vec3 d, q;
    vecdiff(p, centre, d);
    mulvec(r, d, q);
    p = {q[0] + centre[0], q[1] + centre[1], q[2] + centre[2]};
}

void transp3(const mat3 &a, mat3 &b)
{
    // Filling a local matrix first lets a and b be the same object, which transmat depends on.
    mat3 t;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) t[i][j] = a[j][i];
    b = t;
}

void transmat(mat3 &a)
{
    transp3(a, a);
}

void matmul3(const mat3 &a, const mat3 &b, mat3 &c)
{
    // The product is completed before c is written; rotfit relies on this when it updates its
    // matrices in place.
    mat3 t;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    c = t;
}

void copymat3(mat3 &a, const mat3 &b)
{
    a = b;
}

void unitmat(mat3 &a)
{
    a = {vec3{1.0, 0.0, 0.0}, vec3{0.0, 1.0, 0.0}, vec3{0.0, 0.0, 1.0}};
}

void applymat(int n, std::span<vec3> set, const mat3 &r)
{
    for (int k = 0; k < n && k < static_cast<int>(set.size()); k++) {
        vec3 q;
        mulvec(r, set[k], q);
        set[k] = q;
    }
}

// ----------------------------------------------------------- superposition

static int count(int n, size_t size)
{
    // Limits a caller's point count to what the span holds, so the loops below can index freely: a
    // count of 5 on 3 points becomes 3, a negative one 0. Nested calls give the shorter of two
    // sets.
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

// Rows belong to a and columns to b. Nothing is subtracted here, so the sets must already be
// centred for the result to describe rotation alone.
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
    return std::fabs(den) <= 1e-16 ? 0.0 : std::atan2(num, den);
}

// The angle is the one that maximises the summed scalar products of a with the turned b, which for
// centred sets minimises the squared deviation. Turning about x affects just the y and z entries
// of c; roty and rotz do the same for their axes.
double rotx(const mat3 &c, mat3 &m)
{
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
    // With a limit of zero or less nothing is centred or turned: r stays the unit matrix, the
    // centroids stay zero and the plain deviation is returned.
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
                // Turning b by m multiplies the correlation matrix by m transposed on the right,
                // so c follows the rotation without another pass over the points. r collects the
                // turns with the newest on the left, and is applied to b once after the last
                // sweep.
                transp3(m, mt);
                matmul3(c, mt, c);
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
        // Both sets sit centred on the origin after rotfit. Adding the old centroid of a to both
        // returns a to its place and lays b over it.
        shift(a, n, ca, 1.0);
        shift(b, n, ca, 1.0);
        return rms;
    }
    // The fit runs on copies of the paired points, and a bad pair returns before any coordinate
    // has moved. An empty pair list gives 0 and leaves both sets in place.
    std::vector<vec3> pa, pb;
    pa.reserve(pairs->size());
    pb.reserve(pairs->size());
    for (auto [i, j] : *pairs) {
        // A pair naming an atom outside either set cannot be fitted.
        if (i < 1 || i > n || j < 1 || j > m) return nofit;
        pa.push_back(a[i - 1]);
        pb.push_back(b[j - 1]);
    }
    int np = static_cast<int>(pa.size());
    if (limit < 0.0) return rmsdev(np, pa, pb);
    double rms = rotfit(np, pa, pb, limit, r, ca, cb);
    // The transformation found on the pairs is now applied to the whole sets. b must be moved by
    // its own paired centroid before r is applied, because r turns about the origin.
    shift(a, n, ca, -1.0);
    shift(b, m, cb, -1.0);
    applymat(m, b, r);
    shift(a, n, ca, 1.0);
    shift(b, m, ca, 1.0);
    return rms;
}

// ----------------------------------------------------------------- jacobi

// Rotation in the plane (p, q) that zeroes a[p][q]; at(i, j) addresses the
// matrix, vt(i, j) the eigenvectors.
template <class At, class Vt>
static void jrotate(int n, int p, int q, At at, Vt vt)
{
    // The entry must be nonzero because it is divided by; jacobicore calls this just for entries
    // above its threshold. t is the tangent of the smaller rotation angle, and for a huge theta it
    // is approximated as 1 / (2 theta) so that the square cannot overflow. For the matrix 2 1 / 1
    // 2, theta is 0 and t is 1, leaving 1 and 3 on the diagonal.
    double apq = at(p, q);
    double theta = (at(q, q) - at(p, p)) / (2.0 * apq);
    double t;
    if (std::fabs(theta) > 1e150)
        t = 0.5 / theta;
    else
        t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
    double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
    at(p, p) -= t * apq;
    at(q, q) += t * apq;
    at(p, q) = at(q, p) = 0.0;
    for (int k = 0; k < n; k++) {
        if (k != p && k != q) {
            double akp = at(k, p), akq = at(k, q);
            at(k, p) = at(p, k) = c * akp - s * akq;
            at(k, q) = at(q, k) = s * akp + c * akq;
        }
        // Eigenvector columns p and q turn for every row, including k = p and k = q, unlike the
        // matrix entries above.
        double vkp = vt(k, p), vkq = vt(k, q);
        vt(k, p) = c * vkp - s * vkq;
        vt(k, q) = s * vkp + c * vkq;
    }
}

// Off-diagonal norm shrinks by at least threshold^2 with every rotation, so
// the sweeps end; the bound only guards against rounding that stalls it.
constexpr int maxjsweeps = 100;

template <class At, class Vt>
static void jacobicore(int n, At at, Vt vt)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) vt(i, j) = i == j ? 1.0 : 0.0;
    if (n < 2) return;
    double norm = 0.0;
    for (int i = 1; i < n; i++)
        for (int j = 0; j < i; j++) norm += at(i, j) * at(i, j);
    norm = std::sqrt(2.0 * norm);
    // Large entries are removed first, then the threshold drops by a factor n per round. For n = 3
    // it starts at norm / 3 and the seventh and last round uses norm / 2187. A matrix that is
    // already diagonal has norm 0 and passes through one round without a rotation.
    double thr = norm / n, thrend = 0.001 * norm / n;
    do {
        for (int sweep = 0; sweep < maxjsweeps; sweep++) {
            int rotated = 0;
            for (int i = 1; i < n; i++)
                for (int j = 0; j < i; j++)
                    if (std::fabs(at(j, i)) > thr) {
                        jrotate(n, j, i, at, vt);
                        rotated = 1;
                    }
            if (!rotated) break;
        }
        thr /= n;
    } while (thr > thrend);
}

void jacobi(int n, std::vector<double> &a, std::vector<double> &v)
{
    if (n < 0) n = 0;
    size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
    // A matrix that is too short is extended with zeros, so every index used by the solver exists.
    if (a.size() < nn) a.resize(nn, 0.0);
    v.assign(nn, 0.0);
    auto idx = [n](int i, int j) { return static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j); };
    jacobicore(
        n, [&](int i, int j) -> double & { return a[idx(i, j)]; },
        [&](int i, int j) -> double & { return v[idx(i, j)]; });
}

void jacobi(int n, mat3 &a, mat3 &v)
{
    if (n > 3) n = 3;
    // The solver sets just the leading n x n block of v, so the rest is given unit values here.
    unitmat(v);
    jacobicore(
        n, [&](int i, int j) -> double & { return a[i][j]; }, [&](int i, int j) -> double & { return v[i][j]; });
}

// ---------------------------------------------------------------- sorting

void quicksrt(void *base, size_t count, size_t size, cmpfn compare)
{
    // This test must come before count - 1, which would wrap to a huge index for an empty array.
    // Equal elements may end up in a different order.
    if (count < 2 || size == 0) return;
    char *p = static_cast<char *>(base);
    quicksrtidx(
        0, count - 1, [&](size_t i, size_t j) { return compare(p + i * size, p + j * size); },
        [&](size_t i, size_t j) { memswap(p + i * size, p + j * size, size); });
}

// Only neighbours that are strictly out of order are exchanged, so the count equals the number of
// inversions and its parity is that of the permutation: 3 1 2 takes 2 exchanges.
int bubsort(std::span<int> v, int n)
{
    n = count(n, v.size());
    int swaps = 0;
    for (int last = n - 1; last > 0; last--)
        for (int i = 0; i < last; i++)
            if (v[i] > v[i + 1]) {
                std::swap(v[i], v[i + 1]);
                swaps++;
            }
    return swaps;
}

// -------------------------------------------------------------- iterators

int nextcomb(int k, int n, std::span<int> v)
{
    // Entry 0 of v is unused, so v needs at least k + 1 entries. Position i can hold at most n - k
    // + i; the rightmost one below its limit is raised and those after it restart consecutively.
    // For k = 3 and n = 5, 1 4 5 becomes 2 3 4. After the last combination v is left as it was.
    if (k < 1 || static_cast<size_t>(k) >= v.size()) return 0;
    int i = k;
    while (i >= 1 && v[i] >= n - k + i) i--;
    if (i < 1) return 0;
    v[i]++;
    for (int j = i + 1; j <= k; j++) v[j] = v[j - 1] + 1;
    return 1;
}

int nextperm(int n, std::span<int> v)
{
    if (n < 2 || static_cast<size_t>(n) >= v.size()) return 0;
    // Rightmost position with a larger element somewhere to its right: the
    // first from the right that is smaller than its successor.
    int i = n - 1;
    while (i >= 1 && v[i] >= v[i + 1]) i--;
    if (i < 1) return 0;
    int best = 0;
    for (int j = i + 1; j <= n; j++)
        if (v[j] > v[i] && (best == 0 || v[j] < v[best])) best = j;
    std::swap(v[i], v[best]);
    // The tail was descending and still is after the exchange; sorting it gives the smallest
    // continuation. From 1 3 2 the exchange makes 2 3 1 and the sort 2 1 3.
    bubsort(v.subspan(static_cast<size_t>(i) + 1), n - i);
    return 1;
}

// The last position runs fastest. With start 1 and max 3, 1 3 becomes 2 1. On overflow of the
// first position all entries are back at start when 0 is returned, so the cycle can begin again.
int nextodo(int k, int start, int max, std::span<int> v)
{
    k = count(k, v.size());
    for (int i = k - 1; i >= 0; i--) {
        if (++v[i] <= max) return 1;
        v[i] = start;
    }
    return 0;
}

// ---------------------------------------------------- distances and stereo

std::vector<int> topdmax(int max)
{
    int n = curmol != nullptr ? curmol->nat : 0;
    if (n <= 1) return std::vector<int>(1, 0);
    if (max < 0) max = 0;
    size_t nn = static_cast<size_t>(n);
    // max + 1 stands both for atoms farther away and for atoms that cannot be reached. In a chain
    // of five atoms with max = 2, the row of the first atom is 0 1 2 3 3.
    std::vector<int> d(nn * nn, max + 1);
    // Breadth-first from every atom, no further than max bonds.
    std::vector<int> queue;
    queue.reserve(nn);
    for (int s = 1; s <= n; s++) {
        int *row = &d[static_cast<size_t>(s - 1) * nn];
        row[s - 1] = 0;
        queue.assign(1, s);
        for (size_t head = 0; head < queue.size(); head++) {
            int c = queue[head], dc = row[c - 1];
            if (dc >= max) break;  // breadth-first: every later atom is as far
            const atom &at = curmol->at(c);
            for (int k = 0; k < maxnb; k++) {
                int x = at.nb[k];
                // Skips empty neighbour slots and atoms already reached by a path at least as
                // short, so each atom enters the queue once per start.
                if (x < 1 || x > n || row[x - 1] <= dc + 1) continue;
                row[x - 1] = dc + 1;
                queue.push_back(x);
            }
        }
    }
    return d;
}

int isstcen(int a)
{
    if (curmol == nullptr || a < 1 || a > curmol->nat) return 0;
    const atom &at = curmol->at(a);
    if (engine::nhexpl(a) + at.ha >= 2) return 0;
    int nc = engine::nconn(a);
    if (nc <= 2 || nc >= 5) return 0;
    // An index outside geotyp counts as type 0, which the next test lets through.
    int g = at.la >= 0 && static_cast<size_t>(at.la) < geotyp.size() ? geotyp[static_cast<size_t>(at.la)] : 0;
    if (g == 3 && (at.fe <= 1 || at.sy == 7)) return 0;
    // Ring atoms are accepted before the neighbour comparison, so equal neighbours do not exclude
    // them.
    if (engine::ringsize(a) != 0) return 1;
    // Outside rings, two neighbours with the same sym value rule the atom out. The sym values of
    // curmol must therefore be current before this is called.
    for (int i = 0; i < maxnb; i++) {
        if (at.nb[i] == 0) continue;
        for (int j = i + 1; j < maxnb; j++)
            if (at.nb[j] != 0 && curmol->at(at.nb[i]).sym == curmol->at(at.nb[j]).sym) return 0;
    }
    return 1;
}

}  // namespace hx::builder
