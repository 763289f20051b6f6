/*
 * Wraps the C allocator so that callers get a block or the process ends. Both routines raise zero
 * requests to one, refuse sizes over the limit before the library is asked, and report the numbers
 * through tprintf ahead of the shared fatal exit, which repeats the reason on stderr and leaves
 * through hxexit. Once installed, the operator new handler takes the same exit.
 */
#include "engine/core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/exit.h"
#include "engine/core/linbuf.h"

namespace hx {

namespace {

[[noreturn]] void memfatal(const char *what)
{
    tprintf("\nEXIT ON FATAL ERROR: Memory allocation error: %s\n", what);
    std::fprintf(stderr, "\nEXIT ON FATAL ERROR: Memory allocation error: %s\n", what);
    hxexit(-1);
}

void newhandler()
{
    memfatal("Out of memory");
}

}  // namespace

void *Malloc(size_t size)
{
    if (size == 0) size = 1;
    if (size > alloclimit) {
        tprintf("ERROR Malloc(): Size overflow. Can't alloc %lu Bytes (max. %lu)\n",
                static_cast<unsigned long>(size), alloclimit);
        memfatal("Size overflow");
    }
    void *p = std::malloc(size);
    if (p == nullptr) {
        tprintf("ERROR Malloc(): Out of memory. Can't alloc %lu Bytes\n", static_cast<unsigned long>(size));
        memfatal("Out of memory");
    }
    return p;
}

void *Calloc(size_t count, size_t size)
{
    if (count == 0) count = 1;
    if (size == 0) size = 1;
    // Dividing the limit keeps the test itself from wrapping; with size 8 the largest count let
    // through is 536870911.
    if (count > alloclimit / size) {
        tprintf("ERROR Calloc(): Size overflow. Can't alloc %lu * %lu Bytes (max. %lu)\n",
                static_cast<unsigned long>(count), static_cast<unsigned long>(size), alloclimit);
        memfatal("Size overflow");
    }
    void *p = std::calloc(count, size);
    if (p == nullptr) {
        tprintf("ERROR Calloc(): Out of memory. Can't alloc %lu * %lu Bytes\n",
                static_cast<unsigned long>(count), static_cast<unsigned long>(size));
        memfatal("Out of memory");
    }
    return p;
}

void installnewhandler()
{
    std::set_new_handler(newhandler);
}

}  // namespace hx
