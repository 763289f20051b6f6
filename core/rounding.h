// Rounding with halves upwards.
#pragma once

namespace hx::engine {

double rndhalf(double x);  // halves round upwards

}  // namespace hx::engine
