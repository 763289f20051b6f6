// Cycle-space tools on the current molecule: bond numbering, the cyclomatic
// number and independence of ring bond sets over GF(2). Ring perception uses
// them to make sure a published ring list is a basis of the ring space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hx::perception {

// One number 0..count-1 per bonded pair of curmol (a pair named twice in one
// atom's slots counts once).
struct bondindex {
    std::vector<int> slot;  // (atom-1)*maxnb + slot -> bond number, -1 empty
    int count = 0;

    void build();
    int find(int a, int b) const;  // -1 when a and b are not bonded
};

// Bonds - atoms + connected parts of curmol, counted from the neighbour lists.
int cyclomatic();
// The same from a bond numbering built on curmol as it stands.
int cyclomatic(const bondindex &bx);

// Bit sets over GF(2) kept in echelon form: add() keeps a set that is
// independent of those added before.
class gf2span {
public:
    explicit gf2span(int nbits);
    int words() const { return w_; }
    bool add(std::vector<uint32_t> v);  // true when v was independent
    int rank() const { return static_cast<int>(pivot_.size()); }

private:
    int w_;
    std::vector<std::vector<uint32_t>> rows_;
    std::vector<int> pivot_;
};

// Independence of rings given as bond lists over GF(2), cheap for the common
// case: a ring with a bond outside every ring kept so far is independent at
// once; only a ring without one is reduced against those kept, in time
// linear in their number and in the bonds it touches.
class ringspan {
public:
    explicit ringspan(int nbonds);
    // Keeps the ring of k bonds (numbers 0..nbonds-1, each once) when it is
    // independent of those kept; true then.
    bool add(const int *bonds, size_t k);
    int rank() const { return static_cast<int>(front_.size() + back_.size()); }

private:
    // Rows in elimination order, each with the pivot bond it is reduced by;
    // no row holds the pivot of a row after it. A ring with a new bond comes
    // last (the bond is in no row), a reduced ring first (it holds no pivot):
    // the order is front_ from its newest row to its oldest, then back_.
    struct row {
        std::vector<int> bonds;
        int pivot;
    };
    std::vector<row> front_, back_;
    std::vector<char> inuse_, work_;
};

// Bond set of the nr rings of a ring list laid out like rings (sizes from
// word 1, then the atoms); false when consecutive atoms are not bonded.
bool ringbits(const std::vector<int> &list, int nr, const bondindex &bx, std::vector<std::vector<uint32_t>> &bits);

// 1 when the nr rings of list are cycles of curmol whose bond sets are
// independent and nr is the cyclomatic number.
int ringbasis(const std::vector<int> &list, int nr);

// Every cycle of curmol that a bond closes in a breadth-first tree from an
// atom (the two tree paths from its ends up to where they meet, and the
// bond), each once, in cyclic order; with maxsize > 0 only those of at most
// maxsize atoms. A cycle of k atoms is a sum of these of at most k atoms, so
// the set holds a minimum cycle basis, and so does the bounded set whenever
// some basis has no ring above maxsize.
std::vector<std::vector<int>> shortcycles(int maxsize = 0);

}  // namespace hx::perception
