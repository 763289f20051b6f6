// Eigenvalues and eigenvectors of symmetric matrices (Jacobi rotations).
#pragma once

#include <vector>

#include "core/vecmath.h"

namespace hx {

// Eigenvalues and eigenvectors of the symmetric n x n matrix a (row-major,
// n*n entries): a becomes diagonal with eigenvalue k at a[k*n+k], v its
// eigenvectors by columns. Not sorted.
void jacobi(int n, std::vector<double> &a, std::vector<double> &v);
void jacobi(int n, mat3 &a, mat3 &v);  // the leading n x n block, n <= 3

}  // namespace hx
