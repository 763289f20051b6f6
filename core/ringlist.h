// The ring list of the current molecule read ring by ring. Entries 1..nring
// of rings hold the ring sizes, the atoms follow ring after ring; entry 0
// belongs to no ring and is never read here. A list that ends inside a ring
// or gives a ring no atoms is read up to the ring before.
#pragma once

#include <cstddef>
#include <iterator>

#include "core/mol.h"

namespace hx {

// One ring of the list: its number (1..nring) and its atoms in ring order.
struct ringref {
    int number;
    int size;
    int *atoms;

    int *begin() const { return atoms; }
    int *end() const { return atoms + size; }
    int &operator[](int i) const { return atoms[i]; }
    // The atom i places on from i, round the ring.
    int next(int i, int step = 1) const { return atoms[(i + step) % size]; }
};

class ringcursor {
public:
    ringcursor() = default;
    ringcursor(int r, size_t pos) : r_(r), pos_(pos) {}
    ringref operator*() const { return {r_, rings[static_cast<size_t>(r_)], rings.data() + pos_}; }
    ringcursor &operator++()
    {
        pos_ += static_cast<size_t>(rings[static_cast<size_t>(r_)]);
        ++r_;
        return *this;
    }
    bool operator==(std::default_sentinel_t) const
    {
        if (r_ > nring || static_cast<size_t>(r_) >= rings.size()) return true;
        const int size = rings[static_cast<size_t>(r_)];
        return size <= 0 || pos_ + static_cast<size_t>(size) > rings.size();
    }

private:
    int r_ = 1;
    size_t pos_ = 0;
};

// for (ringref r : ringwalk()) ... walks the rings in list order.
struct ringlistview {
    ringcursor begin() const { return {1, static_cast<size_t>(nring > 0 ? nring : 0) + 1}; }
    std::default_sentinel_t end() const { return {}; }
};

inline ringlistview ringwalk()
{
    return {};
}

}  // namespace hx

namespace hx::core {

// Calls f(atoms, size) for every ring of the list in order until it returns true.
template <class F>
bool eachring(F f)
{
    for (const ringref r : ringwalk())
        if (f(r.atoms, r.size)) return true;
    return false;
}

}  // namespace hx::core
