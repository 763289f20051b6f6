// Superposition of two coordinate sets: centroids, correlation matrix, RMS
// deviation and the iterative fit.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "core/vecmath.h"

namespace hx {

constexpr double nofit = 999.999;  // rmsfit of sets that cannot be paired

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

}  // namespace hx
