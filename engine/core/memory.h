// Allocation that never returns null: refusal and oversize requests are fatal.
#pragma once

#include <cstddef>

namespace hx {

constexpr unsigned long alloclimit = 4294967295ul;  // 2^32 - 1 bytes per request

void *Malloc(size_t size);
void *Calloc(size_t count, size_t size);

// Makes operator new report exhaustion like Malloc does and end the process.
void installnewhandler();

}  // namespace hx
