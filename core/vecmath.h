// Vector geometry of 3-vectors and 3 x 3 matrices: lengths, angles,
// torsions, planes and rotations. Angles are in radians.
#pragma once

#include <array>
#include <span>

#include "core/mol.h"

namespace hx {

using mat3 = std::array<vec3, 3>;  // 3 x 3 matrix stored by rows

constexpr double pi = 3.141592653589793;
constexpr double notorsion = 999.0;  // torang of an undefined torsion

// Vector geometry.
double dist3(const vec3 &p, const vec3 &q);
double sqdist3(const vec3 &p, const vec3 &q);  // squared distance, no root taken
double vlen(const vec3 &v);
int vnorm(const vec3 &v, vec3 &out);  // 0 (out untouched) for the zero vector; out may be v
void vecdiff(const vec3 &p, const vec3 &q, vec3 &out);  // out = p - q
void cross(const vec3 &u, const vec3 &v, vec3 &out);    // out = u x v
void vcross(const vec3 &u, const vec3 &v, vec3 &out);   // the same, name of the torsion code
double vdot(const vec3 &u, const vec3 &v);
double tripprod(const vec3 &u, const vec3 &v, const vec3 &w);  // (u x v) . w
double acosc(double x);  // arccos, clamped to 0 and pi just inside +-1
double angle3(const vec3 &p, const vec3 &q, const vec3 &r);  // angle at q
int planenrm(const vec3 &p, const vec3 &q, const vec3 &r, vec3 &normal, double &distance);
// Signed torsion a-b-c-d: positive when, looking from b to c, a-b turns
// clockwise onto c-d; notorsion when three of the points are collinear.
double torang(const vec3 &a, const vec3 &b, const vec3 &c, const vec3 &d);
void swapd(double &p, double &q);

// Rotations.
int rotmat(double angle, const vec3 &n, mat3 &r);  // right-handed about n; 0 for n = 0
int alignax(const vec3 &n, vec3 &u);               // unit u perpendicular to n
int rotaxis(double angle, const vec3 &p1, const vec3 &p2, mat3 &r);  // about p2 - p1
void rotpnt(vec3 &p, const vec3 &centre, const mat3 &r);
void transp3(const mat3 &a, mat3 &b);  // b = a transposed
void transmat(mat3 &a);
void matmul3(const mat3 &a, const mat3 &b, mat3 &c);  // c = a . b; c may be a or b
void copymat3(mat3 &a, const mat3 &b);               // a = b
void unitmat(mat3 &a);
void applymat(int n, std::span<vec3> set, const mat3 &r);

}  // namespace hx
