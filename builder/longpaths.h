// Longest paths through a topological distance matrix, for the chain
// stretching of the torsion set-up. The search visits atom pairs from the
// farthest apart down and takes a path between a pair unless an earlier path
// used it. It holds a bounded window of pairs at a time and marks used pairs
// with a bit per pair, so that beside the matrix it needs little memory even
// for molecules of thousands of atoms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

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

// The pairs j < k of the n x n row-major distance matrix d that are at
// least minimum apart, in the search's order: longest first, then the larger
// radius sum (1000 x the sum of their contact radii, truncated), then the
// larger sum of their element codes, then the lower atom numbers. They are
// made a window at a time and handed out in runs of one distance; pairs
// already marked in used when their window is made are left out.
class dpairs {
public:
    static constexpr size_t defaultwindow = size_t{1} << 22;
    // Pairs of one distance, each as j << 16 | k.
    struct run {
        std::span<const uint32_t> pairs;
        int dist = 0;
    };
    // window: the most pairs held at a time.
    dpairs(int n, std::span<const int> d, int minimum, const pairmarks &used, size_t window = defaultwindow);
    bool next(run &r);

private:
    struct window {
        int lo, hi;     // distances, hi first
        int rlo, rhi;   // key ranks within them
        bool runs;      // one key rank of one distance, taken a run of matrix positions at a time
        int64_t after;  // with runs: the run starts after this matrix position
        size_t most;    // pairs it can hold
    };
    void plan();
    bool fill();
    int rank(int j, int k) const
    {
        return clsrank_.empty() ? keyrankof(j, k)
                                : clsrank_[static_cast<size_t>(cls_[static_cast<size_t>(j)]) * ncls_ +
                                           static_cast<size_t>(cls_[static_cast<size_t>(k)])];
    }
    int keyrankof(int j, int k) const;

    int n_ = 0;
    std::span<const int> d_;
    int minimum_ = 0;
    const pairmarks &used_;
    size_t window_;
    std::vector<int> cls_;          // by atom: class of its radius and element code
    size_t ncls_ = 0;
    std::vector<int> clsrank_;      // ncls x ncls: rank of the pair key, 0 the largest
    std::vector<int64_t> keyrank_;  // without the table: the pair keys, largest first
    int nrank_ = 0;
    std::vector<int> rowmax_;       // by atom j: the largest distance to an atom k > j
    std::vector<size_t> count_;     // by distance: pairs at that distance
    int top_ = 0;                   // largest distance not yet planned
    std::deque<window> plans_;
    // Room that is not cleared when it grows: every entry used is written first.
    template <class T>
    struct room {
        std::unique_ptr<T[]> data;
        size_t cap = 0;
        T *atleast(size_t n)
        {
            if (n > cap) {
                data.reset(new T[n]);
                cap = n;
            }
            return data.get();
        }
    };
    room<uint64_t> found_;          // pairs of a window in matrix order, with their bucket above
    room<uint32_t> sorted_;         // the same by distance and key rank
    size_t nsorted_ = 0;
    std::vector<uint32_t> first_;   // by bucket: its first pair in sorted_
    std::vector<uint32_t> at_;      // by bucket: where its next pair goes
    window cur_{};
    int level_ = 0;                 // next distance of the window to hand out, from 0 at its top
};

// Longest paths through d, the n x n row-major topological distances of a
// molecule (perception::topdist); pairs less than minimum apart start no
// path. out: the number of paths, the atom count of each path, then the
// atoms of all paths in turn. Returns the number of paths. The first form
// leaves d as it is, holds at most window pairs at a time and walks a
// molecule without rings along its tree; the second reads every step from
// d and marks the pairs it used with -99 in d.
int lpaths(int n, int minimum, std::span<const int> d, std::vector<int> &out,
           size_t window = dpairs::defaultwindow);
int lpaths(int n, int minimum, std::vector<int> &d, std::vector<int> &out);

// The paths lpaths finds, for curmol when its bonds form a forest (no
// rings), found without the distance matrix: in a forest a pair can be
// walked exactly when no earlier path took a bond between its atoms, so the
// next path joins the first pair in the search's order of the pieces that
// the earlier paths leave, and that pair is two farthest atoms of one piece.
// Returns the number of paths, or -1 (out untouched) when the bonds are not
// those of a forest or minimum is below 1.
int lpathsforest(int minimum, std::vector<int> &out);

}  // namespace hx::builder
