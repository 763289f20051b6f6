// Quality check of a built model.
#pragma once

namespace hx::builder {

// Smallest distance ratio found by the last contact test; 0 until one has run.
inline double ccratio = 0.0;

}  // namespace hx::builder
