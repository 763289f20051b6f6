// Rounding with halves upwards.
#pragma once

namespace hx::core {

double rndhalf(double x);  // halves round upwards

}  // namespace hx::core
