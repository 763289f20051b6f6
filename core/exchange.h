// Exchange of two words and rotation of a record array.
#pragma once

#include <cstddef>

namespace hx::core {

void swapint(int &a, int &b);
void rotrec(void *array, int n, size_t size);  // last record moves to the front

}  // namespace hx::core
