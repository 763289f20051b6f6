// Exchange of two words and rotation of a record array.
#include "core/exchange.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/memory.h"

namespace hx::core {

void swapint(int &a, int &b)
{
    std::swap(a, b);
}

void rotrec(void *array, int n, size_t size)
{
    if (array == nullptr || n < 2 || size == 0) return;
    const size_t un = static_cast<size_t>(n);
    const size_t total = un * size;
    char local[5000];
    // The whole array is copied first because source and target overlap; up to 5000 bytes need no
    // heap.
    char *buf = total <= sizeof local ? local : static_cast<char *>(Malloc(total));
    std::memcpy(buf, array, total);
    char *out = static_cast<char *>(array);
    // Records A B C become C A B: the last one goes first, then the others follow one place later.
    std::memcpy(out, buf + (un - 1) * size, size);
    std::memcpy(out + size, buf, (un - 1) * size);
    if (buf != local) std::free(buf);
}

}  // namespace hx::core
