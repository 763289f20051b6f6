/*
 * Lengths, angles, planes and torsions are built from a few vector helpers, and rotations from a
 * perpendicular frame that alignax starts and rotmat completes. Results go out through reference
 * arguments; a degenerate input is reported by a return of 0, or notorsion from torang. Matrices
 * are stored by rows and multiply column vectors from the left, so a product applies its
 * right-hand factor first.
 */
#include "core/vecmath.h"

#include <cmath>

namespace hx {

double dist3(const vec3 &p, const vec3 &q)
{
    double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double sqdist3(const vec3 &p, const vec3 &q)
{
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return dx * dx + dy * dy + dz * dz;
}

double vlen(const vec3 &v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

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

double tripprod(const vec3 &u, const vec3 &v, const vec3 &w)
{
    vec3 x;
    cross(u, v, x);
    return vdot(x, w);
}

double acosc(double x)
{
    // Rounding can carry the cosine of parallel unit vectors slightly past 1, where std::acos
    // gives NaN.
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

int planenrm(const vec3 &p, const vec3 &q, const vec3 &r, vec3 &normal, double &distance)
{
    vec3 u, v, n;
    vecdiff(q, p, u);
    vecdiff(r, p, v);
    cross(u, v, n);
    if (!vnorm(n, normal)) return 0;
    // The plane is the set of points x with normal . x = distance, so distance is signed. p is
    // read after normal is written: the two must not be the same object.
    distance = vdot(normal, p);
    return 1;
}

double torang(const vec3 &a, const vec3 &b, const vec3 &c, const vec3 &d)
{
    vec3 n, m, nm, bc;
    double dn, dm;
    if (!planenrm(a, b, c, n, dn) || !planenrm(b, c, d, m, dm)) return notorsion;
    // The arccosine gives only 0 to pi; the sign comes from the order of the normals. For a
    // (1,0,0), b (0,0,0), c (0,0,1), d (0,1,1), n is (0,1,0), m is (-1,0,0) and n x m is (0,0,1),
    // along c - b: +pi/2.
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

int alignax(const vec3 &n, vec3 &u)
{
    vec3 w = n;
    int swapped = 0;  // 0 none, 1 x with z, 2 y with z
    // The formula below divides by the length of the x and z components, so a zero z is first
    // exchanged with a non-zero component and the exchange is undone in u.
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
    // For n = (3,0,4), l is 5 and u is (0.8,0,-0.6), whose product with n is 2.4 - 2.4 = 0.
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
    cross(u, nn, w);
    mat3 t = {u, w, nn}, tt, z, zt;
    double c = std::cos(angle), s = std::sin(angle);
    // The rows u, w, nn form a left-handed frame, since w is u x nn. The sine signs here suit
    // that: they turn u towards nn x u, which is right-handed about n. Changing one without the
    // other reverses every rotation.
    z = {vec3{c, s, 0.0}, vec3{-s, c, 0.0}, vec3{0.0, 0.0, 1.0}};
    transp3(t, tt);
    matmul3(z, t, zt);
    matmul3(tt, zt, r);
    return 1;
}

// The matrix holds only the direction of the axis; to turn about the line itself, rotpnt needs a
// point on it as centre.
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
    // The temporary lets a and b be the same matrix, which transmat relies on.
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

// Turns the first n points about the origin, stopping at the end of set when n is larger.
void applymat(int n, std::span<vec3> set, const mat3 &r)
{
    for (int k = 0; k < n && k < static_cast<int>(set.size()); k++) {
        vec3 q;
        mulvec(r, set[k], q);
        set[k] = q;
    }
}

}  // namespace hx
