// The torsion-angle library.
#pragma once

namespace hx::builder {

extern int ntlib;  // library rows

}  // namespace hx::builder
