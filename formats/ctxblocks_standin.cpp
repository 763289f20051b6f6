// Stand-ins for the CTX block writers until the CTX writer is merged: they
// write nothing. Weak, so that the writer's own definitions replace them.
#include "formats/ctxwrite.h"

namespace hx::formats {

[[gnu::weak]] void wctxid() {}
[[gnu::weak]] void wctxname() {}
[[gnu::weak]] void wctxmol() {}
[[gnu::weak]] void wctxatom() {}
[[gnu::weak]] void wctxbond() {}

}  // namespace hx::formats
