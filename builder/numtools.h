// Numerical and combinatorial tools shared by the builder, the perception and
// the ring code: 3-vector geometry, rotation matrices, superposition of two
// coordinate sets, the Jacobi eigenvalue solver, sorting, combination,
// permutation and counter iterators, capped topological distances and the
// stereo-centre test. Angles are in radians.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "engine/mol.h"

namespace hx::builder {

using mat3 = std::array<vec3, 3>;  // 3 x 3 matrix stored by rows

constexpr double pi = 3.141592653589793;
constexpr double notorsion = 999.0;  // torang of an undefined torsion
constexpr double nofit = 999.999;    // rmsfit of sets that cannot be paired

// Vector geometry.
double dist3(const vec3 &p, const vec3 &q);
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

// Superposition. Sets hold the points of atoms 1..n in rows 0..n-1.
void centroid(int n, std::span<vec3> set, vec3 &c);  // c = mean; the set is centred
void corrmat(mat3 &c, int n, std::span<const vec3> a, std::span<const vec3> b);
double rmsdev(int n, std::span<const vec3> a, std::span<const vec3> b);
double rotx(const mat3 &c, mat3 &m);
double roty(const mat3 &c, mat3 &m);
double rotz(const mat3 &c, mat3 &m);
// Rotates b onto a until a sweep over the three axes turns less than limit
// in all; both sets are left centred, b rotated by r; ca and cb receive the
// centroids the sets had. Returns the RMS deviation.
double rotfit(int n, std::span<vec3> a, std::span<vec3> b, double limit, mat3 &r, vec3 &ca, vec3 &cb);
double rotfit(int n, std::span<vec3> a, std::span<vec3> b, double limit, mat3 &r);
// Superposes b (m points) onto a (n points) in place and returns the RMS
// deviation; a keeps its place. pairs, when given, lists (atom in a, atom in
// b), atoms numbered from 1. limit < 0 measures without moving.
double rmsfit(int n, std::span<vec3> a, int m, std::span<vec3> b, double limit,
              const std::vector<std::pair<int, int>> *pairs = nullptr);

// Eigenvalues and eigenvectors of the symmetric n x n matrix a (row-major,
// n*n entries): a becomes diagonal with eigenvalue k at a[k*n+k], v its
// eigenvectors by columns. Not sorted.
void jacobi(int n, std::vector<double> &a, std::vector<double> &v);
void jacobi(int n, mat3 &a, mat3 &v);  // the leading n x n block, n <= 3

// Quicksort with the last element of a range as pivot. cmp(i, j) compares
// elements i and j like qsort's compare, swp(i, j) exchanges them. The
// smaller part is sorted by recursion, the larger in the loop, so the depth
// stays logarithmic; the result is that of sorting both parts recursively.
template <class Cmp, class Swp>
void quicksrtidx(size_t first, size_t last, Cmp cmp, Swp swp)
{
    while (first < last) {
        size_t l = first, r = last - 1;
        for (;;) {
            while (l < r && cmp(l, last) <= 0) ++l;
            while (r > l && cmp(r, last) >= 0) --r;
            if (l >= r) break;
            swp(l, r);
        }
        if (cmp(l, last) > 0) swp(l, last);
        // Parts [first, l] and [l + 1, last].
        if (l - first < last - l - 1) {
            quicksrtidx(first, l, cmp, swp);
            first = l + 1;
        } else {
            quicksrtidx(l + 1, last, cmp, swp);
            last = l;
        }
    }
}

// Sorting: count elements of size bytes, compare as for qsort.
using cmpfn = int (*)(const void *, const void *);
void quicksrt(void *base, size_t count, size_t size, cmpfn compare);

// The same order on a vector; compare(x, y) returns <0, 0 or >0.
template <class T, class Compare>
void quicksrt(std::vector<T> &v, Compare compare)
{
    if (v.size() < 2) return;
    quicksrtidx(
        0, v.size() - 1, [&](size_t i, size_t j) { return compare(v[i], v[j]); },
        [&](size_t i, size_t j) { std::swap(v[i], v[j]); });
}
int bubsort(std::span<int> v, int n);  // ascending; returns the number of exchanges

// Iterators; 0 after the last state.
int nextcomb(int k, int n, std::span<int> v);    // v[1..k]: k-combination of 1..n
int nextperm(int n, std::span<int> v);           // v[1..n]: lexicographic permutations
int nextodo(int k, int start, int max, std::span<int> v);  // v[0..k-1]: odometer

// Topological distances of curmol capped at max + 1, nat x nat row-major.
std::vector<int> topdmax(int max);
int isstcen(int a);  // 1 when atom a can be a tetrahedral stereo centre

}  // namespace hx::builder
