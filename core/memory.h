// Allocation that never returns null: refusal and oversize requests are fatal.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace hx {

constexpr unsigned long alloclimit = 4294967295ul;  // 2^32 - 1 bytes per request

void *Malloc(size_t size);
void *Calloc(size_t count, size_t size);

// A cleared table of count + 1 ints for the per-atom work arrays of the
// stereo units and the ring-system test. These tables are limited to 65535
// bytes: a larger request, or one the heap refuses, ends the process with
// exit code -1 after messages that name the module and source line asking.
constexpr unsigned long limtablemax = 65535;
// Entries (count) such a table holds at most: callers whose records may be
// larger refuse the record before they ask.
constexpr size_t limtablecount = limtablemax / sizeof(int) - 1;

class limints {
public:
    limints() = default;
    limints(size_t count, const char *module, int line);
    int &operator[](size_t i) { return p_.get()[i]; }
    int operator[](size_t i) const { return p_.get()[i]; }
    int *data() { return p_.get(); }
    size_t size() const { return n_; }  // count + 1

private:
    struct freer {
        void operator()(int *p) const { std::free(p); }
    };
    std::unique_ptr<int, freer> p_;
    size_t n_ = 0;
};

// Makes operator new report exhaustion like Malloc does and end the process.
void installnewhandler();

}  // namespace hx

namespace hx::core {

// A chain of nodes that each own one block from Malloc; the nodes come from
// Malloc too.
struct blnode {
    blnode *next;
    void *block;
};
void freeblst(blnode *first);

}  // namespace hx::core
