// Texts of atoms and bonds for keys and dumps: each routine appends to text.
#pragma once

#include <string>

#include "core/mol.h"

namespace hx::core {

void catelem(std::string &text, int a);
int catgeom(std::string &text, int a);
void catbond(std::string &text, int order);
void catlabel(std::string &text, int a);

}  // namespace hx::core
