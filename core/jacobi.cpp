/*
 * Diagonalizes a real symmetric matrix by Jacobi rotations. Both jacobi overloads pass accessors
 * to jacobicore, so one loop serves the row-major vector and mat3. It starts the eigenvectors as
 * the identity and sweeps the off-diagonal pairs, and jrotate turns matrix and eigenvectors
 * together. The input is overwritten: its diagonal ends as the eigenvalues, unsorted, and column k
 * of v belongs to diagonal entry k.
 */
#include "core/jacobi.h"

#include <cmath>

namespace hx {

// Rotation in the plane (p, q) that zeroes a[p][q]; at(i, j) addresses the
// matrix, vt(i, j) the eigenvectors.
template <class At, class Vt>
static void jrotate(int n, int p, int q, At at, Vt vt)
{
    double apq = at(p, q);
    double theta = (at(q, q) - at(p, p)) / (2.0 * apq);
    double t;
    // Squaring a huge theta would overflow, so the limit form of the tangent is used.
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
    // The sum covers one triangle only; doubling it accounts for the mirrored half.
    norm = std::sqrt(2.0 * norm);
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
        // n is at least 2 here, so the threshold really falls. With n = 3 and norm 9 it runs 3, 1,
        // 0.33 and so on until it is no longer above 0.003.
        thr /= n;
    } while (thr > thrend);
}

void jacobi(int n, std::vector<double> &a, std::vector<double> &v)
{
    if (n < 0) n = 0;
    size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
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
    unitmat(v);
    jacobicore(
        n, [&](int i, int j) -> double & { return a[i][j]; }, [&](int i, int j) -> double & { return v[i][j]; });
}

}  // namespace hx
