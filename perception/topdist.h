// Topological distances of the current molecule.
#pragma once

#include <vector>

namespace hx::perception {

// Bond counts of shortest paths between all atoms of curmol over the filled
// neighbour slots: nat x nat, row-major, entry (i-1)*nat + (j-1) for atoms
// i and j; 0 on the diagonal and between fragments. A single 0 for one atom
// or none. The 3D build keeps it as tdist up to tdistmaxatoms atoms.
std::vector<int> topdist();

// Topological distances of curmol capped at max + 1, nat x nat row-major.
std::vector<int> topdmax(int max);

// Row s of topdist (distances from atom s, entry j - 1 for atom j) into row.
void topdrow(int s, std::vector<int> &row);

// The largest molecule whose full distance table the 3D build keeps in
// tdist: beyond it the table would outgrow everything else of the build, and
// its users ask topdists for the few distances they need. Tests lower it to
// build without the table.
inline int tdistmaxatoms = 2048;

// Topological distances of curmol pair by pair, as topdist gives them: read
// from tdist when it holds the table, else found by a search from the first
// atom of the pair. The rows of the last two atoms searched from are kept,
// so that pairs asked for one atom after the other cost one search each.
// Made for one molecule: the molecule must not change while it is in use.
class topdists {
public:
    topdists();
    int of(int i, int j);
    // The distance capped at max + 1 (0 between fragments and for i = j, as
    // in the table); without the table and a row of i, found by a search no
    // further than max bonds.
    int capped(int i, int j, int max);
    // 1 when atoms i and j are 1 to max bonds apart.
    bool within(int i, int j, int max);

private:
    const std::vector<int> &rowof(int i);
    void searchnear(int i, int max);
    int n_ = 0;
    bool table_ = false;
    int src_[2] = {0, 0};
    std::vector<int> rows_[2];
    int older_ = 0;  // the slot searched longest ago
    std::vector<int> frag_;  // by atom: its fragment, made when first needed
    // The bounded search: atoms reached from nearsrc_ within nearmax_ bonds
    // carry nearstamp_ and their distance.
    std::vector<unsigned> near_;
    std::vector<int> neard_;
    std::vector<int> queue_;
    unsigned nearstamp_ = 0;
    int nearsrc_ = 0, nearmax_ = -1;
};

}  // namespace hx::perception
