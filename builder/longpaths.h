// Longest paths through a topological distance matrix, for the chain
// stretching of the torsion set-up. The search visits atom pairs from the
// farthest apart down and takes a path between a pair unless an earlier path
// used it. Used pairs are marked with a bit per pair, and the pair list is
// sorted only as far as the search reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "core/sorting.h"

namespace hx::builder {

// Pairs the search may no longer use: a bit for each ordered pair of atoms
// 1..n, always set for both orders.
class pairmarks {
public:
    explicit pairmarks(int n);
    // The marks of the pairs (i, j) for all j; test them with marked.
    const uint64_t *row(int i) const { return bits_.data() + static_cast<size_t>(i - 1) * stride_; }
    static bool marked(const uint64_t *row, int j)
    {
        return (row[static_cast<unsigned>(j - 1) >> 6] >> (static_cast<unsigned>(j - 1) & 63) & 1) != 0;
    }
    bool test(int i, int j) const { return marked(row(i), j); }
    void set(int i, int j)
    {
        setbit(i, j);
        setbit(j, i);
    }

private:
    void setbit(int i, int j)
    {
        bits_[static_cast<size_t>(i - 1) * stride_ + (static_cast<unsigned>(j - 1) >> 6)] |=
            uint64_t{1} << (static_cast<unsigned>(j - 1) & 63);
    }
    size_t stride_;  // words per row
    std::vector<uint64_t> bits_;
};

// Every pair j < k of atoms 1..n, listed by j and then k, sorted by
// quicksrt: longest first, then the larger radius sum (1000 x the sum of
// their contact radii, truncated), then the larger sum of their element
// codes; pairs equal in all three stand as quicksrt leaves them, which
// depends on every pair of the list. The list is sorted from its front as
// it is read.
class dpairs {
public:
    // row(j): the distances of atom j to the atoms 1..n (entry k - 1), all
    // in lo..hi.
    using rowfn = std::function<const int *(int j)>;
    dpairs(int n, int lo, int hi, const rowfn &row);
    // From the n x n row-major matrix d.
    dpairs(int n, std::span<const int> d);
    // The order reads the list where it stands.
    dpairs(const dpairs &) = delete;
    dpairs &operator=(const dpairs &) = delete;
    // The next pair and its distance; false after the last.
    bool next(int &j, int &k, int &dist);

private:
    void make(int lo, int hi, const rowfn &row);
    int rank(int j, int k) const;

    // The sort key of a pair: the distance from the largest down, then the
    // rank of its radius and element sums, 0 the largest. Beside the atoms
    // it fits into one word when there are not too many of both.
    struct wide {
        uint64_t key;
        uint32_t pair;  // j << 16 | k
    };
    struct packedkey {
        uint64_t operator()(const uint64_t &e) const { return e >> 32; }
    };
    struct widekey {
        uint64_t operator()(const wide &e) const { return e.key; }
    };

    int n_ = 0;
    int hi_ = 0;
    std::vector<int> cls_;          // by atom: class of its radius and element code
    size_t ncls_ = 0;
    std::vector<int> clsrank_;      // ncls x ncls: rank of the pair key, 0 the largest
    std::vector<int64_t> keyrank_;  // without the table: the pair keys, largest first
    uint64_t nrank_ = 1;
    std::vector<uint64_t> packed_;  // key << 32 | j << 16 | k
    std::vector<wide> wide_;
    std::optional<quicksrtfront<uint64_t, packedkey>> packedorder_;
    std::optional<quicksrtfront<wide, widekey>> wideorder_;
};

// Longest paths through d, the n x n row-major topological distances of a
// molecule (perception::topdist); pairs less than minimum apart start no
// path. out: the number of paths, the atom count of each path, then the
// atoms of all paths in turn. Returns the number of paths. The first form
// leaves d as it is and walks a molecule without rings along its tree; the
// second reads every step from d and marks the pairs it used with -99 in d.
int lpaths(int n, int minimum, std::span<const int> d, std::vector<int> &out);
int lpaths(int n, int minimum, std::vector<int> &d, std::vector<int> &out);

// The paths lpaths finds, for curmol when its bonds form a forest (no
// rings), found without a distance matrix: the distances of one atom at a
// time come from a search over the bonds, and each walk follows the tree.
// Returns the number of paths, or -1 (out untouched) when the bonds are not
// those of a forest or minimum is below 1.
int lpathsforest(int minimum, std::vector<int> &out);

}  // namespace hx::builder
