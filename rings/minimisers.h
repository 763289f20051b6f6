// Two general minimisers of a smooth function of many coordinates, used by
// the pseudo force field: fletcher, Fletcher-Reeves conjugate gradients with
// a Davidon cubic-interpolation line search, and blkdiag, block-diagonal
// Newton-Raphson moving one point of three coordinates at a time with its
// own 3 x 3 block of second derivatives. Both work in place on the caller's
// array and know nothing of molecules.
#pragma once

#include <functional>
#include <span>

namespace hx::ringconf {

// Value at the caller's array (the one the minimiser changes), gradient
// into g.
using fgfn = std::function<double(std::span<double> g)>;
// Value at x.
using ffn = std::function<double(std::span<const double> x)>;
// Gradient with respect to point i (1-based) alone.
using gatfn = std::function<void(int i, double &gx, double &gy, double &gz)>;
// The symmetric 3 x 3 block of second derivatives for point i, from what
// gat left for the same point: called right after gat.
using hessfn = std::function<void(int i, double &hxx, double &hxy, double &hxz, double &hyy, double &hyz,
                                  double &hzz)>;

// Endings of fletcher.
constexpr int fr_gradient = 1;   // squared gradient norm below eps/10
constexpr int fr_uphill = 2;     // direction not downhill at the iteration limit
constexpr int fr_runaway = 3;    // extrapolation ran away, or no interpolation step
constexpr int fr_nocubic = 4;    // the cubic had no minimum twice in a row
constexpr int fr_small = 5;      // value changed by less than eps a fourth time in a row
constexpr int fr_exact = 6;      // value changed by exactly eps twice in a row
constexpr int fr_stuck = 7;      // no move while the gradient stays, twice in a row
constexpr int fr_still = 8;      // no move and a small gradient
constexpr int fr_maxit = 9;      // iteration limit
constexpr int fr_maxeval = 10;   // more than 100 maxit interpolation evaluations

// Minimises over the n doubles of x; maxit limits the iterations, eps is the
// tolerance on value changes and moves. Returns one of the endings above.
int fletcher(int n, std::span<double> x, const fgfn &fg, int maxit, double eps);

// Minimises over the n points of x (3n doubles); every move of a point is
// capped to a sum of absolute components of maxmove. Returns 1 when the
// value, checked every fifth iteration, changed by less than eps, else 0
// (a singular block, a rising value or maxit iterations).
int blkdiag(int n, std::span<double> x, const ffn &f, const gatfn &gat, const hessfn &hess, int maxit, double eps,
            double maxmove);

}  // namespace hx::ringconf
