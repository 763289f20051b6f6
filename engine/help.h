// Online help and manual page.
#pragma once

#include <string>

#include "core/progword.h"

namespace hx::engine {

struct progdesc;
struct fmtdef;

std::string fmtlist(const fmtdef *registry);
int help(progdesc *pd, char which);
void manpage(progdesc *pd);

}  // namespace hx::engine
