// Rounding with halves upwards.
#include "core/rounding.h"

#include <cmath>

namespace hx::core {

double rndhalf(double x)
{
    const double f = std::floor(x);
    return x - f >= 0.5 ? f + 1.0 : f;
}

}  // namespace hx::core
