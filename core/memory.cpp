/*
 * Wraps the C allocator so that callers need not test for null: an oversized or refused request
 * prints messages and ends the process through hxexit(-1). Malloc, Calloc and, once
 * installnewhandler has run, a failing operator new all leave through memfatal, while limints has
 * its own messages and a far smaller limit. Chains of nodes owning one block each are released by
 * freeblst.
 */
#include "core/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "core/exit.h"
#include "core/linbuf.h"
#include "core/trace.h"

namespace hx {

namespace {

[[noreturn]] void memfatal(const char *what)
{
    // The message goes to the messages and to the standard error stream;
    // once when the messages are that stream.
    if (!msgonstderr) tprintf("\nEXIT ON FATAL ERROR: Memory allocation error: %s\n", what);
    std::fprintf(stderr, "\nEXIT ON FATAL ERROR: Memory allocation error: %s\n", what);
    hxexit(-1);
}

// operator new calls its handler again and again until memory is found, so a handler that returned
// without freeing any would loop forever; this one does not return.
void newhandler()
{
    memfatal("Out of memory");
}

}  // namespace

void *Malloc(size_t size)
{
    // malloc(0) may return null, which the test below would take for exhaustion.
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
    // Dividing avoids the wrap that count * size could suffer. For 65536 * 65536 the quotient is
    // 65535, so the request, one byte over the limit, is refused.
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

limints::limints(size_t count, const char *module, int line)
{
    const unsigned long bytes = (static_cast<unsigned long>(count) + 1) * sizeof(int);
    // count is tested by itself because the byte sum can wrap for a huge count. With 4-byte ints,
    // 16382 needs 65532 bytes and passes; 16383 needs 65536 and is refused.
    if (count >= limtablemax || bytes > limtablemax) {
        std::fprintf(stderr, "ERROR MALLOC: Size overflow. Can't alloc %lu Bytes (max. 65535)\n", bytes);
        std::fprintf(stderr, "File %s (line %d)\n", module, line);
        std::fprintf(stderr, "EXIT ON MEMORY ERROR 0001 : Memory size overflow\n");
        hxexit(-1);
    }
    p_.reset(static_cast<int *>(std::calloc(count + 1, sizeof(int))));
    if (!p_) {
        if (trace.fp != nullptr)
            std::fprintf(trace.fp, "ERROR CALLOC: Out of memory. Can't alloc %lu Bytes\nFile %s (line %d)\n", bytes,
                         module, line);
        std::fprintf(stderr, "EXIT ON MEMORY ERROR 0001 : Out of memory\n");
        hxexit(-1);
    }
    n_ = count + 1;
}

void installnewhandler()
{
    std::set_new_handler(newhandler);
}

}  // namespace hx

namespace hx::core {

void freeblst(blnode *first)
{
    while (first != nullptr) {
        // The link must be read before its node is freed.
        blnode *next = first->next;
        std::free(first->block);
        std::free(first);
        first = next;
    }
}

}  // namespace hx::core
