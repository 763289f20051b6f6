// Variable-metric (BFGS) minimisation with golden-ratio bracketing and
// Brent's line search, under a processor-time limit.
#pragma once

#include <functional>
#include <vector>

namespace hx::gen3d {

constexpr double notarget = -999999.99999;  // no target value set

// The time limit of the minimiser: timeup adds the processor milliseconds
// since its last call to the elapsed time (when the limit is switched on)
// and tells whether the elapsed time exceeds the limit.
void settimelimit(long ms);  // switches the limit on
void starttime();            // elapsed time 0 from now
int timeup();

using objective = std::function<double(const std::vector<double> &x)>;
using gradient = std::function<void(const std::vector<double> &x, std::vector<double> &g)>;
using linefn = std::function<double(double t)>;

// Minimises f from x (changed in place) for at most maxit line searches;
// stops when a search gains less than ftol relative or f falls below the
// target. No line search moves a variable by more than step at its first
// trial. Returns the last value.
double varmet(std::vector<double> &x, double ftol, double target, int maxit, const objective &f, const gradient &g,
              double step);

// Minimum of f along xi from x: x becomes the minimum, xi the step taken.
double linesrch(std::vector<double> &x, std::vector<double> &xi, double step, const objective &f, double target);

// A bracket of a minimum, fb <= fa and fb <= fc unless the search was cut
// short (time, target, or a span of more than span).
struct bracket3 {
    double ax, bx, cx, fa, fb, fc;
};
bracket3 bracket(double ax, double bx, const linefn &f, double target, double span);

// Brent's minimisation of f in the bracket; returns t with f(t) in ft.
double brentmin(const bracket3 &b, const linefn &f, double tol, double target, double &ft);

}  // namespace hx::gen3d
